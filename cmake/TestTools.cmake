# Helper programs that tests start as processes of their own.

# Writes records the way the program does until it is killed (tst_killwrite).
add_executable(killwriter tests/tools/killwriter.cpp)
target_link_libraries(killwriter PRIVATE SQLite::SQLite3)
if(TARGET tst_killwrite)
  add_dependencies(tst_killwrite killwriter)
  target_compile_definitions(tst_killwrite PRIVATE VELTRANE_KILLWRITER="$<TARGET_FILE:killwriter>")
endif()
