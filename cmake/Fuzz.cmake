# A libFuzzer target for the Like matcher. It needs clang; combined with
# VELTRANE_SANITIZE it runs under the sanitizers too.
option(VELTRANE_FUZZ "Build the fuzz target of the Like matcher (clang only)" OFF)
if(VELTRANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VELTRANE_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # The matcher is compiled into the target itself, so that libFuzzer sees the
  # branches it takes; a copy from the libraries would be uninstrumented.
  add_executable(fuzz_jetlike fuzz/fuzz_jetlike.cpp src/data/engine/JetLike.cpp)
  target_include_directories(fuzz_jetlike PRIVATE src)
  target_link_libraries(fuzz_jetlike PRIVATE Qt6::Core SQLite::SQLite3)
  target_compile_options(fuzz_jetlike PRIVATE -fsanitize=fuzzer -Wall -Wextra)
  target_link_options(fuzz_jetlike PRIVATE -fsanitize=fuzzer)
  # Every seed once, as part of the test suite: a quick check that the known
  # inputs still agree.
  file(GLOB FUZZ_SEEDS CONFIGURE_DEPENDS fuzz/corpus/*)
  add_test(NAME fuzz_jetlike_seeds COMMAND fuzz_jetlike ${FUZZ_SEEDS})
endif()
