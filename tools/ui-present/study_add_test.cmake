# Runs ui-present on the study scenario under Xvfb as a person adds a parameter to the heatsink
# design and runs it. On the input page the add command opens the flyout of the host's
# parameters: the group and its feature are opened (their outline buttons) and the enclosure's
# ambient temperature ticked (the check column at the right of its row), then OK. The new row of
# the parameter list is copied; the parameter is edited to a range of 20 to 30 (the second
# field of its flyout; the first shown edit field is the name box, the second the minimum) and the row copied again. On
# the scenarios page the design's rebuild is confirmed, the experiments are created, and the
# table is read: the new parameter's cell, the last experiment's status and maximum
# temperature; Run is pressed and the table read again once Run is enabled.
# The grids' rows are 18 pixels high; the scenario table's rows: the header, three parameters,
# the two goals, the status.
set(to_last "key right; key right; key right; key right; key right; key right; key right; key right; key right; key right; key right")
set(add "tab Input Parameters; press 6295; click-in TarnwellGrid#2 10 9; click-in TarnwellGrid#2 22 27; click-in TarnwellGrid#2 283 45; click-button 1")
set(list_row "click-in TarnwellGrid 50 63; key ctrl+c; print-clipboard")
set(edit "press 6299; click-in Edit#3 100 10; key ctrl+a; type 30; key tab; click-button 1")
set(table "click-in TarnwellGrid 260 63; key ctrl+c; print-clipboard; click-in TarnwellGrid 260 117; ${to_last}; key ctrl+c; print-clipboard; click-in TarnwellGrid 260 81; ${to_last}; key ctrl+c; print-clipboard")
set(script "${add}; ${list_row}; ${edit}; ${list_row}; tab Scenarios; click-button 1; click-button 7142; ${table}; press 6337; wait-enabled 6337 60000; ${table}")
execute_process(COMMAND ${XVFB_RUN} -a ${PRESENT} --scenario study --script "${script}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 100)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-present failed with ${rc}:\n${out}\n${err}")
endif()
set(number "[0-9]+\\.[0-9]+")
set(want "clipboard: Ambient \\(Enclosure\\)\t20\\.00 °C\t20\\.00 < value < 20\\.00\n"
  "clipboard: Ambient \\(Enclosure\\)\t20\\.00 °C\t20\\.00 < value < 30\\.00\n"
  "ui-present: message box: The parameters have changed: the experiments are generated again\\.\n"
  "clipboard: ${number}\nclipboard: Not calculated\nclipboard: \\?\n"
  "clipboard: ${number}\nclipboard: Solved\nclipboard: ${number}\n")
string(CONCAT want ${want})
if(NOT out MATCHES "${want}")
  message(FATAL_ERROR "the parameter was not added, or the design not created and solved:\n${out}\n${err}")
endif()
# The new parameter's values lie in its range.
string(REGEX MATCHALL "clipboard: ${number}\n" cells "${out}")
list(GET cells 0 first)
string(REGEX MATCH "${number}" first "${first}")
if(first LESS 20 OR first GREATER 30)
  message(FATAL_ERROR "the ambient temperature ${first} is outside 20 to 30:\n${out}")
endif()
