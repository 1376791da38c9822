# Drives ui-present under Xvfb with a script and checks what came out.
set(script "click 1001; type 7; key ctrl+a; key ctrl+c; print-clipboard; desktop-copy 300; key alt+i; key ctrl+v; click 1004; dump; click 1")
execute_process(COMMAND ${XVFB_RUN} -a ${PRESENT} --script "${script}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 50)
message(STATUS "ui-present said:\n${out}\n${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-present failed with ${rc}")
endif()
foreach(expect
    "clipboard: 2507"                # typed into the clicked edit, copied to the desktop
    "\"Edit\" id=1001 \"300\""       # Alt+I: the "&Iterations" label hands the focus to its edit,
                                     # whose text is selected and replaced by the desktop's paste
    "dialog ended with 1")           # the OK button
  string(FIND "${out}" "${expect}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing from the output: ${expect}")
  endif()
endforeach()
