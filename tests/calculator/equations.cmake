# Tests of this window group.
yz_add_gtest(calculator_equations_classes_tests
  SOURCES equations_classes_test.cpp
  LIBS yzcounter_core
  LABELS calculator)

yz_add_gtest(calculator_equations_window_tests
  SOURCES calcdriver.h equations_window_test.cpp calculus_window_test.cpp
  LIBS yzcounter_lib yz_gui_testdriver
  LABELS calculator)

yz_add_benchmark(calculator_equations_bench
  SOURCES statistics_bench.cpp
  LIBS yzcounter_core PkgConfig::GSL)
