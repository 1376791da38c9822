// Goals: identity, row texts, values and the record of each study mode.
#include "study/model/goal.h"

#include <boost/make_shared.hpp>

#include "fileio/project_settings.h"
#include "study/model/group.h"
#include "study/model/module_strings.h"
#include "study/model/parameter.h"
#include "study/model/study_context.h"

// Holds the study's goals and turns them into cell texts, list rows and saved records. Values made
// by CreateValue refer weakly to their goal, so a value that outlives it shows a question mark.
// Save and LoadGoal mirror each other: units, identity and name come first, then the study mode
// picks the part to handle, mode 1 the target and its constraints, modes 2 and 6 the objective,
// weight and bounds, while other modes add nothing. A table or text target also refers to a
// parameter by index, which the saver gives out and the loader resolves.
VaristadGoalValue CGoalValue::GetText() const {
  VaristadGoalValue out;
  // Status 0 goes with state 1 alone; any other nonzero state still shows its value, but with
  // status 1.
  out.status = state == 1 ? 0 : 1;
  const auto goal = m_goal.lock();
  if (goal && state != 0)
    goal->FormatValue(value, false, out.text);
  else
    out.text = L"?";
  return out;
}

VaristadGoalValue CResultSummaryItemValue::GetText() const {
  VaristadGoalValue out;
  out.status = state == 1 ? 0 : 1;
  // The item only has to exist still; the text shown is the stored value itself, with no
  // formatting by the item.
  out.text = m_item.lock() && state != 0 ? value : CZNQString(L"?");
  return out;
}

CGoal::CGoal(const CNumber& number, const CZNQString& identity, const CZNQString& name)
    : CNumber(number), m_identity(identity), m_name(name) {}

boost::shared_ptr<CGoal> CGoal::Create(const CNumber& number, const wchar_t* identity, const wchar_t* name) {
  return boost::make_shared<CGoal>(number, CZNQString(identity), CZNQString(name));
}

bool CGoal::IsSame(const boost::shared_ptr<IEntity>& other) {
  if (!other) return false;
  if (other.get() == this) return true;
  // An entity of another class gives a null pointer here and so is never the same, even if its
  // identity text matches.
  const auto* goal = dynamic_cast<const CGoal*>(other.get());
  return goal && IsSameId(*goal);
}

bool CGoal::LessById(const boost::shared_ptr<CGoal>& a, const boost::shared_ptr<CGoal>& b) {
  return a->m_identity < b->m_identity;
}

boost::shared_ptr<CGoalValue> CGoal::CreateValue() {
  return boost::make_shared<CGoalValue>(shared_from_this());
}

void CGoal::GetGoalRow(VaristadGoalRow& row) const {
  row.name = m_name;
  row.units.clear();
  GetUnitsText(row.units);
  if (objective == OBJECTIVE_MINIMIZE) row.objective = LoadModuleString(study_strings::kObjectiveMinimize);
  if (objective == OBJECTIVE_MAXIMIZE) row.objective = LoadModuleString(study_strings::kObjectiveMaximize);
  row.present = present;
}

CZNQString CGoal::GetConstraintsText() const {
  auto number = [this](double v) {
    CZNQString text;
    FormatValue(v, false, text);
    return text;
  };
  const CZNQString v = LoadModuleString(study_strings::kValuePlaceholder);
  CZNQString text;
  // Bounds come first: when either is on, the two constraints are not shown at all. With v for the
  // placeholder, bounds 1 and 5 read "1 < v < 5" and an upper bound of 5 alone reads "v < 5"; the
  // lower part already ends in v, so the upper part leaves it out.
  if (lowerBoundOn || upperBoundOn) {
    if (lowerBoundOn) text += number(lowerBound) + L" < " + v;
    if (upperBoundOn) text += (lowerBoundOn ? CZNQString() : v) + L" < " + number(upperBound);
    return text;
  }
  if (constraint1On || constraint2On) {
    if (constraint1On) text += LoadModuleString(study_strings::kConstraint1) + L" = " + number(constraint1);
    if (constraint1On && constraint2On) text += L", ";
    if (constraint2On) text += LoadModuleString(study_strings::kConstraint2) + L" = " + number(constraint2);
    return text;
  }
  return LoadModuleString(study_strings::kNoConstraints);
}

