# A panel's ui-host test: the host run on the panel's script into a fresh folder, failing when it
# does not end well, does not print each line the test expects, or writes no picture.
#
# Included by a CMakeLists, it registers such a test:
#   tarnwell_add_ui_host_test(NAME <test> SCRIPT <host script> CHECK <check script> [TIMEOUT <seconds>])
# The check script runs with cmake -P and gets HOST (the ui-host program), SCRIPT, OUT (the test's
# own folder, test-state/<test> with dashes) and UI_HOST_CHECK (this file, which it includes).
# TIMEOUT is the test's, 120 unless given; the test runs headless.
#
# Included by a check script, it runs the host:
#   ui_host_check(PICTURE <file name>   the picture the host writes into OUT
#     EXPECT <regex>...                 each must match what the host prints
#     [TIMEOUT <seconds>])              for the host's run, 110 unless given
include_guard(GLOBAL)

function(tarnwell_add_ui_host_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;SCRIPT;CHECK;TIMEOUT" "")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_NAME OR NOT arg_SCRIPT OR NOT arg_CHECK)
    message(FATAL_ERROR "tarnwell_add_ui_host_test needs NAME, SCRIPT and CHECK, and takes no more than "
      "TIMEOUT: ${ARGV}")
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  string(REPLACE "_" "-" folder "${arg_NAME}")
  cmake_path(ABSOLUTE_PATH arg_SCRIPT BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  cmake_path(ABSOLUTE_PATH arg_CHECK BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  add_test(NAME ${arg_NAME} COMMAND ${CMAKE_COMMAND} -DHOST=$<TARGET_FILE:ui-host> -DSCRIPT=${arg_SCRIPT}
    -DOUT=${CMAKE_BINARY_DIR}/test-state/${folder} -DUI_HOST_CHECK=${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    -P ${arg_CHECK})
  set_tests_properties(${arg_NAME} PROPERTIES TIMEOUT ${arg_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

function(ui_host_check)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "PICTURE;TIMEOUT" "EXPECT")
  if(arg_UNPARSED_ARGUMENTS OR arg_KEYWORDS_MISSING_VALUES OR NOT arg_PICTURE OR NOT arg_EXPECT)
    message(FATAL_ERROR "ui_host_check needs PICTURE and EXPECT, and takes no more than TIMEOUT: "
      "${arg_UNPARSED_ARGUMENTS} ${arg_KEYWORDS_MISSING_VALUES}")
  endif()
  if(NOT HOST OR NOT SCRIPT OR NOT OUT)
    message(FATAL_ERROR "ui_host_check needs -DHOST, -DSCRIPT and -DOUT from the test's registration")
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 110)
  endif()
  # A picture left by an earlier run proves nothing.
  file(REMOVE_RECURSE ${OUT})
  execute_process(COMMAND ${HOST} --script ${SCRIPT} --picture ${OUT}/${arg_PICTURE}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT ${arg_TIMEOUT})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ui-host failed with ${rc}:\n${out}\n${err}")
  endif()
  foreach(line IN LISTS arg_EXPECT)
    if(NOT out MATCHES "${line}")
      message(FATAL_ERROR "ui-host did not print \"${line}\":\n${out}\n${err}")
    endif()
  endforeach()
  if(NOT EXISTS ${OUT}/${arg_PICTURE})
    message(FATAL_ERROR "no picture written")
  endif()
endfunction()
