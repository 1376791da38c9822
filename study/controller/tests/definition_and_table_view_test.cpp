// The run module's study definition and scenario-table operations reaching the windowless
// panel: answer codes obeyed, nothing changed without a panel, and the response-surface
// parameters kept by the study file.
#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "study/model/module_strings.h"
#include "study/model/rsm_parameter.h"

using namespace controller_test;

namespace {

boost::shared_ptr<rsm::CRsmParameterList> RsmList(
    const std::vector<std::pair<const wchar_t*, int>>& entries) {
  auto list = boost::make_shared<rsm::CRsmParameterList>();
  for (const auto& [name, kind] : entries)
    list->Add(MakeRsmParameter(CNumber(znq_units::kind_power, Units()), name, kind));
  return list;
}

std::vector<std::wstring> ColumnNames(const CHeadlessScenarioTable& table) {
  std::vector<std::wstring> names;
  for (const auto& d : table.responseSurfaceColumns) names.push_back(d.name.str());
  return names;
}

/// The study of `WhatIf2x3` made a characterization, the one mode with response-surface data,
/// with six rows of its own.
void CharacterizationOf2x3(StudyOnHeadlessView& s) {
  s.WhatIf2x3();
  s.view.policy.AnswerAll(-1, mbrYes);
  s.study->SetStudyMode(modeCharacterization);
  ASSERT_EQ(s.study->GetStudyMode(), modeCharacterization);
  while (s.table().GetScenarioCount() < 6) s.table().AddScenario(s.table().NewScenario());
}

}  // namespace

TEST(DefinitionOnPanel, WithoutAPanelNothingChangesAndNothingIsSignalled) {
  StudyOnHeadlessView s;
  s.definition().AddParameter(Discrete(L"A", {1, 2}));
  s.definition().AddGoal(Goal(L"T"));
  int changes = 0;
  auto connection = s.definition().ConnectChanged([&] { ++changes; });
  s.study->ReleaseUI();
  s.definition().AddParameter(Discrete(L"B", {1}));
  s.definition().AddGoal(Goal(L"U"));
  s.definition().RemoveParameter(0);
  s.definition().RemoveGoal(0);
  s.definition().ClearAll();
  EXPECT_EQ(s.definition().GetParameterCount(), 1);
  EXPECT_EQ(s.definition().GetGoalCount(), 1);
  EXPECT_EQ(changes, 0);
  s.study->SetUI(&s.view);  // attached again (the panel's list is refilled), changes are taken again
  changes = 0;
  s.definition().AddParameter(Discrete(L"B", {1}));
  EXPECT_EQ(s.definition().GetParameterCount(), 2);
  EXPECT_EQ(s.view.parameters.size(), 2u);
  EXPECT_EQ(changes, 1);
}

TEST(DefinitionOnPanel, ListsObeyTheAnswersAndSelectTheNewRow) {
  StudyOnHeadlessView s;
  s.view.journal.Refuse("AddParameter", {3});
  s.definition().AddParameter(Discrete(L"A", {1, 2}));
  EXPECT_EQ(s.definition().GetParameterCount(), 0);
  EXPECT_TRUE(s.view.parameters.empty());
  s.definition().AddParameter(Discrete(L"A", {1, 2}));
  EXPECT_EQ(s.definition().GetParameterCount(), 1);

  s.definition().AddGoal(Goal(L"G1"));
  s.definition().AddGoal(Goal(L"G2"));
  s.definition().AddGoal(Goal(L"G3"));
  EXPECT_EQ(s.view.output.selectedGoals, (std::set<int>{2}));
  // The output list gets the goal's criteria row as the goal writes it.
  ASSERT_EQ(s.view.output.goals.size(), 3u);
  EXPECT_EQ(s.view.output.goals[2].objective, LoadModuleString(study_strings::kObjectiveNone));
  EXPECT_EQ(s.view.output.goals[2].name, CZNQString(L"G3"));

  s.view.journal.Refuse("criteria.AddGoal", {11});
  s.definition().AddCriterion(s.definition().GetGoal(0));
  EXPECT_FALSE(s.definition().GetTargetGoal());
  s.definition().AddCriterion(s.definition().GetGoal(0));
  EXPECT_EQ(s.definition().GetTargetGoal(), s.definition().GetGoal(0));
  EXPECT_EQ(s.view.criteria.goals.size(), 1u);

  // The criteria list refuses to be emptied: the criterion stays, the other lists empty.
  s.view.journal.Refuse("criteria.RemoveAllGoals", {3});
  s.definition().ClearAll();
  EXPECT_EQ(s.definition().GetParameterCount(), 0);
  EXPECT_EQ(s.definition().GetGoalCount(), 0);
  EXPECT_TRUE(s.definition().GetTargetGoal());
}

