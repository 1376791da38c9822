# The keyboard in a panel and in a flyout: Tab and Shift+Tab move the focus through their
# controls as in a dialog (through nested dialogs, and through a panel's frames in the host's
# site), Enter answers a flyout's OK and Escape its Cancel.
# Gets PRESENT and XVFB_RUN.
function(present scenario script)
  execute_process(COMMAND ${XVFB_RUN} -a ${PRESENT} --scenario ${scenario} --script "${script}"
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 100)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ui-present ${scenario} failed with ${rc}:\n${out}\n${err}")
  endif()
  string(REGEX MATCHALL "focus [^\n]*" focus "${out}")
  set(focus "${focus}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
endfunction()

function(expect_focus what)
  if(NOT focus STREQUAL "${ARGN}")
    message(FATAL_ERROR "${what}: the focus went\n${focus}\nnot\n${ARGN}")
  endif()
endfunction()

# The flyout of a parameter's range: its three values, each an edit in a dialog of its own.
present(flyout-edit-parameter
  "click-in Edit 50 10; focus; key tab; focus; key tab; focus; key shift+tab; focus; key return; dump")
expect_focus("Tab in the range flyout"
  "focus Edit id=6398 \"0.0000 m\"" "focus Edit id=6398 \"1.0000 m\"" "focus Edit id=6398 \"0.2500 m\""
  "focus Edit id=6398 \"1.0000 m\"")
if(NOT out MATCHES "\"#32770\" id=0 \"\" \\(0,0,320,429\\) hidden")
  message(FATAL_ERROR "Enter did not answer the flyout's OK:\n${out}")
endif()

# Escape in the add-parameter flyout's grid: its Cancel.
present(flyout-add-parameter "click-in TarnwellGrid 50 30; key escape; dump")
if(NOT out MATCHES "\"#32770\" id=0 \"\" \\(0,0,320,429\\) hidden")
  message(FATAL_ERROR "Escape did not answer the flyout's Cancel:\n${out}")
endif()

# The equation goal panel in the host's task pane: its expression, its grid, and back to the
# toolbar's quantity list.
present(results-equation-goal
  "click-in RichEdit20W 300 10; focus; key tab; focus; key shift+tab; focus; key shift+tab; focus")
expect_focus("Tab in the equation goal panel"
  "focus RichEdit20W id=41228 \"{Max Temperature (CPU)}\"" "focus TarnwellGrid id=0 \"\""
  "focus RichEdit20W id=41228 \"{Max Temperature (CPU)}\"" "focus ComboBox id=41322 \"Temperature\"")
