target_sources(yzbox_lib PRIVATE playerwindow.cpp)
