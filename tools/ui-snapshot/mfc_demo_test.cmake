# Runs the snapshot tool on the MFC-like layer's demo frame and checks its tree dump: the
# splitter's three panes, the data-exchange dialog with its bound values, toolbar, status bar and
# the hosted ActiveX gauge.
execute_process(COMMAND ${SNAPSHOT} --scenario mfc-demo --out ${OUT}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 50)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-snapshot failed with ${rc}:\n${out}\n${err}")
endif()
if(NOT EXISTS ${OUT}/mfc-demo.png)
  message(FATAL_ERROR "no picture written")
endif()
file(READ ${OUT}/mfc-demo.txt dump)
foreach(want "id=59648" "id=59649" "id=59650" "\"#32770\"" "id=3001 \"250\"" "id=3002 \"Pipe bend\""
    "id=3004 \"Iterative\"" "\"ToolbarWindow32\"" "\"msctls_statusbar32\"" "\"ListBox\"" "\"TarnwellControlSite\"")
  string(FIND "${dump}" "${want}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no ${want} in the MFC demo:\n${dump}")
  endif()
endforeach()
foreach(bad "not made" "warning")
  string(FIND "${dump}\n${err}" "${bad}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the MFC demo reports a problem:\n${dump}\n${err}")
  endif()
endforeach()
