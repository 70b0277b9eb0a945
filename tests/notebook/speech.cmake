# Tests of this window group.
yz_add_gtest(notebook_speech_test
  SOURCES fixture.h fixture.cpp speech_fixture.h speech_windows_test.cpp about_windows_test.cpp
  LIBS yzbox_lib yz_gui_testdriver yz_store_fixtures
  LABELS notebook
  TIMEOUT 300)
