# Runs the snapshot tool on the study panel in a narrow pane and checks its dump: the strip's
# arrows are shown, the chosen page is the one visible and the study name box is on the toolbar.
include(${SNAPSHOT_CHECK})
snapshot_scenario(study-panel-narrow DUMP dump)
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
