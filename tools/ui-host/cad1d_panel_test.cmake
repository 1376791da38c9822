# Runs ui-host with the cad1d-panel script in the output folder: one picked face, the T's three
# components and one junction in the grids, the archive written, and the picture drawn.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${HOST} --script ${SCRIPT} --picture ${OUT}/cad1d-panel.png WORKING_DIRECTORY ${OUT}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 100)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-host failed with ${rc}:\n${out}\n${err}")
endif()
if(NOT out MATCHES "cad1d-panel [^\n]*: 1 picked faces, 3 components, 1 junctions")
  message(FATAL_ERROR "no cad1d-panel line:\n${out}")
endif()
if(NOT EXISTS ${OUT}/tee.cad2yk OR NOT EXISTS ${OUT}/cad1d-panel.png)
  message(FATAL_ERROR "no archive or no picture:\n${out}")
endif()
