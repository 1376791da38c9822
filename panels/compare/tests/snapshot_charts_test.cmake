# Runs the snapshot tool on the compare panel's goal plot page showing its charts and checks the
# picture and the dump: below the page's toolbar, the current page's grid hidden and a chart
# window per goal shown.
include(${SNAPSHOT_CHECK})
snapshot_scenario(compare-panel-charts NO_WARNINGS PROBLEMS "not calculated" DUMP dump)
if(NOT dump MATCHES "\"Tab\"[^\n]* visible enabled\n +\"ToolbarWindow32\"[^\n]* visible enabled\n +\"TarnwellGrid\"[^\n]* hidden enabled\n +\"TarnwellChart\"[^\n]* visible enabled\n +\"TarnwellChart\"[^\n]* visible enabled\n +\"TarnwellChart\"[^\n]* visible enabled")
  message(FATAL_ERROR "the goal plot page does not show a chart per goal:\n${dump}")
endif()
