// The calibration member of a study controller: the calibrated parameter, the measured goal,
// the measured transient and its curves, and one experiment (the curves of a solved scenario's
// simulated transient) per solved row, computed on the calibration's own task group. Tasks see
// the stopping flag; destruction sets it, cancels the group and waits, so no task outlives the
// study, and results still queued for the UI thread find the flag's owner gone and do nothing.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>


#include "study/controller/calibration_criteria.h"
#include "study/controller/calibration_setup.h"
#include "study/controller/calibration_transient.h"
#include "fileio/project_settings.h"
#include "study/run/scenario.h"

namespace study_run {
class CStudyDefinition;
}
class CParamValue;

/// The file name the solver gives a goal's history below "Goals.DAT" (no separators, no "..").
std::wstring GoalHistoryFileName(const std::wstring& goalName);

/// Components of two paths after their shared leading run, as the settings keep them.
struct RelativeOffsets {
  long long fileOffset = 0;
  std::wstring file;
  long long baseOffset = 0;
};
RelativeOffsets ComputeRelativeOffsets(const std::wstring& base, const std::wstring& file);
/// The stored file when it exists; else the same tail below the base path's moved root; else empty.
std::wstring ResolveMovedFile(const std::wstring& base, const RelativeOffsets& offsets);
/// Position of the k-th "\" or "/" from the end (scanning down to position 1); 0 when there are
/// fewer or s is shorter than 2; the length of s for k 0.
std::size_t FindSeparatorFromEnd(const std::wstring& s, long long k);
/// x * 1000 with three decimals and " μs": 0.0025 gives "2.500 μs".
CZNQString FormatMicroseconds(double x);
/// x in the display units of the value's numeric parameter; x unchanged otherwise.
double ToParameterDisplayUnits(const boost::shared_ptr<CParamValue>& value, double x);

/// One solved scenario's simulated transient as the calibration shows and judges it.
struct ExperimentEntry {
  const wchar_t* caption = L"";  ///< module text, lives as long as the module
  TransientCurves curves;
  znq_shared_array<double> parameterValues;  ///< design coordinates
  int scenarioIndex = 0;
  /// The scenario the curves belong to, so that results computed while rows moved find its row.
  boost::weak_ptr<CScenario> scenario;
};

/// One row of the calibration's fit table: design coordinates and the two criteria.
struct ExperimentFit {
  std::vector<double> designValues;
  std::vector<double> criteria;
};

/// Options of a model export: kind 1 Foster or 2 Cauer, stage count, target folder; all zero
/// and empty when the user cancelled.
struct ExportOptions {
  int modelKind = 0;
  int stageCount = 0;
  std::wstring folder;
};
/// Asks the view's folder picker for the target folder, the stage count and the model kind.
ExportOptions AskExportOptions(IZNQParametricStudyUI* ui);
/// True when the export must stop: target exists, the question is still to be asked (ask is
/// then cleared for the rest of the export) and the user answers No.
bool ConfirmOverwrite(IZNQParametricStudyUI* ui, const std::wstring& target, bool& ask);

class CCalibration : public ICalibrationSetup {
 public:
  CCalibration();
  /// Sets the stopping flag, cancels the group and waits until every task has finished.
  ~CCalibration() noexcept override;
  CCalibration(const CCalibration&) = delete;
  CCalibration& operator=(const CCalibration&) = delete;

  /// The study the calibration works on (its definition and table); called once by the owner.
  void Bind(study_run::CStudyDefinition* definition, CScenarioTable* table) {
    m_definition = definition;
    m_table = table;
  }
  /// Asks the user for a measurement file (initial path given); empty when cancelled.
  std::function<std::wstring(const std::wstring& initial)> chooseFile;

  /// Runs task in the group; nothing once stopping. The task may read IsStopping to end early.
  void RunTask(std::function<void()> task) {
    if (!m_stopping->load() && task) Spawn(std::move(task));
  }
  bool IsStopping() const { return m_stopping->load(); }
  /// Waits for the tasks started so far.
  void Wait();

