# The calculations of the matrix and complex-number windows need no GUI: they sit with the
# calculator's core so that they are tested and measured on their own.
target_sources(yzcounter_core PRIVATE
  matrixops.h matrixops.cpp
  complexops.h complexops.cpp)
target_sources(yzcounter_lib PRIVATE
  dataconfigwindow.h dataconfigwindow.cpp
  matrixwindow.h matrixwindow.cpp matrixpictures.qrc
  complexwindow.h complexwindow.cpp)
