target_sources(yzcounter_lib PRIVATE equationswindow.cpp calculuswindow.cpp)
