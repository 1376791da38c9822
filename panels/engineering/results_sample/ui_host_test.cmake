# Runs ui-host on the engineering script: each panel opens in the task pane, the sites are found,
# and the host's picture is written.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${HOST} --script ${SCRIPT} --picture ${OUT}/engineering-panels.png
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 110)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-host failed with ${rc}:\n${out}\n${err}")
endif()
set(expected
  "opened engineering flux-balance FluxBalance in the task pane with 0 grids"
  "opened engineering fem-table FemTable in the task pane with 1 grids"
  "opened engineering import-project ImportProject in the task pane with 1 grids"
  "opened engineering material-priorities MaterialPriorities in the task pane with 2 grids"
  "opened engineering mesh-plot MeshPlot in the task pane with 1 grids"
  "opened engineering noise Noise in the task pane with 0 grids"
  "find FluxBalance found"
  "find FemTable found"
  "find ImportProject found"
  "find MaterialPriorities found"
  "find MeshPlot found"
  "find Noise found")
foreach(line IN LISTS expected)
  if(NOT out MATCHES "${line}")
    message(FATAL_ERROR "ui-host did not print \"${line}\":\n${out}\n${err}")
  endif()
endforeach()
if(NOT EXISTS ${OUT}/engineering-panels.png)
  message(FATAL_ERROR "no picture written")
endif()
