/*
 * Holds one scenario's parameter, goal and summary values together with its run options and the
 * status of its calculation. AssignComputer takes a lease and makes the scenario running,
 * MarkStopping and the two SetStatus overloads move it on from there, and Reset takes a finished
 * or failed one back to not calculated. The criteria value decides which target and discrepancy
 * values exist, so the methods that change it or the goal list rebuild those two. GetRowData
 * flattens the whole state into a table row, and WritePsInfo leaves a short status file in the
 * project folder. The registry functions at the end supply the per-user defaults that the shorter
 * constructor applies.
 */
#include "study/run/scenario.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <boost/make_shared.hpp>

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/core/product_functions.h"
#include "platform/files/atomic_file.h"
#include "platform/registry/registry.h"
#include "study/model/parameter.h"
#include "study/run/computer_pool.h"

CScenario::CScenario(const GoalValues& goals, const ParameterValues& parameters,
                     const SummaryValues& summaries, boost::shared_ptr<rsm::CRsmValueList> rsm)
    : CScenario(goals, parameters, summaries, std::move(rsm), StudyRunOptions()) {
  // Both options start as true and a registry value overrides them only when it could be read. The
  // reader leaves flag alone on failure, so its result has to be tested before flag is used.
  runOptions.SaveProject = true;
  runOptions.CloseMonitor = true;
  bool flag = false;
  if (ReadRunOptionDefault(L"PS_CloseMonitorDef", flag)) runOptions.CloseMonitor = flag;
  if (ReadRunOptionDefault(L"PS_SaveProjectDef", flag)) runOptions.SaveProject = flag;
}

CScenario::CScenario(const GoalValues& goals, const ParameterValues& parameters,
                     const SummaryValues& summaries, boost::shared_ptr<rsm::CRsmValueList> rsm,
                     const StudyRunOptions& options)
    : runOptions(options), goalValues(goals), summaryValues(summaries), rsmValues(std::move(rsm)) {
  // The first goal serves as the criteria until SetCriteriaValue picks another; without goals
  // there is no criteria, and so no target or discrepancy value either.
  if (!goalValues.empty()) criteriaValue = goalValues.front();
  parameterValues.reserve(parameters.size());
  // Parameter values are cloned so that editing this scenario does not change the one they came
  // from. A null entry stays in place as null, which keeps the indexes in step with the source
  // list.
  for (const auto& value : parameters) parameterValues.push_back(value ? value->Clone() : value);
  RebuildTargetValues();
}

// Both values are dropped first, so a missing criteria or one without a goal leaves them null,
// which GetRowData handles. Otherwise the goal creates fresh ones, and whatever the old pair held
// is lost.
void CScenario::RebuildTargetValues() {
  targetValue.reset();
  discrepancyValue.reset();
  if (!criteriaValue) return;
  if (auto goal = criteriaValue->GetGoal()) {
    targetValue = goal->CreateValue();
    discrepancyValue = goal->CreateValue();
  }
}

void CScenario::AddParameterValue(const boost::shared_ptr<CParamValue>& value) {
  parameterValues.push_back(value);
}
void CScenario::AddGoalValue(const boost::shared_ptr<CGoalValue>& value) {
  goalValues.push_back(value);
  RebuildTargetValues();
}
void CScenario::AddSummaryValue(const boost::shared_ptr<CResultSummaryItemValue>& value) {
  summaryValues.push_back(value);
}

template <class V>
static void EraseAt(V& values, int index) {
  // The negative test must come before the cast, which would turn -1 into a huge unsigned number.
  // An index out of range is ignored here, and At answers it with an empty pointer, so callers of
  // the Get methods must test for null.
  if (index < 0 || static_cast<std::size_t>(index) >= values.size()) return;
  values.erase(values.begin() + index);
}
template <class V>
static typename V::value_type At(const V& values, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= values.size()) return {};
  return values[static_cast<std::size_t>(index)];
}

void CScenario::RemoveParameterValue(int index) { EraseAt(parameterValues, index); }
void CScenario::RemoveGoalValue(int index) {
  EraseAt(goalValues, index);
  RebuildTargetValues();
}
void CScenario::RemoveSummaryValue(int index) { EraseAt(summaryValues, index); }
boost::shared_ptr<CParamValue> CScenario::GetParameterValue(int index) const {
  return At(parameterValues, index);
}
boost::shared_ptr<CGoalValue> CScenario::GetGoalValue(int index) const { return At(goalValues, index); }
boost::shared_ptr<CResultSummaryItemValue> CScenario::GetSummaryValue(int index) const {
  return At(summaryValues, index);
}

void CScenario::SetCriteriaValue(const boost::shared_ptr<CGoalValue>& value) {
  criteriaValue = value;
  RebuildTargetValues();
}

void CScenario::SetRsmValues(const std::vector<boost::shared_ptr<rsm::CRsmValue>>& values) {
  if (!rsmValues || &values == &rsmValues->values) return;
  rsmValues->values = values;
}

