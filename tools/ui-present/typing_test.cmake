# Typing every printable ASCII character and "°µü温😀" through the display's key events (and an
# input method's commit for what no key gives) into the equation goal's expression editor, its
# name box, a cell of Numaro's sheet and the file chooser: each shows exactly what was typed.
# Gets PRESENT, XVFB_RUN and OUT (the test's own folder, the chooser's folder).
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
set(ascii "")
foreach(code RANGE 32 126)
  string(ASCII ${code} c)
  string(APPEND ascii "${c}")
endforeach()
set(typed "${ascii}°µü温😀")
# The script's own separator and escape within the typed text.
string(REPLACE "\\" "\\\\" escaped "${typed}")
string(REPLACE ";" "\\;" escaped "${escaped}")

function(present scenario script)
  execute_process(COMMAND ${XVFB_RUN} -a ${PRESENT} --scenario ${scenario} --script "${script}"
    WORKING_DIRECTORY ${OUT} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 100)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ui-present ${scenario} failed with ${rc}:\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

function(expect what text)
  string(FIND "${out}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what} does not show \"${text}\":\n${out}")
  endif()
endfunction()

# The expression editor (its expression first emptied) and the goal's name box.
present(results-equation-goal
  "click-in RichEdit20W 300 10; key end; key shift+home; key delete; type ${escaped}; click-in Edit 100 10; key ctrl+a; type ${escaped}; dump")
expect("the expression editor" "\"RichEdit20W\" id=41228 \"${typed}\"")
expect("the name box" "\"Edit\" id=41321 \"${typed}\"")

# A free cell of Numaro's sheet: its first character opens the cell's editor, which takes the
# rest; the cell keeps the whole text once Enter ends the edit (copied back from it).
present(calculator
  "click-at 120 277; type ${escaped}; dump; key return; click-at 120 277; key ctrl+c; wait 200; print-clipboard")
expect("the cell's editor" "\"Edit\" id=0 \"${typed}\"")
expect("the cell" "clipboard: ${typed}\n")

# The file chooser of the demo dialog's Save: the typed name is the chosen file.
present(demo-dialog "press 40002; type ${escaped}; dump; key return; dump")
expect("the file chooser's name box" "\"Edit\" id=100 \"${typed}\"")
expect("the demo dialog" "\"msctls_statusbar32\" id=1106 \"Saved as ${OUT}/${typed}\"")
file(REMOVE_RECURSE ${OUT})
