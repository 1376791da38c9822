# Runs the snapshot tool on the captioned frame window and checks its picture and dump: the
# window with its menu bar, scroll bars on the list and the edit, the scroll-bar control and
# the tree, with the keyboard cues showing.
execute_process(COMMAND ${SNAPSHOT} --scenario frame-window --out ${OUT}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 50)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-snapshot failed with ${rc}:\n${out}\n${err}")
endif()
if(NOT EXISTS ${OUT}/frame-window.png)
  message(FATAL_ERROR "no picture written")
endif()
file(READ ${OUT}/frame-window.txt dump)
foreach(expect "\"DemoFrame\" \"Run monitor\"" "\"ListBox\" id=3001" "\"Edit\" id=3003" "\"SysTreeView32\" id=3004"
    "\"ScrollBar\" id=3007" "\"Button\" id=3008 \"&Apply\"")
  string(FIND "${dump}" "${expect}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing from the frame window's dump: ${expect}\n${dump}")
  endif()
endforeach()
string(FIND "${err}" "warning" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the frame window reports a problem:\n${err}")
endif()
