# Runs the snapshot tool on the grid demo and checks its picture and dump: the grid's window in
# its frame, and no warning.
include(${SNAPSHOT_CHECK})
snapshot_scenario(grid-demo NO_WARNINGS DUMP dump)
foreach(expect "\"TarnwellGridDemo\" \"Study parameters\"" "\"TarnwellGrid\" id=1001")
  string(FIND "${dump}" "${expect}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing from the grid demo's dump: ${expect}\n${dump}")
  endif()
endforeach()
