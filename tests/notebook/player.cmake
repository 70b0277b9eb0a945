# Tests of the media player window (fake media engine; the real one is tested in platform/media).
yz_add_gtest(player_window_test
  SOURCES fixture.h fixture.cpp player_fixture.h player_playback_test.cpp player_view_test.cpp
  LIBS yzbox_lib yz_gui_testdriver yz_store_fixtures
  LABELS notebook
  TIMEOUT 120)

yz_add_benchmark(player_bench
  SOURCES fixture.h fixture.cpp player_fixture.h player_bench.cpp
  LIBS yzbox_lib yz_gui_testdriver yz_store_fixtures)
