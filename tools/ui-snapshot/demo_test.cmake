# Runs the snapshot tool on the demo dialog and checks its tree dump: one window of every
# control class, nothing left unmade, and no label wider than its rectangle.
include(${SNAPSHOT_CHECK})
snapshot_scenario(demo-dialog NO_WARNINGS DUMP dump)
foreach(cls Button Edit RichEdit20W Static ListBox ComboBox CheckListBox msctls_updown32 msctls_progress32
    msctls_trackbar32 ToolbarWindow32 SysTreeView32 SysListView32 SysTabControl32 tooltips_class32
    msctls_statusbar32 SysHeader32)
  string(FIND "${dump}" "\"${cls}\"" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no ${cls} in the demo dialog:\n${dump}")
  endif()
endforeach()
