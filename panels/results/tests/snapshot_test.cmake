# Runs the snapshot tool on one results panel: a picture, the host with the panel's site in its
# task pane, the panel's toolbar, and no note of anything that could not be made.
include(${SNAPSHOT_CHECK})
snapshot_scenario(results-${KIND} TIMEOUT 80 NO_WARNINGS PROBLEMS "not solved" "no results panel" DUMP dump)
if(NOT dump MATCHES "\"task pane\"[^\n]*\n    [^\n]*\"Results\"[^\n]*\n.*\"ToolbarWindow32\"")
  message(FATAL_ERROR "the dump is not the task pane's results site with its toolbar:\n${dump}")
endif()
