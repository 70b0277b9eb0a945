# Tests of the Fourier and expression-and-curve-fitting windows, and of the radio sets by
# container that their nested group boxes need.
yz_add_gtest(calculator_fourier_ops_tests
  SOURCES fourier_ops_test.cpp fitting_ops_test.cpp
  LIBS yzcounter_core
  LABELS calculator)

yz_add_gtest(calculator_fourier_window_tests
  SOURCES calcdriver.h fourier_window_test.cpp fitting_window_test.cpp radiogroups_test.cpp
  LIBS yzcounter_lib yz_gui_testdriver
  LABELS calculator)

yz_add_benchmark(calculator_fourier_bench
  SOURCES fourier_bench.cpp
  LIBS yzcounter_core PkgConfig::FFTW3 PkgConfig::MUPARSER PkgConfig::GSL)
