// The study controller's bridge to the compact-model optimiser.
#include "study/rsm/zor_optimization.h"
#include "platform/base/text.h"

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>

#include "platform/base/product_log.h"
#include "numerics/zor_log.h"
#include "numerics/zor_log_file.h"
#include "study/rsm/rsm_strings.h"
#include "study/rsm/text_helpers.h"

namespace rsm {
namespace {

// Machine epsilon of double. AlmostEqual scales it into a tolerance, while CopyWeights uses it
// unscaled as the limit up to which a weight counts as zero.
constexpr double kTiny = 2.220446049250313e-16;

// True when the call failed, so a caller can return its own code directly from the if. The macro
// is needed to capture the caller's file, line and call text for the log.
#define ZOR_CHECK(call) CheckCall((call), __FILE__, __LINE__, #call)

// The tolerance grows with the larger magnitude but has a floor: near 1000 it is about 2.2e-13,
// and for values within -1 to 1 it stays at 2.2e-16.
bool AlmostEqual(double a, double b) {
  return std::fabs(a - b) <= std::max({std::fabs(a), std::fabs(b), 1.0}) * kTiny;
}

// Copies array over the front of list (as much of it as list holds); true when one of the copied
// weights is other than zero.
bool CopyWeights(const std::vector<double>& array, std::vector<double>& list) {
  bool any = false;
  for (std::size_t i = 0; i < array.size() && i < list.size(); ++i) {
    list[i] = array[i];
    if (std::fabs(array[i]) > kTiny) any = true;
  }
  return any;
}

double ToParameterDisplayUnits(const StudyParameterColumn& c, double v) {
  return c.toDisplay ? c.toDisplay(v) : v;
}
double ToParameterBaseUnits(const StudyParameterColumn& c, double v) { return c.toBase ? c.toBase(v) : v; }

// A goal value of a row in display units; NaN without a result.
double GoalValueInDisplayUnits(const std::optional<double>& value) {
  // NaN makes a missing result and a stored NaN look alike, so AddRuns needs a single test to drop
  // the row.
  return value ? *value : std::numeric_limits<double>::quiet_NaN();
}

// The number in the base units of the goal.
double GoalValueToBaseUnits(const StudyTable& table, std::size_t goal, double number) {
  return table.GoalToBase(goal, number);
}

// Keeps LC_NUMERIC at "C" for its lifetime.
class CNumericLocale {
 public:
  CNumericLocale() {
    // With a null locale, setlocale only queries. The text is copied at once because the next
    // setlocale call may overwrite the returned buffer.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    saved_ = old ? old : "C";
    std::setlocale(LC_NUMERIC, "C");
  }
  ~CNumericLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }

 private:
  std::string saved_;
};

void LogText(int level, const std::string& text) { platform::WriteProductLog(level, std::string_view(text)); }

}  // namespace

bool CheckCall(int code, const char* file, int line, const char* call) {
  if (code == 0) return false;
  std::ostringstream s;
  s << file << "(" << line << "): error " << code << ": " << call << "\n";
  LogText(1, s.str());
  return true;
}

bool ReportRsmResult(int code, const MessageHandler& handler) {
  const unsigned c = static_cast<unsigned>(code);
  if (c == 0) return false;
  // Codes without a branch below, such as 7 for a failed optimiser call, keep this general
  // message. A negative code becomes a large unsigned number and ends here too.
  int id = rsm_strings::kRsmOptimiserFailed;
  if (c == 1 || c == 2)
    id = rsm_strings::kRsmBadInput;
  else if (c == 3)
    id = rsm_strings::kRsmNoGoal;
  else if (c == 4 || c == 6)
    id = rsm_strings::kRsmTooFewRuns;
  else if (c == 5)
    id = rsm_strings::kRsmDoeFailed;
  // An empty handler only suppresses the message; the code still counts as a failure for the
  // caller.
  if (handler) handler(RsmString(id), 16);
  return true;
}

