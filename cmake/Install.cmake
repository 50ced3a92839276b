# What `cmake --install` puts where, the two packages, and their tests.
#
# The program looks for Main.mdb in the directory of its own executable, so the
# executable and the database share one application directory, lib/veltrane
# under the prefix. bin/veltrane is a relative symbolic link to the executable:
# Qt resolves the link when it works out the program's directory.
#
# Install components:
#   Runtime   program, bin/ link, desktop entry, icons       cmake --install, .deb
#   Database  Main.mdb in the application directory, only    cmake --install
#             when there is none: it holds the user's edits
#   Licence   LICENSE and THIRD-PARTY-NOTICES.txt in         cmake --install
#             share/doc/veltrane
#   Template  a pristine Main.mdb in share/veltrane, which    .deb
#             the package's scripts copy into place
#   Copyright share/doc/veltrane/copyright, where Debian     .deb
#             looks for a package's licences
#   Portable  program, database, README and licence files    .tar.gz
#             side by side

set(VELTRANE_APP_DIR lib/veltrane)
set(VELTRANE_DATA_DIR share/veltrane)
set(VELTRANE_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)

# Installs and packages carry a database built afresh from db/; build/Main.mdb
# is the developer's own copy and may hold edits.
file(GLOB VELTRANE_PACKAGED_DB_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/db/schema.sql ${CMAKE_SOURCE_DIR}/db/command_types.txt ${CMAKE_SOURCE_DIR}/db/history.txt
  ${CMAKE_SOURCE_DIR}/db/main/*.txt)
add_custom_command(OUTPUT ${VELTRANE_PACKAGING_DIR}/Main.mdb
  COMMAND mkdb --replace ${CMAKE_SOURCE_DIR}/db ${VELTRANE_PACKAGING_DIR}/Main.mdb
  DEPENDS mkdb ${VELTRANE_PACKAGED_DB_SOURCES}
  COMMENT "Building the Main.mdb that installs and packages carry"
  VERBATIM)
add_custom_target(packaged-database ALL DEPENDS ${VELTRANE_PACKAGING_DIR}/Main.mdb)

file(MAKE_DIRECTORY ${VELTRANE_PACKAGING_DIR}/bin)
file(CREATE_LINK ../${VELTRANE_APP_DIR}/veltrane ${VELTRANE_PACKAGING_DIR}/bin/veltrane SYMBOLIC)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS veltrane RUNTIME DESTINATION ${VELTRANE_APP_DIR} COMPONENT Runtime)
install(FILES ${VELTRANE_PACKAGING_DIR}/bin/veltrane DESTINATION bin COMPONENT Runtime)
install(FILES ${CMAKE_SOURCE_DIR}/res/veltrane.desktop DESTINATION share/applications
  COMPONENT Runtime)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/res/icons/hicolor DESTINATION share/icons
  COMPONENT Runtime)

# Left out of install_manifest.txt on purpose, so that removing the listed
# files takes the program away but not the user's records.
install(CODE "
  set(db \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VELTRANE_APP_DIR}/Main.mdb\")
  if(EXISTS \"\${db}\")
    message(STATUS \"Keeping: \${db} (it may hold edited records)\")
  else()
    message(STATUS \"Installing: \${db}\")
    get_filename_component(dir \"\${db}\" DIRECTORY)
    file(MAKE_DIRECTORY \"\${dir}\")
    file(COPY_FILE \"${VELTRANE_PACKAGING_DIR}/Main.mdb\" \"\${db}.new\")
    file(CHMOD \"\${db}.new\" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(RENAME \"\${db}.new\" \"\${db}\")
  endif()
" COMPONENT Database)

set(VELTRANE_LICENCE_FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt)
install(FILES ${VELTRANE_LICENCE_FILES} DESTINATION share/doc/veltrane COMPONENT Licence)

install(FILES ${VELTRANE_PACKAGING_DIR}/Main.mdb DESTINATION ${VELTRANE_DATA_DIR}
  COMPONENT Template EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/deb/copyright DESTINATION share/doc/veltrane
  COMPONENT Copyright EXCLUDE_FROM_ALL)

install(TARGETS veltrane RUNTIME DESTINATION . COMPONENT Portable EXCLUDE_FROM_ALL)
install(FILES ${VELTRANE_PACKAGING_DIR}/Main.mdb ${CMAKE_SOURCE_DIR}/README.md
  ${VELTRANE_LICENCE_FILES} DESTINATION . COMPONENT Portable EXCLUDE_FROM_ALL)

# Packages: `cpack -G TGZ` gives the portable archive, `cpack -G DEB` the
# Debian package (./dev.sh package makes both).
set(VELTRANE_DEB_PREFIX /usr)
set(VELTRANE_DEB_APP_DIR ${VELTRANE_DEB_PREFIX}/${VELTRANE_APP_DIR})
set(VELTRANE_DEB_TEMPLATE ${VELTRANE_DEB_PREFIX}/${VELTRANE_DATA_DIR}/Main.mdb)
foreach(script postinst prerm postrm)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/deb/${script}.in
    ${VELTRANE_PACKAGING_DIR}/deb/${script} @ONLY)
endforeach()

# Which components each package holds; CPack reads this once per generator.
file(WRITE ${VELTRANE_PACKAGING_DIR}/CPackPerGenerator.cmake "
if(CPACK_GENERATOR STREQUAL \"DEB\")
  set(CPACK_PACKAGING_INSTALL_PREFIX ${VELTRANE_DEB_PREFIX})
  set(CPACK_INSTALL_CMAKE_PROJECTS
    \"${CMAKE_BINARY_DIR};${PROJECT_NAME};Runtime;/\"
    \"${CMAKE_BINARY_DIR};${PROJECT_NAME};Template;/\"
    \"${CMAKE_BINARY_DIR};${PROJECT_NAME};Copyright;/\")
else()
  set(CPACK_INSTALL_CMAKE_PROJECTS \"${CMAKE_BINARY_DIR};${PROJECT_NAME};Portable;/\")
endif()
")

set(CPACK_PROJECT_CONFIG_FILE ${VELTRANE_PACKAGING_DIR}/CPackPerGenerator.cmake)
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_PACKAGE_NAME veltrane)
set(CPACK_PACKAGE_VENDOR Veltrane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Veltrane <author@veltrane.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://www.veltrane.example/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "MCS-51 (8051) instruction set reference")
set(CPACK_PACKAGE_FILE_NAME veltrane-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# CPack puts the summary above this text as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Looks instructions up by category, length, machine cycles, a fragment of the
format or of the Chinese name, and shows them in a grid and in detail boxes.
The user interface is Simplified Chinese.
.
The instruction database is /usr/lib/veltrane/Main.mdb, made from a template
when missing and kept on upgrade. Each user who cannot write it edits a copy
of their own, ~/.local/share/Veltrane/Main.mdb, made on first use. A database
made from older data is brought up to the new data when the program starts,
keeping the records the user changed. A Microsoft Access Main.mdb of the
earlier program, put in its place, is imported when the program starts,
with the user's corrections and added records; the Access file is kept.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the linked libraries: the platform plugins that Qt needs to open a
# window, the fonts the windows name, and the handler of the about box's links.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, fonts-arphic-gkai00mp, fonts-arphic-uming, fonts-inconsolata, fonts-wqy-microhei, fonts-liberation, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${VELTRANE_PACKAGING_DIR}/deb/postinst ${VELTRANE_PACKAGING_DIR}/deb/prerm
  ${VELTRANE_PACKAGING_DIR}/deb/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# Tests of the install and of both packages.
add_library(veltrane_drive MODULE ${CMAKE_SOURCE_DIR}/tests/install/drive_style.cpp)
target_link_libraries(veltrane_drive PRIVATE Qt6::Widgets Qt6::Test)
set_target_properties(veltrane_drive PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/install-tests/plugins/styles)

set(VELTRANE_INSTALL_TESTS ${CMAKE_SOURCE_DIR}/tests/install)
set(VELTRANE_INSTALL_TEST_ARGS
  ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/install-tests/plugins ${CMAKE_SOURCE_DIR})
foreach(test desktop_entry install_prefix package_build package_archive package_deb_contents
               package_deb_lifecycle)
  add_test(NAME ${test} COMMAND bash ${VELTRANE_INSTALL_TESTS}/${test}.sh ${VELTRANE_INSTALL_TEST_ARGS})
endforeach()
# cmake --install and cpack both write into the build tree.
set_tests_properties(install_prefix package_build PROPERTIES RESOURCE_LOCK veltrane_build_tree)
set_tests_properties(package_build PROPERTIES FIXTURES_SETUP veltrane_packages)
set_tests_properties(package_archive package_deb_contents package_deb_lifecycle PROPERTIES
  FIXTURES_REQUIRED veltrane_packages)
set_tests_properties(package_deb_lifecycle PROPERTIES SKIP_RETURN_CODE 77)
set_tests_properties(desktop_entry install_prefix package_build package_archive
  package_deb_contents package_deb_lifecycle PROPERTIES TIMEOUT 600 LABELS install)
