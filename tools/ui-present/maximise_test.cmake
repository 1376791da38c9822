# On a 1024x768 display: Alt+Space opens the window menu, its Maximize (x) fills the display's
# work area, not the layer's own 1920x1080 screen; its Restore (r) brings the window back.
execute_process(COMMAND ${XVFB_RUN} -a -s "-screen 0 1024x768x24" ${PRESENT} --scenario frame-window
  --script "where; key alt+space; key x; where; key alt+space; key r; where"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 50)
message(STATUS "ui-present said:\n${out}\n${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-present failed with ${rc}")
endif()
string(REGEX MATCHALL "window at [-0-9]+,[-0-9]+ [0-9]+x[0-9]+" places "${out}")
list(LENGTH places n)
if(NOT n EQUAL 3)
  message(FATAL_ERROR "expected three places, got: ${places}")
endif()
list(GET places 0 before)
list(GET places 1 maximised)
list(GET places 2 restored)
if(NOT maximised STREQUAL "window at 0,0 1024x768")
  message(FATAL_ERROR "maximised to \"${maximised}\", not the display's 1024x768 work area")
endif()
if(NOT restored STREQUAL before)
  message(FATAL_ERROR "the window menu's Restore gave \"${restored}\", not \"${before}\"")
endif()
