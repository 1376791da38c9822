# Runs ui-host on the user-parameters script: the panel opens in the task pane with its grid, its
# site is found and the host's picture is written.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${HOST} --script ${SCRIPT} --picture ${OUT}/user-params.png
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 110)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-host failed with ${rc}:\n${out}\n${err}")
endif()
foreach(line "opened results user-params Parameters in the task pane with 1 grids" "find Parameters found")
  if(NOT out MATCHES "${line}")
    message(FATAL_ERROR "ui-host did not print \"${line}\":\n${out}\n${err}")
  endif()
endforeach()
if(NOT EXISTS ${OUT}/user-params.png)
  message(FATAL_ERROR "no picture written")
endif()
