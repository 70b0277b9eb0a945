target_sources(yzbox_lib PRIVATE speechwindow.cpp)
