target_sources(yzbox_lib PRIVATE sendmessagewindow.cpp)
