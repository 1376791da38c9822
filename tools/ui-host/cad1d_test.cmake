# Runs ui-host with the cad1d script: two parts, one flow path of the pipe's and the bend's bore
# (pi 0.05^2 (2 + 0.15 pi) = 0.0194093...), drawn into the picture.
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${HOST} --script ${SCRIPT} --picture ${OUT}/cad1d.png
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 100)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-host failed with ${rc}:\n${out}\n${err}")
endif()
if(NOT out MATCHES "cad1d assembly: 2 parts, 1 flow paths, fluid volume ([0-9.]+)")
  message(FATAL_ERROR "no cad1d line:\n${out}")
endif()
set(volume ${CMAKE_MATCH_1})
if(volume LESS 0.019409 OR volume GREATER 0.01941)
  message(FATAL_ERROR "the fluid volume is ${volume}:\n${out}")
endif()
if(NOT EXISTS ${OUT}/cad1d.png)
  message(FATAL_ERROR "no picture written")
endif()
