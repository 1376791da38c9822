# Runs ui-host on the equation-goal script: the panel opens in the task pane, its site is found
# and the host's picture is written.
include(${UI_HOST_CHECK})
ui_host_check(PICTURE equation-goal.png EXPECT
  "opened results equation-goal EquationGoal in the task pane"
  "find EquationGoal found")