void CGoal::GetCriteriaRow(VaristadCriteriaRow& row) const {
  row.name = m_name;
  row.units.clear();
  GetUnitsText(row.units);
  // A table and a definition text share one caption; only a constant target shows its number.
  if (targetType == TARGET_TABLE || targetType == TARGET_DEFINITION) {
    row.target = LoadModuleString(study_strings::kTargetTable);
  } else {
    row.target.clear();
    FormatValue(targetConstant, true, row.target);
  }
  row.constraints = GetConstraintsText();
  row.objective = LoadModuleString(objective == OBJECTIVE_MINIMIZE   ? study_strings::kObjectiveMinimize
                                   : objective == OBJECTIVE_MAXIMIZE ? study_strings::kObjectiveMaximize
                                                                     : study_strings::kObjectiveNone);
  row.weight.Format(L"%lg", weight);
  row.present = present;
}

CZNQString CGoal::GetNameWithUnits() const {
  CZNQString units;
  GetUnitsText(units);
  return m_name + (units.empty() ? CZNQString(L" [ ]") : CZNQString(L" [") + units + L"]");
}

namespace {

CZNQProjectSettings ConstraintNode(bool enable, double value) {
  CZNQProjectSettings node;
  // The value is written even when the constraint is off, so a disabled number survives saving and
  // loading.
  node.SetBoolValue(L"Enable", enable);
  node.SetDoubleValue(L"Value", value);
  return node;
}

// Reads a list of exactly two constraint nodes.
bool ReadConstraints(CStudyLoader& loader, const CZNQProjectSettings& node, bool on[2], double value[2]) {
  std::vector<CZNQProjectSettings> list;
  if (!loader.Check(node.GetChildren(L"Constraint", list))) return false;
  // Position alone tells the two entries apart: the first is constraint 1 or the lower bound, the
  // second constraint 2 or the upper bound. The arrays may be half filled on failure, so callers
  // copy from them only on success.
  if (!loader.CheckValid(list.size() == 2)) return false;
  for (int i = 0; i < 2; ++i) {
    if (!loader.Check(list[i].GetBool(L"Enable", on[i]))) return false;
    if (!loader.Check(list[i].GetDouble(L"Value", value[i]))) return false;
  }
  return true;
}

}  // namespace

bool CGoal::Save(CStudySaver& saver, CZNQProjectSettings& node) {
  SaveUnits(saver, node);
  node.SetStringValue(L"UUID", m_identity);
  node.SetStringValue(L"Name", m_name);
  const int mode = saver.GetStudyMode();
  if (mode == 1) {
    CZNQProjectSettings optimization;
    optimization.SetChildList(L"Constraint", {ConstraintNode(constraint1On, constraint1),
                                              ConstraintNode(constraint2On, constraint2)});
    CZNQProjectSettings target;
    target.SetEnumValue(L"Type", targetType);
    if (targetType == TARGET_TABLE) {
      std::vector<double> pairs;
      pairs.reserve(targetTable.size() * 2);
      // Flattens the table into x, y, x, y: the points (1, 10) and (2, 20) become 1, 10, 2, 20,
      // and LoadGoal pairs them up again.
      for (const auto& [x, y] : targetTable) {
        pairs.push_back(x);
        pairs.push_back(y);
      }
      target.SetDoubleVector(L"Definition", pairs);
    } else if (targetType == TARGET_DEFINITION) {
      target.SetStringValue(L"Definition", targetText);
    } else {
      target.SetDoubleValue(L"Definition", targetConstant);
    }
    optimization.SetChildAt(L"TargetValue", target, 0);
    optimization.SetDoubleValue(L"Deviation", deviation);
    if (targetType == TARGET_TABLE || targetType == TARGET_DEFINITION) {
      int index = -1;
      // The index goes on the goal's own node, beside "Optimization" and not inside it, and
      // LoadGoal reads it from there. On failure the node already holds the UUID and name but no
      // "Optimization".
      if (!targetParameter || !saver.SaveReferencedParameter(targetParameter, index)) return false;
      node.SetInt(L"Parameter", index);
    }
    node.SetChildAt(L"Optimization", optimization, 0);
  } else if (mode == 2 || mode == 6) {
    CZNQProjectSettings multi;
    multi.SetEnumValue(L"Target", objective);
    multi.SetDoubleValue(L"Importance", weight);
    multi.SetChildList(L"Constraint",
                       {ConstraintNode(lowerBoundOn, lowerBound), ConstraintNode(upperBoundOn, upperBound)});
    node.SetChildAt(L"MultiOptimization", multi, 0);
  }
  return true;
}

