# quorvel_library(<target>
#   [DEPS <targets or libraries linked publicly>...]
#   [PRIVATE_DEPS <linked privately>...]
#   [TEST_DEPS <extra libraries for the tests>...])
#
# Sources are every src/**/*.cpp and src/**/*.c of the calling folder, public
# headers live in include/, and tests/*_test.cpp become one GoogleTest program
# named <target>_tests whose cases ctest runs one by one.
set(QUORVEL_WARNINGS -Wall -Wextra)

function(quorvel_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.c)
  if(NOT sources)
    # A library folder may exist before its first source file lands.
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${sources} "")
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${QUORVEL_WARNINGS}>)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  if(tests AND NOT QUORVEL_FUZZ)
    add_executable(${target}_tests ${tests})
    target_include_directories(${target}_tests PRIVATE
      ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_compile_options(${target}_tests PRIVATE ${QUORVEL_WARNINGS})
    target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_TEST_DEPS}
      GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${target}_tests PRIVATE
      QUORVEL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
    gtest_discover_tests(${target}_tests DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QUORVEL_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  endif()
endfunction()

# quorvel_program(<name> <source> LIBS <libraries>...): a benchmark, fuzz target or tool.
function(quorvel_program name source)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE ${QUORVEL_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()
