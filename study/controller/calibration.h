// The calibration member of a study controller: the calibrated parameter, the measured goal,
// the measured transient read from its file, and one experiment (simulated transient) per
// solved scenario row, computed on the calibration's own task group. Tasks see the closing
// flag; destruction sets it, cancels the group and waits, so no task outlives the study.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <tbb/task_group.h>

#include "study/controller/calibration_setup.h"
#include "study/fileio/project_settings.h"
#include "study/run/scenario.h"

namespace study_run {
class CStudyDefinition;
}
struct objective_and_constraints;

/// A thermal transient as the calibration compares it: the temperature rise over the first
/// sample against physical time (base units).
struct TransientCurve {
  std::vector<double> times;
  std::vector<double> rise;
  bool empty() const { return times.empty(); }
};

/// A measured transient: its curve and the figures its file states.
struct MeasuredTransient {
  TransientCurve curve;
  double power = 0;               ///< heating power, W (0 when the file does not say)
  double initialTemperature = 0;  ///< K, the first sample
  double measurementTime = 0;     ///< the span of the samples
};

/// Reads a transient text file: optional "key<TAB>value" lines ("Power"), then a header whose
/// TAB-separated fields name "PhysTime" and "Value" (in any position), then one record per
/// line. Times must not decrease and every number must be finite; at most a million records.
/// False with the reason when the file cannot be read or is malformed.
bool ReadTransientFile(const std::filesystem::path& path, MeasuredTransient& out, std::wstring& why);

/// The file name the solver gives a goal's history below "Goals.DAT".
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

class CCalibration : public ICalibrationSetup {
 public:
  CCalibration();
  /// Sets the closing flag, cancels the group and waits until every task has finished.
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

  /// Runs task in the group; nothing once closing. The task may read IsClosing to stop early.
  void RunTask(std::function<void()> task);
  bool IsClosing() const { return m_closing->load(); }
  /// Waits for the tasks started so far.
  void Wait();

  /// The measurement time the host project gives (0 until set); a run needs it positive.
  double measurementTime = 0.0;
  /// The host's initial temperature (K), shown in the pane.
  double hostInitialTemperature = 0.0;

  /// The measurement file and how it is placed, kept in the study's "Calibration" node.
  struct Measurement {
    double extent = 0;  ///< used only when 0 < extent < the largest double
    double fileOffset = 0;
    std::wstring experimentFile;
    double baseOffset = 0;
  };
  Measurement measurement;
  /// The "Calibration" node of the study settings.
  CZNQProjectSettings SaveSettings() const;
  /// The node with the measurement's place relative to basePath and the pane's extent.
  CZNQProjectSettings SaveSettings(IZNQParametricStudyFlyoutCalibration* flyout,
                                   const std::wstring& basePath);
  /// Reads a "Calibration" node into out; false (out unchanged) when a key is missing or a
  /// value is not finite. An extent outside (0, largest double) reads as 0 (not used).
  static bool ReadSettings(const CZNQProjectSettings& node, Measurement& out);
  /// Applies a read node: the extent to the pane, the measurement file found again (also when
  /// moved along with the host project) and loaded. Nothing without pane or converter.
  void LoadSettings(const Measurement& read, IZNQParametricStudyFlyoutCalibration* flyout,
                    const UnitsConverterPtr& converter, const std::wstring& basePath);