TEST(TableOnPanel, ResponseSurfaceColumnsFollowTheListAndItsRefusals) {
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  auto first = RsmList({{L"P", 1}, {L"", 4}, {L"", 5}});
  s.table().SetRsmParameters(first);
  EXPECT_EQ(ColumnNames(s.view.table).size(), 2u) << "kind 5 is not shown";
  EXPECT_EQ(&s.table().GetRsmParameters(), first.get());
  EXPECT_EQ(s.table().GetScenario(5)->rsmValues->values.size(), 3u);

  // A second list replaces the columns rather than adding to them.
  auto second = RsmList({{L"Q", 1}, {L"R", 2}, {L"S", 3}});
  s.table().SetRsmParameters(second);
  EXPECT_EQ(ColumnNames(s.view.table), (std::vector<std::wstring>{L"Q", L"R", L"S"}));

  // The panel refuses the second column of a third list: no half set of columns stays, and the
  // table keeps the list its rows' values were made from.
  s.view.journal.Refuse("table.AddResponseRow", {0, 11});
  auto third = RsmList({{L"X", 1}, {L"Y", 1}});
  s.table().SetRsmParameters(third);
  EXPECT_TRUE(s.view.table.responseSurfaceColumns.empty());
  EXPECT_EQ(&s.table().GetRsmParameters(), second.get());
  EXPECT_EQ(s.table().GetScenario(0)->rsmValues->values.size(), 3u);

  s.table().SetRsmParameters(second);
  s.view.journal.Refuse("table.RemoveResponseRow", {3});
  s.table().ClearRsmParameters();
  EXPECT_EQ(s.table().GetRsmParameters().parameters.size(), 3u) << "refused: nothing cleared";
  s.table().ClearRsmParameters();
  EXPECT_TRUE(s.table().GetRsmParameters().parameters.empty());
  EXPECT_TRUE(s.view.table.responseSurfaceColumns.empty());
  EXPECT_TRUE(s.table().GetScenario(0)->rsmValues->values.empty());
}

TEST(TableOnPanel, ParetoFilterAndRedrawReachThePanelWithItsAnswers) {
  StudyOnHeadlessView s;
  s.WhatIf2x3();
  EXPECT_EQ(s.table().ShowParetoOnly(true), 0);
  EXPECT_TRUE(s.view.table.hideNonOptimal);
  s.view.journal.Refuse("table.ShowParetoOnly", {3});
  EXPECT_EQ(s.table().ShowParetoOnly(false), 3);
  EXPECT_TRUE(s.view.table.hideNonOptimal) << "the panel refused";

  EXPECT_EQ(s.table().SuspendRedraw(), 0);
  EXPECT_EQ(s.view.table.updateDepth, 1);
  EXPECT_EQ(s.table().RefreshRows(), 0);
  EXPECT_EQ(s.view.table.updateDepth, 0);
  // The panel's update bracket gives no answer: a refusal there leaves the run module at 0.
  s.view.journal.Refuse("table.BeginUpdate", {11});
  EXPECT_EQ(s.table().SuspendRedraw(), 0);
  EXPECT_EQ(s.view.table.updateDepth, 0);

  s.study->ReleaseUI();
  EXPECT_EQ(s.table().SuspendRedraw(), 0);
  s.table().SetRsmParameters(RsmList({{L"P", 1}}));
  EXPECT_TRUE(s.table().GetRsmParameters().parameters.empty()) << "without a panel the list is dropped";
  s.study->SetUI(&s.view);
}

TEST(TableOnPanel, StudyFileKeepsTheResponseSurfaceParametersAndTheRowsValues) {
  StudyOnHeadlessView s;
  ASSERT_NO_FATAL_FAILURE(CharacterizationOf2x3(s));
  s.table().SetRsmParameters(RsmList({{L"P", 1}, {L"Q", 2}, {L"", 5}}));
  for (int r = 0; r < s.table().GetScenarioCount(); ++r) {
    auto& values = s.table().GetScenario(r)->rsmValues->values;
    values[1]->value = 10.0 * r;
    values[1]->state = 1;
  }
  znq_shared_array<char> bytes;
  ASSERT_EQ(s.study->SaveSettings(bytes), 0);

  StudyOnHeadlessView other;
  other.table().SetRsmParameters(RsmList({{L"old", 1}}));  // replaced by the loaded study's
  ASSERT_EQ(other.study->LoadSettings(bytes), 0);
  const auto& loaded = other.table().GetRsmParameters().parameters;
  ASSERT_EQ(loaded.size(), 3u);
  EXPECT_EQ(loaded[0]->name, CZNQString(L"P"));
  EXPECT_EQ(loaded[1]->featureKind, 2);
  EXPECT_EQ(loaded[2]->featureKind, 5);
  EXPECT_EQ(ColumnNames(other.view.table), (std::vector<std::wstring>{L"P", L"Q"}));
  ASSERT_EQ(other.table().GetScenarioCount(), 6);
  for (int r = 0; r < 6; ++r) {
    auto value = other.table().GetScenario(r)->rsmValues->GetValue(1);
    ASSERT_TRUE(value) << r;
    EXPECT_EQ(*value, 10.0 * r);
  }

  // A study without them empties the list.
  StudyOnHeadlessView plain;
  plain.WhatIf2x3();
  ASSERT_EQ(plain.study->SaveSettings(bytes), 0);
  ASSERT_EQ(other.study->LoadSettings(bytes), 0);
  EXPECT_TRUE(other.table().GetRsmParameters().parameters.empty());
  EXPECT_TRUE(other.view.table.responseSurfaceColumns.empty());
}

