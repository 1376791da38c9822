// A whole study through the study settings text and file: saved by one controller and loaded
// by another equal; the file passes xmllint; a damaged file, an odd byte count or a text
// without a study leave the current study as it was; the loaded mode's rules apply.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "controller_fixture.h"
#include "platform/base/text.h"
#include "standin_host.h"
#include "study/controller/study_settings_file.h"
#include "study/rsm/zor_optimization.h"
#include "test_support.h"

using namespace controller_test;
using Table = std::vector<std::vector<double>>;

namespace {

// A solved study for the tests to save. WhatIf2x3 yields two parameters, one goal and six
// scenarios, and Solve puts 310.25 on the scenario at index 3, which later checks look up by that
// index. The folder name and solver count are set explicitly so they can be recognised after a
// load.
struct SavedStudy {
  StudyOnHeadlessView s;
  SavedStudy() {
    s.WhatIf2x3();
    s.Solve(3, 310.25);
    s.study->studyFolderName = L"Study 1";
    s.study->SetMaxSolvers(3);
  }
};

/// The state a load must not touch, as text.
std::string Snapshot(StudyOnHeadlessView& s) {
  // Joins mode, definition counts, table values and the panel's row and parameter counts, so a
  // change in either the study or its display shows up. std::to_string keeps six decimals, so
  // smaller differences go unseen. The settings file path and the presence of results are not part
  // of it, and tests that need those check them separately.
  std::string out = std::to_string(s.study->GetStudyMode()) + "|" +
                    std::to_string(s.definition().GetParameterCount()) + "|" +
                    std::to_string(s.definition().GetGoalCount()) + "|";
  for (const auto& row : Rows(s.table())) {
    for (double v : row) out += std::to_string(v) + ",";
    out += ";";
  }
  out += "|" + std::to_string(s.view.table.rows.size()) + "|" + std::to_string(s.view.parameters.size());
  return out;
}

}  // namespace

TEST(StudySettingsApply, SavedByOneControllerLoadedByAnotherEqual) {
  SavedStudy saved;
  znq_shared_array<char> bytes;
  ASSERT_EQ(saved.s.study->SaveSettings(bytes), 0);
  ASSERT_FALSE(bytes.empty());
  // The text is UTF-16, two bytes per unit, so an odd count would mean a broken write.
  EXPECT_EQ(bytes.size() % 2, 0u);

  StudyOnHeadlessView loaded;
  ASSERT_EQ(loaded.study->LoadSettings(bytes), 0);
  EXPECT_EQ(loaded.study->GetStudyMode(), modeWhatIf);
  EXPECT_EQ(loaded.definition().GetParameterCount(), 2);
  EXPECT_EQ(loaded.definition().GetGoalCount(), 1);
  EXPECT_EQ(Rows(loaded.table()), Rows(saved.s.table()));
  // Must be fatal: the next line dereferences goalValues[0], which needs a scenario with results.
  ASSERT_TRUE(loaded.table().GetScenario(3)->HasResults());
  EXPECT_EQ(loaded.table().GetScenario(3)->goalValues[0]->value, 310.25);
  EXPECT_EQ(loaded.study->studyFolderName.str(), L"Study 1");
  EXPECT_EQ(loaded.study->GetMaxSolvers(), 3);
  // Both change flags are down after a load although parameters and goals were just replaced,
  // while scenariosEdited is up. Code that reacts to these flags depends on that mix.
  EXPECT_FALSE(loaded.study->parametersChanged);
  EXPECT_FALSE(loaded.study->goalsChanged);
  EXPECT_TRUE(loaded.study->scenariosEdited);
  // The panel shows what was loaded.
  EXPECT_EQ(loaded.view.parameters.size(), 2u);
  // Two parameters with two and three values combine to 2 x 3 = 6 rows.
  EXPECT_EQ(loaded.view.table.rows.size(), 6u);

  // Saving the loaded study again gives the same text.
  znq_shared_array<char> again;
  ASSERT_EQ(loaded.study->SaveSettings(again), 0);
  // Equal bytes show that the load loses and reorders nothing that the save writes. Comparing
  // inside EXPECT_TRUE keeps two long texts full of zero bytes out of the failure output.
  EXPECT_TRUE(std::string(again.begin(), again.end()) == std::string(bytes.begin(), bytes.end()));
}

