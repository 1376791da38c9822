# explorer-export's command line: --help, refused options and models (exit 2, the value named),
# an output in a folder that does not exist or a folder as output (exit 1, nothing made), and a
# text export without a display.
# Called as: cmake -DPROGRAM=... -DCHECKS=.../command_line_checks.cmake -DOUT=... -P explorer_export_command_line_test.cmake
include(${CHECKS})

expect_usage_conventions(explorer-export)
run(2)
expect_in("${err}" "usage: explorer-export" "no output")
run(2 --model pump x.xlsx)
expect_in("${err}" "--model pump: the model is heatsink or assembly" "an unknown model")
expect_nothing_made("the refused command lines")

run(1 "${OUT}/work/nodir/table.txt" --csv)
expect_in("${err}" "does not exist" "a missing output folder")
expect_nothing_made("an output in a missing folder")
run(1 "${OUT}/work")
expect_in("${err}" "is a folder" "a folder as output")

run(0 --csv --model assembly "${OUT}/work/table.txt")
file(READ "${OUT}/work/table.txt" table)
expect_in("${table}" "Component\t" "the text export")
