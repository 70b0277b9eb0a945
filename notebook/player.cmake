target_sources(yzbox_lib PRIVATE player.h playerwindow.cpp player.qrc)
target_link_libraries(yzbox_lib PUBLIC yz_media)
