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
