# Runs ui-host on the ROM script: each ROM panel opens through the panel host's factory entry
# with its grids, and the host's picture is written.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${HOST} --script ${SCRIPT} --picture ${OUT}/rom-panels.png
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 50)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-host failed with ${rc}:\n${out}\n${err}")
endif()
foreach(expected "opened rom network Network in the task pane with 1 grids and 5 nodes"
                 "opened rom pdof PDoF in the task pane with 2 grids and 2 nodes"
                 "opened rom export Export in the task pane with 2 grids and 5 nodes"
                 "find Network found" "find PDoF found" "find Export found")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "ui-host did not print \"${expected}\":\n${out}\n${err}")
  endif()
endforeach()
if(NOT EXISTS ${OUT}/rom-panels.png)
  message(FATAL_ERROR "no picture written")
endif()
