target_sources(yzbox_lib PRIVATE
  speechengines.h speechengines.cpp speechtexts.cpp
  speechwindow.cpp speechhelpwindow.cpp speechinstallwindow.cpp
  aboutwindow.cpp helpwindow.cpp)
target_link_libraries(yzbox_lib PUBLIC yz_speech)