void CScenario::SetRsmSource(const std::shared_ptr<rsm::IRsmResultSource>& source, const CZNQString& name,
                             const std::vector<CZNQString>& values) {
  // The source is stored before the checks, so passing a null one clears it while the values keep
  // what they had.
  rsmSource = source;
  if (!source || name.IsEmpty() || values.empty() || !rsmValues) return;
  const auto request = source->MakeRequest(name, values);
  if (!request) return;
  // Evaluated on copies and taken over only whole: a request that fails midway
  // leaves no value of this run beside values of an earlier one.
  rsm::CRsmValueList trial;
  // Null entries are copied as null so that position k means the same value in both lists when the
  // results are taken over below.
  for (const auto& value : rsmValues->values)
    trial.values.push_back(value ? boost::make_shared<rsm::CRsmValue>(*value) : nullptr);
  trial.Evaluate(*request);
  for (std::size_t k = 0; k < trial.values.size(); ++k)
    if (const auto& value = rsmValues->values[k]) {
      value->value = trial.values[k]->value;
      value->state = trial.values[k]->state;
    }
}

// Keeps the computer and its lease, unlike the overload with a text. Reaching solved or stopped
// also clears the modified mark, since the results then belong to the current input.
void CScenario::SetStatus(int newStatus) {
  statusText.clear();
  status = newStatus;
  if (newStatus == kSolved || newStatus == kStopped) modified = false;
}

// Gives up this scenario's hold on the computer and the lease before it records the status with
// its message; the modified mark is not touched.
void CScenario::SetStatus(int newStatus, const CZNQString& text) {
  computer.reset();
  lease.reset();
  statusText = text;
  status = newStatus;
}

void CScenario::MarkStopping() {
  statusText.clear();
  status = kStopping;
}

// Solved counts as having results without a look at the values. A stopped scenario has them only
// if at least one goal or summary value has a nonzero state, the state ClearResults sets back to
// 0.
bool CScenario::HasResults() const {
  if (status == kSolved) return true;
  if (status != kStopped) return false;
  for (const auto& v : goalValues)
    if (v && v->state != 0) return true;
  for (const auto& v : summaryValues)
    if (v && v->state != 0) return true;
  return false;
}

void CScenario::AssignComputer(const std::shared_ptr<CReservedComputer>& reservation) {
  lease = reservation;
  computer = reservation ? reservation->GetComputer() : nullptr;
  statusText.clear();
  status = kRunning;
  runOptions.UseComputer = true;
  // The leased computer's name and core count go into the run options. Without a computer, the
  // name and limit set earlier stay.
  if (computer) {
    runOptions.Computer = computer->GetName();
    runOptions.CPULimit = reservation->GetCores();
  }
}

void CScenario::SetComputer(bool use, const CZNQString& name) {
  runOptions.UseComputer = use;
  runOptions.Computer = name;
}

void CScenario::ClearComputer() {
  runOptions.UseComputer = false;
  runOptions.Computer.clear();
}

// The id is created on first request and then stays the same until a caller asks for renewal.
CZNQString CScenario::GetId(bool renew) {
  if (id.empty() || renew) id = CZNQString::BuildFromGUID(platform::NewGuid());
  return id;
}

// Reports through changed whether the status went back to not calculated. Solved and stopped
// scenarios also lose their results; failed ones only their message, computer and processor limit.
// Any other status, running and stopping included, is kept, yet the controller object is released
// and the modified mark set in every case.
void CScenario::Reset(bool& changed) {
  changed = false;
  switch (status) {
    case kSolved:
    case kStopped:
      statusText.clear();
      status = kNotCalculated;
      ClearComputer();
      ClearCpuLimit();
      ClearResults();
      if (rsmValues) rsmValues->Reset();
      changed = true;
      break;
    case kFailedCode0:
    case kFailedMesh:
    case kFailedRefused:
    case kFailed:
      statusText.clear();
      status = kNotCalculated;
      ClearComputer();
      ClearCpuLimit();
      changed = true;
      break;
    default:
      break;
  }
  controllerObject.reset();
  modified = true;
}

// Goal and summary values are emptied in place rather than replaced, so other holders of the same
// objects, such as criteriaValue, see them cleared too.
void CScenario::ClearResults() {
  for (auto& v : goalValues)
    if (v) {
      v->state = 0;
      v->value = 0;
    }
  for (auto& v : summaryValues)
    if (v) {
      v->state = 0;
      v->value.clear();
    }
  rsmSource.reset();
  armResults.reset();
  if (discrepancyValue) {
    discrepancyValue->state = 0;
    discrepancyValue->value = 0;
  }
  projectFiles.reset();
}

