# Runs the shared test executable of platform/ three ways: through the link named for one test
# program (only that program's tests), by its own name (every program's), and asked for a
# program it does not hold (refused).
function(list_tests out)
  execute_process(COMMAND ${ARGN} --gtest_list_tests RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE err)
  set(${out} "${text}" PARENT_SCOPE)
  set(${out}_rc "${rc}" PARENT_SCOPE)
  set(${out}_err "${err}" PARENT_SCOPE)
endfunction()

list_tests(part ${BIN}/platform_test_group_tests)
if(NOT part_rc EQUAL 0 OR NOT part MATCHES "TestGroupFilter\\." OR part MATCHES "\nJson|\nBstr|\nText")
  message(FATAL_ERROR "started as platform_test_group_tests (${part_rc}):\n${part}${part_err}")
endif()

list_tests(flag ${BIN}/platform_shared_tests --tarnwell-part=platform_base_tests)
if(NOT flag_rc EQUAL 0 OR flag MATCHES "TestGroupFilter\\." OR flag STREQUAL "")
  message(FATAL_ERROR "asked for platform_base_tests (${flag_rc}):\n${flag}${flag_err}")
endif()

list_tests(all ${BIN}/platform_shared_tests)
string(LENGTH "${all}" all_length)
string(LENGTH "${part}${flag}" parts_length)
if(NOT all_rc EQUAL 0 OR NOT all MATCHES "TestGroupFilter\\." OR all_length LESS parts_length)
  message(FATAL_ERROR "the whole executable (${all_rc}):\n${all}${all_err}")
endif()

list_tests(unknown ${BIN}/platform_shared_tests --tarnwell-part=no_such_tests)
if(NOT unknown_rc EQUAL 2 OR NOT unknown_err MATCHES "no test program \"no_such_tests\"")
  message(FATAL_ERROR "an unknown program was not refused (${unknown_rc}): ${unknown_err}")
endif()
