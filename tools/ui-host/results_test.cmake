# Runs ui-host on the results script: each results panel opens in the task pane (the grid panels
# with their grids), the sites are found, and the host's picture is written.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${HOST} --script ${SCRIPT} --picture ${OUT}/results-panels.png
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 110)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-host failed with ${rc}:\n${out}\n${err}")
endif()
set(expected
  "opened results points Points in the task pane with [1-9][0-9]* grids"
  "opened results surfaces Surfaces in the task pane with [1-9][0-9]* grids"
  "opened results goals Goals in the task pane with 1 grids"
  "opened results xy XYPlot in the task pane with 0 grids"
  "opened results particles Particles in the task pane with 1 grids"
  "opened results tracer Tracer in the task pane with 2 grids"
  "opened results save-image SaveImage in the task pane with 0 grids"
  "opened results save-plot SavePlot in the task pane with 0 grids"
  "find Points found"
  "find SavePlot found")
foreach(line IN LISTS expected)
  if(NOT out MATCHES "${line}")
    message(FATAL_ERROR "ui-host did not print \"${line}\":\n${out}\n${err}")
  endif()
endforeach()
if(NOT EXISTS ${OUT}/results-panels.png)
  message(FATAL_ERROR "no picture written")
endif()
