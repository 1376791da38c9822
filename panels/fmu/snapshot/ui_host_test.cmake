# Runs ui-host on the FMU script: the panel host's own factory entry makes the FMU panel (its
# links grid) in a site of the task pane, and the host's picture is written.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${HOST} --script ${SCRIPT} --picture ${OUT}/fmu-panel.png
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 50)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-host failed with ${rc}:\n${out}\n${err}")
endif()
if(NOT out MATCHES "^opened fmu FMU in the task pane with [1-9][0-9]* grids\nfind FMU found\npicture ")
  message(FATAL_ERROR "ui-host printed:\n${out}\n${err}")
endif()
if(NOT EXISTS ${OUT}/fmu-panel.png)
  message(FATAL_ERROR "no picture written")
endif()
