# Runs ui-host on the import-data script: the panel opens in the task pane with its tree and
# details grids and scans the model, its site is found and the host's picture is written.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${HOST} --script ${SCRIPT} --picture ${OUT}/import-data.png
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 110)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-host failed with ${rc}:\n${out}\n${err}")
endif()
foreach(line "opened import-data ImportData in the task pane with 2 grids, model scanned" "find ImportData found")
  if(NOT out MATCHES "${line}")
    message(FATAL_ERROR "ui-host did not print \"${line}\":\n${out}\n${err}")
  endif()
endforeach()
if(NOT EXISTS ${OUT}/import-data.png)
  message(FATAL_ERROR "no picture written")
endif()
