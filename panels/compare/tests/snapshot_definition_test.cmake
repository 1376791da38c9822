# Runs the snapshot tool on the compare panel's definition page in a task pane narrowed to 240
# pixels and checks the dump and the layout check: the definition page shown with its two grids
# side by side, and neither grid cut, overlapping or without room.
include(${SNAPSHOT_CHECK})
snapshot_scenario(compare-panel-definition NO_WARNINGS PROBLEMS "not calculated" ARGS --pane-width 240 --check-layout
  DUMP dump OUTPUT out ERROR err)
if(NOT dump MATCHES "\"Tab\"[^\n]* visible enabled\n +\"TarnwellGrid\"[^\n]* visible enabled\n +\"TarnwellGrid\"[^\n]* visible enabled")
  message(FATAL_ERROR "the definition page with its two grids is not the page shown:\n${dump}")
endif()
if("${out}\n${err}" MATCHES "layout: [^\n]*TarnwellGrid")
  message(FATAL_ERROR "a definition grid is laid out badly in the narrow pane:\n${out}\n${err}")
endif()
