# Runs ui-host on the explorer script: the panel host's factory entry makes the explorer frame
# (the component table and the information grid) in a site of the task pane; the host's picture
# is written.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${HOST} --script ${SCRIPT} --picture ${OUT}/component-explorer.png
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 50)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-host failed with ${rc}:\n${out}\n${err}")
endif()
if(NOT out MATCHES "^opened explorer Components in the task pane with [2-9] grids\nfind Components found\npicture ")
  message(FATAL_ERROR "ui-host printed:\n${out}\n${err}")
endif()
if(NOT EXISTS ${OUT}/component-explorer.png)
  message(FATAL_ERROR "no picture written")
endif()
