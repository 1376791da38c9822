# Runs ui-host with the planes script: the panel opens in the task pane with a grid per axis,
# and the picture is drawn.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${HOST} --script ${SCRIPT} --picture ${OUT}/planes.png WORKING_DIRECTORY ${OUT}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-host failed with ${rc}:\n${out}\n${err}")
endif()
if(NOT out MATCHES "opened planes Planes in the task pane with 3 grids")
  message(FATAL_ERROR "the panel did not open as expected:\n${out}\n${err}")
endif()
if(NOT EXISTS ${OUT}/planes.png)
  message(FATAL_ERROR "no picture:\n${out}")
endif()
