# Runs ui-snapshot on the study panel's input page as the heatsink design opens: the picture and
# the dump are written and the input page, with the parameter list, is the page shown.
include(${SNAPSHOT_CHECK})
snapshot_scenario(study-lists NO_WARNINGS DUMP dump)
if(NOT dump MATCHES "\"Input Parameters\" \\([-0-9,]+\\) visible")
  message(FATAL_ERROR "the input page is not the one shown:\n${dump}")
endif()

# The goal list of an optimisation: its page shown with the objective, weight and bounds columns.
snapshot_scenario(study-goals SUBDIR goals DUMP dump)
if(NOT dump MATCHES "\"Output Parameters\" \\([-0-9,]+\\) visible")
  message(FATAL_ERROR "the output page is not the one shown:\n${dump}")
endif()
