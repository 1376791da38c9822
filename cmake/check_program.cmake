# Runs a program a user starts as a user would, in an empty folder of its own and without a
# display, and checks its exit code, what it printed where, and that it wrote nothing there.
#   cmake -DPROGRAM=path -DARGS="a|b" -DEXIT=n [-DOUT=regex] [-DERR=regex] [-DWRITES=ON]
#         -DDIR=folder -P check_program.cmake
# ARGS separates the arguments by "|"; OUT and ERR must match standard output and error.
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
unset(ENV{QT_QPA_PLATFORM})
string(REPLACE "|" ";" arguments "${ARGS}")
execute_process(COMMAND "${PROGRAM}" ${arguments} WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE code
  OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
set(problems "")
if(NOT code STREQUAL "${EXIT}")
  string(APPEND problems "exit code ${code}, not ${EXIT}\n")
endif()
if(DEFINED OUT AND NOT out MATCHES "${OUT}")
  string(APPEND problems "standard output does not match \"${OUT}\"\n")
endif()
if(DEFINED ERR AND NOT err MATCHES "${ERR}")
  string(APPEND problems "standard error does not match \"${ERR}\"\n")
endif()
if(NOT WRITES)
  file(GLOB_RECURSE left LIST_DIRECTORIES true "${DIR}/*")
  if(left)
    string(APPEND problems "it wrote ${left}\n")
  endif()
endif()
file(REMOVE_RECURSE "${DIR}")
if(problems)
  message(FATAL_ERROR "${PROGRAM} ${ARGS}:\n${problems}--- standard output:\n${out}--- standard error:\n${err}")
endif()
