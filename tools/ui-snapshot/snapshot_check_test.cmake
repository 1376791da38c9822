# The shared snapshot check fails when it should and passes otherwise: each case runs the check in
# a cmake of its own, against a stand-in tool whose scenario names say what it does.
set(standin ${CMAKE_CURRENT_LIST_DIR}/snapshot_check_standin.cmake)
file(REMOVE_RECURSE ${OUT})
set(faults "")
# expect(<case> passes|<what the failure says, a regex> <script>)
function(expect case outcome script)
  file(WRITE ${OUT}/${case}.cmake "set(SNAPSHOT \"${CMAKE_COMMAND}\" -P \"${standin}\")\n"
    "include(\"${SNAPSHOT_CHECK}\")\n${script}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DOUT=${OUT}/${case} -P ${OUT}/${case}.cmake
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 50)
  if(outcome STREQUAL "passes" AND NOT rc EQUAL 0)
    string(APPEND faults "${case} failed:\n${err}\n")
  elseif(NOT outcome STREQUAL "passes" AND (rc EQUAL 0 OR NOT err MATCHES "${outcome}"))
    string(APPEND faults "${case} did not fail with \"${outcome}\" (${rc}):\n${err}\n")
  endif()
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

# What the script asks for reaches the tool, and the dump and what the tool said come back.
expect(hands-back passes [[
snapshot_scenario(done SUBDIR sub CHECK_BUTTONS ARGS --extra 1 DUMP dump OUTPUT out ERROR err)
file(READ ${OUT}/sub/args.txt args)
if(NOT args MATCHES "--scenario done --out [^ ]*/sub --check-buttons --extra 1$" OR NOT EXISTS ${OUT}/sub/done.png
   OR NOT dump MATCHES "^\"Frame\" id=0 \"done\"" OR NOT out MATCHES "wrote" OR NOT err STREQUAL "")
  message(FATAL_ERROR "handed back: ${args} | ${dump} | ${out} | ${err}")
endif()]])
expect(exit-code "ui-snapshot fails failed with 1" [[snapshot_scenario(fails)]])
# A picture left by an earlier run does not count.
expect(no-picture "ui-snapshot no-picture wrote no picture or no dump" [[
file(WRITE ${OUT}/no-picture.png "")
snapshot_scenario(no-picture)]])
expect(no-dump "ui-snapshot no-dump wrote no picture or no dump" [[snapshot_scenario(no-dump)]])
expect(warning "the warns scenario reports a problem \\(warning\\)" [[snapshot_scenario(warns NO_WARNINGS)]])
expect(warning-unasked passes [[snapshot_scenario(warns)]])
expect(not-made-in-dump "the unmade scenario reports a problem \\(not made\\)"
  [[snapshot_scenario(unmade NO_WARNINGS)]])
expect(problem "the housing scenario reports a problem \\(housing:\\)"
  [[snapshot_scenario(housing PROBLEMS "housing:")]])
# The words in the folder's name, on the line naming the files written, are no problem.
expect(path-words passes [[snapshot_scenario(done SUBDIR warning-housing: NO_WARNINGS PROBLEMS "housing:")]])
expect(result passes [[
snapshot_scenario(fails RESULT rc ERROR err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "made no window")
  message(FATAL_ERROR "handed back ${rc}: ${err}")
endif()]])
expect(unknown-keyword "does not take: NO_WARNING" [[snapshot_scenario(done NO_WARNING)]])
if(NOT faults STREQUAL "")
  message(FATAL_ERROR "the snapshot check:\n${faults}")
endif()
