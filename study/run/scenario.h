// One design point of a study: its parameter, goal and summary values, response-surface
// values, calculation status and run options, its own project, and the "ps.info" status
// file it writes into that project's folder.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "study/model/goal.h"
#include "study/model/param_value.h"
#include "study/model/solvable_value.h"
#include "study/model/study_context.h"
#include "study/run/project_files.h"
#include "study/run/rsm_lists.h"

class CComputer;
class CReservedComputer;
class CParameter;
class CResultSummaryItem;
namespace MorVANT {
struct Data;
}

/// Calculation states of a scenario.
enum ScenarioStatus : int {
  kNotCalculated = 0,
  kRunning = 1,
  kSolved = 2,
  kStopping = 3,
  kStopped = 4,
  kFailedCode0 = 5,
  kFailedMesh = 6,
  kFailedRefused = 7,
  kFailedStart = 8,
  kFailed = 9,
};

/// What the scenario-table view shows of one scenario.
struct ScenarioRow {
  int status = 0;
  bool recalculate = false, takePreviousResults = false, saveProject = false, closeMonitor = false;
  bool useComputer = false;
  CZNQString computerName;
  boost::optional<int> cpuLimit;
  int active = 0;
  znq_shared_array<CZNQString> parameterTexts;
  znq_shared_array<CZNQString> summaryTexts;
  znq_shared_array<VaristadGoalValue> goalValues;
  VaristadGoalValue criteria{0, {}};
  VaristadGoalValue target{0, {}};
  VaristadGoalValue discrepancy{0, {}};
  znq_shared_array<VaristadGoalValue> rsmItems;
  bool modified = false;
  int paretoPoint = 0;
  CZNQString statusText;
};

/// One row of the scenario table; always held by a shared pointer.
class CScenario {
 public:
  using GoalValues = std::vector<boost::shared_ptr<CGoalValue>>;
  using ParameterValues = std::vector<boost::shared_ptr<CParamValue>>;
  using SummaryValues = std::vector<boost::shared_ptr<CResultSummaryItemValue>>;

  /// Shares the goal and summary values, clones the parameter values, keeps rsmValues; the
  /// first goal value becomes the criterion; run options take the registry defaults.
  CScenario(const GoalValues& goalValues, const ParameterValues& parameterValues,
            const SummaryValues& summaryValues, boost::shared_ptr<rsm::CRsmValueList> rsmValues);
  /// The same with the run options given, without reading the registry: for rows whose
  /// options come from elsewhere (a loaded file), as reading the defaults costs file-system
  /// calls per row.
  CScenario(const GoalValues& goalValues, const ParameterValues& parameterValues,
            const SummaryValues& summaryValues, boost::shared_ptr<rsm::CRsmValueList> rsmValues,
            const StudyRunOptions& options);

  void AddParameterValue(const boost::shared_ptr<CParamValue>& value);
  void AddGoalValue(const boost::shared_ptr<CGoalValue>& value);
  void AddSummaryValue(const boost::shared_ptr<CResultSummaryItemValue>& value);
  void RemoveParameterValue(int index);
  void RemoveGoalValue(int index);
  void RemoveSummaryValue(int index);
  boost::shared_ptr<CParamValue> GetParameterValue(int index) const;
  boost::shared_ptr<CGoalValue> GetGoalValue(int index) const;
  boost::shared_ptr<CResultSummaryItemValue> GetSummaryValue(int index) const;
  std::size_t ParameterCount() const { return parameterValues.size(); }
  std::size_t GoalCount() const { return goalValues.size(); }
  std::size_t SummaryCount() const { return summaryValues.size(); }
  void SetCriteriaValue(const boost::shared_ptr<CGoalValue>& value);
  boost::shared_ptr<CGoalValue> GetCriteriaValue() const { return criteriaValue; }
  /// Replaces the contents of the point's value list (the list object stays).
  void SetRsmValues(const std::vector<boost::shared_ptr<rsm::CRsmValue>>& values);
  /// Keeps source as the one the values were last evaluated from; then, with a name (the
  /// reference arm) and values (the through-flow arms), evaluates the point's value list from
  /// the source's request for them. All or nothing: when the request throws, no value changes
  /// and the error goes on to the caller.
  void SetRsmSource(const std::shared_ptr<rsm::IRsmResultSource>& source, const CZNQString& name,
                    const std::vector<CZNQString>& values);

