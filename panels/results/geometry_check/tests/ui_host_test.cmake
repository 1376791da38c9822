# Runs ui-host on the geometry-check script: the panel opens in the task pane with its four grids,
# its site is found and the host's picture is written.
include(${UI_HOST_CHECK})
ui_host_check(PICTURE check-geometry.png EXPECT
  "opened results check-geometry CheckGeometry in the task pane with 4 grids"
  "find CheckGeometry found")
