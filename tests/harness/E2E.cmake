# add_e2e_test(NAME SOURCES... [TIMEOUT seconds])
# Builds a GoogleTest executable on the end-to-end harness and registers each of
# its tests with CTest (label e2e; register_tests' time limit unless TIMEOUT). The
# game, its assets and the shim are built first. Include this file from any
# test folder: it does not need tests/harness to have been added yet.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/../RegisterTests.cmake)
find_package(Threads REQUIRED)

function(add_e2e_test name)
  cmake_parse_arguments(PARSE_ARGV 1 E2E "" "TIMEOUT" "")
  add_executable(${name} ${E2E_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE e2e_harness GTest::gtest_main)
  add_dependencies(${name} e2e_harness)
  register_tests(${name} LABEL e2e TIMEOUT ${E2E_TIMEOUT})
endfunction()
