# The Windows program and what its packages carry (./dev.sh windows builds them
# from a cross build; packaging/windows/ holds the toolchain, the Qt and SQLite
# builds and the installer script).

# A window program (no console), with its icon and version information.
set_target_properties(veltrane PROPERTIES WIN32_EXECUTABLE ON)
set(VELTRANE_ICON ${CMAKE_SOURCE_DIR}/res/veltrane.ico)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/veltrane.rc.in
  ${CMAKE_BINARY_DIR}/veltrane.rc @ONLY)
target_sources(veltrane PRIVATE ${CMAKE_BINARY_DIR}/veltrane.rc)

# The database is the one a native build made from the same db/ (a cross
# build cannot run its own mkdb); it is copied beside the program only when
# there is none, as the native build does.
set(VELTRANE_PREBUILT_DATABASE "" CACHE FILEPATH "Main.mdb made by a native build from db/")
if(VELTRANE_PREBUILT_DATABASE)
  add_custom_target(database ALL
    COMMAND ${CMAKE_COMMAND} -DFROM=${VELTRANE_PREBUILT_DATABASE} -DTO=${CMAKE_BINARY_DIR}/Main.mdb
      -P ${CMAKE_SOURCE_DIR}/cmake/CopyIfMissing.cmake
    COMMENT "Copying Main.mdb if it does not exist"
    VERBATIM)
endif()
