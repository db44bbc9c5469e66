# register_tests(TARGET [TIMEOUT seconds] [LABEL label] [COST cost] [WORKING_DIRECTORY dir]
#                [FIXTURES fixture] [PROPERTIES name value...])
# Registers each GoogleTest test of TARGET with CTest, every one with a time
# limit: TIMEOUT, or 60 s, far above what any unit test takes, so that a test
# that hangs fails within a minute instead of holding the suite for CTest's
# default of 1500 s. Every test folder registers its executables through it.
# FIXTURES names a CTest fixture every test waits for; PROPERTIES are more
# test properties, as set_tests_properties takes them.
include_guard(GLOBAL)
include(GoogleTest)

function(register_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 REGISTER "" "TIMEOUT;LABEL;COST;WORKING_DIRECTORY;FIXTURES" "PROPERTIES")
  if(NOT REGISTER_TIMEOUT)
    set(REGISTER_TIMEOUT 60)
  endif()
  set(properties TIMEOUT ${REGISTER_TIMEOUT})
  if(REGISTER_LABEL)
    list(APPEND properties LABELS ${REGISTER_LABEL})
  endif()
  if(REGISTER_COST)
    list(APPEND properties COST ${REGISTER_COST})
  endif()
  if(REGISTER_FIXTURES)
    list(APPEND properties FIXTURES_REQUIRED ${REGISTER_FIXTURES})
  endif()
  list(APPEND properties ${REGISTER_PROPERTIES})
  set(directory)
  if(REGISTER_WORKING_DIRECTORY)
    set(directory WORKING_DIRECTORY ${REGISTER_WORKING_DIRECTORY})
  endif()
  gtest_discover_tests(${target} ${directory} PROPERTIES ${properties} DISCOVERY_TIMEOUT 30)
endfunction()

# register_skipped(NAME LABEL REASON)
# A test that stands for tests that cannot run here: CTest reports it as
# skipped, with the reason, and so does the configuration.
function(register_skipped name label reason)
  message(STATUS "${name} skipped: ${reason}")
  add_test(NAME ${name} COMMAND sh -c "echo 'Skipped: ${reason}'; exit 77")
  set_tests_properties(${name} PROPERTIES LABELS ${label} SKIP_RETURN_CODE 77 TIMEOUT 10)
endfunction()
