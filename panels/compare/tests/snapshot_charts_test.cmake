# Runs the snapshot tool on the compare panel's goal plot page showing its charts and checks the
# picture and the dump: below the page's toolbar, the current page's grid hidden and a chart
# window per goal shown.
execute_process(COMMAND ${SNAPSHOT} --scenario compare-panel-charts --out ${OUT}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 50)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-snapshot failed with ${rc}:\n${out}\n${err}")
endif()
if(NOT EXISTS ${OUT}/compare-panel-charts.png)
  message(FATAL_ERROR "no picture written")
endif()
file(READ ${OUT}/compare-panel-charts.txt dump)
if(NOT dump MATCHES "\"Tab\"[^\n]* visible enabled\n +\"ToolbarWindow32\"[^\n]* visible enabled\n +\"TarnwellGrid\"[^\n]* hidden enabled\n +\"TarnwellChart\"[^\n]* visible enabled\n +\"TarnwellChart\"[^\n]* visible enabled\n +\"TarnwellChart\"[^\n]* visible enabled")
  message(FATAL_ERROR "the goal plot page does not show a chart per goal:\n${dump}")
endif()
foreach(problem "warning" "not calculated" "not made")
  string(FIND "${out}${err}" "${problem}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the compare panel reports a problem:\n${out}\n${err}")
  endif()
endforeach()
