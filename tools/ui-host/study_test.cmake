# Runs ui-host on the study script: the panel host makes its control in a site of the task pane
# (site, control window, outer frame, stack), reports the site created and complete, and the
# host's picture is written.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${HOST} --script ${SCRIPT} --picture ${OUT}/study-panel.png
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 50)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-host failed with ${rc}:\n${out}\n${err}")
endif()
if(NOT out MATCHES "^opened Study in the task pane 320x[0-9]+\nfind Study found\npicture ")
  message(FATAL_ERROR "ui-host printed:\n${out}\n${err}")
endif()
if(NOT EXISTS ${OUT}/study-panel.png)
  message(FATAL_ERROR "no picture written")
endif()
