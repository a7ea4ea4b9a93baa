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
# SIMULATION marks the race's own step (physics, drivers, race status): built at -O3, which
# gives the same bits as -O2 here (no contraction, no reordered sums), outside the
# sanitizer builds, whose time goes to their checks.
function(kestrun_library target)
  cmake_parse_arguments(ARG "SERIAL_TESTS;SIMULATION" "" "DEPENDS;TEST_DEPENDS" ${ARGN})
  # The tests' folders are left out by their place below this folder, not by the whole path,
  # so that a checkout inside a folder named "tests" still builds.
  file(GLOB_RECURSE sources RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "(^|/)tests/")
  list(TRANSFORM sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC kestrun_options ${ARG_DEPENDS})
    if(ARG_SIMULATION AND NOT KESTRUN_SANITIZE AND NOT KESTRUN_TSAN AND NOT KESTRUN_FUZZ)
      target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O3>)
    endif()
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

# The tests under X. Each runs on an X server of its own (scripts/with-x-server: each server
# takes its display number's lock, so that servers started together never share one) and its
# game on folders of its own (xvfb_game.Game and the tests' scripts give it XDG folders in a
# temporary folder) with no fixed port or name of this machine: so they run in lanes beside
# the rest, and ctest starts the longest first by their COST (seconds the test takes, as
# ctest measured it on a plain build). A new test under X is declared with kestrun_x_test and
# gives its COST and TIMEOUT; it takes two processors (the game and the script that captures
# its screen) and one of the lanes.
find_program(KESTRUN_XVFB Xvfb)
find_program(KESTRUN_XAUTH xauth)
if(KESTRUN_XVFB AND KESTRUN_XAUTH)
  set(KESTRUN_WITH_X_SCRIPT ${PROJECT_SOURCE_DIR}/scripts/with-x-server)
  set(KESTRUN_WITH_X bash ${KESTRUN_WITH_X_SCRIPT})
endif()

# How many games run under X at once: each lane takes one test at a time. More starve each
# other of frames on a loaded machine and miss their waits.
set(KESTRUN_X_LANES 2 CACHE STRING "Tests under X that run at once")

# kestrun_x_test(<name> COST <seconds> TIMEOUT <seconds> [SCREEN <width>x<height>] [OWN_SERVER]
#                [WALK] [ENVIRONMENT <variable>=<value>...] COMMAND <command>...)
# The command on an X server of its own with a screen of SCREEN (1024x768 unless told), the
# window through SDL's X11 driver and the sound to OpenAL's null output. OWN_SERVER: the
# command starts its server itself, through the ${KESTRUN_WITH_X_SCRIPT} it is given. WALK: a
# long walk through pages that shorter tests also show, labelled x_walk so that the sanitizer
# build, which runs every page through those, can leave it out. Nothing without an X server to
# start.
function(kestrun_x_test name)
  cmake_parse_arguments(ARG "OWN_SERVER;WALK" "COST;TIMEOUT;SCREEN" "ENVIRONMENT;COMMAND" ${ARGN})
  if(NOT KESTRUN_WITH_X)
    return()
  endif()
  if(NOT ARG_COST OR NOT ARG_TIMEOUT OR NOT ARG_COMMAND)
    message(FATAL_ERROR "kestrun_x_test(${name}) needs its COST, TIMEOUT and COMMAND")
  endif()
  if(NOT ARG_SCREEN)
    set(ARG_SCREEN 1024x768)
  endif()
  if(ARG_OWN_SERVER)
    set(command ${ARG_COMMAND})
  else()
    set(command ${KESTRUN_WITH_X} -s "-screen 0 ${ARG_SCREEN}x24" ${ARG_COMMAND})
  endif()
  add_test(NAME ${name} COMMAND ${command})
  set(environment SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null ${ARG_ENVIRONMENT})
  set(labels x)
  if(ARG_WALK)
    list(APPEND labels x_walk)
  endif()
  set_tests_properties(${name} PROPERTIES COST ${ARG_COST} TIMEOUT ${ARG_TIMEOUT} PROCESSORS 2
    LABELS "${labels}" ENVIRONMENT "${environment}")
  # The lanes are dealt once the directory has declared all its tests.
  get_property(pending DIRECTORY PROPERTY KESTRUN_X_TESTS_PENDING)
  if(NOT pending)
    cmake_language(DEFER CALL kestrun_deal_x_lanes)
  endif()
  set_property(DIRECTORY APPEND PROPERTY KESTRUN_X_TESTS_PENDING "${ARG_COST}:${name}")
endfunction()

# The directory's tests under X dealt to the lanes longest first, each to the lane with the
# fewest seconds so far: dealt in turn, one lane ran a minute longer than the other, and the
# longer lane is what the whole run waits for.
function(kestrun_deal_x_lanes)
  get_property(pending DIRECTORY PROPERTY KESTRUN_X_TESTS_PENDING)
  set_property(DIRECTORY PROPERTY KESTRUN_X_TESTS_PENDING "")
  set(keyed "")
  foreach(entry IN LISTS pending)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 cost)
    list(GET parts 1 name)
    # Zero-padded so that the text sort is the numeric one.
    math(EXPR padded "1000000 + ${cost}")
    list(APPEND keyed "${padded}:${name}")
  endforeach()
  list(SORT keyed ORDER DESCENDING)
  math(EXPR last "${KESTRUN_X_LANES} - 1")
  foreach(entry IN LISTS keyed)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 padded)
    list(GET parts 1 name)
    math(EXPR cost "${padded} - 1000000")
    set(best 0)
    set(best_load -1)
    foreach(lane RANGE ${last})
      get_property(load GLOBAL PROPERTY KESTRUN_X_LANE_${lane}_SECONDS)
      if(NOT load)
        set(load 0)
      endif()
      if(best_load LESS 0 OR load LESS best_load)
        set(best ${lane})
        set(best_load ${load})
      endif()
    endforeach()
    math(EXPR best_load "${best_load} + ${cost}")
    set_property(GLOBAL PROPERTY KESTRUN_X_LANE_${best}_SECONDS ${best_load})
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK kestrun_x_lane_${best})
  endforeach()
endfunction()
