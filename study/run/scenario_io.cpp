// A scenario's node of the study tree: written in a fixed key order, read back against the
// study's columns; a value that cannot be read drops the whole scenario.
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "platform/base/product_log.h"
#include "fileio/project_settings.h"
#include "study/model/group.h"
#include "study/model/parameter.h"
#include "study/run/scenario.h"

namespace {

// A status as a loaded row may hold it. Nothing runs for a row just loaded: "running" and
// "stopping" read as the save writes them (not calculated), so a run starts them again instead
// of waiting for a solver that does not exist; a value outside the known ones is a failed row.
int LoadedStatus(int saved) {
  if (saved == kRunning || saved == kStopping) return kNotCalculated;
  if (saved < kNotCalculated || saved > kFailed) {
    platform::WriteProductLog(1, L"A scenario of the study has the unknown status " + std::to_wstring(saved) +
                                     L": it is taken as failed");
    return kFailed;
  }
  return saved;
}

template <class V>
void SaveSolvable(const V& value, CZNQProjectSettings& child);

template <>
void SaveSolvable(const CGoalValue& value, CZNQProjectSettings& child) {
  child.m_values.reserve(2);
  child.SetInt(L"Solved", value.state);
  child.SetDoubleValue(L"Value", value.value);
}
template <>
void SaveSolvable(const CResultSummaryItemValue& value, CZNQProjectSettings& child) {
  child.m_values.reserve(2);
  child.SetInt(L"Solved", value.state);
  child.SetStringValue(L"Value", value.value);
}

void SaveSingle(const wchar_t* key, const boost::shared_ptr<CGoalValue>& value, CZNQProjectSettings& node) {
  if (!value) return;
  std::vector<CZNQProjectSettings> list(1);
  SaveSolvable(*value, list.front());
  node.SetChildList(key, std::move(list));
}

// The node's list under `key`, read in place (empty when there is none): a study of many rows
// would otherwise copy each row's lists to read them.
const std::vector<CZNQProjectSettings>& ListOf(const CZNQProjectSettings& node, const wchar_t* key) {
  static const std::vector<CZNQProjectSettings> none;
  const auto it = node.m_children.find(key);
  return it == node.m_children.end() ? none : it->second;
}

}  // namespace

bool CScenario::Save(CStudySaver& saver, CZNQProjectSettings& node) const {
  // Each list is filled in place and moved into the row: a study saves its rows by the ten
  // thousand. The row's own entries (a dozen values, half a dozen lists) get their room at
  // once instead of growing through every doubling.
  node.m_values.reserve(16);
  node.m_children.reserve(8);
  std::vector<CZNQProjectSettings> children(parameterValues.size());
  for (std::size_t i = 0; i < parameterValues.size(); ++i)
    if (!parameterValues[i] || !parameterValues[i]->Save(saver, children[i])) return false;
  node.SetChildList(L"Parameter", std::move(children));
  children = std::vector<CZNQProjectSettings>(goalValues.size());
  for (std::size_t i = 0; i < goalValues.size(); ++i)
    if (goalValues[i]) SaveSolvable(*goalValues[i], children[i]);
  node.SetChildList(L"Goal", std::move(children));
  children = std::vector<CZNQProjectSettings>(summaryValues.size());
  for (std::size_t i = 0; i < summaryValues.size(); ++i)
    if (summaryValues[i]) SaveSolvable(*summaryValues[i], children[i]);
  node.SetChildList(L"ResultSummary", std::move(children));
  if (rsmValues) rsmValues->Save(saver, node);
  node.SetInt(L"Status", (status == kRunning || status == kStopping) ? 0 : status);
  CStudySaver::SaveRunOptions(node, runOptions);
  node.SetBoolValue(L"Modified", modified);
  node.SetInt(L"ParetoPoint", paretoPoint);
  SaveSingle(L"Criteria", criteriaValue, node);
  SaveSingle(L"GoalTargetValue", targetValue, node);
  SaveSingle(L"GoalDiscrepancy", discrepancyValue, node);
  node.SetStringValue(L"ProjectUUID", id);
  if (projectFiles) return projectFiles->Save(saver, node);
  return true;
}

