# Runs the snapshot tool on the remote solver setup's dialog: the grid of settings with its
# labels, OK and Cancel, and no warning.
include(${SNAPSHOT_CHECK})
snapshot_scenario(remsetta-setup NO_WARNINGS DUMP dump)
foreach(expect "\"RemsettaSetupDialog\" \"Remote Solver Setup\"" "\"TarnwellGrid\" id=1001" "\"Button\" id=1 \"OK\""
    "\"Button\" id=2 \"Cancel\"")
  string(FIND "${dump}" "${expect}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing from the setup dialog's dump: ${expect}\n${dump}")
  endif()
endforeach()
