target_sources(yzbox_lib PRIVATE
  netwindows.h netsettings.cpp
  sendmessagewindow.cpp
  weatherwindow.cpp
  netclocks.h netclocks.cpp timeservicewindow.cpp
  net.qrc)
target_link_libraries(yzbox_lib PUBLIC yz_net yz_browser)
