// Tab and button states by study mode, selection and run state, as tables.
#include <gtest/gtest.h>

#include "study/controller/view_state.h"

namespace {

// The expected states written as "button:0/1" pairs for compact tables.
void ExpectStates(const ButtonStates& actual, const std::map<int, bool>& expected, const std::string& row) {
  // Buttons that a row does not list are not checked, so a table row can name just the ones it is
  // about.
  for (const auto& [button, enabled] : expected) {
    const auto it = actual.find(static_cast<VaristadButton>(button));
    // A button absent from the map is a failure, not the same as a disabled one. The assertion
    // leaves this helper, so the row's remaining buttons go unchecked while the calling test
    // continues.
    ASSERT_NE(it, actual.end()) << row << " button " << button << " not set";
    EXPECT_EQ(it->second, enabled) << row << " button " << button;
  }
}

}  // namespace

TEST(ViewState, TabsPerModeTable) {
  // The names tell which of the four flags are set: paramGoal has the first two, paramTarget the
  // first three, paramChar the first and the last.
  const StudyContents none{}, param{true, false, false, false}, paramGoal{true, true, false, false},
      paramTarget{true, true, true, false}, paramChar{true, false, false, true};
  // The scenarios tab waits for what its mode needs. A parameter is enough for what-if, goal
  // optimisation also needs a target, the external optimiser and calibration need a goal, and
  // characterisation needs the fourth flag. The criteria tab appears for goal optimisation alone.
  const struct {
    VaristadMode mode;
    StudyContents study;
    bool output, criteria, scenarios;
  } table[] = {
      {modeWhatIf, none, true, false, false},
      {modeWhatIf, param, true, false, true},
      {modeGoalOptimization, paramGoal, true, true, false},
      {modeGoalOptimization, paramTarget, true, true, true},
      {modeExternalOptimizer, param, true, false, false},
      {modeExternalOptimizer, paramGoal, true, false, true},
      {modeDesignOfExperiments, param, true, false, true},
      {modeCharacterization, param, false, false, false},
      {modeCharacterization, paramChar, false, false, true},
      {modeCalibration, param, true, false, false},
      {modeCalibration, paramGoal, true, false, true},
      {modeVANTOR, param, true, false, true},
  };
  for (const auto& row : table) {
    const TabsOfMode tabs = TabsForMode(row.mode, row.study);
    EXPECT_EQ(tabs.output, row.output) << row.mode;
    EXPECT_EQ(tabs.criteria, row.criteria) << row.mode;
    EXPECT_EQ(tabs.scenarios, row.scenarios) << row.mode;
  }
}

TEST(ViewState, ParametersAdmittedPerMode) {
  for (int m = 0; m <= 6; ++m) {
    const auto mode = static_cast<VaristadMode>(m);
    // A false second argument refuses the parameter in all seven modes. A false third argument is
    // accepted in modes 0 and 2 and refused in the others.
    EXPECT_FALSE(IsParameterAllowed(mode, false, true)) << m;
    EXPECT_TRUE(IsParameterAllowed(mode, true, true)) << m;
    EXPECT_EQ(IsParameterAllowed(mode, true, false), m == 0 || m == 2) << m;
  }
}

TEST(ViewState, InputTabButtonsTable) {
  const struct {
    const char* name;
    VaristadMode mode;
    // In the rows below, the first number is the open flyouts, the second the selected items and
    // the flag stops editing. Then come group members, groups and singles, and last the
    // parameter's kind.
    InputSelection s;
    std::map<int, bool> expected;  // 3 edit, 4 remove, 27, 30 combine, 31 separate, 46 mark
  } table[] = {
      {"nothing selected",
       modeWhatIf,
       {0, 0, false, 0, 0, 0, 0},
       {{3, 0}, {4, 0}, {27, 0}, {30, 0}, {31, 0}, {46, 0}}},
      {"one single", modeWhatIf, {0, 1, false, 0, 0, 1, 0}, {{3, 1}, {4, 1}, {27, 1}, {30, 0}, {31, 0}}},
      {"two singles", modeWhatIf, {0, 2, false, 0, 0, 2, 0}, {{3, 0}, {4, 1}, {30, 1}, {31, 0}}},
      {"single and group", modeExternalOptimizer, {0, 2, false, 0, 1, 1, 0}, {{30, 1}, {31, 1}}},
      {"group member only", modeGoalOptimization, {0, 1, false, 1, 0, 0, 0}, {{30, 0}, {31, 1}}},
      {"flyout open", modeWhatIf, {1, 1, false, 0, 0, 1, 0}, {{3, 0}, {4, 0}, {27, 0}}},
      {"editing stops", modeWhatIf, {0, 2, true, 0, 0, 2, 0}, {{30, 0}, {31, 0}}},
      {"DoE never combines", modeDesignOfExperiments, {0, 2, false, 0, 1, 2, 0}, {{30, 0}, {31, 0}}},
      {"calibration 504", modeCalibration, {0, 1, false, 0, 0, 1, 504}, {{46, 1}, {30, 0}}},
      {"calibration other kind", modeCalibration, {0, 1, false, 0, 0, 1, 300}, {{46, 0}}},
      {"504 outside calibration", modeWhatIf, {0, 1, false, 0, 0, 1, 504}, {{46, 0}}},
  };
  for (const auto& row : table) ExpectStates(InputTabButtons(row.mode, row.s), row.expected, row.name);
  // Without a selection the map is empty, which differs from a map that disables buttons: no state
  // is given at all.
  EXPECT_TRUE(InputTabButtons(modeWhatIf, std::nullopt).empty());
}