  /// The measurement file's path (empty until one was chosen or loaded).
  const std::wstring& MeasurementPath() const { return m_measurementPath; }
  void SetMeasurementPath(const std::wstring& path) { m_measurementPath = path; }
  bool HasMeasuredCurves() const { return !m_measured.curve.empty(); }
  const MeasuredTransient& Measured() const { return m_measured; }
  /// Reads the measurement file and shows its figures; false (nothing changed) when unreadable.
  bool LoadMeasurement(IZNQParametricStudyFlyoutCalibration* flyout, const UnitsConverterPtr& converter);
  /// Shows the calibrated value, the host's initial temperature and the measurement time.
  void UpdateFlyout(IZNQParametricStudyFlyoutCalibration* flyout, const UnitsConverterPtr& converter);
  /// Recomputes every solved row's curve in one background task; nothing without flyout or rows.
  void UpdateAllScenarios(IZNQParametricStudyFlyoutCalibration* flyout);
  /// Cuts the objective's response lists to the calibration's two criteria.
  static void TrimObjective(objective_and_constraints* objective);
  /// True when the study can be run; otherwise message lists what is missing.
  bool Validate(std::wstring& message) const;
  /// The calibrated study parameter (may be empty).
  boost::shared_ptr<CParameter> CalibratedParameter() const { return m_calibrated; }
  /// The goal history of a scenario's measured goal (empty without scenario or folder).
  std::filesystem::path GoalHistoryPath(const CScenario& scenario) const;
  /// Forgets the study it calibrated (parameters, measured goal, measurement, experiments);
  /// the host's values stay. Used when another study is loaded.
  void ResetStudy();
  /// Rows with an experiment, ascending, and one experiment's curve.
  std::vector<int> ExperimentRows() const;
  const TransientCurve* ExperimentCurve(int row) const;

  // ICalibrationSetup
  bool HasCalibratedStudyParameter() const override { return static_cast<bool>(m_calibrated); }
  bool HasCalibratedHostParameter() const override { return static_cast<bool>(m_hostParameter); }
  void SetCalibrationParameter(const boost::shared_ptr<CParameter>& parameter) override {
    m_hostParameter = parameter;
  }
  void EnsureCalibrationParameter() override;
  CZNQString GetMeasuredGoalName() const override { return m_measuredGoalName; }
  void SetMeasuredGoalName(const CZNQString& name) override { m_measuredGoalName = name; }
  void AddScenario(const boost::shared_ptr<CScenario>& scenario, int row,
                   IZNQParametricStudyFlyoutCalibration* flyout) override;
  void UpdateScenario(const boost::shared_ptr<CScenario>& scenario, int row,
                      IZNQParametricStudyFlyoutCalibration* flyout) override;
  void RemoveScenario(int row, IZNQParametricStudyFlyoutCalibration* flyout) override;
  void OpenMeasurementFile(IZNQParametricStudyFlyoutCalibration* flyout,
                           const UnitsConverterPtr& converter) override;
  void BuildCurves(IZNQParametricStudyUI* view, const znq_shared_array<int>& experiments, bool flag) override;

 private:
  struct Experiment {
    int row = 0;
    TransientCurve curve;
    std::vector<double> designValues;
  };
  /// What a background task needs, copied on the UI thread before it starts.
  struct Job {
    ScenarioPtr scenario;
    int row = 0;
    std::filesystem::path history;
  };
  Job MakeJob(const ScenarioPtr& scenario, int row) const;
  static bool Compute(const Job& job, Experiment& out);
  /// Posts finished experiments to the UI thread; dropped once the calibration is gone.
  void Deliver(std::vector<Experiment> done, IZNQParametricStudyFlyoutCalibration* flyout);
  void Apply(std::vector<Experiment>& done, IZNQParametricStudyFlyoutCalibration* flyout);
  int PositionOf(int row) const;
  CZNQString NameOf(int row) const;
  void RenameFrom(int position, IZNQParametricStudyFlyoutCalibration* flyout);

  std::shared_ptr<std::atomic<bool>> m_closing = std::make_shared<std::atomic<bool>>(false);
  study_run::CStudyDefinition* m_definition = nullptr;
  CScenarioTable* m_table = nullptr;
  boost::shared_ptr<CParameter> m_calibrated;
  boost::shared_ptr<CParameter> m_hostParameter;
  CZNQString m_measuredGoalName;
  std::wstring m_measurementPath;
  MeasuredTransient m_measured;
  std::map<int, Experiment> m_experiments;  // by row
  tbb::task_group m_tasks;
};
