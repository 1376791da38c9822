# Runs the snapshot tool on the cad-model scenario: the part view fills the host's view area,
# the part was made, and the picture is written. At a narrower pane the view area widens after
# the part is shown; the part view follows it, leaving no band of the bare area beside it.
include(${SNAPSHOT_CHECK})
foreach(width default 320 260)
  if(width STREQUAL "default")
    snapshot_scenario(cad-model SUBDIR ${width} TIMEOUT 100 NO_WARNINGS PROBLEMS "part" DUMP dump)
  else()
    snapshot_scenario(cad-model SUBDIR ${width} TIMEOUT 100 NO_WARNINGS PROBLEMS "part" ARGS --pane-width ${width}
      DUMP dump)
  endif()
  string(REGEX MATCH "\"view\" \\(0,0,[0-9]+,[0-9]+\\)" view "${dump}")
  string(REGEX MATCH "\"TarnwellPartView\" id=0 \"part\" \\(0,0,[0-9]+,[0-9]+\\)" part "${dump}")
  string(REGEX REPLACE ".*(\\(.*\\))" "\\1" view_rect "${view}")
  string(REGEX REPLACE ".*(\\(.*\\))" "\\1" part_rect "${part}")
  if(NOT view OR NOT part OR NOT view_rect STREQUAL part_rect)
    message(FATAL_ERROR "the part view does not fill the view area (pane width ${width}):\n${dump}")
  endif()
  set(rect_${width} "${view_rect}")
endforeach()
# The pane width is given, not ignored: the narrower pane leaves a wider view area.
if(rect_320 STREQUAL rect_260)
  message(FATAL_ERROR "the view area did not widen with the narrower pane: ${rect_320} ${rect_260}")
endif()