bool LoadGoalValue(CGoalValue& value, CStudyLoader& loader, const CZNQProjectSettings& node) {
  int state = 0;
  bool ok = loader.Check(node.GetInt(L"Solved", state));
  if (!ok) return false;
  value.state = state;
  double v = 0;
  ok = loader.Check(node.GetDouble(L"Value", v));
  if (ok) value.value = v;
  return ok;
}

ScenarioPtr LoadScenarios(CStudyLoader& loader, const CZNQProjectSettings& node,
                          const ScenarioColumns& columns) {
  const std::vector<CZNQProjectSettings>* list = &ListOf(node, L"Parameter");
  if (!loader.CheckWarning(list->size() == columns.parameters.size())) return {};
  CScenario::ParameterValues parameterValues;
  parameterValues.reserve(columns.parameters.size());
  for (std::size_t i = 0; i < columns.parameters.size(); ++i) {
    if (!columns.parameters[i]) return {};
    auto value = columns.parameters[i]->CreateValue();
    if (!loader.CheckWarning(value && value->Load(loader, (*list)[i]))) return {};
    parameterValues.push_back(value);
  }
  list = &ListOf(node, L"Goal");
  if (!loader.CheckWarning(list->size() == columns.goals.size())) return {};
  CScenario::GoalValues goalValues;
  goalValues.reserve(columns.goals.size());
  for (std::size_t j = 0; j < columns.goals.size(); ++j) {
    if (!columns.goals[j]) return {};
    auto value = columns.goals[j]->CreateValue();
    if (!loader.CheckWarning(LoadGoalValue(*value, loader, (*list)[j]))) return {};
    goalValues.push_back(value);
  }
  list = &ListOf(node, L"ResultSummary");
  if (!loader.CheckWarning(list->size() == columns.summaryItems.size())) return {};
  CScenario::SummaryValues summaryValues;
  for (std::size_t k = 0; k < columns.summaryItems.size(); ++k) {
    if (!columns.summaryItems[k]) return {};
    auto value = boost::make_shared<CResultSummaryItemValue>(columns.summaryItems[k]->shared_from_this());
    int state = 0;
    bool ok = loader.Check((*list)[k].GetInt(L"Solved", state));
    if (ok) {
      value->state = state;
      std::wstring text;
      ok = loader.Check((*list)[k].GetString(L"Value", text));
      if (ok) value->value = text;
    }
    if (!loader.CheckWarning(ok)) return {};
    summaryValues.push_back(value);
  }
  auto rsm = rsm::LoadRsmValueList(loader, node);
  // The run options are read from the row below: the registry's defaults would be replaced.
  // The values just read are the row's own: they go in as they are, not as the copies the
  // constructor makes of values handed to it.
  auto scenario =
      boost::make_shared<CScenario>(goalValues, CScenario::ParameterValues(), summaryValues, rsm, StudyRunOptions());
  scenario->parameterValues = std::move(parameterValues);
  int status = 0;
  if (loader.Check(node.GetInt(L"Status", status))) scenario->SetStatus(LoadedStatus(status));
  StudyRunOptions options;
  loader.LoadRunOptions(node, options);
  scenario->SetRunOptions(options);
  bool modified = false;
  if (loader.Check(node.GetBool(L"Modified", modified))) scenario->SetModified(modified);
  if (columns.targetGoal) {
    boost::shared_ptr<CGoalValue> read[3];
    const wchar_t* keys[3] = {L"Criteria", L"GoalTargetValue", L"GoalDiscrepancy"};
    for (int i = 0; i < 3; ++i) {
      read[i] = columns.targetGoal->CreateValue();
      const std::vector<CZNQProjectSettings>& child = ListOf(node, keys[i]);
      if (loader.Check(!child.empty())) loader.CheckWarning(LoadGoalValue(*read[i], loader, child.front()));
    }
    scenario->SetCriteriaValue(read[0]);
    scenario->targetValue = read[1];
    scenario->discrepancyValue = read[2];
  }
  std::wstring id;
  if (node.GetString(L"ProjectUUID", id)) scenario->SetId(id);
  int pareto = -1;
  if (node.GetInt(L"ParetoPoint", pareto)) scenario->paretoPoint = pareto;
  scenario->projectFiles = CProjectFiles::Load(loader, node, columns.hostFolder, columns.studyFolderName);
  return scenario;
}
