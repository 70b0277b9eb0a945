target_sources(yzbox_lib PRIVATE editing.h editcommands.cpp insertpicturewindow.cpp exportcommands.cpp)
