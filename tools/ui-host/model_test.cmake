# Runs ui-host with the model script: the part is built with its analytic volume (40 x 30 x 10
# minus a hole of radius 6 through it, plus a 10 x 30 x 6 riser) and drawn into the picture.
execute_process(COMMAND ${HOST} --script ${SCRIPT} --picture ${OUT}/model.png
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 100)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-host failed with ${rc}:\n${out}\n${err}")
endif()
if(NOT out MATCHES "model Plate: ([0-9]+) faces, volume ([0-9.]+)")
  message(FATAL_ERROR "no model line:\n${out}")
endif()
set(volume ${CMAKE_MATCH_2})
# 12000 - pi 36 10 + 1800 = 12669.03...
if(volume LESS 12668.9 OR volume GREATER 12669.2)
  message(FATAL_ERROR "the part's volume is ${volume}:\n${out}")
endif()
if(NOT EXISTS ${OUT}/model.png)
  message(FATAL_ERROR "no picture written")
endif()
