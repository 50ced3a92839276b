# Runs one test suite of the Windows build under Wine and prints its log.
# Under Wine a console program started from a Unix shell has no console
# window, and Qt Test then sends its log to the debugger rather than to the
# output that ctest collects: the suite writes it to a file instead.
#   cmake -DEMULATOR=wine -DSUITE=<exe> -DLOG=<file> -P WineTest.cmake
get_filename_component(folder ${LOG} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(REMOVE ${LOG})
execute_process(COMMAND ${EMULATOR} ${SUITE} -o "Z:${LOG},txt" RESULT_VARIABLE status)
if(EXISTS ${LOG})
  file(READ ${LOG} log)
  message("${log}")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SUITE} ended with ${status}")
endif()
