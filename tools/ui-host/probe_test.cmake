# Runs ui-host on the probe script and checks what it printed: the panel in the task pane, the
# container and site calls in order with one site window throughout, and that a module that
# is not there fails with a reason.
execute_process(COMMAND ${HOST} --script ${SCRIPT} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 50)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui-host failed with ${rc}:\n${out}\n${err}")
endif()
set(w "(0x[0-9a-f]+)")
set(expected
  "opened Probe in the task pane 320x[0-9]+\n"
  "find Probe found\n"
  "find Probe missing\n"
  "op 0 CreateSite name=Probe bitmap=probe_bitmap\n"
  "site Probe op 3 GetSiteWindow\n"
  "op 2 SiteCreated name=Probe\n"
  "op 4 ControlComplete window=${w}\n"
  "op 1 FindSite name=Probe\n"
  "op 11 PlaceHostWindow 10,20 900x700\n"
  "op 1 FindSite name=Probe\n"
  "site Probe op 3 GetSiteWindow\n"
  "op 3 CloseSite window=${w}\n"
  "op 1 FindSite name=Probe\n")
string(JOIN "" pattern ${expected})
if(NOT out MATCHES "^${pattern}$")
  message(FATAL_ERROR "ui-host printed, against the expected calls:\n${out}\n${err}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
  message(FATAL_ERROR "the site closed (${CMAKE_MATCH_2}) is not the one completed (${CMAKE_MATCH_1})")
endif()

file(MAKE_DIRECTORY ${OUT})
set(missing ${OUT}/missing.script)
file(WRITE ${missing} "open no_such_panel.dll Nothing\ncalls\n")
execute_process(COMMAND ${HOST} --script ${missing} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 50)
file(REMOVE ${missing})
if(NOT rc EQUAL 1 OR NOT err MATCHES "ui-host: cannot load no_such_panel.dll" OR NOT out STREQUAL "")
  message(FATAL_ERROR "a missing module gave ${rc}:\n${out}\n${err}")
endif()