  /// The host project's transient time (0 until set); a run needs it positive.
  double transientTime = 0.0;
  /// The host's initial temperature (base units): the first point of every simulated transient.
  double hostInitialTemperature = 0.0;
  void SetHostInitialTemperature(double value) { hostInitialTemperature = value; }
  void SetTransientTime(double value) { transientTime = value; }

  /// The "Calibration" node of the study settings as read.
  struct Measurement {
    double extent = 0;  ///< used only when 0 < extent < the largest double
    long long fileOffset = 0;
    std::wstring experimentFile;
    long long baseOffset = 0;
  };
  /// The node with the measurement's place relative to basePath and the pane's extent.
  CZNQProjectSettings SaveCalibrationSettings(IZNQParametricStudyFlyoutCalibration* flyout,
                                              const std::wstring& basePath) const;
  /// Reads a node: missing keys read as 0 or empty, an extent out of range as 0; false (out
  /// unchanged) for a negative offset.
  static bool ReadSettings(const CZNQProjectSettings& node, Measurement& out);
  /// Applies a read node: the extent to the pane, the measurement found again (also when moved
  /// along with the host project) and loaded. Nothing without pane or converter.
  void LoadCalibrationSettings(const Measurement& read, IZNQParametricStudyFlyoutCalibration* flyout,
                               const UnitsConverterPtr& converter, const std::wstring& basePath);

  const std::wstring& MeasurementPath() const { return m_measurementPath; }
  void SetMeasurementPath(const std::wstring& path) { m_measurementPath = path; }
  bool HasMeasuredCurves() const { return !m_measuredCurves.empty(); }
  const TransientCurves& MeasuredCurves() const { return m_measuredCurves; }
  const InitialCorrection& Correction() const { return m_correction; }
  double MeasuredPower() const { return m_measuredPower; }
  double MeasuredInitialTemperature() const { return m_measuredInitialTemperature; }
  double MeasurementTime() const { return m_measurementTime; }
  /// Loads the measurement file and shows its figures; false (nothing changed) when unreadable.
  /// A changed correction recomputes every experiment.
  bool LoadMeasurement(IZNQParametricStudyFlyoutCalibration* flyout, const UnitsConverterPtr& converter);
  /// Shows the calibrated value, the host's initial temperature and the transient time.
  void UpdateFlyout(IZNQParametricStudyFlyoutCalibration* flyout, const UnitsConverterPtr& converter);
  /// True when the study can be run; otherwise message lists what is missing.
  bool Validate(std::wstring& message) const;
  boost::shared_ptr<CParameter> CalibratedParameter() const { return m_calibrated; }
  double GetCalibratedValue();
  /// The calibrated quantity of one scenario (its value of the calibrated type).
  double GetScenarioCalibratedValue(const CScenario& scenario);
  /// The scenario's history of the measured goal (empty without scenario, folder or goal name).
  std::wstring GetGoalHistoryPath(const CScenario& scenario);
  /// Forgets the study it calibrated; the host's values stay. Used when another study is loaded.
  void ResetStudy();

  // Experiments, kept in step with the scenario table.
  struct Found {
    int position = 0;
    bool found = false;
    std::list<ExperimentEntry>::iterator place;
  };
  Found FindExperiment(int index);
  int UpsertExperiment(const ExperimentEntry& entry);
  std::pair<int, std::list<ExperimentEntry>::iterator> ShiftExperimentsForInsert(int index);
  Found RemoveExperimentIndex(int index);
  void InsertExperiment(const ScenarioPtr& scenario, int index, IZNQParametricStudyFlyoutCalibration* flyout);
  void RemoveExperiment(int index, IZNQParametricStudyFlyoutCalibration* flyout);
  void RecomputeExperiment(const ScenarioPtr& scenario, int index,
                           IZNQParametricStudyFlyoutCalibration* flyout);
  void RecomputeAllExperiments(IZNQParametricStudyFlyoutCalibration* flyout);
  void ApplyExperimentResults(std::vector<ExperimentEntry>& entries,
                              IZNQParametricStudyFlyoutCalibration* flyout);
  const std::list<ExperimentEntry>& Experiments() const { return m_experiments; }
  /// Rows with an experiment, ascending, and one experiment's curves (null without one).
  std::vector<int> ExperimentRows() const;
  const TransientCurves* ExperimentCurves(int row) const;

