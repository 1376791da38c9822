# What every snapshot test script does before its own checks: one ui-snapshot scenario run into
# a fresh folder, failing when the tool does not end well or leaves no picture or dump. The
# scripts run with cmake -P; their registration passes SNAPSHOT (the tool), OUT (the test's own
# folder) and SNAPSHOT_CHECK (this file, which they include).
#
# snapshot_scenario(<name>
#   [SUBDIR <dir>]         write into ${OUT}/<dir>, not ${OUT} (a second scenario keeps the
#                          first one's files)
#   [CHECK_BUTTONS]        run with --check-buttons: a button without a picture or its whole
#                          text fails
#   [TIMEOUT <seconds>]    for the run, 50 unless given
#   [ARGS <arg>...]        more arguments for the tool
#   [NO_WARNINGS]          fail on "warning" or "not made" in what the tool says or in the dump:
#                          the tool warns of each text too wide for its control and of each thing
#                          the scene could not make, which the dump also lists as "not made: "
#   [PROBLEMS <text>...]   fail when what the tool says (its output and errors) holds one of these
#   [DUMP <var>] [OUTPUT <var>] [ERROR <var>]   hand back the tree dump, the output, the errors
#   [RESULT <var>])        hand back the exit code instead of failing on it; nothing is checked
include_guard(GLOBAL)

function(snapshot_scenario name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CHECK_BUTTONS;NO_WARNINGS" "SUBDIR;TIMEOUT;DUMP;OUTPUT;ERROR;RESULT"
    "ARGS;PROBLEMS")
  if(arg_UNPARSED_ARGUMENTS OR arg_KEYWORDS_MISSING_VALUES)
    message(FATAL_ERROR "snapshot_scenario(${name}) does not take: ${arg_UNPARSED_ARGUMENTS} "
      "${arg_KEYWORDS_MISSING_VALUES} (unknown, or a keyword without its value)")
  endif()
  if(NOT SNAPSHOT OR NOT OUT)
    message(FATAL_ERROR "snapshot_scenario(${name}) needs -DSNAPSHOT and -DOUT from the test's registration")
  endif()
  set(dir ${OUT})
  if(arg_SUBDIR)
    set(dir ${OUT}/${arg_SUBDIR})
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 50)
  endif()
  set(command ${SNAPSHOT} --scenario ${name} --out ${dir})
  if(arg_CHECK_BUTTONS)
    list(APPEND command --check-buttons)
  endif()
  list(APPEND command ${arg_ARGS})
  # A picture or a registry left by an earlier run proves nothing.
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND ${command} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc
    TIMEOUT ${arg_TIMEOUT})
  if(arg_OUTPUT)
    set(${arg_OUTPUT} "${out}" PARENT_SCOPE)
  endif()
  if(arg_ERROR)
    set(${arg_ERROR} "${err}" PARENT_SCOPE)
  endif()
  if(arg_RESULT)
    set(${arg_RESULT} "${rc}" PARENT_SCOPE)
    return()
  endif()

  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ui-snapshot ${name} failed with ${rc}:\n${out}\n${err}")
  endif()
  if(NOT EXISTS ${dir}/${name}.png OR NOT EXISTS ${dir}/${name}.txt)
    message(FATAL_ERROR "ui-snapshot ${name} wrote no picture or no dump:\n${out}\n${err}")
  endif()
  file(READ ${dir}/${name}.txt dump)
  if(arg_DUMP)
    set(${arg_DUMP} "${dump}" PARENT_SCOPE)
  endif()
  # The line naming the files written holds their path, which may hold any word.
  string(REGEX REPLACE "ui-snapshot: wrote [^\n]*" "" said "${out}\n${err}")
  foreach(problem IN LISTS arg_PROBLEMS)
    string(FIND "${said}" "${problem}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the ${name} scenario reports a problem (${problem}):\n${out}\n${err}")
    endif()
  endforeach()
  if(arg_NO_WARNINGS)
    foreach(problem "warning" "not made")
      string(FIND "${said}\n${dump}" "${problem}" at)
      if(NOT at EQUAL -1)
        message(FATAL_ERROR "the ${name} scenario reports a problem (${problem}):\n${dump}\n${out}\n${err}")
      endif()
    endforeach()
  endif()
endfunction()

# snapshot_window_rect(<dump> <pattern> <var>): the first window of a tree dump whose line
# matches the pattern (its class, id and text as the dump writes them), as the list left, top,
# right, bottom, "visible" or "hidden"; fails when no line matches.
function(snapshot_window_rect dump pattern out)
  string(REGEX MATCH "${pattern} \\((-?[0-9]+),(-?[0-9]+),(-?[0-9]+),(-?[0-9]+)\\) (visible|hidden)" line "${dump}")
  if(NOT line)
    message(FATAL_ERROR "the dump shows no window like ${pattern}:\n${dump}")
  endif()
  set(${out} ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} ${CMAKE_MATCH_5} PARENT_SCOPE)
endfunction()
