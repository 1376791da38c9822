# Checks of a program's command line, for the command-line tests of the programs a user starts:
# each runs PROGRAM in "${OUT}/work" with HOME and XDG_STATE_HOME inside OUT and no log file set,
# so that what the program writes, and where, can be seen. Set PROGRAM and OUT, then include.
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}/work")
set(command_line_env ${CMAKE_COMMAND} -E env --unset=TARNWELL_LOG_FILE --unset=DISPLAY --unset=WAYLAND_DISPLAY
  --unset=QT_QPA_PLATFORM "HOME=${OUT}/home" "XDG_STATE_HOME=${OUT}/state")

# run(EXPECTED_EXIT ARGS...): sets `out` and `err`.
function(run expect_rc)
  execute_process(COMMAND ${command_line_env} "${PROGRAM}" ${ARGN} WORKING_DIRECTORY "${OUT}/work"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expect_rc)
    message(FATAL_ERROR "${PROGRAM} ${ARGN}: exit ${rc}, not ${expect_rc}\nout: ${out}\nerr: ${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(expect_in text pattern what)
  string(FIND "${text}" "${pattern}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: \"${pattern}\" missing from: ${text}")
  endif()
endfunction()

# Fails when anything but the empty working folder is below OUT.
function(expect_nothing_made what)
  file(GLOB_RECURSE made LIST_DIRECTORIES true "${OUT}/*")
  list(FILTER made EXCLUDE REGEX "/work$")
  if(made)
    message(FATAL_ERROR "${what} made: ${made}")
  endif()
endfunction()

# --help: the usage on standard output, nothing on standard error, nothing made; an unknown
# option: the usage on standard error, exit 2, nothing on standard output.
function(expect_usage_conventions name)
  run(0 --help)
  expect_in("${out}" "usage: ${name}" "--help")
  if(NOT err STREQUAL "")
    message(FATAL_ERROR "--help wrote to standard error: ${err}")
  endif()
  expect_nothing_made("--help")
  run(2 --no-such-option)
  expect_in("${err}" "usage: ${name}" "an unknown option")
  if(NOT out STREQUAL "")
    message(FATAL_ERROR "an unknown option wrote to standard output: ${out}")
  endif()
  expect_nothing_made("an unknown option")
endfunction()
