# Runs the snapshot tool on the captioned frame window and checks its picture and dump: the
# window with its menu bar, scroll bars on the list and the edit, the scroll-bar control and
# the tree, with the keyboard cues showing.
include(${SNAPSHOT_CHECK})
snapshot_scenario(frame-window NO_WARNINGS DUMP dump)
foreach(expect "\"DemoFrame\" \"Run monitor\"" "\"ListBox\" id=3001" "\"Edit\" id=3003" "\"SysTreeView32\" id=3004"
    "\"ScrollBar\" id=3007" "\"Button\" id=3008 \"&Apply\"")
  string(FIND "${dump}" "${expect}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing from the frame window's dump: ${expect}\n${dump}")
  endif()
endforeach()