TEST(ViewState, OutputTabButtonsTable) {
  const struct {
    int flyouts;
    OutputSelection s;
    // Removing works with one or more items, the single-item buttons with exactly one. With a
    // flyout open, the first count no longer enables anything; the second and third enable
    // removal.
    bool remove, single;
  } table[] = {{0, {0, 0, 0}, false, false}, {0, {1, 0, 0}, true, true},  {0, {2, 0, 0}, true, false},
               {1, {1, 0, 0}, false, false}, {1, {0, 1, 0}, true, false}, {1, {0, 0, 2}, true, false}};
  for (const auto& row : table) {
    ExpectStates(OutputTabButtons(row.flyouts, row.s),
                 {{6, row.remove}, {20, row.single}, {21, row.single}, {33, row.single}}, "output");
  }
  EXPECT_TRUE(OutputTabButtons(0, std::nullopt).empty());
}

TEST(ViewState, ScenarioTabButtonsTable) {
  // Moving depends on the edges of the table. Of four rows, {1, 2} can go both ways, {0} cannot go
  // up and {3} cannot go down. An unknown selection kind disables the row edits but leaves run and
  // export available.
  const struct {
    const char* name;
    VaristadMode mode;
    ScenarioSelection s;
    std::map<int, bool> expected;  // 8 insert, 9 up, 10 down, 11 remove, 13 run, 18/19 export, 28 projects
  } table[] = {
      {"empty table what-if",
       modeWhatIf,
       {0, {}, 0, false, false},
       {{8, 1}, {9, 0}, {10, 0}, {11, 0}, {13, 0}, {18, 0}, {19, 0}, {28, 0}, {34, 0}, {37, 0}, {42, 0}}},
      {"empty table goal optimisation", modeGoalOptimization, {0, {}, 0, false, false}, {{13, 1}, {28, 0}}},
      {"empty table external optimiser",
       modeExternalOptimizer,
       {0, {}, 0, false, false},
       {{13, 1}, {34, 1}, {37, 1}}},
      {"middle rows",
       modeWhatIf,
       {2, {1, 2}, 4, false, false},
       {{8, 0}, {9, 1}, {10, 1}, {11, 1}, {13, 1}, {18, 1}, {28, 1}}},
      {"first row", modeWhatIf, {2, {0}, 4, false, false}, {{8, 1}, {9, 0}, {10, 1}}},
      {"last row", modeWhatIf, {2, {3}, 4, false, false}, {{9, 1}, {10, 0}}},
      {"cells only", modeWhatIf, {7, {}, 4, false, false}, {{9, 0}, {10, 0}, {11, 0}, {28, 1}}},
      {"running", modeVANTOR, {2, {1}, 4, true, false}, {{13, 0}, {28, 1}, {34, 1}}},
      {"running no rows selected", modeWhatIf, {3, {}, 4, true, false}, {{13, 0}, {28, 0}}},
      {"unknown kind",
       modeWhatIf,
       {std::nullopt, {1}, 4, false, false},
       {{8, 0}, {9, 0}, {10, 0}, {11, 0}, {13, 1}, {18, 1}, {19, 1}, {28, 1}}},
      {"surface in DoE", modeDesignOfExperiments, {0, {}, 0, false, false}, {{42, 1}}},
      {"surface by descriptions", modeWhatIf, {2, {0}, 1, false, true}, {{42, 1}}},
  };
  // The rows list different sets of buttons, and a button left out of a row is not covered by it.
  for (const auto& row : table) ExpectStates(ScenarioTabButtons(row.mode, row.s), row.expected, row.name);
}

TEST(ViewState, RunStateAndAttach) {
  // Buttons 14 and 7 are opposites, so exactly one of them is enabled in either state.
  ExpectStates(RunStateButtons(true), {{14, 1}, {7, 0}}, "running");
  ExpectStates(RunStateButtons(false), {{14, 0}, {7, 1}}, "idle");
  for (int m = 0; m <= 6; ++m) {
    const auto states = AttachButtons(static_cast<VaristadMode>(m));
    ExpectStates(states, {{3, 0}, {4, 0}, {6, 0}, {14, 0}, {23, 0}, {47, 0}, {36, 1}}, "attach");
    // at() throws when the button is missing, so the map must hold an explicit state for it in
    // every mode, including the modes where it is disabled.
    EXPECT_EQ(states.at(btnResponseSurfaceViewer), m == 3 || m == 5);
    EXPECT_EQ(states.at(btnMarkCalibrationParameter), m == 5);
  }
}
