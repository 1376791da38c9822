# A program's work folder "<PREFIX>XXXXXX" below $TMPDIR goes on its way out, and one a killed
# run left (its owner file held by nobody) is swept by the run. Called with -DPROGRAM, -DPREFIX,
# -DARGS (arguments separated by "|") and -DDIR (the test's own folder).
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}/tmp/${PREFIX}killed")
file(WRITE "${DIR}/tmp/${PREFIX}killed/.owner" "1\n")
file(WRITE "${DIR}/tmp/${PREFIX}killed/left.txt" "left by a killed run\n")
string(REPLACE "|" ";" arguments "${ARGS}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "TMPDIR=${DIR}/tmp" "${PROGRAM}" ${arguments}
  WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
file(GLOB left LIST_DIRECTORIES true "${DIR}/tmp/${PREFIX}*")
if(left)
  message(FATAL_ERROR "work folders left after the run (exit ${rc}): ${left}\n${out}\n${err}")
endif()
file(REMOVE_RECURSE "${DIR}")
