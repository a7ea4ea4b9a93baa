# Shared build settings and the helpers every subsystem folder uses.

add_library(kestrun_options INTERFACE)
target_include_directories(kestrun_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(kestrun_options INTERFACE -Wall -Wextra
  $<$<BOOL:${KESTRUN_WERROR}>:-Werror>)
if(KESTRUN_SANITIZE)
  target_compile_options(kestrun_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(kestrun_options INTERFACE -fsanitize=address,undefined)
endif()
if(KESTRUN_TSAN)
  target_compile_options(kestrun_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(kestrun_options INTERFACE -fsanitize=thread)
endif()
if(KESTRUN_FUZZ)
  target_compile_options(kestrun_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(kestrun_options INTERFACE -fsanitize=address,undefined)
endif()

# kestrun_library(<target> [DEPENDS <targets>...])
# Builds every .cpp of the calling folder (outside tests/) into one static library,
# and every tests/*.cpp into <target>_tests, registered with CTest. SERIAL_TESTS runs them
# alone: tests that measure real-time output must not share the processor with the rest.
function(kestrun_library target)
  cmake_parse_arguments(ARG "SERIAL_TESTS" "" "DEPENDS;TEST_DEPENDS" ${ARGN})
  # The tests' folders are left out by their place below this folder, not by the whole path,
  # so that a checkout inside a folder named "tests" still builds.
  file(GLOB_RECURSE sources RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "(^|/)tests/")
  list(TRANSFORM sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC kestrun_options ${ARG_DEPENDS})
  else()
    # A subsystem whose code has not arrived yet.
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE kestrun_options ${ARG_DEPENDS})
  endif()
  if(KESTRUN_TESTS)
    # A library's folders keep their tests beside them (tests/ of the folder and of each of its
    # subfolders); all of them make the one test program.
    file(GLOB_RECURSE test_sources RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER test_sources INCLUDE REGEX "(^|/)tests/[^/]+\\.cpp$")
    list(TRANSFORM test_sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    if(test_sources)
      add_executable(${target}_tests ${test_sources})
      target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_TEST_DEPENDS}
        GTest::gtest GTest::gmock GTest::gtest_main)
      target_compile_definitions(${target}_tests PRIVATE
        KESTRUN_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
      gtest_discover_tests(${target}_tests
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen"
                   ENVIRONMENT_MODIFICATION "ALSOFT_DRIVERS=set:null"
                   RUN_SERIAL ${ARG_SERIAL_TESTS}
        DISCOVERY_TIMEOUT 60)
    endif()
  endif()
endfunction()

# kestrun_benchmark(<name> <sources>... DEPENDS <targets>...): a Google Benchmark program,
# declared by the subsystem it measures, its source in bench/.
function(kestrun_benchmark name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  if(KESTRUN_BENCH)
    add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE kestrun_options ${ARG_DEPENDS} benchmark::benchmark)
  endif()
endfunction()

# kestrun_fuzzer(fuzz_<name> <source> DEPENDS <targets>...): a libFuzzer target, built with
# clang, declared by the subsystem it reads for, its source in fuzz/. Seeds: fuzz/corpus/<name>/.
function(kestrun_fuzzer name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  if(KESTRUN_FUZZ)
    add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE kestrun_options ${ARG_DEPENDS})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  endif()
endfunction()
