target_sources(yzbox_lib PRIVATE editcommands.cpp)
