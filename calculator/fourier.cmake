# The Fourier window and the expression-and-curve-fitting window. Their calculation classes
# build into the core (no GUI) so they are tested and measured on their own.
target_sources(yzcounter_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/fourierops.h ${CMAKE_CURRENT_LIST_DIR}/fourierops.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fittingops.h ${CMAKE_CURRENT_LIST_DIR}/fittingops.cpp)
target_sources(yzcounter_lib PRIVATE
  fourierwindow.h fourierwindow.cpp fourierpictures.qrc
  fittingwindow.h fittingwindow.cpp fittingpictures.qrc)