// The order of the steps matters: the optimiser must exist before the design space is built, and
// SetObjective compares its weight counts with m_goals, which ConstructDesignSpace sets. Modes
// other than 1 end after the design space and set no objective.
bool ZorOptimizer::Prepare(const StudyTable& table, std::shared_ptr<objective_and_constraints> objective,
                           std::vector<std::string>& names, const MessageHandler& handler, int mode) {
  static ZNQZORLogFile* log = new ZNQZORLogFile();  // lives until the process ends
  zorLogSink = log;
  zorLogMask = 0;
  m_optimizer = std::make_shared<ZOR::CMOOptimizer>();
  // The model file separates fields by ';' and records by lines: a name holding either is named
  // to the user instead of failing deep in the fit.
  std::vector<std::wstring> given;
  // The response names arrive as UTF-8 and are decoded so that the check and the message work on
  // wide text.
  for (const auto& name : names) given.push_back(UTF8Decode(name));
  // Parameters are checked in the composed form that ConstructDesignSpace hands on, for example
  // "Width(Plate)", so a separator in the item name is found as well.
  for (const auto& c : table.Parameters()) given.push_back(c.name + L"(" + c.itemName + L")");
  for (const auto& name : given)
    if (name.find_first_of(L";\r\n") != std::wstring::npos) {
      std::wstring text = RsmString(rsm_strings::kRsmNameNotWritable);
      // Replaces the first %s only; a message text without one is shown as it is.
      if (const auto at = text.find(L"%s"); at != std::wstring::npos) text.replace(at, 2, name);
      if (handler) handler(text, 16);
      return false;
    }
  if (ReportRsmResult(ConstructDesignSpace(names, table, mode), handler)) return false;
  if (mode != 1) return true;
  return !ReportRsmResult(SetObjective(std::move(objective)), handler);
}

// Returns 1 for unusable listed values, 2 without an optimiser or any design parameter, 3 when
// mode 1 has no goal, and 7 when the optimiser refuses the space. The caller's names must hold one
// entry per goal, since AddRuns indexes m_responses by goal.
int ZorOptimizer::ConstructDesignSpace(std::vector<std::string>& names, const StudyTable& table, int mode) {
  if (!m_optimizer) return 2;
  const auto& columns = table.Parameters();
  if (columns.empty()) return 2;
  if (mode == 1 && table.GoalCount() == 0) return 3;
  std::vector<std::string> designNames;
  std::vector<double> lower, upper;
  std::vector<int> isInt;
  std::vector<std::pair<std::string, std::vector<double>>> discrete;
  for (const auto& c : columns) {
    if (c.variationKind == 4) {
      if (c.listedValues.size() < 2) return 1;
      // Written as a negated less-than so that a NaN bound is refused along with equal or reversed
      // bounds.
      if (!(c.listedValues[0] < c.listedValues[1])) return 1;
      lower.push_back(ToParameterDisplayUnits(c, c.listedValues[0]));
      upper.push_back(ToParameterDisplayUnits(c, c.listedValues[1]));
      isInt.push_back(0);
    } else if (c.variationKind == 0) {
      if (c.listedValues.empty()) return 1;
      // A discrete parameter enters the fit as an integer position, not as its value: listed
      // values 10, 20, 50 give the range 0 to 2. AddRuns maps values to positions and
      // CreateScenarioFromDesign maps them back.
      lower.push_back(0);
      upper.push_back(static_cast<double>(c.listedValues.size() - 1));
      isInt.push_back(1);
    } else {
      // Such a column adds no design variable, so positions in a design vector can differ from
      // column positions.
      continue;
    }
    // Names reach the numerics and the viewer as UTF-8.
    designNames.push_back(UTF8Encode(c.name + L"(" + c.itemName + L")"));
    if (c.variationKind == 0) {
      std::vector<double> shown;
      for (const double v : c.listedValues) shown.push_back(ToParameterDisplayUnits(c, v));
      discrete.emplace_back(designNames.back(), std::move(shown));
    }
  }
  if (designNames.empty()) return 2;
  m_discrete = std::move(discrete);
  // Ranges start afresh with every design space, so surface.dat never carries those of earlier goals.
  m_responses.assign(names.size() + 1, ResponseRange{});
  for (std::size_t i = 0; i < names.size(); ++i) m_responses[i].name = names[i];
  m_responses.back().name = "Objective";
  // Keeps names the same length as m_responses, with the objective last in both.
  names.push_back("Objective");
  m_goals = table.GoalCount();
  if (ZOR_CHECK(m_optimizer->constructDesignSpace(designNames, lower, upper, isInt, names))) return 7;
  return 0;
}

