# quorvel_library(<target>
#   [DEPS <targets or libraries linked publicly>...]
#   [PRIVATE_DEPS <linked privately>...]
#   [TEST_DEPS <extra libraries for the tests>...])
#
# Sources are every src/**/*.cpp and src/**/*.c of the calling folder, public
# headers live in include/, and tests/*_test.cpp become one GoogleTest program
# named <target>_tests, which ctest runs in parts (see quorvel_add_test_program).
set(QUORVEL_WARNINGS -Wall -Wextra)

# Test programs and benchmarks need line tables for their failures and
# profiles, not full debug information, which costs a third of their compile
# time; the libraries and the programs keep the build type's.
set(QUORVEL_LINE_TABLES $<$<CONFIG:RelWithDebInfo,Debug>:-g1>)
# Test programs are compiled at -Og: a fifth less compile time for the test
# sources, while the libraries they test keep the build type's optimisation.
# The demos and tools are too (a fifth to a third less for theirs): they only
# wire the libraries together. Benchmarks keep the build type's, since they
# measure, and so do fuzz targets, whose runs should be fast.
set(QUORVEL_TEST_OPTIMIZE $<$<CONFIG:RelWithDebInfo>:-Og>)

# Every test source parses GoogleTest, nlohmann/json and {fmt}: they are
# compiled once, into a precompiled header shared by all test programs
# (QUORVEL_PCH=OFF builds without it, to check that sources include what they use).
option(QUORVEL_PCH "Precompile the headers every test program includes" ON)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
set(QUORVEL_TEST_DATA_HEADER ${CMAKE_SOURCE_DIR}/tests/support/test_data_dir.hpp)
set(QUORVEL_TEST_PCH_HEADERS
  <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp> <fmt/format.h>
  <string> <string_view> <vector> <optional> <memory> <functional>
  ${QUORVEL_TEST_DATA_HEADER})
function(quorvel_test_pch)
  if(TARGET quorvel_test_pch)
    return()
  endif()
  set(anchor ${CMAKE_BINARY_DIR}/quorvel_test_pch.cpp)
  file(CONFIGURE OUTPUT ${anchor} CONTENT "")
  add_library(quorvel_test_pch OBJECT ${anchor})
  target_compile_options(quorvel_test_pch PRIVATE ${QUORVEL_WARNINGS} ${QUORVEL_LINE_TABLES} ${QUORVEL_TEST_OPTIMIZE})
  target_link_libraries(quorvel_test_pch PRIVATE GTest::gtest GTest::gmock fmt::fmt nlohmann_json::nlohmann_json)
  target_precompile_headers(quorvel_test_pch PRIVATE ${QUORVEL_TEST_PCH_HEADERS})
endfunction()

# Unity build: each library's and test program's sources are compiled in
# batches, one unit per batch. Every unit of the kit and the application parses
# the same large headers and instantiates the same templates before its own
# code; a batch pays for that once. QUORVEL_UNITY=OFF compiles every source on
# its own (the sanitizer build does, so each source keeps including what it uses).
option(QUORVEL_UNITY "Compile sources in batches (unity build)" ON)
set(QUORVEL_UNITY_BATCH 16 CACHE STRING "Sources per unit of the unity build")
function(quorvel_unity target)
  if(QUORVEL_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
      UNITY_BUILD_BATCH_SIZE ${QUORVEL_UNITY_BATCH})
    # A source's types in an unnamed namespace are its own in a batch too; GCC
    # warns about them only because the source is no longer the main file.
    target_compile_options(${target} PRIVATE $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wno-subobject-linkage>)
  endif()
endfunction()

