# Runs ui-host on the user-parameters script: the panel opens in the task pane with its grid, its
# site is found and the host's picture is written.
include(${UI_HOST_CHECK})
ui_host_check(PICTURE user-params.png EXPECT
  "opened results user-params Parameters in the task pane with 1 grids"
  "find Parameters found")