int ZorOptimizer::SetObjective(std::shared_ptr<objective_and_constraints> objective) {
  m_o = std::move(objective);
  if (!m_optimizer || !m_o) return 2;
  // One weight per goal: a stored objective of another study shape must not shift the weights.
  // The last weight, of the "Objective" response, stays 0.
  std::vector<double> weights(m_o->weights.size() + 1, 0.0);
  // Besides a wrong count, a list of nothing but zero weights is refused, as it would leave
  // nothing to optimise.
  if (m_o->weights.size() != m_goals || !CopyWeights(m_o->weights, weights)) return 2;
  if (m_o->objective == 2) {
    std::vector<double> targets(weights.size(), 0.0);
    // The result is ignored on purpose: targets that are all zero are valid. Entries beyond a
    // short target list stay 0.
    CopyWeights(m_o->targets, targets);
    if (ZOR_CHECK(m_optimizer->setTargetObjectiveFunction(weights, targets))) return 7;
  } else {
    const int maximize = m_o->objective == 1;
    if (ZOR_CHECK(m_optimizer->setLinearObjectiveFunction(weights, maximize))) return 7;
  }
  for (const auto& c : m_o->constraints) {
    if (c.weights.size() != m_goals) return 2;
    // The weights buffer is reused. The size check above guarantees that every goal's entry is
    // overwritten, so nothing of the objective or of an earlier constraint remains. A constraint
    // whose weights are all zero restricts nothing and is skipped.
    if (!CopyWeights(c.weights, weights)) continue;
    const int bound_type = c.type == 1;
    if (ZOR_CHECK(m_optimizer->addLinearResponseConstraints(weights, c.bound, bound_type))) return 7;
  }
  return 0;
}

// Mode 1 feeds solved rows with their results; other modes feed rows of any status with zero
// responses, so only the design points count. Rows that do not fit the design space are passed
// over without an error.
int ZorOptimizer::AddRuns(const StudyTable& table, int mode) {
  if (!m_optimizer) return 2;
  const auto& columns = table.Parameters();
  int accepted = 0;
  for (const auto& row : table.Scenarios()) {
    if (mode == 1 && row.status != 2) continue;
    std::vector<double> design_values;
    bool usable = row.parameterValues.size() == columns.size();
    for (std::size_t i = 0; usable && i < columns.size(); ++i) {
      const auto& c = columns[i];
      const double v = row.parameterValues[i];
      if (c.variationKind == 4) {
        design_values.push_back(ToParameterDisplayUnits(c, v));
      } else if (c.variationKind == 0) {
        // Turns the value back into its list position: with 10, 20, 50 listed, 20 becomes 1. The
        // comparison is tolerant of rounding, the first match wins, and a value that is not listed
        // makes the row unusable.
        bool found = false;
        for (std::size_t k = 0; k < c.listedValues.size() && !found; ++k)
          if (AlmostEqual(c.listedValues[k], v)) {
            design_values.push_back(static_cast<double>(k));
            found = true;
          }
        usable = found;
      } else {
        usable = false;
      }
    }
    if (!usable) continue;
    std::vector<double> response_values(m_responses.size(), 0.0);
    double sum = 0;
    if (mode == 1) {
      bool complete = row.goalValues.size() >= m_goals;
      for (std::size_t g = 0; complete && g < m_goals; ++g) {
        const double v = GoalValueInDisplayUnits(row.goalValues[g]);
        if (std::isnan(v)) {
          complete = false;
          break;
        }
        response_values[g] = v;
        m_responses[g].min = std::min(m_responses[g].min, v);
        m_responses[g].max = std::max(m_responses[g].max, v);
        // The objective response is the weighted sum of the goals: values 2 and 5 with weights 1
        // and 0.5 give 4.5.
        if (m_o && g < m_o->weights.size()) sum += v * m_o->weights[g];
      }
      if (!complete) continue;
    }
    response_values.back() = sum;
    m_responses.back().min = std::min(m_responses.back().min, sum);
    m_responses.back().max = std::max(m_responses.back().max, sum);
    // A run the optimiser refuses is logged and not counted, and the loop goes on with the next
    // row.
    if (!ZOR_CHECK(m_optimizer->addRun(design_values, response_values))) ++accepted;
  }
  // The fit needs at least as many accepted runs as there are responses, the objective included:
  // two goals need three runs.
  if (mode == 1 && accepted < static_cast<int>(m_responses.size())) return 4;
  return 0;
}

