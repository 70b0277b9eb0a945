target_sources(yzcounter_lib PRIVATE fourierwindow.cpp fittingwindow.cpp)
