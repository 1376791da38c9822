# Runs the snapshot tool on the demo dialog and checks its tree dump: one window of every
# control class, nothing left unmade, and no label wider than its rectangle.
execute_process(COMMAND ${SNAPSHOT} --scenario demo-dialog --out ${OUT}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 50)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-snapshot failed with ${rc}:\n${out}\n${err}")
endif()
if(NOT EXISTS ${OUT}/demo-dialog.png)
  message(FATAL_ERROR "no picture written")
endif()
file(READ ${OUT}/demo-dialog.txt dump)
foreach(cls Button Edit RichEdit20W Static ListBox ComboBox CheckListBox msctls_updown32 msctls_progress32
    msctls_trackbar32 ToolbarWindow32 SysTreeView32 SysListView32 SysTabControl32 tooltips_class32
    msctls_statusbar32 SysHeader32)
  string(FIND "${dump}" "\"${cls}\"" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no ${cls} in the demo dialog:\n${dump}")
  endif()
endforeach()
foreach(bad "not made" "warning")
  string(FIND "${dump}\n${err}" "${bad}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the demo dialog reports a problem:\n${dump}\n${err}")
  endif()
endforeach()
