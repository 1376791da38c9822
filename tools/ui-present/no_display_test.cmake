# The window tools without a display and on the command line: --help prints the usage on stdout
# and writes nothing, an unknown option prints it on stderr with exit 2 (a pane width out of range
# is said so, exit 2), the tools that only draw pictures draw off screen by themselves, the
# interactive ones say there is no display (exit 1), and a snapshot folder that cannot be made is
# said so (exit 1).
# Gets HOST, PRESENT, SNAPSHOT and OUT (the test's own folder).
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/empty)
set(bare ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
  --unset=TARNWELL_HEADLESS)

function(run_tool expect_rc)
  execute_process(COMMAND ${bare} ${ARGN} WORKING_DIRECTORY ${OUT}/empty
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 120)
  if(NOT rc STREQUAL "${expect_rc}")
    message(FATAL_ERROR "${ARGN}: exit ${rc}, not ${expect_rc}\nstdout:\n${out}\nstderr:\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

foreach(tool ${HOST} ${PRESENT} ${SNAPSHOT})
  run_tool(0 ${tool} --help)
  if(NOT out MATCHES "^usage: " OR NOT err STREQUAL "")
    message(FATAL_ERROR "${tool} --help:\nstdout:\n${out}\nstderr:\n${err}")
  endif()
  file(GLOB left ${OUT}/empty/*)
  if(left)
    message(FATAL_ERROR "${tool} --help wrote ${left}")
  endif()
  run_tool(2 ${tool} --no-such-option)
  if(NOT out STREQUAL "" OR NOT err MATCHES "--no-such-option" OR NOT err MATCHES "usage: ")
    message(FATAL_ERROR "${tool} --no-such-option:\nstdout:\n${out}\nstderr:\n${err}")
  endif()
endforeach()

# A pane width out of range is refused before anything shows, by both tools that take it.
foreach(tool ${PRESENT} ${SNAPSHOT})
  foreach(width 99 4001 26x)
    run_tool(2 ${tool} --pane-width "${width}" --scenario study)
    if(NOT err MATCHES "--pane-width ${width}: give a width from 100 to 4000 pixels\n")
      message(FATAL_ERROR "${tool} --pane-width \"${width}\" said:\n${err}")
    endif()
  endforeach()
endforeach()

set(no_display "no display: set DISPLAY, or QT_QPA_PLATFORM=offscreen to draw off screen")
run_tool(1 ${PRESENT} --scenario demo-dialog)
if(NOT err STREQUAL "ui-present: ${no_display}\n")
  message(FATAL_ERROR "ui-present without a display said:\n${err}")
endif()
run_tool(1 ${HOST})
if(NOT err STREQUAL "ui-host: ${no_display}\n")
  message(FATAL_ERROR "ui-host without a display said:\n${err}")
endif()

run_tool(0 ${HOST} --headless)
if(NOT out MATCHES "SiteCreated name=Probe")
  message(FATAL_ERROR "ui-host --headless without a display:\n${out}\n${err}")
endif()
run_tool(0 ${HOST} --picture ${OUT}/pictures/host.png)
if(NOT EXISTS ${OUT}/pictures/host.png)
  message(FATAL_ERROR "ui-host --picture drew no picture without a display:\n${out}\n${err}")
endif()
run_tool(0 ${SNAPSHOT} --scenario demo-dialog --out ${OUT}/snap)
if(NOT EXISTS ${OUT}/snap/demo-dialog.png)
  message(FATAL_ERROR "ui-snapshot drew no picture without a display:\n${out}\n${err}")
endif()

file(WRITE ${OUT}/a-file "")
run_tool(1 ${SNAPSHOT} --scenario demo-dialog --out ${OUT}/a-file/below)
if(NOT err MATCHES "ui-snapshot: cannot make the folder .*a-file/below")
  message(FATAL_ERROR "ui-snapshot into a folder below a file said:\n${err}")
endif()
file(REMOVE_RECURSE ${OUT})
