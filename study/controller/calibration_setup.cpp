// Calibration set-up and the calibration pane's row handlers.
#include "study/controller/calibration_setup.h"

#include <set>

#include <boost/signals2/connection.hpp>

#include "study/model/goal.h"
#include "study/model/parameter.h"
#include "study/run/scenario_table.h"

namespace fs = std::filesystem;

CZNQString FirstMeasuredGoalName(const std::vector<boost::shared_ptr<CGoal>>& goals) {
  for (const auto& goal : goals)
    if (goal && goal->GetUnitKind() == calibration_value::kMeasuredGoalUnits) return goal->GetName();
  return {};
}

// A failed host request does not end the set-up: the study parameter and the measured goal are
// still seen to, and the failure is what the caller gets back.
HostRequestResult InitCalibration(VaristadMode mode, ICalibrationSetup& calibration, CHostDataReader& reader,
                                  HostDataContext& context,
                                  const std::vector<boost::shared_ptr<CGoal>>& goals) {
  HostRequestResult result;
  if (mode != modeCalibration) return result;
  if (!calibration.HasCalibratedParameter()) {
    if (!calibration.HasHostCalibrationParameter()) {
      std::vector<boost::shared_ptr<CParameter>> read;
      std::set<boost::shared_ptr<CParameter>> mains;
      result = RunHostRequest(
          reader, context, L"CAL", host_request::kFeatureParameters,
          [&](const fs::path& file) { return reader.ReadHostParameterFile(file, read, mains); });
      if (result.ok()) {
        for (const auto& parameter : read) {
          // Stops at the first match, so of the types 501, 504, 504 the second entry is chosen;
          // null entries are passed over.
          if (parameter && parameter->Type == calibration_value::kCalibratedParameterType) {
            calibration.SetCalibrationParameter(parameter);
            break;
          }
        }
      }
    }
    // Reached with a host parameter that was already there, one just chosen, or none at all when
    // the request failed or found no match.
    calibration.EnsureCalibrationParameter();
  }
  if (calibration.HasMeasuredGoalName()) return result;
  const CZNQString measured = FirstMeasuredGoalName(goals);
  // Without a matching goal the name stays unset, so a later call searches again.
  if (!measured.IsEmpty()) calibration.SetMeasuredGoalName(measured);
  return result;
}

void OpenCalibrationMeasurement(ICalibrationSetup& calibration, const UnitsConverterPtr& converter,
                                const std::function<UnitsConverterPtr()>& onUnitsChanged,
                                IZNQParametricStudyFlyoutCalibration* flyout) {
  UnitsConverterPtr units = converter;
  // The callback may be empty or return null itself; BrowseMeasurement then gets null units and
  // does nothing.
  if (!units && onUnitsChanged) units = onUnitsChanged();
  calibration.BrowseMeasurement(flyout, units);
}

CCalibrationRowHandlers::CCalibrationRowHandlers(CScenarioTable& table, ICalibrationSetup& calibration,
                                                 ModeSource mode, FlyoutSource flyout)
    : m_table(table), m_calibration(calibration), m_mode(std::move(mode)), m_flyout(std::move(flyout)) {
  // Rows appended at the end (generated experiments) are new rows as much as inserted ones.
  m_connections.emplace_back(
      table.ConnectScenarioAdded([this](int row) { OnCalibrationScenarioInserted(row); }));
  // The slots capture this, and the scoped connections end them with the object. The table and the
  // calibration are held by reference and must stay alive while rows can still change.
  m_connections.emplace_back(
      table.ConnectScenarioInserted([this](int row) { OnCalibrationScenarioInserted(row); }));
  m_connections.emplace_back(
      table.ConnectScenarioChanged([this](int row) { OnCalibrationScenarioChanged(row); }));
  m_connections.emplace_back(
      table.ConnectScenarioRemoved([this](int row) { OnCalibrationScenarioRemoved(row); }));
}

// Defaulted here, where the Boost connection header is included. m_connections is declared last
// and so destroyed first: the slots are cut off before the mode and flyout sources they call go
// away.
CCalibrationRowHandlers::~CCalibrationRowHandlers() = default;

void CCalibrationRowHandlers::OnCalibrationScenarioInserted(int row) {
  if (Active()) m_calibration.AddScenario(m_table.GetScenario(row), row, Flyout());
}

void CCalibrationRowHandlers::OnCalibrationScenarioChanged(int row) {
  if (Active()) m_calibration.UpdateScenario(m_table.GetScenario(row), row, Flyout());
}

// Works from the row index alone; unlike the other two handlers it asks the table for no scenario.
void CCalibrationRowHandlers::OnCalibrationScenarioRemoved(int row) {
  if (Active()) m_calibration.RemoveScenario(row, Flyout());
}
