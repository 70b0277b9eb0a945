# The equations-and-statistics and calculus windows; their calculation classes build without
# the GUI run time.
target_sources(yzcounter_core PRIVATE
  equationsolver.h equationsolver.cpp
  statisticscalculator.h statisticscalculator.cpp
  calculusops.h calculusops.cpp)
target_sources(yzcounter_lib PRIVATE
  equationswindow.h equationswindow.cpp
  calculuswindow.h calculuswindow.cpp
  equationspictures.qrc)
