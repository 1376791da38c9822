# Runs the snapshot tool on the compare panel and checks its picture and dump: the tab strip
# with the definition list and the goals table of the two configurations, and no note of
# anything that could not be made.
execute_process(COMMAND ${SNAPSHOT} --scenario compare-panel --out ${OUT}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 50)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-snapshot failed with ${rc}:\n${out}\n${err}")
endif()
if(NOT EXISTS ${OUT}/compare-panel.png)
  message(FATAL_ERROR "no picture written")
endif()
file(READ ${OUT}/compare-panel.txt dump)
foreach(expect "\"Compare configurations - Heatsink\"" "\"SysTabControl32\" id=101" "\"TarnwellGrid\" id=102"
        "\"TarnwellGrid\" id=103")
  string(FIND "${dump}" "${expect}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing from the compare panel's dump: ${expect}\n${dump}")
  endif()
endforeach()
foreach(problem "warning" "not calculated" "not made")
  string(FIND "${out}${err}" "${problem}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the compare panel reports a problem:\n${out}\n${err}")
  endif()
endforeach()
