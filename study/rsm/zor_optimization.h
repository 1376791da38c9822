// The study controller's bridge to the compact-model optimiser: turns a study's scenarios into a
// design space and runs, fits the best response surface of every goal, writes the viewer's model
// file "surface.dat" with response ranges and errors, optimises an objective over the fitted
// surfaces and generates design-of-experiments rows. Results are small codes (0 success).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fileio/project_settings.h"
#include "numerics/cmo_optimizer.h"

/// Objective and linear response constraints of a study (shared with the objective flyout).
struct objective_and_constraints {
  enum objective_type : std::int32_t { minimize = 0, maximize = 1, targets_type = 2 };
  enum bound_type : std::int32_t { lower = 1, upper = 0 };
  struct constraint_defenition {
    std::int32_t type = 0;  ///< 1 lower bound, any other value upper bound
    double bound = 0;
    std::vector<double> weights;  ///< one per goal
  };
  std::int32_t objective = 0;   ///< 0 minimise (and any value but 1 and 2), 1 maximise, 2 targets
  std::vector<double> weights;  ///< one per goal
  std::vector<double> targets;  ///< one per goal
  std::vector<constraint_defenition> constraints;
  std::vector<std::wstring> names;  ///< the response names, one per weight
};

namespace rsm {

/// One parameter column of the study as the optimiser reads it.
struct StudyParameterColumn {
  std::wstring name;
  std::wstring itemName;                    ///< the model item the parameter belongs to
  int variationKind = 5;                    ///< 0 Discrete, 4 MinMax; other kinds are no design parameter
  std::vector<double> listedValues;         ///< base units (MinMax: lower, upper)
  std::function<double(double)> toDisplay;  ///< base to display units (empty: unchanged)
  std::function<double(double)> toBase;     ///< display to base units (empty: unchanged)
};

/// One scenario row.
struct StudyScenario {
  int status = 0;                                 ///< 2 solved
  std::vector<double> parameterValues;            ///< base units, one per column
  std::vector<std::optional<double>> goalValues;  ///< display units; empty: no result
  std::vector<int> goalStates;                    ///< 0 no value, 1 solved, 2 shown but not solved
  bool paretoPoint = false;
};

/// The study's scenario table as the optimiser reads and extends it.
class StudyTable {
 public:
  virtual ~StudyTable() = default;
  virtual const std::vector<StudyParameterColumn>& Parameters() const = 0;
  virtual std::size_t GoalCount() const = 0;
  virtual const std::vector<StudyScenario>& Scenarios() const = 0;
  /// The goal value in base units of goal index.
  virtual double GoalToBase(std::size_t goal, double display) const = 0;
  virtual void InsertScenario(std::size_t row, StudyScenario scenario) = 0;
  virtual void AddScenario(StudyScenario scenario) = 0;
  virtual void SuspendViewRedraw() {}
  virtual void ResumeViewRedraw() {}
};

/// Shows a message box (text, style 16 = error icon).
using MessageHandler = std::function<void(const std::wstring& text, int style)>;

/// The wrapper; one per study controller.
class ZorOptimizer {
 public:
  struct ResponseRange {
    std::string name;
    double min = 1.7976931348623157e308;
    double max = -1.7976931348623157e308;
  };

  /// Starts a new optimiser, builds the design space (mode 1: with the objective); false after
  /// reporting a failure. "Objective" is appended to names.
  bool Prepare(const StudyTable& table, std::shared_ptr<objective_and_constraints> objective,
               std::vector<std::string>& names, const MessageHandler& handler, int mode);
  int ConstructDesignSpace(std::vector<std::string>& names, const StudyTable& table, int mode);
  /// 2 without optimiser, without a weight other than zero, or when a weight list does not hold one
  /// weight per goal.
  int SetObjective(std::shared_ptr<objective_and_constraints> objective);
  int AddRuns(const StudyTable& table, int mode);
  using Run = std::pair<std::vector<double>, std::vector<double>>;
  int AddRun(std::vector<Run>& runs);
  /// Fits; with a folder, writes folder/surface.dat (folder becomes the file's path). The errors,
  /// one per goal. A model file whose appendix cannot be written is removed and folder emptied.
  /// The appendix ends with "Discrete Values": each discrete design parameter's name and the
  /// listed values (display units) its positions 0, 1, ... stand for, for the viewer's axes.
  std::vector<double> CreateBestRsm(std::wstring& folder);
  int OptimizeRsm(StudyTable& table, bool apply);
  int GenerateDoE(StudyTable& table, int count);
  StudyScenario CreateScenarioFromDesign(const StudyTable& table, const std::vector<double>& design) const;

  const std::vector<ResponseRange>& Responses() const { return m_responses; }

 private:
  std::vector<ResponseRange> m_responses;
  /// The discrete design parameters of the design space: name and listed values (display units).
  std::vector<std::pair<std::string, std::vector<double>>> m_discrete;
  std::shared_ptr<objective_and_constraints> m_o;
  std::shared_ptr<ZOR::CMOOptimizer> m_optimizer;
  std::size_t m_goals = 0;
};

/// Shows the message of a code through handler; true when one was shown (any code but 0).
bool ReportRsmResult(int code, const MessageHandler& handler);
/// Logs a non-zero code with the file, line and call text; true when the code is not 0.
bool CheckCall(int code, const char* file, int line, const char* call);

}  // namespace rsm

/// Reads the objective from the children of node; empty when anything is missing or bad.
std::shared_ptr<objective_and_constraints> LoadObjectiveAndConstraints(const CZNQProjectSettings& node);
/// Writes the objective as children of node.
void SaveObjectiveAndConstraints(CZNQProjectSettings& node, const objective_and_constraints& objective);
