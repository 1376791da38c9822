# Runs the snapshot tool on the study panel in a narrow pane and checks its dump: the strip's
# arrows are shown, the chosen page is the one visible and the study name box is on the toolbar.
execute_process(COMMAND ${SNAPSHOT} --scenario study-panel-narrow --out ${OUT}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 50)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-snapshot failed with ${rc}:\n${out}\n${err}")
endif()
if(NOT EXISTS ${OUT}/study-panel-narrow.png)
  message(FATAL_ERROR "no picture written")
endif()
file(READ ${OUT}/study-panel-narrow.txt dump)
if(NOT dump MATCHES "\"msctls_updown32\" id=0 \"\" \\([0-9]+,[0-9]+,[0-9]+,[0-9]+\\) visible")
  message(FATAL_ERROR "the strip shows no arrows:\n${dump}")
endif()
if(NOT dump MATCHES "\"[^\"]+\" id=[0-9]+ \"Calibration\" \\([^)]*\\) visible")
  message(FATAL_ERROR "the calibration page is not shown:\n${dump}")
endif()
# The study name stays on the main toolbar, its box shown whole beside the overflow button.
if(NOT dump MATCHES "\"Edit\" id=41703 \"[^\"]*\" \\([0-9]+,[0-9]+,[0-9]+,[0-9]+\\) visible")
  message(FATAL_ERROR "the study name box is not shown:\n${dump}")
endif()
