# Panelor's Qt dialogs driven in ui-present under Xvfb as a person does: clicks at points of
# widgets, keys and typing, each through Qt's event delivery; the window tree dumped before and
# after shows what the input changed.
#
# present_case(SCENARIO SCRIPT BEFORE <regex>... AFTER <regex>... [GONE <regex>...])
#   runs "dump", then SCRIPT, then "dump"; each BEFORE pattern must match the first dump, each
#   AFTER pattern the second, and no GONE pattern the second.
function(present_case scenario actions)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "BEFORE;AFTER;GONE")
  execute_process(COMMAND ${XVFB_RUN} -a ${PRESENT} --scenario ${scenario}
    --script "dump; desktop-copy input starts; print-clipboard; ${actions}; wait 50; dump"
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 50)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ui-present ${scenario} failed with ${rc}:\n${out}\n${err}")
  endif()
  string(FIND "${out}" "clipboard: input starts" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "ui-present ${scenario}: the script did not reach its input:\n${out}\n${err}")
  endif()
  string(SUBSTRING "${out}" 0 ${at} before)
  string(SUBSTRING "${out}" ${at} -1 after)
  foreach(pattern IN LISTS arg_BEFORE)
    if(NOT before MATCHES "${pattern}")
      message(FATAL_ERROR "${scenario} before the input lacks ${pattern}:\n${before}")
    endif()
  endforeach()
  foreach(pattern IN LISTS arg_AFTER)
    if(NOT after MATCHES "${pattern}")
      message(FATAL_ERROR "${scenario} after \"${actions}\" lacks ${pattern}:\n${after}\n${err}")
    endif()
  endforeach()
  foreach(pattern IN LISTS arg_GONE)
    if(after MATCHES "${pattern}")
      message(FATAL_ERROR "${scenario} after \"${actions}\" still has ${pattern}:\n${after}")
    endif()
  endforeach()
endfunction()

# The library: a template chosen in the tree fills the fields and its title takes typing;
# "Create project" makes a project (the note that none is open goes).
present_case(library-dialog "click-in presets 110 33; click title; key end; type  v2"
  BEFORE "QLineEdit \"title\" [^\n]* disabled \"\"" "No project is open"
  AFTER "Heatsink in air \\* \\|" "QLineEdit \"title\" [^\n]*\"Heatsink in air v2\"" "QCheckBox \"favourite\" [^\n]*\\[x\\]")
present_case(library-dialog "click-in presets 110 33; click createFromTemplate"
  AFTER "QLabel \"hasProject\" [^\n]* \"\"\n"
  GONE "No project is open")

# A recent project chosen in the tree shows the date it was made (never the start of 1970; the
# date's form is the locale's, its year 2026).
present_case(library-dialog "click-in presets 140 89"
  AFTER "QLineEdit \"title\" [^\n]*\"heatsink run 5\""
        "QLabel \"creation_date\" [^\n]*\"[^\"\n]*26 - [0-9][0-9]:[0-9][0-9]\""
  GONE "1970" "/70 ")

# The project's values each with its unit: the inlet's velocity, the outlet's pressure, the heat
# source's power.
present_case(project-dialog "wait 10"
  BEFORE "Inlet.ExcelParameterCollection.108.ExcelParameterValue\" [^\n]* \"2.000 m/s\""
         "Outlet.ExcelParameterCollection.4.ExcelParameterValue\" [^\n]* \"101325.000 Pa\""
         "Heat source.ExcelParameterCollection.7.ExcelParameterValue\" [^\n]* \"15.000 W\"")

# The project: a feature's switch clicked on its box, its value typed and entered (the other
# substance's selector of the same feature shows it too; both with the value's unit), then the
# calculation page by its tab, Run, and the cut plot switched on.
present_case(project-dialog
  "click-in Features.Features_BC.Inlet.annotation_visible 4 10; click-in Features.Features_BC.Inlet.ExcelParameterCollection.108.ExcelParameterValue 60 10; key ctrl+a; type 25; key return; dump; click-in qt_tabwidget_tabbar 110 13; click playCommand; click-in cutplot/visible 4 10"
  BEFORE "\"Inlet \\[ \\]\"" "108.ExcelParameterValue\" [^\n]* \"2.000 m/s\"" "\"Set-up \\* \\| Calculation\""
  AFTER "\"Inlet \\[x\\]\"" "108.ExcelParameterValue\" [^\n]*\"25.000 m/s\"[^\n]*\n.*108.ExcelParameterValue\" [^\n]*\"25.000 m/s\""
        "\"Set-up \\| Calculation \\*\"" "The calculation is running" "\"Cut plot \\[x\\]\"")

# The monitor's console: its switch clicked on its box closes the console, a second click opens
# it again.
present_case(monitor-console "click-in consoleDisplay 4 10"
  BEFORE "\"Console \\[x\\]\"" "QDockWidget [^\n]*\"Console\"" "Iterations: 12"
  AFTER "\"Console \\[ \\]\""
  GONE "QDockWidget [^\n]*\"Console\"")
present_case(monitor-console "click-in consoleDisplay 4 10; click-in consoleDisplay 4 10"
  AFTER "\"Console \\[x\\]\"" "QDockWidget [^\n]*\"Console\"")

# The goals of a new plot: one checked by a click on its box, one chosen by a click on its name
# and checked by the space key; OK closes the selection and opens a goals plot.
present_case(goals-selection "click-in selection 8 21; click-in selection 80 35; key space"
  BEFORE "\"Max Temperature \\(Solid\\) 1 \\[ \\] \\| Av Static Pressure 1 \\[ \\] \\| Mass Flow Rate 1 \\[ \\]\""
  AFTER "\"Max Temperature \\(Solid\\) 1 \\[ \\] \\| Av Static Pressure 1 \\[x\\] \\| Mass Flow Rate 1 \\[x\\]\"")
present_case(goals-selection "click-in selection 8 21; click accept"
  BEFORE "\"GoalsSelectionDialog\""
  AFTER "QDockWidget [^\n]*\"Goals plot\"" "QListView \"legend\""
  GONE "GoalsSelectionDialog")

# The refinements: the last one shows; the first clicked shows its counts, the down key then
# the next one's.
present_case(refinement-table "click-in QListWidget 20 5"
  BEFORE "\"40 \\| 80 \\| 120 \\*\"" "\"Iteration . 120 \\|"
  AFTER "\"40 \\* \\| 80 \\| 120\"" "\"Iteration . 40 \\|")
present_case(refinement-table "click-in QListWidget 20 5; key down"
  AFTER "\"40 \\| 80 \\* \\| 120\"" "\"Iteration . 80 \\|")

# A window closed as by its title bar's close button goes; the program ends with the last one,
# before the script's next command.
execute_process(COMMAND ${XVFB_RUN} -a ${PRESENT} --scenario goals-selection
  --script "desktop-copy still running; close; dump; close; print-clipboard"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 50)
if(NOT rc EQUAL 0 OR NOT out MATCHES "QMainWindow [^\n]*\"Solver monitor\"" OR out MATCHES "GoalsSelectionDialog"
   OR out MATCHES "clipboard: still running")
  message(FATAL_ERROR "closing the selection, then the monitor (${rc}):\n${out}\n${err}")
endif()