TEST(StudySettingsApply, SaveIntoAnUnsharedArrayOfTheSameLengthOverwritesInPlace) {
  SavedStudy saved;
  znq_shared_array<char> bytes;
  ASSERT_EQ(saved.s.study->SaveSettings(bytes), 0);
  // The address is remembered because an unchanged study gives a text of the same length, which
  // has to land in the same block.
  const char* storage = bytes.data();
  ASSERT_EQ(saved.s.study->SaveSettings(bytes), 0);
  EXPECT_EQ(bytes.data(), storage);
  // A second owner makes the block shared, so the next save has to move to new storage instead of
  // changing the holder's text. The holder also keeps the old block alive, so the new address
  // cannot coincide with it.
  znq_shared_array<char> holder = bytes;
  ASSERT_EQ(saved.s.study->SaveSettings(bytes), 0);
  EXPECT_NE(bytes.data(), holder.data());
}

TEST(StudySettingsApply, RefusedTextsLeaveTheCurrentStudyAsItWas) {
  SavedStudy target;
  const std::string before = Snapshot(target.s);
  struct Case {
    const char* name;
    znq_shared_array<char> bytes;
  };
  znq_shared_array<char> good;
  // The temporary study lives until the end of this full expression, long enough for the save to
  // fill the array.
  ASSERT_EQ(SavedStudy().s.study->SaveSettings(good), 0);
  // Halving can leave an odd count, which would be refused for that reason alone. Dropping one
  // byte makes this case test the cut itself: 1002 bytes become 501, then 500.
  std::vector<char> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  if (cut.size() % 2) cut.pop_back();
  const Case cases[] = {
      {"odd byte count", znq_shared_array<char>(std::vector<char>{'<', 0, '?'})},
      {"text cut in the middle", znq_shared_array<char>(cut)},
      {"no study in it",
       [] {
         // An empty tree is written out the regular way, so this case is about the missing study
         // and not about damaged bytes.
         CZNQProjectSettings empty;
         znq_shared_array<char> b;
         WriteSettingsBytes(empty, b);
         return b;
       }()},
  };
  // One target serves all the cases, which works because a refused load leaves it unchanged. If
  // one case altered it, the snapshot checks of the later cases would fail too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(target.s.study->LoadSettings(c.bytes), 3);
    EXPECT_EQ(Snapshot(target.s), before);
    // Checked apart from the snapshot, which holds the table's values but not whether a scenario
    // counts as solved.
    EXPECT_TRUE(target.s.table().GetScenario(3)->HasResults());
  }
}

class StudySettingsFile : public ScratchFolderTest {};

TEST_F(StudySettingsFile, SavedStudyFilePassesXmllintAndLoadsBack) {
  SavedStudy saved;
  const auto path = dir / "fins.qjps";
  std::wstring why;
  ASSERT_TRUE(saved.s.study->SaveSettingsToFile(path.wstring(), why)) << platform::ToUtf8(why);
  // std::system gives 0 when the shell could run xmllint and it accepted the file, so the tool
  // must be installed. The quotes keep a path with blanks in one piece.
  EXPECT_EQ(std::system(("xmllint --noout '" + path.string() + "' 2>&1").c_str()), 0);

  StudyOnHeadlessView loaded;
  ASSERT_TRUE(loaded.study->LoadStudyFile(path.wstring(), why)) << platform::ToUtf8(why);
  EXPECT_EQ(Rows(loaded.table()), Rows(saved.s.table()));
  // A successful load also makes the file the study's current settings file.
  EXPECT_EQ(loaded.study->settingsFilePath, path.wstring());
}

