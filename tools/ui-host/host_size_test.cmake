# The study panel opening in the task pane leaves the host's main window at its size: the picture
# of the host window is 1024 x 768 pixels, not the panel's own size.
# Gets HOST, SCRIPT and OUT.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${HOST} --script ${SCRIPT} --picture ${OUT}/host.png OUTPUT_VARIABLE out ERROR_VARIABLE err
  RESULT_VARIABLE rc TIMEOUT 100)
if(NOT rc EQUAL 0 OR NOT EXISTS ${OUT}/host.png)
  message(FATAL_ERROR "ui-host failed with ${rc}:\n${out}\n${err}")
endif()
# A PNG's width and height are the big-endian words at bytes 16 and 20.
file(READ ${OUT}/host.png head LIMIT 8 OFFSET 16 HEX)
string(SUBSTRING "${head}" 0 8 w)
string(SUBSTRING "${head}" 8 8 h)
math(EXPR w "0x${w}")
math(EXPR h "0x${h}")
if(NOT w EQUAL 1024 OR NOT h EQUAL 768)
  message(FATAL_ERROR "the host window is ${w} x ${h} once the study opened, not 1024 x 768")
endif()
file(REMOVE_RECURSE ${OUT})
