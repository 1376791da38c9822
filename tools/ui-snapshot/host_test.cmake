# Runs the snapshot tool on the host scenario and checks its picture and dump: the host's view
# area and task pane, the probe panel inside a site of the pane, and no warning.
include(${SNAPSHOT_CHECK})
snapshot_scenario(host-probe NO_WARNINGS DUMP dump)
if(NOT dump MATCHES "\"CAD host\"[^\n]*\n  [^\n]*\"view\"[^\n]*\n  [^\n]*\"task pane\"[^\n]*\n    [^\n]*\"Probe\"[^\n]*\n      [^\n]*\"probe panel\" \\(0,0,320,")
  message(FATAL_ERROR "the host's dump is not host, view, task pane, site, panel:\n${dump}")
endif()
