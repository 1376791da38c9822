# Runs the snapshot tool on the calibration page and checks its dump: the page shown, the chart
# drawn in its pane and the experiment box at its place on the toolbar's row.
include(${SNAPSHOT_CHECK})
snapshot_scenario(study-calibration DUMP dump)
if(NOT dump MATCHES "\"[^\"]+\" id=[0-9]+ \"Calibration\" \\([^)]*\\) visible")
  message(FATAL_ERROR "the calibration page is not shown:\n${dump}")
endif()
if(NOT dump MATCHES "\"TarnwellChart\" id=0 \"\" \\(0,0,[1-9][0-9]+,[1-9][0-9]+\\) visible")
  message(FATAL_ERROR "the chart is not drawn in its pane:\n${dump}")
endif()
# The box is the toolbar's child, over its place in the row.
if(NOT dump MATCHES "\"ToolbarWindow32\" id=[0-9]+ \"\" \\(3,3,[0-9]+,[0-9]+\\) visible enabled\n *\"ComboBox\" id=6504 \"\" \\([0-9]+,0,[0-9]+,[0-9]+\\) visible")
  message(FATAL_ERROR "the experiment box is not on the toolbar's row:\n${dump}")
endif()
