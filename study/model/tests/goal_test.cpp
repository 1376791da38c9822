// Goals: row texts, values, and the record of each study mode read back leniently.
#include <gtest/gtest.h>

#include "model_test_support.h"
#include "study/model/group.h"
#include "study/model/module_strings.h"
#include "study/model/numeric_parameter.h"

using model_test::Length;

namespace {

CZNQString Text(int id) { return LoadModuleString(id); }

// Loads the goal with a new loader that gets the saver's Globals and the given mode. The
// parameter, when passed, is the only one added, so a goal that refers to a parameter by position
// can find that one and no other.
boost::shared_ptr<CGoal> ReadBack(const CStudySaver& saver, const CZNQProjectSettings& node, int mode,
                                  const boost::shared_ptr<CParameter>& parameter = nullptr) {
  CStudyLoader loader;
  loader.SetGlobals(saver.GetGlobals());
  loader.SetStudyMode(mode);
  loader.SetUnitsFactory([] { return znq_units::MakeUnitsConverter(); });
  if (parameter) loader.AddParameter(parameter);
  return LoadGoal(loader, node);
}

// Builds the two-entry Constraint list of the Optimization node; the first entry is read into
// constraint1 and the second into constraint2.
std::vector<CZNQProjectSettings> Two(bool on1, double v1, bool on2, double v2) {
  std::vector<CZNQProjectSettings> list(2);
  list[0].SetBoolValue(L"Enable", on1);
  list[0].SetDoubleValue(L"Value", v1);
  list[1].SetBoolValue(L"Enable", on2);
  list[1].SetDoubleValue(L"Value", v2);
  return list;
}

}  // namespace

TEST(Goal, CriteriaTexts) {
  auto goal = CGoal::Create(CNumber(znq_units::kind_temperature, model_test::Units()), L"{G}", L"Tmax");
  VaristadCriteriaRow row;
  goal->GetCriteriaRow(row);
  EXPECT_EQ(row.constraints.str(), Text(study_strings::kNoConstraints).str());
  EXPECT_EQ(row.weight.str(), L"1");
  EXPECT_EQ(row.objective.str(), Text(study_strings::kObjectiveNone).str());
  // The goal keeps its numbers in kelvin and only the text converts them: the default target of 0
  // gives 0 - 273.15 = -273.15 °C.
  EXPECT_EQ(row.target.str(), L"-273.15 \u00b0C");
  EXPECT_EQ(row.units.str(), L"\u00b0C");

  goal->constraint1On = true;
  // 300 K shows as 300 - 273.15 = 26.85 and 310 K as 36.85, both without a unit.
  goal->constraint1 = 300;
  goal->constraint2On = true;
  goal->constraint2 = 310;
  EXPECT_EQ(goal->GetConstraintsText().str(), L"Constraint 1 = 26.85, Constraint 2 = 36.85");
  // Both constraints are still on here, but once a bound is on the text lists the bounds alone.
  // 373.15 K becomes 100.00.
  goal->upperBoundOn = true;
  goal->upperBound = 373.15;
  EXPECT_EQ(goal->GetConstraintsText().str(), L"value < 100.00");
  goal->lowerBoundOn = true;
  goal->lowerBound = 273.15;
  EXPECT_EQ(goal->GetConstraintsText().str(), L"0.00 < value < 100.00");
  // With a table target there is no single number to show, so the cell holds a fixed text.
  goal->targetType = TARGET_TABLE;
  goal->objective = OBJECTIVE_MAXIMIZE;
  goal->weight = 0.25;
  // The row from the first call is filled again, so the checks below also show that its old texts
  // are replaced.
  goal->GetCriteriaRow(row);
  EXPECT_EQ(row.target.str(), Text(study_strings::kTargetTable).str());
  EXPECT_EQ(row.objective.str(), Text(study_strings::kObjectiveMaximize).str());
  EXPECT_EQ(row.weight.str(), L"0.25");
  EXPECT_EQ(CGoal::Create(CNumber(znq_units::kind_number, model_test::Units()), L"i", L"Count")
                ->GetNameWithUnits()
                .str(),
            L"Count [ ]");
}