  /// Empties the status text, stores status; 2 and 4 clear modified.
  void SetStatus(int newStatus);
  /// Drops the computer lease, stores text and status (modified unchanged).
  void SetStatus(int newStatus, const CZNQString& text);
  void MarkStopping();
  bool IsActive() const { return status == kRunning || status == kStopping; }
  bool IsStopping() const { return status == kStopping; }
  bool HasSolvedStatus() const { return status == kSolved || status == kStopped; }
  bool MustCalculate() const { return runOptions.Recalculate || status == kNotCalculated; }
  /// Status 2, or status 4 with some goal or summary value present.
  bool HasResults() const;
  /// Keeps the lease and marks the point running on its computer with its cores.
  void AssignComputer(const std::shared_ptr<CReservedComputer>& lease);
  void SetComputer(bool useComputer, const CZNQString& name);
  void SetCpuLimit(boost::optional<int> limit) { runOptions.CPULimit = limit; }
  void SetRunOptions(const StudyRunOptions& options) { runOptions = options; }
  void ClearComputer();
  void ClearCpuLimit() { runOptions.CPULimit.reset(); }
  void SetHostProject(std::shared_ptr<void> project) { hostProject = std::move(project); }
  bool HasHostProject() const { return static_cast<bool>(hostProject); }
  void SetModified(bool flag) { modified = flag; }
  bool IsModified() const { return modified; }
  void SetId(const CZNQString& text) { id = text; }
  /// The identity text; a new GUID text when there is none or renew is set.
  CZNQString GetId(bool renew = false);
  /// After an edit of the point: forgets results of a finished run; changed tells whether the
  /// status went back to 0.
  void Reset(bool& changed);
  /// Goal, summary and discrepancy values unsolved; the project record dropped.
  void ClearResults();

  void GetRowData(ScenarioRow& row) const;
  /// Equal parameter values (those the filter accepts; all without one).
  bool CompareValues(const boost::shared_ptr<CScenario>& other,
                     const std::function<bool(const boost::shared_ptr<CParameter>&)>& filter) const;
  bool HasSameValues(const boost::shared_ptr<CScenario>& other) const { return CompareValues(other, {}); }
  bool HasSameFeatureValues(const boost::shared_ptr<CScenario>& other) const;
  /// Writes "ps.info" (index, status, pareto; CR LF lines) into the project folder, when the
  /// point has a project whose folder exists; silent otherwise.
  void WritePsInfo(int rowIndex) const;

  /// Keeps the solved 1D records of the scenario (null: none); the run's report and the
  /// experiment export read them.
  void SetArmResults(boost::shared_ptr<MorVANT::Data> records) { armResults = std::move(records); }

  /// The scenario's node of the study tree; false when a parameter value cannot be saved.
  bool Save(CStudySaver& saver, CZNQProjectSettings& node) const;

  int status = kNotCalculated;
  CZNQString statusText;
  StudyRunOptions runOptions;
  ParameterValues parameterValues;
  GoalValues goalValues;
  SummaryValues summaryValues;
  boost::shared_ptr<rsm::CRsmValueList> rsmValues;
  boost::shared_ptr<CGoalValue> criteriaValue;
  boost::shared_ptr<CGoalValue> targetValue;
  boost::shared_ptr<CGoalValue> discrepancyValue;
  bool externalPoint = false;
  std::shared_ptr<CComputer> computer;
  std::shared_ptr<CReservedComputer> lease;  // the cores the running calculation holds
  std::shared_ptr<void> hostProject;
  std::shared_ptr<void> controllerObject;
  std::shared_ptr<void> runJob;
  boost::shared_ptr<CProjectFiles> projectFiles;
  std::shared_ptr<rsm::IRsmResultSource> rsmSource;
  std::shared_ptr<void> configuration;          // the host configuration made for its geometry
  boost::shared_ptr<MorVANT::Data> armResults;  // the solved 1D records of its last import
  bool modified = false;
  CZNQString id;
  int paretoPoint = -1;

 private:
  void RebuildTargetValues();
};

using ScenarioPtr = boost::shared_ptr<CScenario>;

/// The product's registry key (below the current user) that holds the run-option defaults, as
/// the product-dependent functions give it; false when there are none or they give no key.
bool RunOptionRegistryKey(std::wstring& key);
/// Reads a 32-bit registry default; false (flag unchanged) when it is absent.
bool ReadRunOptionDefault(const wchar_t* valueName, bool& flag);
/// Writes a 32-bit registry default 0 or 1; failures are silent.
void WriteRunOptionDefault(const wchar_t* valueName, bool flag);

/// What a scenario is read against: the study's columns as loaded.
struct ScenarioColumns {
  std::vector<boost::shared_ptr<CParameter>> parameters;
  std::vector<boost::shared_ptr<CGoal>> goals;
  std::vector<boost::shared_ptr<CResultSummaryItem>> summaryItems;
  boost::shared_ptr<CGoal> targetGoal;
  std::wstring hostFolder;       // the host project's folder (scenario projects lie below it)
  std::wstring studyFolderName;  // the study's loaded "FolderName"
};

/// One scenario from its node; empty when its values do not match the columns.
ScenarioPtr LoadScenarios(CStudyLoader& loader, const CZNQProjectSettings& node,
                          const ScenarioColumns& columns);
/// Reads "Solved" then "Value"; the result of the last read done.
bool LoadGoalValue(CGoalValue& value, CStudyLoader& loader, const CZNQProjectSettings& node);
