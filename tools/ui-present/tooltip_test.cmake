# A button's tip goes when the mouse leaves the window across its edge: the demo dialog's tip
# control shows its tracking tip (the relaxation's value), the OK button's tip while the mouse
# rests on OK, and the tracking tip again once the mouse has left the dialog.
# Gets PRESENT and XVFB_RUN.
execute_process(COMMAND ${XVFB_RUN} -a ${PRESENT} --script
  "dump; move 353 371; wait 1500; dump; leave; wait 400; dump"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 100)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-present failed with ${rc}:\n${out}\n${err}")
endif()
string(REGEX MATCHALL "\"tooltips_class32\" \"\" \\([-0-9,]+\\) visible" tips "${out}")
list(LENGTH tips n)
if(NOT n EQUAL 3)
  message(FATAL_ERROR "not one shown tip in each of the three dumps:\n${tips}\n${out}")
endif()
list(GET tips 0 before)
list(GET tips 1 hovering)
list(GET tips 2 after)
if(hovering STREQUAL before)
  message(FATAL_ERROR "no tip for OK while the mouse rested on it: ${hovering}")
endif()
if(NOT after STREQUAL before)
  message(FATAL_ERROR "the OK button's tip stayed after the mouse left the dialog: ${after} (before: ${before})")
endif()
