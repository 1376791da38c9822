# Runs ui-host with the pcb script: the panel opens in the task pane with its tabs' grids, and
# the picture is drawn.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${HOST} --script ${SCRIPT} --picture ${OUT}/pcb.png WORKING_DIRECTORY ${OUT}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-host failed with ${rc}:\n${out}\n${err}")
endif()
if(NOT out MATCHES "opened pcb Board in the task pane with 3 grids")
  message(FATAL_ERROR "the panel did not open as expected:\n${out}\n${err}")
endif()
if(NOT EXISTS ${OUT}/pcb.png)
  message(FATAL_ERROR "no picture:\n${out}")
endif()
