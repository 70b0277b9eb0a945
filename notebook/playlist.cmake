target_sources(yzbox_lib PRIVATE playlist.cpp)