void CScenario::GetRowData(ScenarioRow& row) const {
  row.status = status;
  row.recalculate = runOptions.Recalculate;
  row.takePreviousResults = runOptions.TakePreviousResults;
  row.saveProject = runOptions.SaveProject;
  row.closeMonitor = runOptions.CloseMonitor;
  row.useComputer = runOptions.UseComputer;
  row.computerName = runOptions.Computer;
  row.cpuLimit = runOptions.CPULimit;
  row.active = (IsActive() || externalPoint) ? 1 : 0;
  // Each array is as long as its value list and uses the same indexes; a null value leaves an
  // empty entry instead of shifting those after it.
  row.parameterTexts = znq_shared_array<CZNQString>(parameterValues.size());
  for (std::size_t i = 0; i < parameterValues.size(); ++i)
    row.parameterTexts[i] = parameterValues[i] ? parameterValues[i]->GetText(false) : CZNQString();
  row.summaryTexts = znq_shared_array<CZNQString>(summaryValues.size());
  for (std::size_t i = 0; i < summaryValues.size(); ++i)
    row.summaryTexts[i] = summaryValues[i] ? summaryValues[i]->GetText().text : CZNQString();
  row.goalValues = znq_shared_array<VaristadGoalValue>(goalValues.size());
  for (std::size_t i = 0; i < goalValues.size(); ++i)
    if (goalValues[i]) row.goalValues[i] = goalValues[i]->GetText();
  row.criteria = criteriaValue ? criteriaValue->GetText() : VaristadGoalValue{0, {}};
  row.target = targetValue ? targetValue->GetText() : VaristadGoalValue{1, {}};
  row.discrepancy = discrepancyValue ? discrepancyValue->GetText() : VaristadGoalValue{1, {}};
  if (rsmValues) row.rsmItems = rsmValues->GetRowItems();
  row.modified = modified;
  row.paretoPoint = paretoPoint;
  row.statusText = statusText;
}

// Compares position by position, so both scenarios must list their parameters in the same order.
// With a filter, positions whose own parameter is null or rejected are skipped: of three
// parameters with only the second accepted, just index 1 is compared. If none is accepted, equal
// counts alone give true. Without a filter, a null on either side makes the scenarios differ.
bool CScenario::CompareValues(const boost::shared_ptr<CScenario>& other,
                              const std::function<bool(const boost::shared_ptr<CParameter>&)>& filter) const {
  if (!other || other->parameterValues.size() != parameterValues.size()) return false;
  for (std::size_t i = 0; i < parameterValues.size(); ++i) {
    const auto& mine = parameterValues[i];
    if (filter && !(mine && filter(mine->GetParameter()))) continue;
    const auto& theirs = other->parameterValues[i];
    if (!mine || !theirs || !mine->IsEqual(*theirs)) return false;
  }
  return true;
}

bool CScenario::HasSameFeatureValues(const boost::shared_ptr<CScenario>& other) const {
  return CompareValues(other,
                       [](const boost::shared_ptr<CParameter>& p) { return p && p->IsBoundToFeature(); });
}

void CScenario::WritePsInfo(int rowIndex) const {
  if (!projectFiles) return;
  const std::string folder = platform::ToUtf8(projectFiles->folder);
  // The folder is never created here; if it is gone, nothing is written.
  if (folder.empty() || ::access(folder.c_str(), F_OK) != 0) return;
  // The longest text is 59 characters, with three numbers of 11 characters each, so it fits with
  // its terminator and n is the true length. The index is written from one: rowIndex 4 gives
  // "index:5".
  char text[96];
  const int n = std::snprintf(text, sizeof text, "index:%d\r\nstatus:%d\r\npareto:%d\r\n", rowIndex + 1,
                              status, paretoPoint);
  if (n <= 0) return;
  // Written whole or not at all: a run killed half-way leaves the row's previous status. The
  // status is written again at every change, so it is not flushed to the disk each time.
  platform::files::ReplaceOptions options;
  options.mode = 0644;
  options.sync = false;
  options.points.mid_write = "ps-info-mid-write";
  platform::files::ReplaceFileAtomically(std::filesystem::path(folder) / "ps.info",
                                         std::string_view(text, static_cast<std::size_t>(n)), options);
}

// ---------------------------------------------------------------------------------------------
// Registry defaults

bool RunOptionRegistryKey(std::wstring& key) {
  // A result of 0 from GetRegistryKey means success; on failure the caller's key keeps its
  // content.
  auto* product = platform::core::GetProductDependentFunctionsInterface();
  if (!product) return false;
  std::wstring path;
  if (product->GetRegistryKey(path) != 0) return false;
  key = path;
  return true;
}

bool ReadRunOptionDefault(const wchar_t* valueName, bool& flag) {
  std::wstring path;
  if (!RunOptionRegistryKey(path)) return false;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD value = 0;
  DWORD size = sizeof value;
  DWORD type = 0;
  const LSTATUS rc = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  // A value longer than the four-byte buffer makes the query fail, and an empty one is refused
  // here, so flag changes only when data was really read. Any nonzero number counts as true.
  if (rc != ERROR_SUCCESS || size == 0) return false;
  flag = value != 0;
  return true;
}

void WriteRunOptionDefault(const wchar_t* valueName, bool flag) {
  std::wstring path;
  if (!RunOptionRegistryKey(path)) return;
  HKEY key = nullptr;
  // Opens the key or creates it when it does not exist yet, so the first write works for a new
  // user. A failure is silent, and the stored default then stays as it was.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  const DWORD value = flag ? 1 : 0;
  RegSetValueExW(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}