TEST(Goal, ValuesShowQuestionMarksUntilSolvedAndAfterTheGoalIsGone) {
  auto goal = CGoal::Create(Length(), L"{G}", L"Gap");
  auto value = goal->CreateValue();
  EXPECT_EQ(value->GetText().text.str(), L"?");
  EXPECT_EQ(value->GetText().status, 1);
  // The number alone does not replace the question mark; the state decides. State 1 gives the text
  // with status 0, while state 2 gives the same text but status 1, as an unsolved value has.
  value->value = 0.5;
  value->state = 1;
  EXPECT_EQ(value->GetText().text.str(), L"0.5000") << "never with units";
  EXPECT_EQ(value->GetText().status, 0);
  value->state = 2;
  EXPECT_EQ(value->GetText().text.str(), L"0.5000");
  EXPECT_EQ(value->GetText().status, 1);
  // Drops the last owning pointer to the goal. The value does not keep its goal alive, and it
  // falls back to the question mark although it still holds 0.5.
  goal.reset();
  EXPECT_EQ(value->GetText().text.str(), L"?");
  // This goal lives on the stack and no shared_ptr owns it, so it cannot hand a pointer to itself
  // to the new value.
  CGoal stray(Length(), L"s", L"s");
  EXPECT_THROW(stray.CreateValue(), boost::bad_weak_ptr);

  auto item = CResultSummaryItem::Create(L"Mass", L"kg", L"tag1");
  CResultSummaryItemValue itemValue(item);
  itemValue.value = L"12 kg";
  itemValue.state = 1;
  EXPECT_EQ(itemValue.GetText().text.str(), L"12 kg");
  // The same rule holds for summary items: the value keeps its own text "12 kg" but stops showing
  // it once the item is gone.
  item.reset();
  EXPECT_EQ(itemValue.GetText().text.str(), L"?");
}

TEST(GoalRecord, EachStudyModeRoundTrips) {
  auto parameter = CNumericParameter::Create(
      [] {
        CParameterDefinition def;
        def.Feature = model_test::MakeFeature(L"{F}", L"F");
        def.Parent = def.Feature;
        def.Name = L"P";
        return def;
      }(),
      Length(), {}, 1, 5);
  // The goal carries settings for all modes at once, so what comes back in a mode shows which of
  // them that mode writes.
  auto goal = CGoal::Create(Length(), L"{G}", L"Gap");
  goal->constraint2On = true;
  goal->constraint2 = 4;
  goal->deviation = 0.1;
  goal->targetType = TARGET_TABLE;
  goal->targetTable = {{1, 10}, {2, 20}};
  goal->targetParameter = parameter;
  goal->objective = OBJECTIVE_MINIMIZE;
  goal->weight = 3;
  goal->lowerBoundOn = true;
  goal->lowerBound = -1;

  for (int mode : {0, 1, 2, 3, 6}) {
    CStudySaver saver;
    // Set before Save, because the goal writes only the parts that belong to the saver's mode;
    // ReadBack gives the loader the same mode.
    saver.SetStudyMode(mode);
    CZNQProjectSettings node;
    ASSERT_TRUE(goal->Save(saver, node)) << mode;
    const auto back = ReadBack(saver, node, mode, parameter);
    ASSERT_TRUE(back) << mode;
    EXPECT_EQ(back->GetName().str(), L"Gap");
    EXPECT_EQ(back->GetUnitKind(), znq_units::kind_length);
    if (mode == 1) {
      EXPECT_EQ(saver.GetParameterNodes().size(), 1u) << "the target's parameter is saved once";
      EXPECT_TRUE(back->constraint2On);
      EXPECT_EQ(back->constraint2, 4);
      EXPECT_EQ(back->deviation, 0.1);
      ASSERT_EQ(back->targetType, TARGET_TABLE);
      ASSERT_EQ(back->targetTable.size(), 2u);
      EXPECT_EQ(back->targetTable[1], std::make_pair(2.0, 20.0));
      // Compares pointers: the loaded goal refers to the very parameter that was added to the
      // loader.
      EXPECT_EQ(back->targetParameter, parameter);
    } else if (mode == 2 || mode == 6) {
      EXPECT_EQ(back->objective, OBJECTIVE_MINIMIZE);
      EXPECT_EQ(back->weight, 3);
      EXPECT_TRUE(back->lowerBoundOn);
      EXPECT_EQ(back->lowerBound, -1);
    } else {
      // Modes 0 and 3 arrive here. The weight of 3 was not written, so the loaded goal has the
      // default 1.0.
      EXPECT_EQ(node.m_children.size(), 0u) << "only units, identity and name";
      EXPECT_EQ(back->weight, 1.0);
    }
  }

  // The target type is still TARGET_TABLE, so only the missing parameter can make the save fail in
  // mode 1.
  goal->targetParameter.reset();
  CStudySaver saver;
  saver.SetStudyMode(1);
  CZNQProjectSettings node;
  EXPECT_FALSE(goal->Save(saver, node)) << "a table target needs its parameter";
}

