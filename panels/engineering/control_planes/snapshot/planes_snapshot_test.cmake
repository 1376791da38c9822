# Runs the snapshot tool's "control-planes" scenario: the picture is written, every button shows
# a picture or its text, and the three axis grids share the task pane evenly and fill its height
# (a grid left a sliver or a panel cut short hides the planes).
include(${SNAPSHOT_CHECK})
snapshot_scenario(control-planes CHECK_BUTTONS TIMEOUT 120 NO_WARNINGS DUMP tree)
string(REGEX MATCHALL "\"TarnwellGrid\" id=[0-9]+ \"\" \\(0,0,[0-9]+,[0-9]+\\)" grids "${tree}")
list(LENGTH grids count)
if(NOT count EQUAL 3)
  message(FATAL_ERROR "expected three axis grids, found ${count}:\n${tree}")
endif()
foreach(grid ${grids})
  string(REGEX REPLACE ".*\\(0,0,([0-9]+),([0-9]+)\\)" "\\1;\\2" size "${grid}")
  list(GET size 0 width)
  list(GET size 1 height)
  if(width LESS 250 OR height LESS 500)
    message(FATAL_ERROR "an axis grid is ${width} x ${height} px, not a third of the pane at full height:\n${tree}")
  endif()
endforeach()