TEST(TableOnPanel, ResponseSurfaceValuesReachThePanelAndTheStudyFileKeepsTheSurface) {
  StudyOnHeadlessView s;
  ASSERT_NO_FATAL_FAILURE(CharacterizationOf2x3(s));
  s.table().SetRsmParameters(RsmList({{L"P", 1}, {L"Q", 2}, {L"", 4}}));
  auto surface = boost::make_shared<fmu::proj::ResponseSurface>();
  surface->netHeatFlowText = "model";
  surface->errors = {0.25, boost::none};
  s.table().SetResponseSurface(surface);
  EXPECT_EQ(&s.table().GetResponseSurface(), surface.get());
  ASSERT_EQ(s.view.table.responseSurfaceValues.size(), 2u);
  EXPECT_TRUE(s.view.table.responseSurfaceValues[0] == boost::optional<double>(0.25));
  EXPECT_FALSE(s.view.table.responseSurfaceValues[1]);

  znq_shared_array<char> bytes;
  ASSERT_EQ(s.study->SaveSettings(bytes), 0);
  StudyOnHeadlessView other;
  ASSERT_EQ(other.study->LoadSettings(bytes), 0);
  EXPECT_TRUE(other.table().GetResponseSurface() == *surface);
  EXPECT_EQ(other.view.table.responseSurfaceValues.size(), 2u);

  // A replaced surface no longer reaches the table, and an edit empties the current one.
  s.table().SetResponseSurface(boost::make_shared<fmu::proj::ResponseSurface>());
  surface->SetErrors({1.0, 2.0});
  EXPECT_TRUE(s.view.table.responseSurfaceValues.empty());
  other.table().NotifyScenarioEdited(0);
  EXPECT_TRUE(other.table().GetResponseSurface().netHeatFlowText.empty());
  EXPECT_TRUE(other.view.table.responseSurfaceValues.empty());
}

TEST(TableOnPanel, ASurfaceOutlivingItsTableDoesNotCallIntoIt) {
  auto surface = boost::make_shared<fmu::proj::ResponseSurface>();
  {
    StudyOnHeadlessView s;
    s.table().SetResponseSurface(surface);
  }
  surface->SetErrors({1.0});  // the table is gone: nothing is called
  EXPECT_FALSE(surface->changeCallback);
}

// A load hands the saved response-surface parameter list to the table (and its columns to the
// panel) in a characterization only; in another mode a list the table still held goes.
TEST(TableOnPanel, OnlyALoadedCharacterizationHandsItsResponseSurfaceDataToTheTable) {
  struct Case {
    VaristadMode mode;
    std::vector<std::wstring> loaded;
  };
  for (const Case& c : {Case{modeWhatIf, {}}, Case{modeCharacterization, {L"P", L"Q"}}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    StudyOnHeadlessView saved;
    saved.WhatIf2x3();
    if (c.mode != modeWhatIf) {
      saved.view.policy.AnswerAll(-1, mbrYes);
      saved.study->SetStudyMode(c.mode);
      ASSERT_EQ(saved.study->GetStudyMode(), c.mode);
    }
    saved.table().SetRsmParameters(RsmList({{L"P", 1}, {L"Q", 2}}));
    ASSERT_EQ(saved.table().GetRsmParameters().parameters.size(), 2u);
    znq_shared_array<char> bytes;
    ASSERT_EQ(saved.study->SaveSettings(bytes), 0);

    // The study it is loaded into holds a list of its own.
    StudyOnHeadlessView loaded;
    loaded.table().SetRsmParameters(RsmList({{L"X", 1}}));
    ASSERT_EQ(ColumnNames(loaded.view.table), std::vector<std::wstring>{L"X"});
    ASSERT_EQ(loaded.study->LoadSettings(bytes), 0);
    ASSERT_EQ(loaded.study->GetStudyMode(), c.mode);
    std::vector<std::wstring> names;
    for (const auto& p : loaded.table().GetRsmParameters().parameters) names.push_back(p->name.str());
    EXPECT_EQ(names, c.loaded);
    EXPECT_EQ(ColumnNames(loaded.view.table), c.loaded);
  }
}
