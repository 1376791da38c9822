# Runs ui-host on the study-close script: the study has its panel while the site is open and
# none once the host closed the site; ui-host ends cleanly.
execute_process(COMMAND ${HOST} --script ${SCRIPT} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc
  TIMEOUT 50)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-host failed with ${rc}:\n${out}\n${err}")
endif()
if(NOT out MATCHES "^opened study Study in the task pane [^\n]*\nthe study has its panel\nthe study has no panel\n")
  message(FATAL_ERROR "ui-host printed:\n${out}\n${err}")
endif()
