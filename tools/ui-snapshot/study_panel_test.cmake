# Runs ui-snapshot on the study panel's picture: the heatsink example's design is solved through
# the panel's run button, the picture and the dump are written, and the scene left nothing unmade
# (an unopened study, a run that did not end or an unsolved row shows as "not made").
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${SNAPSHOT} --scenario study-panel --out ${OUT}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 50)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-snapshot failed with ${rc}:\n${out}\n${err}")
endif()
if(NOT EXISTS ${OUT}/study-panel.png OR NOT EXISTS ${OUT}/study-panel.txt)
  message(FATAL_ERROR "no picture or dump written:\n${out}\n${err}")
endif()
file(READ ${OUT}/study-panel.txt dump)
if(dump MATCHES "not made: ")
  message(FATAL_ERROR "the solved study was not shown:\n${dump}")
endif()
if(NOT dump MATCHES "\"Scenarios\" \\([-0-9,]+\\) visible")
  message(FATAL_ERROR "the scenarios page is not the one shown:\n${dump}")
endif()
if(NOT dump MATCHES "\"Edit\" id=41703 \"doe-3x3\"[^\n]* visible")
  message(FATAL_ERROR "the study's name is not shown:\n${dump}")
endif()
