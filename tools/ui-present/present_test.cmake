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

# The window moves by its title bar: dragged 40 right and 30 down, it is 40 right and 30 down.
execute_process(COMMAND ${XVFB_RUN} -a ${PRESENT} --script "where; drag 60 10 40 30; where"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 50)
string(REGEX MATCHALL "window at (-?[0-9]+),(-?[0-9]+)" places "${out}")
list(LENGTH places n)
if(NOT rc EQUAL 0 OR NOT n EQUAL 2)
  message(FATAL_ERROR "ui-present drag failed (${rc}):\n${out}\n${err}")
endif()
list(GET places 0 before)
list(GET places 1 after)
string(REGEX REPLACE "window at (-?[0-9]+),(-?[0-9]+)" "\\1;\\2" before "${before}")
string(REGEX REPLACE "window at (-?[0-9]+),(-?[0-9]+)" "\\1;\\2" after "${after}")
list(GET before 0 x0)
list(GET before 1 y0)
list(GET after 0 x1)
list(GET after 1 y1)
math(EXPR dx "${x1} - ${x0}")
math(EXPR dy "${y1} - ${y0}")
if(NOT dx EQUAL 40 OR NOT dy EQUAL 30)
  message(FATAL_ERROR "the title-bar drag moved the window by ${dx},${dy}, not 40,30")
endif()
