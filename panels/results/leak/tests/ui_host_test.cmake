# Runs ui-host on the leak-tracking script: the panel opens in the task pane with its grid, the
# search finds the housing's two leaks, its site is found and the host's picture is written.
include(${UI_HOST_CHECK})
ui_host_check(PICTURE leak-tracking.png EXPECT
  "opened leak LeakTracking in the task pane with 1 grids; leak search 1 result 0 with 2 paths"
  "find LeakTracking found")
