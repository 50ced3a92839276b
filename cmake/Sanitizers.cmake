# AddressSanitizer and UndefinedBehaviorSanitizer over every target of the
# build: the first report ends the program, so that a test run fails on it.
option(VELTRANE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VELTRANE_SANITIZE)
  set(VELTRANE_SANITIZER_FLAGS
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_compile_options(${VELTRANE_SANITIZER_FLAGS})
  add_link_options(${VELTRANE_SANITIZER_FLAGS})
endif()
