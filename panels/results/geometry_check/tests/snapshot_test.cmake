# Runs the snapshot tool on the check-geometry scenario: a picture, the host with the panel's site
# in its task pane, the panel's toolbar, its grids, and no note of anything that could not be made.
include(${SNAPSHOT_CHECK})
snapshot_scenario(check-geometry TIMEOUT 80 NO_WARNINGS DUMP dump)
foreach(part "\"task pane\"[^\n]*\n    [^\n]*\"CheckGeometry\"" "\"ToolbarWindow32\"" "\"TarnwellGrid\"")
  if(NOT dump MATCHES "${part}")
    message(FATAL_ERROR "the dump lacks ${part}:\n${dump}")
  endif()
endforeach()
