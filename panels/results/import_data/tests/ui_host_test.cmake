# Runs ui-host on the import-data script: the panel opens in the task pane with its tree and
# details grids and scans the model, its site is found and the host's picture is written.
include(${UI_HOST_CHECK})
ui_host_check(PICTURE import-data.png EXPECT
  "opened import-data ImportData in the task pane with 2 grids, model scanned"
  "find ImportData found")
