# eqgoal-demo's command line: --help, an unknown option or two examples (exit 2), an example
# folder that does not exist (exit 1, its reason on standard error).
# Called as: cmake -DPROGRAM=... -DCHECKS=.../command_line_checks.cmake -DOUT=... -P eqgoal_demo_command_line_test.cmake
include(${CHECKS})

expect_usage_conventions(eqgoal-demo)
run(2 one two)
expect_in("${err}" "usage: eqgoal-demo" "two examples")
run(1 "${OUT}/work/missing")
expect_in("${err}" "the example folder ${OUT}/work/missing does not exist" "a missing example")
expect_nothing_made("the refused command lines")
