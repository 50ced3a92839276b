# Helper programs that tests start as processes of their own.

# Writes records the way the program does until it is killed (tst_killwrite).
add_executable(killwriter tests/tools/killwriter.cpp)
target_link_libraries(killwriter PRIVATE SQLite::SQLite3)
if(TARGET tst_killwrite)
  add_dependencies(tst_killwrite killwriter)
  target_compile_definitions(tst_killwrite PRIVATE VELTRANE_KILLWRITER="${VELTRANE_TEST_DRIVE}$<TARGET_FILE:killwriter>")
endif()

# Updates a database to newer instruction data, slowly enough to be killed
# half-way (tst_dataupdate).
add_executable(updatedb tests/tools/updatedb.cpp)
target_link_libraries(updatedb PRIVATE veltrane_data)
if(TARGET tst_dataupdate)
  add_dependencies(tst_dataupdate updatedb mkdb)
  target_compile_definitions(tst_dataupdate PRIVATE VELTRANE_UPDATEDB="${VELTRANE_TEST_DRIVE}$<TARGET_FILE:updatedb>")
endif()

# Imports an Access Main.mdb slowly enough to be killed half-way, reading it
# through the program itself (tst_access_import).
add_executable(importdb tests/tools/importdb.cpp)
target_link_libraries(importdb PRIVATE veltrane_data)
if(TARGET tst_access_import)
  add_dependencies(tst_access_import importdb veltrane)
  target_compile_definitions(tst_access_import PRIVATE
    VELTRANE_IMPORTDB="${VELTRANE_TEST_DRIVE}$<TARGET_FILE:importdb>"
    VELTRANE_PROGRAM="${VELTRANE_TEST_DRIVE}$<TARGET_FILE:veltrane>")
endif()
