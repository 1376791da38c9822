// The plots' category of a row from the Pareto marks the engine's run leaves in the table.
#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "study/controller/vantor_plots.h"

using namespace controller_test;

namespace {

// Bounds outrank the Pareto mark. With the limits 200 and 350, a value of 300 marked 0 gives
// category 0 and marked -1 gives 1, but 400 marked 0 gives 2 as soon as the upper bound is on.
TEST(VantorPlotsCategory, ParetoMarksBoundsAndUnsolvedRows) {
  struct Case {
    const char* what;
    bool solved;
    bool hasValue;
    double value;
    int pareto;
    bool upperOn, lowerOn;
    int category;
  };
  const std::vector<Case> cases = {
      {"on the Pareto set, inside the bounds", true, true, 300, 0, true, true, 0},
      {"a feasible point", true, true, 300, -1, true, true, 1},
      {"above an enabled upper bound", true, true, 400, 0, true, false, 2},
      {"above a bound that is off", true, true, 400, 0, false, false, 0},
      {"below an enabled lower bound", true, true, 100, 3, false, true, 2},
      {"an unsolved goal value counts as 0", true, false, 300, 0, false, true, 2},
      {"a row that is not solved", false, true, 300, 0, true, true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StudyOnHeadlessView s;
    s.WhatIf2x3();
    auto goal = s.table().GetGoal(0);
    goal->upperBound = 350;
    goal->upperBoundOn = c.upperOn;
    goal->lowerBound = 200;
    goal->lowerBoundOn = c.lowerOn;
    if (c.solved) s.Solve(1, c.value);
    // State 0 makes the stored 300 count as 0, which falls below the lower bound of 200 and gives
    // category 2.
    if (!c.hasValue) s.table().GetScenario(1)->goalValues[0]->state = 0;
    s.table().SetParetoPoint(1, c.pareto);
    CVantorPlots plots(s.table());
    // Row 1 is the one row a case may solve, so row 0 shows the answer for an unsolved neighbour
    // in the same table.
    EXPECT_EQ(plots.PointCategory(1), c.category);
    EXPECT_EQ(plots.PointCategory(0), -1);   // not solved
    EXPECT_EQ(plots.PointCategory(99), -1);  // no such row
  }
}

}  // namespace