TEST(GoalRecord, DamagedOptimisationPartsKeepTheGoalWithWhatWasRead) {
  CStudySaver saver;
  CZNQProjectSettings node;
  // This intact record is the base; each damaged case below edits a copy of it.
  ASSERT_TRUE(CGoal::Create(Length(), L"{G}", L"Gap")->Save(saver, node));
  EXPECT_TRUE(ReadBack(saver, node, 1)) << "no Optimization node: defaults";

  for (int count : {1, 3}) {
    CZNQProjectSettings optimization, n = node;
    auto list = Two(true, 5, true, 6);
    // A count of 1 cuts the second entry off, and 3 appends a copy of the first. Both entries are
    // on, so a false constraint1On means that nothing was taken from a list of the wrong length.
    list.resize(count, list[0]);
    optimization.SetChildList(L"Constraint", list);
    n.SetChildAt(L"Optimization", optimization, 0);
    const auto back = ReadBack(saver, n, 1);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->constraint1On) << count << " constraints are refused";
  }

  CZNQProjectSettings optimization, target, n = node;
  optimization.SetChildList(L"Constraint", Two(true, 5, false, 6));
  optimization.SetDoubleValue(L"Deviation", 0.5);
  target.SetInt(L"Type", 1);
  // Definition is a flat list of number pairs, so the third number here has no partner. The target
  // falls back to a constant 0, while the constraint and the deviation of the same node are kept.
  target.SetDoubleVector(L"Definition", {1, 10, 2});
  optimization.SetChildAt(L"TargetValue", target, 0);
  n.SetChildAt(L"Optimization", optimization, 0);
  n.SetInt(L"Parameter", 0);
  auto back = ReadBack(saver, n, 1);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->constraint1On);
  EXPECT_EQ(back->deviation, 0.5);
  EXPECT_EQ(back->targetType, TARGET_CONSTANT) << "an odd table is refused";
  EXPECT_EQ(back->targetConstant, 0);

  // Now the list makes two whole rows, (1, 10) and (2, 20). What is left to refuse is position 5,
  // since ReadBack is given no parameter here.
  target.SetDoubleVector(L"Definition", {1, 10, 2, 20});
  // The edited target goes back into its parent from the inside out: first into optimization, then
  // optimization into n.
  optimization.SetChildAt(L"TargetValue", target, 0);
  n.SetChildAt(L"Optimization", optimization, 0);
  n.SetInt(L"Parameter", 5);
  back = ReadBack(saver, n, 1);
  EXPECT_EQ(back->targetType, TARGET_CONSTANT) << "a parameter position that names nothing";

  // A type number outside the known ones also ends as a constant target.
  target.SetInt(L"Type", 9);
  optimization.SetChildAt(L"TargetValue", target, 0);
  n.SetChildAt(L"Optimization", optimization, 0);
  EXPECT_EQ(ReadBack(saver, n, 1)->targetType, TARGET_CONSTANT);

  // Name and Units are required in any case: without either there is no goal at all, unlike the
  // optimisation parts, which fall back to defaults.
  CZNQProjectSettings noName = node;
  noName.m_values.erase(CZNQString(L"Name"));
  EXPECT_FALSE(ReadBack(saver, noName, 0));
  CZNQProjectSettings noUnits = node;
  noUnits.m_values.erase(CZNQString(L"Units"));
  EXPECT_FALSE(ReadBack(saver, noUnits, 0));
}

