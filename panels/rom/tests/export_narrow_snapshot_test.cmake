# The ROM export panel in the CAD host's task panes of 260 and 320 pixels, read from the window
# tree: the settings pane shows the settings, the name box shows beside the progress strip,
# the strip keeps room for its "Finished with warnings" between the name box and the system
# buttons, and the layout check finds nothing in the pane.
include(${SNAPSHOT_CHECK})

foreach(width 260 320)
  snapshot_scenario(export-panel SUBDIR pane-${width} ARGS --pane-width ${width} --check-layout TIMEOUT 100
    DUMP dump ERROR err)
  if(err MATCHES "ui-snapshot: layout: ")
    message(FATAL_ERROR "at ${width} pixels the export panel has layout faults:\n${err}")
  endif()
  snapshot_window_rect("${dump}" "\"Static\" id=65535 \"Kind of model:[^\"]*Thermal Netlist[^\"]*Stationary[^\"]*Network model\""
    settings)
  list(GET settings 0 l)
  list(GET settings 2 r)
  list(GET settings 4 shown)
  math(EXPR w "${r} - ${l}")
  if(NOT shown STREQUAL "visible" OR w LESS 70)
    message(FATAL_ERROR "at ${width} pixels the settings are not shown (${w} px, ${shown}):\n${dump}")
  endif()
  snapshot_window_rect("${dump}" "\"Edit\" id=5144 \"Network model\"" box)
  snapshot_window_rect("${dump}" "\"TarnwellProgressStrip\" id=0 \"Finished with warnings\"" strip)
  snapshot_window_rect("${dump}" "\"Button\" id=5502 \"OK\"" ok)
  list(GET box 2 box_right)
  list(GET box 0 box_left)
  list(GET box 4 box_shown)
  list(GET strip 0 strip_left)
  list(GET strip 2 strip_right)
  list(GET strip 4 strip_shown)
  list(GET ok 0 ok_left)
  math(EXPR box_w "${box_right} - ${box_left}")
  math(EXPR strip_w "${strip_right} - ${strip_left}")
  if(NOT box_shown STREQUAL "visible" OR box_w LESS 25)
    message(FATAL_ERROR "at ${width} pixels the name box is not shown (${box_w} px, ${box_shown}):\n${dump}")
  endif()
  # "Finished with warnings" is about 110 pixels wide in the strip's font.
  if(NOT strip_shown STREQUAL "visible" OR strip_w LESS 112 OR strip_left LESS box_right OR strip_right GREATER ok_left)
    message(FATAL_ERROR "at ${width} pixels the strip is not shown whole between the name box and the system "
      "buttons (${strip_left} to ${strip_right}, the box ends at ${box_right}, OK starts at ${ok_left}):\n${dump}")
  endif()
endforeach()