// Takes runs whose design and response values are already in the optimiser's form, with one
// response per goal and no objective. The list is used up: the objective is appended to each run
// in place, and runs is empty on return even when the optimiser is missing.
int ZorOptimizer::AddRun(std::vector<Run>& runs) {
  if (runs.empty()) return 4;
  if (!m_optimizer) {
    runs.clear();
    return 2;
  }
  int accepted = 0;
  for (auto& x : runs) {
    double sum = 0;
    // Stops before the last range, which belongs to the objective and is updated from the sum
    // below.
    for (std::size_t g = 0; g < x.second.size() && g + 1 < m_responses.size(); ++g) {
      m_responses[g].min = std::min(m_responses[g].min, x.second[g]);
      m_responses[g].max = std::max(m_responses[g].max, x.second[g]);
      if (m_o && g < m_o->weights.size()) sum += x.second[g] * m_o->weights[g];
    }
    m_responses.back().min = std::min(m_responses.back().min, sum);
    m_responses.back().max = std::max(m_responses.back().max, sum);
    x.second.push_back(sum);
    if (!ZOR_CHECK(m_optimizer->addRun(x.first, x.second))) ++accepted;
  }
  runs.clear();
  return accepted < static_cast<int>(m_responses.size()) ? 4 : 0;
}

std::vector<double> ZorOptimizer::CreateBestRsm(std::wstring& folder) {
  // Numbers that the C library formats or parses during the fit and the model export then use a
  // decimal point, whatever the user's locale.
  CNumericLocale locale;
  std::vector<double> RMSE;
  if (!m_optimizer) return RMSE;
  std::vector<int> model_type;
  // No exception of the fit leaves this method. A failed fit returns before the file section, so
  // folder still holds the path it came with.
  try {
    if (ZOR_CHECK(m_optimizer->CMOcreateBestRSM(RMSE, model_type))) return RMSE;
  } catch (const std::exception& e) {
    LogText(1, e.what());
    return {};
  } catch (...) {
    LogText(1, "the response-surface fit failed");
    return {};
  }
  if (!folder.empty()) {
    const std::filesystem::path path = platform::PathFromWide(folder) / "surface.dat";
    folder = platform::WidePath(path);
    std::error_code ec;
    // Removes an earlier model first, so a failed export cannot leave old surfaces behind. The
    // error_code form does not throw when there is no such file.
    std::filesystem::remove(path, ec);
    bool written = false;
    try {
      written = !ZOR_CHECK(m_optimizer->writeModelsForViewing(platform::WidePath(path)));
    } catch (...) {
      written = false;
    }
    if (written) {
      std::ofstream out(path, std::ios::app);
      // The stream takes its locale from the C++ global one, which the LC_NUMERIC guard does not
      // change, so it is set separately.
      out.imbue(std::locale::classic());
      // The appendix ends its lines as the model file's body does.
      for (const auto& r : m_responses) out << r.name << ";    " << r.min << ";    " << r.max << "\r\n";
      out << "\r\nResponse Errors\r\n";
      for (std::size_t i = 0; i < m_responses.size(); ++i)
        out << m_responses[i].name << ";    " << (i < RMSE.size() ? RMSE[i] : 0.0) << "\r\n";
      // Last, so that readers that know only the sections above stop before it.
      if (!m_discrete.empty()) {
        out << "\r\nDiscrete Values\r\n";
        for (const auto& [name, values] : m_discrete) {
          out << name;
          for (const double v : values) out << ";    " << v;
          out << "\r\n";
        }
      }
      // Closing flushes the buffered text, so a write error that appears only then still reaches
      // the fail test.
      out.close();
      written = !out.fail();
    }
    if (!written) {
      // A model file without its ranges and errors must not reach the viewer.
      std::filesystem::remove(path, ec);
      folder.clear();
    }
  }
  // The last error is that of the objective response; it is dropped so that the caller gets the
  // goals' errors only.
  if (!RMSE.empty()) RMSE.pop_back();
  return RMSE;
}

// Puts the optimum into the table as a new first row. With apply the row also carries the
// predicted goal values, in state 2 because they come from the surfaces and not from a solved run;
// without it the goals stay empty.
int ZorOptimizer::OptimizeRsm(StudyTable& table, bool apply) {
  if (!m_optimizer) return 2;
  std::vector<double> optimal_design, optimal_response;
  double optimal_objective = 0;
  try {
    if (ZOR_CHECK(m_optimizer->CMOoptimizeRSM(optimal_design, optimal_response, optimal_objective))) return 7;
  } catch (...) {
    LogText(1, "the optimisation over the response surfaces failed");
    return 7;
  }
  StudyScenario s = CreateScenarioFromDesign(table, optimal_design);
  s.paretoPoint = true;
  s.goalValues.assign(table.GoalCount(), std::nullopt);
  s.goalStates.assign(table.GoalCount(), 0);
  if (apply) {
    for (std::size_t g = 0; g < table.GoalCount() && g < optimal_response.size(); ++g) {
      s.goalValues[g] = GoalValueToBaseUnits(table, g, optimal_response[g]);
      s.goalStates[g] = 2;
    }
  }
  table.InsertScenario(0, std::move(s));
  return 0;
}

