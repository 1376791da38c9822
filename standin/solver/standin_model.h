// The authored stand-in document (`standin.json`, also the project definition `.sproj` with
// the values applied to it): its named parameters as expression variables, its goals with
// their compiled formulas and histories, its faults and solver settings.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/expr/expression.h"

namespace standin {

using Json = nlohmann::ordered_json;

/// A value of the history: a number or a formula over the parameters.
struct HistoryTerm {
  std::shared_ptr<const teq_expr::Program> program;
  double value = 0;
};

/// One goal of the document.
struct GoalModel {
  std::string uuid;
  std::string name;
  int kind = 0;
  std::shared_ptr<const teq_expr::Program> expr;  // the final value g* (first-order)
  bool rc = false;
  HistoryTerm tau, v0;                                      // first-order
  HistoryTerm power, t0;                                    // rc
  std::vector<std::pair<HistoryTerm, HistoryTerm>> stages;  // (R, C)
};

/// One arm of a characterised component: its mass flow (positive into the component) and the
/// temperature of what flows in through it, as formulas.
struct ArmModel {
  std::string name;
  int id = 0;
  int kind = 200;
  double area = 0;
  HistoryTerm mass_flow, temperature;
};

/// The solved state of one arm.
struct ArmState {
  std::string name;
  int id = 0;
  double area = 0, m = 0, p = 0, t = 0, rho = 0, visc = 0, cp = 0, h = 0, ho = 0, k = 0;
};

/// The arms' solved states with the component's contact area and average wall temperature.
struct ArmNetwork {
  std::vector<ArmState> arms;
  double contact_area = 0, ave_wall_temp = 0;
};

/// One scripted fault.
struct FaultModel {
  std::shared_ptr<const teq_expr::Program> when;
  std::string outcome;
  int at = 1;
};

/// Solver timing of the document.
struct SolverSettings {
  int iterations = 20;
  int ms_per_iteration = 0;
  int start_delay_ms = 0;
  double phys_time_step = 1.0;
  /// A file below the run's folder that must exist before the calculation goes on, so that a
  /// caller can hold the run until something it started alongside is ready; empty: no hold.
  std::string start_after_file;
};

/// A loaded document: parameters bound to values, compiled goals and faults.
class StandinModel {
 public:
  /// Reads the document; empty with `error` set when it is malformed, a formula does not
  /// compile or names an ambiguous parameter, or a limit is exceeded.
  static std::optional<StandinModel> FromJson(const Json& doc, std::string& error);

  const Json& doc() const { return doc_; }
  /// Variable names (plain names that occur once, and every "Owner/Name") and their values.
  const std::vector<std::wstring>& names() const { return names_; }
  const std::vector<double>& values() const { return values_; }
  const std::vector<GoalModel>& goals() const { return goals_; }
  const std::vector<FaultModel>& faults() const { return faults_; }
  const std::vector<ArmModel>& arms() const { return arms_; }
  /// The arms' states from a small linear network: every arm but the last takes its mass flow,
  /// the last one closes the mass balance; inflows keep their temperature, all outflows leave
  /// mixed with the heat `armsHeat` (W) added, so that the sum of M·H plus the heat is zero.
  /// Empty when a formula has no value or the document has no arms.
  std::optional<ArmNetwork> SolveArms() const;
  const SolverSettings& solver() const { return solver_; }
  SolverSettings& solver() { return solver_; }

  /// The value of a term with the current parameters; empty when it has none.
  std::optional<double> Value(const HistoryTerm& term) const;
  /// The value of a compiled formula with the current parameters.
  std::optional<double> Value(const teq_expr::Program& program) const;
  /// The final value g* of a goal.
  std::optional<double> FinalValue(const GoalModel& goal) const;
  /// The goal's value at physical time t.
  std::optional<double> ValueAt(const GoalModel& goal, double t) const;
  /// The cell count of the stand-in mesh, from the geometry values.
  std::int64_t CellCount() const;

 private:
  static std::optional<StandinModel> FromCheckedJson(const Json& doc, std::string& error);
  Json doc_;
  std::vector<std::wstring> names_;
  std::vector<double> values_;
  std::vector<GoalModel> goals_;
  std::vector<FaultModel> faults_;
  std::vector<ArmModel> arms_;
  HistoryTerm arms_heat_;
  SolverSettings solver_;
};

/// The geometry values of a project (dimensions and design table), as a tree and as the text,
/// which changes whenever they do, that its hash is of.
Json GeometryJson(const Json& doc);
std::string GeometryText(const Json& doc);
/// A stable 64-bit hash of a text, as 16 hexadecimal digits.
std::string HashText(const std::string& text);
/// The material props of `uuid` in the material tree of `kind`; null when absent.
const Json* FindMaterial(const Json& doc, int kind, const std::string& uuid);
/// True for the target kinds whose value is a material UUID.
inline bool IsMaterialKind(int type) { return type == 1209 || (type >= 1224 && type <= 1226); }

}  // namespace standin
