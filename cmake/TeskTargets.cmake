# Helpers that turn a source folder into a library and a test folder into a test executable.

set(TESK_WARNINGS -Wall -Wextra -Wno-unused-parameter)
# The build scripts' trees (and so CI) turn every warning of the project's own code into an
# error, with either compiler.
option(TESK_WERROR "Treat the project's compiler warnings as errors" OFF)
if(TESK_WERROR)
  list(APPEND TESK_WARNINGS -Werror)
endif()
# Options for the test executables' own sources, after the build type's (the test command
# gives them line tables only as debug information: the sanitizers' reports keep their files
# and lines, and the compiler spends a third less time on the test files).
set(TESK_TEST_FLAGS "" CACHE STRING "Extra compile options of the test executables' own sources")

if(TESK_SANITIZE AND TESK_TSAN)
  message(FATAL_ERROR "TESK_SANITIZE and TESK_TSAN exclude each other: use two build folders")
endif()
if(TESK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TESK_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# lld links the large sanitizer-built executables in about half the time of the system linker,
# and a build links about forty of them; the system linker serves where lld is missing.
find_program(TESK_LLD ld.lld)
if(TESK_LLD)
  add_link_options(-fuse-ld=lld)
endif()

set(TESK_TEST_PCH_HEADERS <gtest/gtest.h> <algorithm> <cmath> <filesystem> <functional> <map>
    <memory> <sstream> <string> <vector>)
# clang's precompiled header must carry no timestamp for the compiler cache to reuse it
# (CMakeLists.txt gives the cache the sloppinesses it needs for such headers).
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(TESK_TEST_PCH_OPTIONS "SHELL:-Xclang -fno-pch-timestamp")
endif()

# tesk_folder_library(<target> [DEPS <targets...>] [PUBLIC_DEPS ...])
# Compiles every .cpp/.c file of the current folder (not sub-folders) into one static
# library. A folder without sources yet becomes an interface library, so dependants link.
function(tesk_folder_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${target} PRIVATE ${TESK_WARNINGS})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# tesk_test_folder(<folder under tests/> LIBS <targets...> [SPLIT])
# Every .cpp in tests/<folder> becomes part of one GoogleTest executable test_<name>.
# With SPLIT, ctest runs the executable once per test, as test_<name>.<suite>.<test>, so that
# a long executable spreads over the ctest slots and its long tests start first. Only plain
# tests (TEST) and tests whose fixture the file derives straight from testing::Test (or from
# sampletest::SampleAppTest, which sets the sample game up for each test) run alone,
# and only when the file sets up nothing once for a whole suite (SetUpTestSuite): any other
# suite (a fixture of a shared base, which may play its runs once for all its tests, a typed
# or parameterized suite) runs as one entry test_<name>.<suite>. The entry test_<name>.others
# runs whatever no other entry names (a test made by a macro of its own, or one added since
# the last configure), so every test runs exactly once.
function(tesk_test_folder folder)
  cmake_parse_arguments(ARG "SPLIT" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name "test_${folder}")
  # Each test starts with the engine's generator seeded as in a fresh process.
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/EachTestSeeded.cpp)
  # The tests' own code is compiled without optimization, which takes the compiler half the
  # time of -O1 on these files; the code under test keeps the build's optimization.
  target_compile_options(${name} PRIVATE ${TESK_WARNINGS} -O0 ${TESK_TEST_FLAGS} ${TESK_TEST_PCH_OPTIONS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
      TESK_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${folder}/data"
      TESK_BUILD_DIR="${PROJECT_BINARY_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tesk_core GTest::gtest GTest::gmock GTest::gtest_main)
  # GoogleTest and the standard headers most tests include, parsed once per executable: they
  # are two fifths of the compiler's time on a test file.
  target_precompile_headers(${name} PRIVATE ${TESK_TEST_PCH_HEADERS})
  set(environment "TESK_HEADLESS=1;SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
  if(NOT ARG_SPLIT)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
    return()
  endif()
  set(entries "")
  set(all_patterns "")
  set(program_patterns "")
  foreach(source IN LISTS sources)
    file(READ ${source} text)
    # Suites whose tests run the program in processes of its own (played runs, and the suites
    # named ...ProgramTest).
    string(REGEX MATCHALL "class[ \t\r\n]+[A-Za-z0-9_]+[ \t\r\n]*:[ \t\r\n]*public[ \t\r\n]+programtest::PlayedRunsTest<"
           played "${text}")
    foreach(match IN LISTS played)
      string(REGEX REPLACE "^class[ \t\r\n]+([A-Za-z0-9_]+).*" "\\1" suite "${match}")
      list(APPEND program_patterns "${suite}.*")
    endforeach()
    string(FIND "${text}" "SetUpTestSuite" shared)
    string(FIND "${text}" "SetUpTestCase" shared_old)
    file(STRINGS ${source} lines REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\(")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "^[ \t]*([A-Z_]+)[ \t]*\\([ \t]*([A-Za-z0-9_]+)[ \t]*,[ \t]*([A-Za-z0-9_]+)")
        continue()
      endif()
      set(macro ${CMAKE_MATCH_1})
      set(suite ${CMAKE_MATCH_2})
      set(test ${CMAKE_MATCH_3})
      if(suite MATCHES "ProgramTest$" AND NOT "${suite}.*" IN_LIST program_patterns)
        list(APPEND program_patterns "${suite}.*")
      endif()
      set(alone OFF)
      if(shared EQUAL -1 AND shared_old EQUAL -1)
        if(macro STREQUAL "TEST")
          set(alone ON)
        elseif(macro STREQUAL "TEST_F" AND text MATCHES
               "(class|struct)[ \t\r\n]+${suite}[ \t\r\n]*:[ \t\r\n]*(public[ \t\r\n]+)?(::)?(testing::Test|sampletest::SampleAppTest)[ \t\r\n]*{")
          set(alone ON)
        endif()
      endif()
      if(alone)
        set(entry ${suite}.${test})
        set(patterns "${suite}.${test}")
      else()
        # Plain and fixture tests, then typed and parameterized ones (with their prefixes).
        set(entry ${suite})
        set(patterns "${suite}.*" "${suite}/*" "*/${suite}.*" "*/${suite}/*")
      endif()
      if(entry IN_LIST entries)
        continue()
      endif()
      list(APPEND entries ${entry})
      list(APPEND all_patterns ${patterns})
      string(REPLACE ";" ":" filter "${patterns}")
      add_test(NAME ${name}.${entry} COMMAND ${name} --gtest_brief=1 --gtest_filter=${filter})
      # A fresh tree has no timings yet: the entries that play the game start first, the
      # longer files (more played runs) before the shorter, so that on two cores the longest
      # run does not start last.
      set(cost 10)
      if("${suite}.*" IN_LIST program_patterns)
        string(LENGTH "${text}" length)
        math(EXPR cost "30 + ${length} / 1000")
      endif()
      set_tests_properties(${name}.${entry} PROPERTIES ENVIRONMENT "${environment}" COST ${cost})
    endforeach()
  endforeach()
  string(REPLACE ";" ":" filter "${all_patterns}")
  add_test(NAME ${name}.others COMMAND ${name} --gtest_brief=1 --gtest_filter=-${filter})
  set_tests_properties(${name}.others PROPERTIES ENVIRONMENT "${environment}")
  # The executable once more as one process, so that a test that leans on what an earlier one
  # left behind, or on their order, fails. The suites that run the program in processes of its
  # own are left out: they share nothing in this process, and their runs are the longest part.
  # Label "whole": `ctest -LE whole` leaves these out while iterating.
  if(program_patterns)
    string(REPLACE ";" ":" filter "${program_patterns}")
    set(filter --gtest_filter=-${filter})
  else()
    set(filter "")
  endif()
  add_test(NAME ${name}.whole COMMAND ${name} --gtest_brief=1 ${filter})
  set_tests_properties(${name}.whole PROPERTIES ENVIRONMENT "${environment}" LABELS whole COST 20)
endfunction()
