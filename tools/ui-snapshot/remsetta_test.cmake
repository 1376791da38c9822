# Runs the snapshot tool on the remote solver setup's dialog: the grid of settings with its
# labels, OK and Cancel, and no warning.
execute_process(COMMAND ${SNAPSHOT} --scenario remsetta-setup --out ${OUT}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 50)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-snapshot failed with ${rc}:\n${out}\n${err}")
endif()
if(NOT EXISTS ${OUT}/remsetta-setup.png)
  message(FATAL_ERROR "no picture written")
endif()
file(READ ${OUT}/remsetta-setup.txt dump)
foreach(expect "\"RemsettaSetupDialog\" \"Remote Solver Setup\"" "\"TarnwellGrid\" id=1001" "\"Button\" id=1 \"OK\""
    "\"Button\" id=2 \"Cancel\"")
  string(FIND "${dump}" "${expect}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing from the setup dialog's dump: ${expect}\n${dump}")
  endif()
endforeach()
string(FIND "${err}" "warning" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the setup dialog reports a problem:\n${err}")
endif()
