# Runs the snapshot tool on the CAD-to-1D panel and checks the picture and the dump: the two
# grids, the options column with its buttons, and no note of anything that could not be made.
# Every text fits its control, also those of the controls and dialogs shown only on demand (the
# tool warns of a text too wide).
include(${SNAPSHOT_CHECK})
snapshot_scenario(cad1d-panel TIMEOUT 100 NO_WARNINGS PROBLEMS "not picked" "not loaded" DUMP dump)
foreach(part "TarnwellGrid" "TarnwellCadTo1DOptions" "id=7150" "id=7151" "One" "Seven")
  string(FIND "${dump}" "${part}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the dump does not show ${part}:\n${dump}")
  endif()
endforeach()
# The logic's captions name the controls they go on: the tolerance dialog's button and the
# mode-1 option.
foreach(part "id=7163 \"Edit tolerances...\"" "id=7178 \"Use CAD faces\"")
  string(FIND "${dump}" "${part}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the dump does not show ${part}:\n${dump}")
  endif()
endforeach()
# The tolerance dialog open in the column's place: its seven labels and sliders, each text whole.
snapshot_scenario(cad1d-panel-tolerances SUBDIR tolerances TIMEOUT 100 NO_WARNINGS DUMP dump)
foreach(part "id=7165 \"\" \\([0-9,]+\\) visible" "id=7177 \"\" \\([0-9,]+\\) visible")
  if(NOT dump MATCHES "${part}")
    message(FATAL_ERROR "the tolerance dialog does not show its sliders:\n${dump}")
  endif()
endforeach()
# In the host's 320-pixel task pane the grids stand above the options across the whole pane, so
# that more than their first column shows, and nothing of the pane is cut or overlaps.
snapshot_scenario(cad1d-panel-pane SUBDIR pane TIMEOUT 100 NO_WARNINGS ARGS --pane-width 320 --check-layout
  DUMP dump ERROR err)
if(err MATCHES "ui-snapshot: layout: ")
  message(FATAL_ERROR "the panel's face in the narrow pane has layout faults:\n${err}")
endif()
string(REGEX MATCHALL "\"TarnwellGrid\" id=[-0-9]+ \"\" \\([0-9]+,[0-9]+,[0-9]+,[0-9]+\\)" grids "${dump}")
list(LENGTH grids count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "the narrow pane does not show the two grids:\n${dump}")
endif()
foreach(grid IN LISTS grids)
  string(REGEX REPLACE ".*\\(([0-9]+),([0-9]+),([0-9]+),([0-9]+)\\)" "\\1;\\2;\\3;\\4" box "${grid}")
  list(GET box 0 left)
  list(GET box 1 top)
  list(GET box 2 right)
  list(GET box 3 bottom)
  math(EXPR width "${right} - ${left}")
  math(EXPR height "${bottom} - ${top}")
  if(width LESS 300 OR height LESS 100)
    message(FATAL_ERROR "a grid is only ${width} x ${height} pixels in the 320-pixel pane:\n${dump}")
  endif()
endforeach()
