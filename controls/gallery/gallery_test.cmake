# Runs the snapshot tool on the control gallery and checks its picture and dump: every control's
# site and the grid are there, and nothing was left unmade.
execute_process(COMMAND ${SNAPSHOT} --scenario control-gallery --out ${OUT}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 50)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-snapshot failed with ${rc}:\n${out}\n${err}")
endif()
if(NOT EXISTS ${OUT}/control-gallery.png)
  message(FATAL_ERROR "no picture written")
endif()
file(READ ${OUT}/control-gallery.txt dump)
foreach(expect "\"WidgoraControlGallery\" \"Widgora controls\"" "\"TarnwellGrid\"" "\"Edit\"" "\"SysTreeView32\""
        "\"SysListView32\"" "msctls_progress32")
  string(FIND "${dump}" "${expect}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing from the gallery's dump: ${expect}\n${dump}")
  endif()
endforeach()
string(FIND "${out}${err}" "not made" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the gallery could not make a control:\n${out}\n${err}")
endif()
