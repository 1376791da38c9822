# A model file in a folder that does not exist: the reason on standard error and exit 1, never
# an abort.
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND "${PROGRAM}" "${OUT}/nodir/s.dat" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "exit ${rc}, not 1\nout: ${out}\nerr: ${err}")
endif()
string(FIND "${err}" "rsm_demo: cannot write the model file ${OUT}/nodir/s.dat" at)
if(at EQUAL -1)
  message(FATAL_ERROR "no reason on standard error: ${err}")
endif()
file(REMOVE_RECURSE "${OUT}")