  /// Writes the chosen rows' transients, and the measurement's, as SPICE models (".sp").
  void ExportModels(IZNQParametricStudyUI* ui, CScenarioTable& table, const znq_shared_array<int>& rows,
                    bool includeMeasured);

  // ICalibrationSetup
  bool HasCalibratedParameter() const override { return static_cast<bool>(m_calibrated); }
  bool HasHostCalibrationParameter() const override { return static_cast<bool>(m_hostParameter); }
  void SetCalibrationParameter(const boost::shared_ptr<CParameter>& parameter) override {
    m_hostParameter = parameter;
  }
  void EnsureCalibrationParameter() override;
  CZNQString GetMeasuredGoalName() const override { return m_measuredGoalName; }
  void SetMeasuredGoalName(const CZNQString& name) override {
    if (&name != &m_measuredGoalName) m_measuredGoalName = name;
  }
  void AddScenario(const ScenarioPtr& scenario, int row,
                   IZNQParametricStudyFlyoutCalibration* flyout) override {
    InsertExperiment(scenario, row, flyout);
  }
  void UpdateScenario(const ScenarioPtr& scenario, int row,
                      IZNQParametricStudyFlyoutCalibration* flyout) override {
    RecomputeExperiment(scenario, row, flyout);
  }
  void RemoveScenario(int row, IZNQParametricStudyFlyoutCalibration* flyout) override {
    RemoveExperiment(row, flyout);
  }
  void BrowseMeasurement(IZNQParametricStudyFlyoutCalibration* flyout,
                         const UnitsConverterPtr& converter) override;
  /// Draws the chosen experiments (list positions) and, when asked, the measurement into the
  /// calibration chart; nothing when the panel has no chart.
  void BuildCurves(IZNQParametricStudyUI* view, const znq_shared_array<int>& experiments,
                   bool includeMeasured) override;

 private:
  /// What one experiment's task needs, taken on the UI thread before it starts, so that tasks
  /// read nothing the UI thread changes.
  struct Job {
    ScenarioPtr scenario;
    int index = 0;
    std::wstring history;
    double power = 0;
    const wchar_t* caption = L"";
    znq_shared_array<double> parameterValues;
  };
  bool MakeJob(const ScenarioPtr& scenario, int index, Job& job);
  /// Fills an entry from a job's goal history; runs on a worker thread with copies of the host
  /// temperature and the correction.
  static bool GetScenarioCurve(const Job& job, double initialTemperature, const InitialCorrection& correction,
                               ExperimentEntry& entry);
  void Post(std::vector<ExperimentEntry> entries, IZNQParametricStudyFlyoutCalibration* flyout);
  /// Starts a task of the group, and waits for every task started; the only ways to the group.
  void Spawn(std::function<void()> task);
  void WaitTasks();
  static CZNQString NameOf(const ExperimentEntry& e);
  void RenameFrom(int position, std::list<ExperimentEntry>::iterator place,
                  IZNQParametricStudyFlyoutCalibration* flyout);

  std::shared_ptr<std::atomic<bool>> m_stopping = std::make_shared<std::atomic<bool>>(false);
  study_run::CStudyDefinition* m_definition = nullptr;
  CScenarioTable* m_table = nullptr;
  std::wstring m_measurementPath;
  InitialCorrection m_correction;
  TransientCurves m_measuredCurves;
  std::list<ExperimentEntry> m_experiments;
  CZNQString m_measuredGoalName;
  boost::shared_ptr<CParameter> m_calibrated;
  boost::shared_ptr<CParameter> m_hostParameter;
  double m_measuredPower = 0;
  double m_measuredInitialTemperature = 0;
  double m_measurementTime = 0;
  // The worker tasks' group; oneTBB stays out of this widely included header.
  struct TaskGroup;
  std::unique_ptr<TaskGroup> m_tasks;
};

/// The fit table of the calibration's response-surface optimisation, one row per experiment;
/// empty without pane, converter or measurement (the user is asked for one first).
std::vector<ExperimentFit> ComputeExperimentFits(CCalibration& calibration, CScenarioTable& table,
                                                 IZNQParametricStudyFlyoutCalibration* flyout,
                                                 const UnitsConverterPtr& converter);
