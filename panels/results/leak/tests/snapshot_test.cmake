# Runs the snapshot tool on the leak-tracking scenario: a picture, the host with the panel's site
# in its task pane, the panel's toolbar, the path grid, and no note of anything that could not be
# made.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${SNAPSHOT} --scenario leak-tracking --out ${OUT}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 80)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-snapshot failed with ${rc}:\n${out}\n${err}")
endif()
if(NOT EXISTS ${OUT}/leak-tracking.png)
  message(FATAL_ERROR "no picture written")
endif()
file(READ ${OUT}/leak-tracking.txt dump)
foreach(part "\"task pane\"[^\n]*\n    [^\n]*\"LeakTracking\"" "\"ToolbarWindow32\"" "\"TarnwellGrid\"")
  if(NOT dump MATCHES "${part}")
    message(FATAL_ERROR "the dump lacks ${part}:\n${dump}")
  endif()
endforeach()
foreach(problem "not made" "housing:")
  string(FIND "${out}${err}" "${problem}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the leak-tracking scene reports a problem:\n${out}\n${err}")
  endif()
endforeach()
