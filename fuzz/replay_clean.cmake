# Replays a fuzz target's corpus with a temporary folder of its own (TMPDIR) and fails when the
# replay fails or leaves anything behind in that folder: a target cleans up after every input.
# Called as: cmake -DDRIVER=... -DCORPUS=... -DSCRATCH=... -P replay_clean.cmake
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "TMPDIR=${SCRATCH}" "${DRIVER}" "${CORPUS}"
  RESULT_VARIABLE rc)
file(GLOB left LIST_DIRECTORIES true "${SCRATCH}/*" "${SCRATCH}/.*")
file(REMOVE_RECURSE "${SCRATCH}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "replay failed: ${rc}")
endif()
if(left)
  message(FATAL_ERROR "the replay left files in its temporary folder: ${left}")
endif()
