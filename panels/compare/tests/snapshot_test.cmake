# Runs the snapshot tool on the compare panel and checks its picture and dump: the stand-in CAD
# host with the panel in a site of its task pane, the panel's toolbar over the tab strip, the
# definition page's two grids and the goals page's grid shown, and no note of anything that
# could not be made.
include(${SNAPSHOT_CHECK})
snapshot_scenario(compare-panel NO_WARNINGS PROBLEMS "not calculated" DUMP dump)
if(NOT dump MATCHES "\"CAD host\"[^\n]*\n.*\"task pane\"[^\n]*\n    [^\n]*\"Compare\"[^\n]*\n.*\"ToolbarWindow32\".*\"SysTabControl32\"")
  message(FATAL_ERROR "the dump is not host, task pane, compare site, toolbar, tab strip:\n${dump}")
endif()
# The pages: the definition page (two grids) hidden, the current goals page (its toolbar over
# one grid) shown.
if(NOT dump MATCHES "\"Tab\"[^\n]* hidden enabled\n +\"TarnwellGrid\"[^\n]*\n +\"TarnwellGrid\"[^\n]*\n +[^\n]*\"Tab\"[^\n]* visible enabled\n +\"ToolbarWindow32\"[^\n]*\n +\"TarnwellGrid\"")
  message(FATAL_ERROR "the compare pages are not the definition page then the shown goals page:\n${dump}")
endif()