boost::shared_ptr<CGoal> LoadGoal(CStudyLoader& loader, const CZNQProjectSettings& node) {
  CNumber number;
  if (!loader.LoadNumberUnits(node, number)) return {};
  CZNQString identity, name;
  if (!loader.Check(node.GetString(L"UUID", identity))) return {};
  if (!loader.Check(node.GetString(L"Name", name))) return {};
  auto goal = boost::make_shared<CGoal>(number, identity, name);
  const int mode = loader.GetStudyMode();
  if (mode == 1) {
    CZNQProjectSettings optimization;
    // From here on a failed read returns the goal as it stands instead of dropping it, with
    // defaults in the fields not reached.
    if (!loader.Check(node.GetChild(L"Optimization", optimization, 0))) return goal;
    bool on[2] = {false, false};
    double value[2] = {0, 0};
    if (!ReadConstraints(loader, optimization, on, value)) return goal;
    goal->constraint1On = on[0];
    goal->constraint1 = value[0];
    goal->constraint2On = on[1];
    goal->constraint2 = value[1];
    double deviation = 0;
    if (!loader.Check(optimization.GetDouble(L"Deviation", deviation))) return goal;
    goal->deviation = deviation;
    CZNQProjectSettings target;
    int type = 0;
    if (!loader.Check(optimization.GetChild(L"TargetValue", target, 0))) return goal;
    if (!loader.Check(target.GetInt(L"Type", type))) return goal;
    // The target is gathered in locals and copied to the goal only after the parameter is
    // resolved, so a damaged target leaves the default constant 0 and never a type without its
    // data.
    double constant = 0;
    znq_shared_array<std::pair<double, double>> table;
    CZNQString text;
    switch (type) {
      case TARGET_CONSTANT:
        if (!loader.Check(target.GetDouble(L"Definition", constant))) return goal;
        break;
      case TARGET_TABLE: {
        std::vector<double> pairs;
        if (!loader.Check(target.GetDoubleVector(L"Definition", pairs))) return goal;
        // An odd count would leave an x without its y, so the whole list is refused.
        if (!loader.CheckValid(pairs.size() % 2 == 0)) return goal;
        for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) table.push_back({pairs[i], pairs[i + 1]});
        break;
      }
      case TARGET_DEFINITION:
        if (!loader.Check(target.GetString(L"Definition", text))) return goal;
        break;
      default:
        // An unknown type is reported as a failed read before it can reach the cast to the enum
        // below.
        loader.Check(false);
        return goal;
    }
    boost::shared_ptr<CParameter> parameter;
    if (type != TARGET_CONSTANT) {
      int index = -1;
      if (!loader.Check(node.GetInt(L"Parameter", index))) return goal;
      parameter = loader.GetParameter(index);
      if (!loader.CheckWarning(static_cast<bool>(parameter))) return goal;
    }
    goal->targetType = static_cast<VaristadTargetValueType>(type);
    goal->targetConstant = constant;
    goal->targetTable = table;
    goal->targetText = text;
    goal->targetParameter = parameter;
  } else if (mode == 2 || mode == 6) {
    CZNQProjectSettings multi;
    if (!loader.Check(node.GetChild(L"MultiOptimization", multi, 0))) return goal;
    int objective = 0;
    if (!loader.Check(multi.GetInt(L"Target", objective))) return goal;
    goal->objective = static_cast<VaristadTargetType>(objective);
    double weight = 1.0;
    // A missing weight does not end reading: the bounds are still tried and the goal keeps its
    // default of 1.
    const bool haveWeight = loader.Check(multi.GetDouble(L"Importance", weight));
    bool on[2] = {false, false};
    double value[2] = {0, 0};
    if (!ReadConstraints(loader, multi, on, value)) return goal;
    goal->lowerBoundOn = on[0];
    goal->lowerBound = value[0];
    goal->upperBoundOn = on[1];
    goal->upperBound = value[1];
    if (haveWeight) goal->weight = weight;
  }
  return goal;
}
