# Runs the snapshot tool on the host-views scenario and checks its picture and dump: the chart
# fills the view area, the thumbnail list and the progress strip share a site of the task pane,
# and nothing was missing.
include(${SNAPSHOT_CHECK})
snapshot_scenario(host-views NO_WARNINGS DUMP dump)
string(REGEX MATCH "\"view\" \\(0,0,[0-9]+,[0-9]+\\)" view "${dump}")
string(REGEX MATCH "\"TarnwellChart\" id=0 \"\" \\(0,0,[0-9]+,[0-9]+\\)" chart "${dump}")
string(REGEX REPLACE ".*(\\(.*\\))" "\\1" view_rect "${view}")
string(REGEX REPLACE ".*(\\(.*\\))" "\\1" chart_rect "${chart}")
if(NOT view OR NOT chart OR NOT view_rect STREQUAL chart_rect)
  message(FATAL_ERROR "the chart does not fill the view area:\n${dump}")
endif()
if(NOT dump MATCHES "\"Pictures\"[^\n]*\n      \"TarnwellThumbnails\"[^\n]*\n      \"TarnwellProgressStrip\" id=0 \"Saving pictures 3 of 5\"")
  message(FATAL_ERROR "the task pane's site lacks the thumbnails or the progress strip:\n${dump}")
endif()
