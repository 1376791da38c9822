# Runs the snapshot tool on the host scenario and checks its picture and dump: the host's view
# area and task pane, the probe panel inside a site of the pane, and no warning.
execute_process(COMMAND ${SNAPSHOT} --scenario host-probe --out ${OUT}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 50)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-snapshot failed with ${rc}:\n${out}\n${err}")
endif()
if(NOT EXISTS ${OUT}/host-probe.png)
  message(FATAL_ERROR "no picture written")
endif()
file(READ ${OUT}/host-probe.txt dump)
if(NOT dump MATCHES "\"CAD host\"[^\n]*\n  [^\n]*\"view\"[^\n]*\n  [^\n]*\"task pane\"[^\n]*\n    [^\n]*\"Probe\"[^\n]*\n      [^\n]*\"probe panel\" \\(0,0,320,")
  message(FATAL_ERROR "the host's dump is not host, view, task pane, site, panel:\n${dump}")
endif()
string(FIND "${err}" "warning" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the host scenario reports a problem:\n${err}")
endif()
