# Runs the snapshot tool's "pcb-panel" scenario: the picture is written, every button shows a
# picture or its text, the split flyout is open over the group V, and the scenario made all it
# meant to (the tool warns of anything it could not make).
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${SNAPSHOT} --scenario pcb-panel --out ${OUT} --check-buttons
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-snapshot failed with ${rc}:\n${out}\n${err}")
endif()
if(NOT EXISTS ${OUT}/pcb-panel.png OR NOT EXISTS ${OUT}/pcb-panel.txt)
  message(FATAL_ERROR "no picture or window tree:\n${out}\n${err}")
endif()
file(READ ${OUT}/pcb-panel.txt tree)
if(NOT tree MATCHES "\"Split V\"")
  message(FATAL_ERROR "the split flyout is not open over V:\n${tree}")
endif()
if("${out}${err}" MATCHES "ui-snapshot: warning")
  message(FATAL_ERROR "the scenario is incomplete:\n${out}\n${err}")
endif()
