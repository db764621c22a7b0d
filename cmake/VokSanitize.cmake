# Checked builds: AddressSanitizer and UndefinedBehaviorSanitizer over every
# target (libraries, plug-ins, launcher, tests, tools). Any undefined
# behaviour stops the program, so a test that runs into it fails; so does a
# memory fault. A separate build folder keeps the plain build as it is.
option(VOK_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VOK_SANITIZE)
  set(VOK_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${VOK_SANITIZE_FLAGS})
  add_link_options(${VOK_SANITIZE_FLAGS})
endif()

# Fuzz targets (fuzz/): libFuzzer needs clang. Every library is compiled with
# the fuzzer's coverage hooks and both sanitizers; only the fuzz targets link
# the fuzzer itself. Build them with the target vok-fuzzers: the plug-ins do
# not link in this build (their unresolved-symbol check meets the sanitizer
# runtimes, which clang links into programs only).
option(VOK_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(VOK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VOK_FUZZ needs clang: configure a fresh build folder with CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer
                      "-fsanitize-coverage-ignorelist=${CMAKE_CURRENT_LIST_DIR}/fuzz-coverage-ignore.txt")
  add_link_options(-fsanitize=address,undefined)
endif()
