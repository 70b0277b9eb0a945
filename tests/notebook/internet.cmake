# Tests of the internet windows: mail report, weather page, time-service clocks.
yz_add_gtest(notebook_internet_test
  SOURCES fixture.h fixture.cpp internet_fixture.h internet_mail_test.cpp internet_weather_test.cpp internet_clock_test.cpp
  LIBS yzbox_lib yz_gui_testdriver yz_store_fixtures yz_net_testservers
  LABELS notebook
  TIMEOUT 120)
