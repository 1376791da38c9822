# Runs the snapshot tool on the control gallery and checks its picture and dump: every control's
# site and the grid are there, and nothing was left unmade.
include(${SNAPSHOT_CHECK})
snapshot_scenario(control-gallery NO_WARNINGS DUMP dump)
foreach(expect "\"WidgoraControlGallery\" \"Widgora controls\"" "\"TarnwellGrid\"" "\"Edit\"" "\"SysTreeView32\""
        "\"SysListView32\"" "msctls_progress32" "\"The host's own window\"")
  string(FIND "${dump}" "${expect}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing from the gallery's dump: ${expect}\n${dump}")
  endif()
endforeach()
