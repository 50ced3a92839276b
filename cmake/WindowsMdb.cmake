# libmdb for the Windows build: the DLL that packaging/windows/build-mdbtools.sh
# makes from mdbtools' source (./dev.sh windows passes its prefix). libmdb is
# LGPL, so it stays a DLL of its own beside the program, linked through its
# import library; that links under -static as well, being named by its path.
set(VELTRANE_MDB_PREFIX "" CACHE PATH
  "libmdb for Windows as packaging/windows/build-mdbtools.sh installs it (bin/, lib/, include/)")
if(NOT VELTRANE_MDB_PREFIX)
  message(FATAL_ERROR "The Windows build needs libmdb: set VELTRANE_MDB_PREFIX to the folder "
    "that packaging/windows/build-mdbtools.sh prints (./dev.sh windows does).")
endif()
file(GLOB VELTRANE_MDB_DLL ${VELTRANE_MDB_PREFIX}/bin/libmdb-*.dll)
set(VELTRANE_MDB_IMPLIB ${VELTRANE_MDB_PREFIX}/lib/libmdb.dll.a)
list(LENGTH VELTRANE_MDB_DLL dll_count)
if(NOT dll_count EQUAL 1 OR NOT EXISTS ${VELTRANE_MDB_IMPLIB}
    OR NOT EXISTS ${VELTRANE_MDB_PREFIX}/include/mdbtools.h)
  message(FATAL_ERROR "VELTRANE_MDB_PREFIX (${VELTRANE_MDB_PREFIX}) does not hold one "
    "bin/libmdb-*.dll, lib/libmdb.dll.a and include/mdbtools.h: rebuild it with "
    "packaging/windows/build-mdbtools.sh.")
endif()

add_library(Mdb::mdb SHARED IMPORTED GLOBAL)
set_target_properties(Mdb::mdb PROPERTIES
  IMPORTED_LOCATION ${VELTRANE_MDB_DLL}
  IMPORTED_IMPLIB ${VELTRANE_MDB_IMPLIB}
  INTERFACE_INCLUDE_DIRECTORIES ${VELTRANE_MDB_PREFIX}/include)

# Windows looks for a DLL first beside the program: every folder that holds an
# executable gets a copy, so that the program, the suites and the benchmarks
# start under Wine as they are, and it is there before anything that links
# libmdb is built. Executables are defined after this file is read, hence the
# deferred call.
function(veltrane_executable_folders directory out)
  set(folders)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
      if(NOT folder)
        get_target_property(folder ${target} BINARY_DIR)
      endif()
      list(APPEND folders ${folder})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    veltrane_executable_folders(${subdirectory} more)
    list(APPEND folders ${more})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(${out} ${folders} PARENT_SCOPE)
endfunction()
function(veltrane_copy_mdb_dll)
  veltrane_executable_folders(${CMAKE_SOURCE_DIR} folders)
  get_filename_component(name ${VELTRANE_MDB_DLL} NAME)
  set(copies)
  foreach(folder IN LISTS folders)
    add_custom_command(OUTPUT ${folder}/${name}
      COMMAND ${CMAKE_COMMAND} -E copy ${VELTRANE_MDB_DLL} ${folder}/${name}
      DEPENDS ${VELTRANE_MDB_DLL} VERBATIM)
    list(APPEND copies ${folder}/${name})
  endforeach()
  add_custom_target(veltrane_mdb_dll ALL DEPENDS ${copies})
  # Whatever links libmdb is built after the copies.
  get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if("Mdb::mdb" IN_LIST libraries)
      add_dependencies(${target} veltrane_mdb_dll)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL veltrane_copy_mdb_dll)
