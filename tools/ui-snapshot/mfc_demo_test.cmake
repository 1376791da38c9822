# Runs the snapshot tool on the MFC-like layer's demo frame and checks its tree dump: the
# splitter's three panes, the data-exchange dialog with its bound values, toolbar, status bar and
# the hosted ActiveX gauge.
include(${SNAPSHOT_CHECK})
snapshot_scenario(mfc-demo NO_WARNINGS DUMP dump)
foreach(want "id=59648" "id=59649" "id=59650" "\"#32770\"" "id=3001 \"250\"" "id=3002 \"Pipe bend\""
    "id=3004 \"Iterative\"" "\"ToolbarWindow32\"" "\"msctls_statusbar32\"" "\"ListBox\"" "\"TarnwellControlSite\"")
  string(FIND "${dump}" "${want}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no ${want} in the MFC demo:\n${dump}")
  endif()
endforeach()