int ZorOptimizer::GenerateDoE(StudyTable& table, int count) {
  if (!m_optimizer) return 2;
  std::vector<std::vector<double>> designs;
  // Code 5 has its own message in ReportRsmResult, and the table is untouched at this point.
  if (ZOR_CHECK(m_optimizer->generateDoE(count, designs))) return 5;
  table.SuspendViewRedraw();
  for (const auto& d : designs) table.AddScenario(CreateScenarioFromDesign(table, d));
  table.ResumeViewRedraw();
  return 0;
}

// The reverse of the mapping in AddRuns: design values in display units or list positions become
// parameter values in base units, one per column.
StudyScenario ZorOptimizer::CreateScenarioFromDesign(const StudyTable& table,
                                                     const std::vector<double>& design) const {
  StudyScenario s;
  std::size_t next = 0;
  for (const auto& c : table.Parameters()) {
    // The fallback for a column that is no design parameter, or for a design that is too short:
    // the first listed value, or 0 when nothing is listed.
    double v = c.listedValues.empty() ? 0.0 : c.listedValues.front();
    if ((c.variationKind == 4 || c.variationKind == 0) && next < design.size()) {
      const double d = design[next++];
      if (c.variationKind == 4) {
        v = ToParameterBaseUnits(c, d);
      } else {
        // A negative position counts as 0. One past the end of the list keeps the fallback value
        // from above.
        const auto k = static_cast<std::size_t>(std::max(0.0, d));
        if (k < c.listedValues.size()) v = c.listedValues[k];
      }
    }
    s.parameterValues.push_back(v);
  }
  s.goalValues.assign(table.GoalCount(), std::nullopt);
  s.goalStates.assign(table.GoalCount(), 0);
  return s;
}

}  // namespace rsm

// All or nothing: a missing entry or a weight count that differs between the lists gives an empty
// pointer, never a partly filled objective. The response names are not stored, so names stays
// empty.
std::shared_ptr<objective_and_constraints> LoadObjectiveAndConstraints(const CZNQProjectSettings& node) {
  CZNQProjectSettings f;
  if (!node.GetChild(L"ObjectiveFunction", f, 0)) return {};
  auto o = std::make_shared<objective_and_constraints>();
  znq_shared_array<double> w, t;
  if (!f.GetDoubleArray(L"Weight", w) || w.size() == 0) return {};
  if (!f.GetDoubleArray(L"Target", t) || t.size() != w.size()) return {};
  int maximize = 0;
  // Despite its key, this entry holds the objective kind, so 2 for targets is read here as well.
  if (!f.GetInt(L"Maximize", maximize)) return {};
  o->weights.assign(w.begin(), w.end());
  o->targets.assign(t.begin(), t.end());
  o->objective = maximize;
  std::vector<CZNQProjectSettings> constraints;
  // The result is not checked, because a study without constraints is valid.
  node.GetChildren(L"Constraints", constraints);
  for (const auto& c : constraints) {
    objective_and_constraints::constraint_defenition d;
    znq_shared_array<double> cw;
    int type = 0;
    if (!c.GetDoubleArray(L"Weight", cw) || cw.size() != w.size()) return {};
    if (!c.GetInt(L"BoundType", type) || !c.GetDouble(L"BoundValue", d.bound)) return {};
    d.weights.assign(cw.begin(), cw.end());
    d.type = type;
    o->constraints.push_back(std::move(d));
  }
  return o;
}

// Writes the same keys and child positions that LoadObjectiveAndConstraints reads, so the two must
// change together. The response names are not written.
void SaveObjectiveAndConstraints(CZNQProjectSettings& node, const objective_and_constraints& o) {
  CZNQProjectSettings f;
  f.SetDoubleArrayValue(L"Weight", znq_shared_array<double>(o.weights));
  f.SetDoubleArrayValue(L"Target", znq_shared_array<double>(o.targets));
  f.SetInt(L"Maximize", o.objective);
  node.SetChildAt(L"ObjectiveFunction", f, 0);
  std::vector<CZNQProjectSettings> constraints;
  for (const auto& c : o.constraints) {
    CZNQProjectSettings n;
    n.SetDoubleArrayValue(L"Weight", znq_shared_array<double>(c.weights));
    n.SetInt(L"BoundType", c.type);
    n.SetValue(L"BoundValue", c.bound);
    constraints.push_back(std::move(n));
  }
  node.SetChildren(L"Constraints", constraints);
}
