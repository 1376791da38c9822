# Drives ui-present under Xvfb with a script and checks what came out.
set(script "click 1001; type 7; key ctrl+c; print-clipboard; desktop-copy 300; click 1003; key ctrl+v; key alt+i; type 1; dump; click 1")
execute_process(COMMAND ${XVFB_RUN} -a ${PRESENT} --script "${script}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 50)
message(STATUS "ui-present said:\n${out}\n${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-present failed with ${rc}")
endif()
foreach(expect
    "clipboard: 2.57"                 # typed into the clicked field, copied to the desktop
    "\"DemoField\" id=1001 \"2.571\""     # Alt+I: the "&Inlet" label hands the focus to its field
    "\"DemoField\" id=1003 \"293.15300\"" # pasted from the desktop's clipboard
    "dialog ended with 1")             # the OK button
  string(FIND "${out}" "${expect}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing from the output: ${expect}")
  endif()
endforeach()