// The texts of both rows by the string ids they come from: each string reads as its id.
TEST(Goal, RowTextIds) {
  // The expected texts below thus name the string id directly and do not depend on the wording of
  // the strings.
  SetModuleStringSource([](int id) { return CZNQString(L"#" + std::to_wstring(id)); });
  struct Case {
    int objective;
    int targetType;
    const wchar_t* criteriaObjective;
    const wchar_t* goalObjective;  // the goal row leaves the text as it was for no objective
    const wchar_t* target;
  };
  // The last row uses 7, which is no known objective; both rows must treat it like OBJECTIVE_NONE.
  // A null target stands for a constant target, whose text is the number with its unit.
  const Case cases[] = {
      {OBJECTIVE_NONE, TARGET_CONSTANT, L"#41720", L"kept", nullptr},
      {OBJECTIVE_MINIMIZE, TARGET_TABLE, L"#41721", L"#41721", L"#14032"},
      {OBJECTIVE_MAXIMIZE, TARGET_DEFINITION, L"#41722", L"#41722", L"#14032"},
      {7, TARGET_CONSTANT, L"#41720", L"kept", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objective);
    auto goal = CGoal::Create(CNumber(znq_units::kind_temperature, model_test::Units()), L"{G}", L"Tmax");
    goal->objective = static_cast<VaristadTargetType>(c.objective);
    goal->targetType = static_cast<VaristadTargetValueType>(c.targetType);
    goal->weight = 2.5;
    goal->present = false;
    VaristadCriteriaRow criteria;
    goal->GetCriteriaRow(criteria);
    // name, units, target, constraints, objective, weight, present: the goal's own order.
    EXPECT_EQ(criteria.name.str(), L"Tmax");
    EXPECT_EQ(criteria.units.str(), L"\u00b0C");
    if (c.target) EXPECT_EQ(criteria.target.str(), c.target);
    else EXPECT_EQ(criteria.target.str(), L"-273.15 \u00b0C");
    EXPECT_EQ(criteria.constraints.str(), L"#14029");
    EXPECT_EQ(criteria.objective.str(), c.criteriaObjective);
    EXPECT_EQ(criteria.weight.str(), L"2.5");
    EXPECT_FALSE(criteria.present);

    // The goal row is name, units and objective with the present flag.
    VaristadGoalRow row;
    // Filled beforehand so that a text left alone can be told from one that was overwritten with
    // an empty string.
    row.objective = L"kept";
    goal->GetGoalRow(row);
    EXPECT_EQ(row.name.str(), L"Tmax");
    EXPECT_EQ(row.units.str(), L"\u00b0C");
    EXPECT_EQ(row.objective.str(), c.goalObjective);
    EXPECT_FALSE(row.present);
  }
  // Takes the replacement out again; otherwise tests run later in the same process would get "#"
  // texts. The checks above are all EXPECT, which do not leave the test on failure, so this line
  // is still reached.
  SetModuleStringSource({});
}
