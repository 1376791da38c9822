// The results a calculation leaves for the results panels, in "panel_results.json" beside the
// other result files: the values at the probe points (with their history), the parameters over
// chosen surfaces (with integrals and history), the values along a sketch line for XY plots,
// particle trajectories per injection, and the goals' histories. Values are in base SI units.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "standin/solver/result_files.h"
#include "standin/solver/standin_model.h"

namespace standin {

struct PanelParameter {
  std::string name;
  int kind = 0;  ///< the units kind of the values
};

struct ProbePoint {
  std::string name;
  double x = 0, y = 0, z = 0;
  std::vector<double> values;               ///< one per point parameter
  std::vector<std::vector<double>> history;  ///< per time step: one value per parameter
};

struct SurfaceResult {
  std::string name;
  std::vector<double> values;  ///< one per surface parameter
};

struct XYSeries {
  std::string name;
  int kind = 0;
  std::vector<double> values;  ///< one per abscissa sample
};

struct Trajectory {
  std::vector<double> x, y, z;  ///< the points; empty arrays when the solver kept only the start
  double startX = 0, startY = 0, startZ = 0;
  double length = 0, time = 0;
  int end = 0;  ///< 1 left the domain, 2 stuck to a wall
};

struct Injection {
  std::string name, display;
  int status = 0;  ///< 0 trajectories available, 2 not calculated
  std::vector<Trajectory> trajectories;
};

struct PanelResults {
  std::vector<double> times;  ///< the physical times of the history steps
  std::vector<PanelParameter> pointParameters;
  std::vector<ProbePoint> points;
  std::vector<PanelParameter> surfaceParameters;
  std::vector<SurfaceResult> surfaces;
  std::vector<std::vector<double>> surfaceHistory;  ///< per step: the first parameter of each surface
  std::string sketch;
  std::vector<double> curveLength;
  std::vector<XYSeries> xy;
  std::vector<Injection> injections;
  std::vector<std::string> goalNames;
  std::vector<int> goalKinds;
  std::vector<int> goalSteps;
  std::vector<std::vector<double>> goalValues;  ///< per goal: one value per step
};

inline constexpr const char* kPanelResultsFile = "panel_results.json";

/// The results of a solved model, derived from its geometry and goals.
PanelResults MakePanelResults(const StandinModel& model, const std::vector<GoalResult>& goals);
/// Writes them to folder/panel_results.json (atomically).
bool WritePanelResults(const std::filesystem::path& folder, const PanelResults& results);
/// Reads the file's text; empty with `error` set when it is not a panel results document
/// (wrong shapes, sizes that disagree, more than the limits allow).
std::optional<PanelResults> ParsePanelResults(const std::string& text, std::string& error);
std::optional<PanelResults> ReadPanelResults(const std::filesystem::path& folder, std::string& error);

}  // namespace standin
