# cad1d-convert's command line: --help, refused options and values (exit 2, the value and its
# range named), an archive in a folder that does not exist (exit 1, nothing made), and a
# conversion that leaves only the archive in its folder, with the log and the tolerance table
# in the state folder it names.
# Called as: cmake -DTOOL=... -DMODEL=... -DOUT=... -P command_line_test.cmake
set(PROGRAM "${TOOL}")
include(${CMAKE_CURRENT_LIST_DIR}/command_line_checks.cmake)

expect_usage_conventions(cad1d-convert)

foreach(args "--bogus" "${MODEL}" "${MODEL};a.cad2yk;b.cad2yk" "${MODEL};a.cad2yk;--level")
  run(2 ${args})
  expect_in("${err}" "usage: cad1d-convert" "${args}")
  if(NOT out STREQUAL "")
    message(FATAL_ERROR "${args}: wrote to standard output: ${out}")
  endif()
endforeach()

foreach(case "--level|99|0 to 20" "--level|abc|0 to 20" "--level|-1|0 to 20" "--length-scale|-1|above 0"
             "--length-scale|nan|above 0" "--length-scale|2x|above 0")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 option)
  list(GET parts 1 value)
  list(GET parts 2 range)
  run(2 "${MODEL}" a.cad2yk ${option} ${value})
  expect_in("${err}" "${option} ${value}:" "${option} ${value}")
  expect_in("${err}" "${range}" "${option} ${value}")
endforeach()
expect_nothing_made("the refused command lines")

run(1 "${MODEL}" "${OUT}/work/nodir/sub/x.cad2yk")
expect_in("${err}" "does not exist" "a missing archive folder")
expect_nothing_made("an archive in a missing folder")
run(1 "${OUT}/work/missing.json" "${OUT}/work/x.cad2yk")
expect_in("${err}" "missing.json does not exist" "a missing model")
expect_nothing_made("a missing model")

file(MAKE_DIRECTORY "${OUT}/work/out")
run(0 "${MODEL}" "${OUT}/work/out/model.cad2yk" --level 10)
file(GLOB beside RELATIVE "${OUT}/work/out" "${OUT}/work/out/*" "${OUT}/work/out/.*")
if(NOT beside STREQUAL "model.cad2yk")
  message(FATAL_ERROR "the archive's folder holds more than the archive: ${beside}")
endif()
set(table "${OUT}/state/Tarnwell/cad1d-convert/tolerance_look_up_table.csv")
expect_in("${out}" "tolerance table: ${table}" "the table's place")
expect_in("${out}" "log: ${OUT}/state/Tarnwell/tarnwell.log" "the log's place")
if(NOT EXISTS "${table}" OR NOT EXISTS "${OUT}/state/Tarnwell/tarnwell.log")
  message(FATAL_ERROR "the table or the log is not where the tool says")
endif()
