# One place that sets warnings and sanitizer options for every target, so that a
# unit test links only the subsystem library it tests and the graph stays honest.

option(YARROW_WERROR "Treat warnings as errors" OFF)
option(YARROW_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(YARROW_FUZZ "Build the libFuzzer targets (clang only)" OFF)
# Options for the test programs' own sources only (the libraries they test keep the
# build's). ./test compiles them unoptimised, and in the sanitizer build without the
# fuzzers' coverage counters: the code under test stays optimised and fully checked,
# and the test sources, half of each build, compile in a third (sanitizer build) to
# three quarters (g++) of the time.
set(YARROW_TEST_FLAGS "" CACHE STRING "Compile options for the test programs' own sources")

function(yarrow_options target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A batch includes its sources, and g++ then takes each test fixture in an unnamed
    # namespace for a header's type leaking out of its file.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  if(YARROW_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(YARROW_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  if(YARROW_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
endif()

# yarrow_library(NAME SOURCES a.cpp b.cpp DEPS other_lib ...)
function(yarrow_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  yarrow_options(${name})
endfunction()

# The units every test program shares, compiled once: the per-process temporary
# folder and the project's folders (the only unit whose command line names them).
function(yarrow_test_support)
  if(TARGET yarrow_test_support)
    return()
  endif()
  add_library(yarrow_test_support OBJECT
    ${PROJECT_SOURCE_DIR}/tests/support/ProcessTempDir.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/TestPaths.cpp)
  target_include_directories(yarrow_test_support PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/support/TestPaths.cpp PROPERTIES COMPILE_DEFINITIONS
    "YARROW_SOURCE_DIR=\"${PROJECT_SOURCE_DIR}\";YARROW_BINARY_DIR=\"${PROJECT_BINARY_DIR}\"")
  # The test framework and the standard headers every test includes, compiled once and
  # reused by every test program: a third of a test file's compile time.
  target_link_libraries(yarrow_test_support PRIVATE GTest::gtest GTest::gmock)
  target_compile_options(yarrow_test_support PRIVATE ${YARROW_TEST_FLAGS})
  target_precompile_headers(yarrow_test_support PRIVATE
    <gtest/gtest.h> <gmock/gmock.h> <algorithm> <array> <cstdint> <filesystem> <functional> <map>
    <memory> <optional> <set> <span> <sstream> <string> <string_view> <vector>)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Without a time stamp in it, clang's precompiled header is the same file every
    # build, so the compiler cache can reuse what was compiled against it.
    target_compile_options(yarrow_test_support PUBLIC -Xclang -fno-pch-timestamp)
  endif()
  yarrow_options(yarrow_test_support)
endfunction()

# yarrow_test(NAME SOURCES a_test.cpp DEPS lib ... [FIXTURE name] [OWN_DEFINITIONS]): a
# GoogleTest executable run by CTest; FIXTURE names the CTest fixture its cases need
# (demo_game). OWN_DEFINITIONS: its libraries define macros of their own (SDL's
# _REENTRANT), so it cannot use the shared precompiled headers.
function(yarrow_test name)
  cmake_parse_arguments(ARG "OWN_DEFINITIONS" "FIXTURE" "SOURCES;DEPS;LABELS" ${ARGN})
  yarrow_test_support()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE yarrow_test_support ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${YARROW_TEST_FLAGS})
  if(NOT ARG_OWN_DEFINITIONS)
    target_precompile_headers(${name} REUSE_FROM yarrow_test_support)
  endif()
  yarrow_options(${name})
  set(properties)
  if(ARG_FIXTURE)
    list(APPEND properties FIXTURES_REQUIRED ${ARG_FIXTURE})
  endif()
  if(ARG_FIXTURE STREQUAL "demo_game")
    list(APPEND properties ENVIRONMENT "YARROW_DEMO_GAME=${YARROW_DEMO_GAME}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
  # Discovery passes each property on as separate words, so a list of labels would
  # lose all but its first: the labels come from a file CTest reads after discovery.
  set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${labels_file}
    "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"unit;${ARG_LABELS}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
endfunction()

# yarrow_fuzzer(NAME SOURCES f.cpp DEPS lib ... CORPUS dir MAX_LEN bytes): a libFuzzer
# target, its seed corpus and the longest input to give it.
function(yarrow_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS;MAX_LEN" "SOURCES;DEPS" ${ARGN})
  if(NOT YARROW_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  yarrow_options(${name})
  set_property(GLOBAL APPEND PROPERTY YARROW_FUZZERS "${name} ${ARG_MAX_LEN} ${ARG_CORPUS}")
endfunction()

# yarrow_benchmark(NAME SOURCES b.cpp DEPS lib ...): run by hand, never by CTest.
function(yarrow_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT TARGET benchmark::benchmark)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  yarrow_options(${name})
endfunction()

# yarrow_subsystem(NAME DEPS ...): the library of one source folder, made of every
# .cpp file in it, so adding a unit needs no build edit.
function(yarrow_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    # A subsystem still to be written: an empty unit keeps the library linkable.
    set(sources ${PROJECT_BINARY_DIR}/empty_unit.cpp)
    file(WRITE ${sources} "// intentionally empty\n")
  endif()
  yarrow_library(${name} SOURCES ${sources} DEPS ${ARG_DEPS} PRIVATE_DEPS ${ARG_PRIVATE_DEPS})
endfunction()

# yarrow_subsystem_tests(NAME DEPS ...): one test program of every *_test.cpp here.
function(yarrow_subsystem_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(sources)
    yarrow_test(${name} SOURCES ${sources} DEPS ${ARG_DEPS} LABELS ${ARG_LABELS})
  endif()
endfunction()