# ctest runs each test program in QUORVEL_TEST_SHARDS parts (GoogleTest's
# sharding: every part runs every n-th case), so the cases share a process and
# its start-up instead of paying for one each; a failing part's output names
# every case it ran (a crash shows under the case that was running) and ends
# with the list of failed ones. QUORVEL_TEST_SHARDS=0 registers every case as a
# ctest test of its own (ctest -R then picks single cases). A part counts as two
# processors, so that `ctest -j` at twice the cores (as `make test` runs it)
# runs one part per core; an end-to-end test, which mostly waits for the
# program it drives, counts as one (tests/e2e/CMakeLists.txt), so two of those
# share a core.
set(QUORVEL_TEST_SHARDS 4 CACHE STRING "Parts each test program is run in by ctest (0: one ctest test per case)")
function(quorvel_add_test_program program)
  set(env "QUORVEL_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(QUORVEL_TEST_SHARDS LESS 1)
    gtest_discover_tests(${program} DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "${env}")
    return()
  endif()
  math(EXPR last "${QUORVEL_TEST_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR part "${index} + 1")
    set(name ${program}.${part}-of-${QUORVEL_TEST_SHARDS})
    add_test(NAME ${name} COMMAND ${program})
    set_tests_properties(${name} PROPERTIES PROCESSORS 2
      ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${QUORVEL_TEST_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

function(quorvel_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.c)
  if(NOT sources)
    # A library folder may exist before its first source file lands.
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(CONFIGURE OUTPUT ${sources} CONTENT "")
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${QUORVEL_WARNINGS}>)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  quorvel_unity(${target})

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  if(tests)
    add_executable(${target}_tests ${tests})
    target_include_directories(${target}_tests PRIVATE
      ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_compile_options(${target}_tests PRIVATE ${QUORVEL_WARNINGS} ${QUORVEL_LINE_TABLES} ${QUORVEL_TEST_OPTIMIZE})
    target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_TEST_DEPS}
      GTest::gtest GTest::gmock GTest::gtest_main)
    quorvel_unity(${target}_tests)

    # The data folder is found at run time (test_data_dir.hpp); only this one
    # generated source names the absolute path.
    file(RELATIVE_PATH QUORVEL_TEST_DATA_SUBDIR ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/tests/data)
    set(QUORVEL_TEST_DATA_FALLBACK ${CMAKE_CURRENT_SOURCE_DIR}/tests/data)
    string(REPLACE "\\" "\\\\" QUORVEL_TEST_DATA_FALLBACK "${QUORVEL_TEST_DATA_FALLBACK}")
    string(REPLACE "\"" "\\\"" QUORVEL_TEST_DATA_FALLBACK "${QUORVEL_TEST_DATA_FALLBACK}")
    configure_file(${CMAKE_SOURCE_DIR}/cmake/test_data_dir.cpp.in
      ${CMAKE_CURRENT_BINARY_DIR}/${target}_test_data_dir.cpp @ONLY)
    target_sources(${target}_tests PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_test_data_dir.cpp)
    # It needs none of the precompiled headers, and loading them costs a unit
    # this small some ten seconds of the compiler's end-of-unit work.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_test_data_dir.cpp
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
    if(QUORVEL_PCH AND ARG_TEST_DEPS)
      # Extra test libraries may bring their own definitions (_REENTRANT), which
      # a header precompiled without them refuses.
      target_precompile_headers(${target}_tests PRIVATE ${QUORVEL_TEST_PCH_HEADERS})
    elseif(QUORVEL_PCH)
      quorvel_test_pch()
      target_precompile_headers(${target}_tests REUSE_FROM quorvel_test_pch)
    else()
      target_compile_options(${target}_tests PRIVATE -include ${QUORVEL_TEST_DATA_HEADER})
    endif()
    quorvel_add_test_program(${target}_tests)
  endif()
endfunction()

# quorvel_program(<name> <source>... [OPTIMIZED] LIBS <libraries>...): a demo,
# tool, benchmark program or fuzz target. Like the test programs they keep line
# tables, not full debug information, and are compiled at -Og unless OPTIMIZED
# (benchmarks, fuzz targets); the libraries they link keep the build type's.
function(quorvel_program name)
  cmake_parse_arguments(ARG "OPTIMIZED" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE ${QUORVEL_WARNINGS} ${QUORVEL_LINE_TABLES})
  if(NOT ARG_OPTIMIZED)
    target_compile_options(${name} PRIVATE ${QUORVEL_TEST_OPTIMIZE})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()
