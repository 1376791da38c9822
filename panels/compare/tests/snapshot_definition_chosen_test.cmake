# Runs the snapshot tool on the compare panel's definition page in a narrow task pane with the
# last feature row chosen: the definition page stays the page shown, with its two grids.
include(${SNAPSHOT_CHECK})
snapshot_scenario(compare-panel-definition-chosen NO_WARNINGS PROBLEMS "not calculated" DUMP dump OUTPUT out ERROR err)
if(NOT dump MATCHES "\"Tab\"[^\n]* visible enabled\n +\"TarnwellGrid\"[^\n]* visible enabled\n +\"TarnwellGrid\"[^\n]* visible enabled")
  message(FATAL_ERROR "the definition page is not the page shown after a feature row was chosen:\n${dump}")
endif()
