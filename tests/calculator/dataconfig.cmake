# Tests of this window group.
yz_add_gtest(calculator_dataconfig_core_tests
  SOURCES matrix_ops_test.cpp complex_ops_test.cpp dataconfig_settings_test.cpp
  LIBS yzcounter_core
  LABELS calculator)

yz_add_gtest(calculator_dataconfig_window_tests
  SOURCES calcdriver.h dataconfig_window_test.cpp matrix_window_test.cpp complex_window_test.cpp
  LIBS yzcounter_lib yz_gui_testdriver
  LABELS calculator)

yz_add_benchmark(calculator_matrix_bench
  SOURCES matrix_bench.cpp
  LIBS yzcounter_core PkgConfig::GSL)
