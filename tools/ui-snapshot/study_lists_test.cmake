# Runs ui-snapshot on the study panel's input page as the heatsink design opens: the picture and
# the dump are written and the input page, with the parameter list, is the page shown.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${SNAPSHOT} --scenario study-lists --out ${OUT}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 50)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-snapshot failed with ${rc}:\n${out}\n${err}")
endif()
if(NOT EXISTS ${OUT}/study-lists.png OR NOT EXISTS ${OUT}/study-lists.txt)
  message(FATAL_ERROR "no picture or dump written:\n${out}\n${err}")
endif()
file(READ ${OUT}/study-lists.txt dump)
if(dump MATCHES "not made: ")
  message(FATAL_ERROR "the study was not shown:\n${dump}")
endif()
if(NOT dump MATCHES "\"Input Parameters\" \\([-0-9,]+\\) visible")
  message(FATAL_ERROR "the input page is not the one shown:\n${dump}")
endif()

# The goal list of an optimisation: its page shown with the objective, weight and bounds columns.
file(REMOVE_RECURSE ${OUT}/goals)
execute_process(COMMAND ${SNAPSHOT} --scenario study-goals --out ${OUT}/goals
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 50)
if(NOT rc EQUAL 0 OR NOT EXISTS ${OUT}/goals/study-goals.png)
  message(FATAL_ERROR "ui-snapshot of the goal list failed with ${rc}:\n${out}\n${err}")
endif()
file(READ ${OUT}/goals/study-goals.txt dump)
if(NOT dump MATCHES "\"Output Parameters\" \\([-0-9,]+\\) visible")
  message(FATAL_ERROR "the output page is not the one shown:\n${dump}")
endif()
