# Runs ui-host on the compare script: the panel host's own factory entry makes the compare frame
# (its definition list and configuration tree are grids; the stand-in frame has none) in a site of
# the task pane, and the host's picture is written.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${HOST} --script ${SCRIPT} --picture ${OUT}/compare-panel.png
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 50)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-host failed with ${rc}:\n${out}\n${err}")
endif()
if(NOT out MATCHES "^opened compare Compare in the task pane with [1-9][0-9]* grids\nfind Compare found\npicture ")
  message(FATAL_ERROR "ui-host printed:\n${out}\n${err}")
endif()
if(NOT EXISTS ${OUT}/compare-panel.png)
  message(FATAL_ERROR "no picture written")
endif()
