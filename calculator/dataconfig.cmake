target_sources(yzcounter_lib PRIVATE dataconfigwindow.cpp matrixwindow.cpp complexwindow.cpp)
