# Runs ui-host on the leak-tracking script: the panel opens in the task pane with its grid, the
# search finds the housing's two leaks, its site is found and the host's picture is written.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${HOST} --script ${SCRIPT} --picture ${OUT}/leak-tracking.png
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 110)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-host failed with ${rc}:\n${out}\n${err}")
endif()
foreach(line "opened leak LeakTracking in the task pane with 1 grids; leak search 1 result 0 with 2 paths"
             "find LeakTracking found")
  if(NOT out MATCHES "${line}")
    message(FATAL_ERROR "ui-host did not print \"${line}\":\n${out}\n${err}")
  endif()
endforeach()
if(NOT EXISTS ${OUT}/leak-tracking.png)
  message(FATAL_ERROR "no picture written")
endif()
