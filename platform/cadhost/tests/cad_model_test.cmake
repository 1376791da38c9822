# Runs the snapshot tool on the cad-model scenario: the part view fills the host's view area,
# the part was made, and the picture is written.
include(${SNAPSHOT_CHECK})
snapshot_scenario(cad-model TIMEOUT 100 NO_WARNINGS PROBLEMS "part" DUMP dump)
string(REGEX MATCH "\"view\" \\(0,0,[0-9]+,[0-9]+\\)" view "${dump}")
string(REGEX MATCH "\"TarnwellPartView\" id=0 \"part\" \\(0,0,[0-9]+,[0-9]+\\)" part "${dump}")
string(REGEX REPLACE ".*(\\(.*\\))" "\\1" view_rect "${view}")
string(REGEX REPLACE ".*(\\(.*\\))" "\\1" part_rect "${part}")
if(NOT view OR NOT part OR NOT view_rect STREQUAL part_rect)
  message(FATAL_ERROR "the part view does not fill the view area:\n${dump}")
endif()
