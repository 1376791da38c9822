// The controller's side of a calibration study: choosing the calibrated host parameter from the
// host's parameter file and the measured goal from the study's goals, keeping the calibration
// pane in step with the scenario rows, and opening a measurement file with the study's units.
#pragma once

#include <functional>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/base/signals_fwd.h"
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "study/controller/host_requests.h"

class CGoal;
class CParameter;
class CScenario;
class CScenarioTable;
class IZNQParametricStudyFlyoutCalibration;
class IZNQParametricStudyUI;

/// Host type of the parameter a calibration calibrates, and units kind of the measured goal.
namespace calibration_value {
inline constexpr int kCalibratedParameterType = 504;
inline constexpr int kMeasuredGoalUnits = 20;
}  // namespace calibration_value

/// What the set-up asks of the study's calibration object, which owns the chosen parameter,
/// the measured goal and the curves (bound to the study's definition and scenario table).
class ICalibrationSetup {
 public:
  virtual ~ICalibrationSetup() = default;
  virtual bool HasCalibratedParameter() const = 0;
  virtual bool HasHostCalibrationParameter() const = 0;
  /// The calibrated host parameter (empty clears it).
  virtual void SetCalibrationParameter(const boost::shared_ptr<CParameter>& parameter) = 0;
  /// Finds or adds the study parameter for the calibrated host parameter.
  virtual void EnsureCalibrationParameter() = 0;
  /// Empty while not set.
  virtual CZNQString GetMeasuredGoalName() const = 0;
  bool HasMeasuredGoalName() const { return !GetMeasuredGoalName().IsEmpty(); }
  virtual void SetMeasuredGoalName(const CZNQString& name) = 0;
  /// Each does nothing when the flyout is null (the first two also for an empty scenario).
  virtual void AddScenario(const boost::shared_ptr<CScenario>& scenario, int row,
                           IZNQParametricStudyFlyoutCalibration* flyout) = 0;
  virtual void UpdateScenario(const boost::shared_ptr<CScenario>& scenario, int row,
                              IZNQParametricStudyFlyoutCalibration* flyout) = 0;
  virtual void RemoveScenario(int row, IZNQParametricStudyFlyoutCalibration* flyout) = 0;
  /// Asks the user for the measurement file and loads it; nothing without converter or flyout.
  virtual void BrowseMeasurement(IZNQParametricStudyFlyoutCalibration* flyout,
                                 const UnitsConverterPtr& converter) = 0;
  /// Draws the chosen experiments' curves into the calibration tab's chart.
  virtual void BuildCurves(IZNQParametricStudyUI* view, const znq_shared_array<int>& experiments,
                           bool flag) = 0;
};

/// The name of the first goal of the measured units kind; empty when there is none.
CZNQString FirstMeasuredGoalName(const std::vector<boost::shared_ptr<CGoal>>& goals);

/// Makes sure a calibration study has its calibrated parameter and measured goal. Outside
/// mode 5 nothing happens. Without a calibrated study parameter and host parameter the host
/// is asked for its parameters (a private "CAL" file, request 1, deleted on every path) and
/// the first of the calibrated type, in file order, is chosen; the calibration then makes
/// sure of its study parameter. A measured goal already set is kept. Returns how the host
/// request ended when one was made (Done otherwise).
HostRequestResult InitCalibration(VaristadMode mode, ICalibrationSetup& calibration, CHostDataReader& reader,
                                  HostDataContext& context,
                                  const std::vector<boost::shared_ptr<CGoal>>& goals);

/// The calibration tab's open-measurement command: without units the host's are asked for
/// first (onUnitsChanged), then the calibration opens the file with what there is.
void OpenCalibrationMeasurement(ICalibrationSetup& calibration, const UnitsConverterPtr& converter,
                                const std::function<UnitsConverterPtr()>& onUnitsChanged,
                                IZNQParametricStudyFlyoutCalibration* flyout);

/// Keeps the calibration pane in step with the scenario rows while the study is in mode 5:
/// rows added or inserted, changed and removed reach the calibration with the pane of the
/// moment. Disconnects when destroyed.
class CCalibrationRowHandlers {
 public:
  using ModeSource = std::function<VaristadMode()>;
  using FlyoutSource = std::function<IZNQParametricStudyFlyoutCalibration*()>;

  CCalibrationRowHandlers(CScenarioTable& table, ICalibrationSetup& calibration, ModeSource mode,
                          FlyoutSource flyout);
  ~CCalibrationRowHandlers();

  void OnCalibrationScenarioInserted(int row);
  void OnCalibrationScenarioChanged(int row);
  void OnCalibrationScenarioRemoved(int row);

 private:
  bool Active() const { return m_mode && m_mode() == modeCalibration; }
  IZNQParametricStudyFlyoutCalibration* Flyout() const { return m_flyout ? m_flyout() : nullptr; }

  CScenarioTable& m_table;
  ICalibrationSetup& m_calibration;
  ModeSource m_mode;
  FlyoutSource m_flyout;
  std::vector<boost::signals2::scoped_connection> m_connections;
};
