# Runs the snapshot tool on the leak-tracking scenario: a picture, the host with the panel's site
# in its task pane, the panel's toolbar, the path grid, and no note of anything that could not be
# made.
include(${SNAPSHOT_CHECK})
snapshot_scenario(leak-tracking TIMEOUT 80 NO_WARNINGS PROBLEMS "housing:" DUMP dump)
foreach(part "\"task pane\"[^\n]*\n    [^\n]*\"LeakTracking\"" "\"ToolbarWindow32\"" "\"TarnwellGrid\"")
  if(NOT dump MATCHES "${part}")
    message(FATAL_ERROR "the dump lacks ${part}:\n${dump}")
  endif()
endforeach()
