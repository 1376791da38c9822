# Runs ui-snapshot on the study panel's picture: the heatsink example's design is solved through
# the panel's run button, the picture and the dump are written, and the scene left nothing unmade
# (an unopened study, a run that did not end or an unsolved row shows as "not made").
include(${SNAPSHOT_CHECK})
snapshot_scenario(study-panel NO_WARNINGS DUMP dump)
if(NOT dump MATCHES "\"Scenarios\" \\([-0-9,]+\\) visible")
  message(FATAL_ERROR "the scenarios page is not the one shown:\n${dump}")
endif()
if(NOT dump MATCHES "\"Edit\" id=41703 \"doe-3x3\"[^\n]* visible")
  message(FATAL_ERROR "the study's name is not shown:\n${dump}")
endif()
