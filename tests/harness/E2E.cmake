# add_e2e_test(NAME SOURCES... [TIMEOUT seconds])
# Builds a GoogleTest executable on the end-to-end harness and registers each of
# its tests with CTest (label e2e). The game, its assets and the shim are built
# first. Include this file from any test folder: it does not need tests/harness
# to have been added yet.
include_guard(GLOBAL)
find_package(Threads REQUIRED)

function(add_e2e_test name)
  cmake_parse_arguments(PARSE_ARGV 1 E2E "" "TIMEOUT" "")
  if(NOT E2E_TIMEOUT)
    set(E2E_TIMEOUT 60)
  endif()
  add_executable(${name} ${E2E_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE e2e_harness GTest::gtest_main)
  add_dependencies(${name} e2e_harness)
  gtest_discover_tests(${name} PROPERTIES LABELS e2e TIMEOUT ${E2E_TIMEOUT} DISCOVERY_TIMEOUT 30)
endfunction()
