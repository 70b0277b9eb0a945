# Tests of this window group.
yz_add_gtest(editing_commands_test
  SOURCES editing_commands_test.cpp docs_fixture.h
  LIBS yzbox_lib yz_gui_testdriver yz_store_fixtures
  LABELS notebook
  TIMEOUT 300)
yz_add_gtest(editing_pictures_test
  SOURCES editing_pictures_test.cpp docs_fixture.h
  LIBS yzbox_lib yz_gui_testdriver yz_store_fixtures
  LABELS notebook
  TIMEOUT 300)
yz_add_gtest(editing_export_test
  SOURCES editing_export_test.cpp docs_fixture.h
  LIBS yzbox_lib yz_gui_testdriver yz_store_fixtures
  LABELS notebook
  TIMEOUT 300)
