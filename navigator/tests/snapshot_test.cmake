# Runs the snapshot tool on the navigator scenario and checks its picture and tree dump.
include(${SNAPSHOT_CHECK})
snapshot_scenario(navigator NO_WARNINGS DUMP dump)
foreach(want "id=10031 \"Parametric study\"" "\"Choose the model\"" "\"Results\"" "\"TarnwellControlSite\"")
  string(FIND "${dump}" "${want}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no ${want} in the navigator:\n${dump}")
  endif()
endforeach()
