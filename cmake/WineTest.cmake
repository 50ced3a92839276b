# Runs one test suite of the Windows build under Wine and prints its log.
# Under Wine a console program started from a Unix shell has no console
# window, and Qt Test then sends its log to the debugger rather than to the
# output that ctest collects: the suite writes it to a file instead.
#   cmake -DEMULATOR=wine -DSUITE=<exe> -DLOG=<file> -P WineTest.cmake
get_filename_component(folder ${LOG} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(REMOVE ${LOG})

# Wine keeps every variable whose name starts with QT_ from the Windows
# program, so the suite's Qt settings (platform, scale, DPI) would silently not
# apply. A batch file sets them on the Windows side and starts the suite.
function(windows_path unix out)
  string(REPLACE "/" "\\" path "Z:${unix}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()
execute_process(COMMAND ${CMAKE_COMMAND} -E environment OUTPUT_VARIABLE environment)
string(REPLACE "\n" ";" environment "${environment}")
set(batch "@echo off\r\n")
foreach(entry IN LISTS environment)
  if(entry MATCHES "^QT_[A-Za-z0-9_]*=")
    string(APPEND batch "set \"${entry}\"\r\n")
  endif()
endforeach()
windows_path(${SUITE} suite)
windows_path(${LOG} log)
string(APPEND batch "\"${suite}\" -o \"${log},txt\"\r\nexit /b %ERRORLEVEL%\r\n")
get_filename_component(name ${LOG} NAME_WE)
set(script ${folder}/${name}.bat)
file(WRITE ${script} "${batch}")
windows_path(${script} script)
execute_process(COMMAND ${EMULATOR} cmd /c ${script} RESULT_VARIABLE status)
if(EXISTS ${LOG})
  file(READ ${LOG} log)
  message("${log}")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SUITE} ended with ${status}")
endif()