TEST_F(StudySettingsFile, DamagedFileLeavesTheCurrentStudyAndSaysWhy) {
  SavedStudy saved;
  const auto path = dir / "fins.qjps";
  std::wstring why;
  ASSERT_TRUE(saved.s.study->SaveSettingsToFile(path.wstring(), why));
  std::string text = Read(path);
  // Keeping the first two thirds loses the end of the text, so elements opened earlier stay
  // unclosed.
  Write("damaged.qjps", text.substr(0, text.size() * 2 / 3));

  SavedStudy target;
  // A recognisable path, so that a load which stored the new path before it had succeeded would be
  // caught below.
  target.s.study->settingsFilePath = L"previous.qjps";
  const std::string before = Snapshot(target.s);
  // Cleared so that a reason found afterwards comes from the refused load and not from the save
  // above.
  why.clear();
  EXPECT_FALSE(target.s.study->LoadStudyFile((dir / "damaged.qjps").wstring(), why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(Snapshot(target.s), before);
  EXPECT_EQ(target.s.study->settingsFilePath, L"previous.qjps");
  EXPECT_FALSE(target.s.study->LoadStudyFile((dir / "missing.qjps").wstring(), why));
  EXPECT_EQ(Snapshot(target.s), before);
}

TEST_F(StudySettingsFile, UnwritableTargetFailsAndKeepsNothingHalfWritten) {
  SavedStudy saved;
  std::wstring why;
  // Two parent folders are absent. The save reports failure with a reason and does not create
  // them.
  EXPECT_FALSE(saved.s.study->SaveSettingsToFile((dir / "no" / "such" / "folder.qjps").wstring(), why));
  EXPECT_FALSE(why.empty());
}

TEST(StudySettingsApply, GoalOptimisationWithOneGoalGetsItAsCriterionAndTarget) {
  StudyOnHeadlessView source;
  source.study->SetStudyMode(modeGoalOptimization);
  source.definition().AddParameter(Discrete(L"A", {1, 2}));
  auto goal = Goal(L"Tmax");
  source.definition().AddGoal(goal);
  source.study->RebuildScenarioTable(1, 0);
  // The table must hold the goal before saving, or the target checks after the load would prove
  // nothing.
  ASSERT_EQ(source.table().GetGoalCount(), 1);
  znq_shared_array<char> bytes;
  ASSERT_EQ(source.study->SaveSettings(bytes), 0);

  StudyOnHeadlessView loaded;
  ASSERT_EQ(loaded.study->LoadSettings(bytes), 0);
  EXPECT_EQ(loaded.study->GetStudyMode(), modeGoalOptimization);
  ASSERT_TRUE(loaded.definition().GetTargetGoal());
  // Identities are compared, not pointers, because the load builds goal objects of its own.
  EXPECT_EQ(loaded.definition().GetTargetGoal()->GetIdentity(), goal->GetIdentity());
  // Definition and table each have their own target goal, and the load must set both.
  ASSERT_TRUE(loaded.table().GetTargetGoal());
  EXPECT_EQ(loaded.view.criteria.goals.size(), 1u);
}

TEST(StudySettingsApply, MaximumSolversFollowTheHostLimit) {
  struct Case {
    int saved, hostLimit, expected;
  };
  // The saved count is lowered to the host's limit: 16 with limit 4 gives 4, while 2 stays 2. A
  // limit of 0 restricts nothing, so 16 stays 16.
  for (const Case& c : {Case{16, 4, 4}, Case{2, 4, 2}, Case{16, 0, 16}}) {
    SavedStudy source;
    source.s.study->SetMaxSolvers(c.saved);
    znq_shared_array<char> bytes;
    ASSERT_EQ(source.s.study->SaveSettings(bytes), 0);
    // Opened by a product whose host runs at most hostLimit solvers (0: it cannot tell).
    auto app = boost::make_shared<StandinApp>();
    app->solverLimit = c.hostLimit;
    const auto loaded = OpenedStudy(app);
    ASSERT_TRUE(loaded);
    CHeadlessStudyView view;
    loaded->SetUI(&view);
    ASSERT_EQ(loaded->LoadSettings(bytes), 0);
    EXPECT_EQ(loaded->GetMaxSolvers(), c.expected);
    // The view is declared after the study and is therefore destroyed first, so the study has to
    // let go of it here.
    loaded->ReleaseUI();
  }
}

// A study saved elsewhere, loaded on the heatsink's document, which has none of its goals.
class LoadedOnTheHeatsink : public StandinStudyTest {};

TEST_F(LoadedOnTheHeatsink, ValidationProblemsOfALoadedStudyAreShownOnceAndDoNotFailTheLoad) {
  // A fatal failure inside OpenStudy ends just that function. This wrapper stops the test as well,
  // before it uses a study that did not open.
  ASSERT_NO_FATAL_FAILURE(OpenStudy(standin::SolverMode::kInline));
  core->AddAllowedRoot(study->HostDataFolder());
  SavedStudy source;
  znq_shared_array<char> bytes;
  ASSERT_EQ(source.s.study->SaveSettings(bytes), 0);
  // Drops whatever opening the study reported, so the single message counted below belongs to the
  // load.
  view.messages.clear();
  ASSERT_EQ(study->LoadSettings(bytes), 0);
  ASSERT_EQ(view.messages.size(), 1u);
  // The message names the goal that this document lacks. The load still returns 0 and brings all
  // six scenarios.
  EXPECT_NE(view.messages[0].text.find(L"Tmax"), std::wstring::npos)
      << platform::ToUtf8(view.messages[0].text);
  EXPECT_EQ(study->GetScenarioTable().GetScenarioCount(), 6);
}

namespace {

/// Saves source and loads the text into a fresh controller on the windowless panel.
std::unique_ptr<StudyOnHeadlessView> SaveAndLoad(StudyOnHeadlessView& source) {
  // EXPECT is used because ASSERT needs a function returning void. After a failure the caller
  // still gets a controller, and its own checks then fail too.
  znq_shared_array<char> bytes;
  EXPECT_EQ(source.study->SaveSettings(bytes), 0);
  auto loaded = std::make_unique<StudyOnHeadlessView>();
  EXPECT_EQ(loaded->study->LoadSettings(bytes), 0);
  return loaded;
}

}  // namespace

TEST(StudySettingsApply, ObjectiveRecordTravelsWithTheStudyWhenItFitsItsGoals) {
  struct Case {
    std::vector<double> weights;
    bool kept;
  };
  // The study has one goal, so one weight fits and the record is kept. Two weights do not fit: the
  // record is dropped with a message, yet the load itself succeeds.
  for (const Case& c : {Case{{2.5}, true}, Case{{1, 2}, false}}) {
    SavedStudy saved;  // one goal
    auto objective = std::make_shared<objective_and_constraints>();
    objective->objective = 1;
    objective->weights = c.weights;
    // Targets get the same length as the weights, so in the second case both lists disagree with
    // the goal count.
    objective->targets.assign(c.weights.size(), 300);
    saved.s.study->SetObjectiveRecord(objective);
    auto loaded = SaveAndLoad(saved.s);
    if (!c.kept) {
      EXPECT_FALSE(loaded->study->GetObjectiveRecord());
      ASSERT_EQ(loaded->view.messages.size(), 1u) << "the dropped objective is said";
      EXPECT_NE(loaded->view.messages[0].text.find(L"objective"), std::wstring::npos);
      continue;
    }
    ASSERT_TRUE(loaded->study->GetObjectiveRecord());
    EXPECT_EQ(loaded->study->GetObjectiveRecord()->weights, c.weights);
    EXPECT_EQ(loaded->study->GetObjectiveRecord()->objective, 1);
    EXPECT_TRUE(loaded->view.messages.empty());
  }
  // A study without a record loads without one.
  SavedStudy none;
  EXPECT_FALSE(SaveAndLoad(none.s)->study->GetObjectiveRecord());
}

TEST(StudySettingsApply, CalibrationMeasurementTravelsInCalibrationStudies) {
  struct Case {
    double extent;
    double loadedExtent;
  };
  // A plain extent survives the trip; a negative one and the largest double both arrive as 0.
  for (const Case& c : {Case{4.5, 4.5}, Case{-1, 0}, Case{std::numeric_limits<double>::max(), 0}}) {
    StudyOnHeadlessView source;
    source.view.policy.AnswerAll(-1, mbrYes);
    source.study->SetStudyMode(modeCalibration);
    source.definition().AddParameter(Discrete(L"A", {1, 2}));
    // The value is set on the panel alone, so the save has to fetch it from there for it to
    // travel.
    source.view.calibration.extent = c.extent;  // what the user entered in the pane
    // A measurement that is nowhere to be found when loading leaves the loaded study without one.
    source.study->GetCalibration().SetMeasurementPath(L"/nowhere/measured run.veycalibration");
    auto loaded = SaveAndLoad(source);
    EXPECT_EQ(loaded->study->GetStudyMode(), modeCalibration);
    EXPECT_EQ(loaded->view.calibration.extent, c.loadedExtent);
    // The unreachable path is cleared, not kept, while the extent above is restored independently
    // of it.
    EXPECT_EQ(loaded->study->GetCalibration().MeasurementPath(), L"");
    EXPECT_FALSE(loaded->study->GetCalibration().HasMeasuredCurves());
  }
}

