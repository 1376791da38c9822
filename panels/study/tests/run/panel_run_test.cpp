// The panel's run button over the stand-in core: the 3x3 design solves and the scenario
// table shows the statuses and goal values the study holds.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "panels/study/panel_strings.h"
#include "panels/study/tests/panel_fixture.h"
#include "study/run/scenario_table.h"

using namespace ParametricStudy;

namespace {

// ---- run ---------------------------------------------------------------------------------------

// The wait runs in the window queue's loop: each solver's end, reported from another thread,
// must wake it (a lost wake left a row running with no solver process).
TEST_F(StudyPanelTest, RunButtonSolvesTheDesignAndTheRowsShowWhatTheStudyHolds) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  ScenarioTable& t = Table();
  ASSERT_TRUE(frame->Page(tabScenarios).IsCommandEnabled(6337));
  // The run-count selector offers at least one run at a time.
  const auto entries = frame->RunSelector().Entries();
  ASSERT_FALSE(entries.empty());
  ASSERT_TRUE(frame->RunSelector().Choose(1));
  bool link = false;
  ASSERT_EQ(frame->IsButtonChecked(btnSystemLink, link), 0);
  EXPECT_TRUE(link) << "the system link starts checked";
  ASSERT_EQ(frame->SetButtonChecked(btnSystemLink, false), 0);
  ASSERT_TRUE(frame->Command(tabScenarios, 6337));
  const bool done = Pump([this] { return !study->IsRunning(); });
  std::string shown;
  for (const auto& b : boxes) shown += platform::ToUtf8(b) + "; ";
  for (int i = 0; i < Table().N(); ++i) shown += platform::ToUtf8(Cell(Table().B(), i + 2)) + ",";
  ASSERT_TRUE(done) << platform::ToUtf8(frame->ProgressText()) << " | " << shown << " | running " << study->IsRunning();
  CScenarioTable& model = study->GetScenarioTable();
  ASSERT_EQ(t.N(), 9);
  for (int i = 0; i < t.N(); ++i) {
    EXPECT_EQ(Cell(t.B(), i + 2), PanelText(6360)) << "scenario " << i;
    for (int g = 0; g < t.G(); ++g) {
      const std::wstring shown = Cell(t.P() + 4 + g, i + 2);
      EXPECT_FALSE(shown.empty());
      EXPECT_EQ(shown, model.GetScenario(i)->GetGoalValue(g)->GetText().text.str()) << i << "," << g;
    }
  }
}

}  // namespace
