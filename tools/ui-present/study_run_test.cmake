# Runs ui-present on the study scenario under Xvfb as a person would: the last experiment's
# maximum temperature is unknown, the scenarios page's Run button is clicked, the loop runs until
# Run is enabled again, and the last experiment's status and maximum temperature are copied from
# the table (a click in the middle of the row, the right arrow to the last experiment, Ctrl+C).
# The table's rows are 18 pixels high: the header, two parameters, the two goals, the status.
set(to_last "key right; key right; key right; key right; key right; key right; key right; key right")
set(temperature "click-in TarnwellGrid 260 63; ${to_last}; key ctrl+c; print-clipboard")
set(status "click-in TarnwellGrid 260 99; ${to_last}; key ctrl+c; print-clipboard")
set(script "${temperature}; press 6337; wait-enabled 6337 60000; ${status}; ${temperature}")
execute_process(COMMAND ${XVFB_RUN} -a ${PRESENT} --scenario study --script "${script}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 100)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-present failed with ${rc}:\n${out}\n${err}")
endif()
if(NOT out MATCHES "clipboard: \\?\nclipboard: Solved\nclipboard: [0-9]+\\.[0-9]+\n")
  message(FATAL_ERROR "the last row was not unknown, then solved with its value:\n${out}\n${err}")
endif()
