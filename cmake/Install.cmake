# What `cmake --install` puts where.
install(TARGETS veltrane RUNTIME DESTINATION bin)
install(FILES res/veltrane.desktop DESTINATION share/applications)
install(FILES res/veltrane32.xpm DESTINATION share/pixmaps RENAME veltrane.xpm)
