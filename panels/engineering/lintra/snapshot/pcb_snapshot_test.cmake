# Runs the snapshot tool's "pcb-panel" scenario: the picture is written, every button shows a
# picture or its text, the split flyout is open over the group V, and the scenario made all it
# meant to (the tool warns of anything it could not make).
include(${SNAPSHOT_CHECK})
snapshot_scenario(pcb-panel CHECK_BUTTONS TIMEOUT 120 NO_WARNINGS DUMP tree)
if(NOT tree MATCHES "\"Split V\"")
  message(FATAL_ERROR "the split flyout is not open over V:\n${tree}")
endif()
