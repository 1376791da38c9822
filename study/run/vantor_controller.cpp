/*
 * Drives an optimisation run in which the engine proposes sets of designs and the scenario table
 * gets them solved. Run turns parameters, goals and existing rows into an engine study, adds the
 * first set as rows and starts them. Finished scenarios come back through OnScenarioDone; when no
 * row of the current set is waiting or running, AdvanceDesignSets reports the results, refreshes
 * the Pareto ranks and fetches the next set. m_designSet holds the table rows of the current set.
 * Designs carry continuous values in display units and discrete values as list indices, so both
 * directions need a conversion.
 */
#include "study/run/vantor_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/core/product_functions.h"
#include "study/model/module_strings.h"
#include "study/model/numeric_parameter.h"
#include "study/model/variation.h"

namespace fs = std::filesystem;
using namespace vantor_strings;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The answers of the three-way question about the rows a table holds (option 8).
constexpr int kQuestionThreeWay = 8;
// An answer other than these two, such as the 0 of a handler that shows no box, keeps the rows.
constexpr int kAnswerRemoveRows = 2;
constexpr int kAnswerCancel = 3;

const std::map<int, const wchar_t*>& BuiltInTexts() {
  static const std::map<int, const wchar_t*> texts = {
      {kDefinitionNoVariable, L"The study has no parameter for the optimisation engine."},
      {kDefinitionNoGoal, L"The study has no goal for the optimisation engine."},
      {kNeedsTwoValues, L"%s: the optimisation engine needs at least two values."},
      {kDefinitionTwoGoals, L"A multi-objective study needs at least two goals."},
      {kDefinitionNoOptions, L"The optimisation engine's study options are missing."},
      {kDefinitionNoEngine, L"The optimisation engine is not available."},
      {kEngineSays, L"The optimisation engine reports:"},
      {kNoObjective, L"Give at least one goal an objective (minimise or maximise)."},
      {kTwoObjectives, L"A multi-objective optimisation needs at least two goals with an objective."},
      {kKeepRowsQuestion,
       L"The table holds scenarios already. Keep them for the optimisation (Yes), remove them (No), or "
       L"cancel the run?"},
      {kTooFewIterations, L"The number of designs must be at least %d."},
      {kNotVariable, L"%s: the optimisation engine can vary numeric parameters only."},
      {kBadDesign, L"The optimisation engine proposed a design the table cannot hold; the run ends."},
      {kNoWorkFolder, L"The study has no folder for the optimisation engine's files."},
      {kRowsNotTaken,
       L"%d scenarios lie outside the parameters' ranges; they were removed from the table and their "
       L"folders kept aside."},
      {kEngineRefused, L"The optimisation engine refused the study without saying why; the run ends."},
  };
  return texts;
}

// The first "%s" or "%d" of a text replaced by value (a text from a resource is never a format).
CZNQString Substitute(const CZNQString& text, const std::wstring& value) {
  std::wstring s = text.str();
  // "%s" is looked for before "%d" wherever they stand, and one mark is replaced: "at least %d."
  // with 26 becomes "at least 26.".
  for (const wchar_t* mark : {L"%s", L"%d"}) {
    const auto at = s.find(mark);
    if (at != std::wstring::npos) return CZNQString(s.replace(at, 2, value).c_str());
  }
  // A translated text may have lost its mark; the value is then appended after a space, so that it
  // still reaches the user.
  return CZNQString((s + L" " + value).c_str());
}

// Gives null for a value that is not numeric, so callers must test the result.
boost::shared_ptr<CNumericParamValue> Numeric(const boost::shared_ptr<CParamValue>& value) {
  return boost::dynamic_pointer_cast<CNumericParamValue>(value);
}

// Works on its own copy of x, which the converter changes in place. Callers may pass the plain
// result of a dynamic_cast, since null is handled.
double ToDisplay(const CNumber* number, double x) {
  if (number) number->ToDisplayUnits(x);  // without a converter the value stays as it is
  return x;
}

}  // namespace

// A module string wins over the built-in text, and an id known to neither gives an empty string.
CZNQString VantorText(int id) {
  CZNQString text = LoadModuleString(id);
  if (!text.IsEmpty()) return text;
  const auto it = BuiltInTexts().find(id);
  return it == BuiltInTexts().end() ? CZNQString() : CZNQString(it->second);
}

CVANTORCalculationController::CVANTORCalculationController(ICalculationControllerEventsHandler* handler)
    : ICalculationController(handler), m_table(&handler->GetScenarioTable()) {
  // Seeds the C library's generator, which is shared by the whole process; Run draws the study's
  // seed from it.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
}

CVANTORCalculationController::~CVANTORCalculationController() { m_designSet.clear(); }

// Rounds the Pareto count, at least 12, up to a multiple of four, then adds half of it and 8. A
// count of 13 gives 16 + 8 + 8 = 32. Run uses the result as the lower limit for MaxIterations, and
// RefreshParetoRanks as the number of solved rows needed before ranks are shown, so a change here
// moves both.
int CVANTORCalculationController::MinimumDesignCount(const StudyOptions& options) {
  if (options.OptimizationMethod != 1) return 2;
  const int p = std::max(options.ParetoCount, 12);
  const int n = static_cast<int>(std::ceil(p * 0.25)) * 4;
  return n + n / 2 + 8;
}

void CVANTORCalculationController::Message(const CZNQString& text) {
  m_handler->ShowMessageBox(text.c_str(), 0);
}

void CVANTORCalculationController::ShowEngineMessages(const std::string& text) {
  if (text.empty()) return;
  // Lets Run and AdvanceDesignSets tell a refusal the engine explained from a silent one. Empty
  // text returns before this and does not count as an explanation.
  m_engineSpoke = true;
  Message(CZNQString((VantorText(kEngineSays).str() + L"\n" + platform::FromUtf8(text)).c_str()));
}

// An explicitly set folder comes first, then the product's bin folder, then the folder of the
// running executable. If the link cannot be read, the error code keeps it from throwing and the
// path is empty.
std::wstring CVANTORCalculationController::ModuleFolder() const {
  if (!m_moduleFolder.empty()) return m_moduleFolder;
  if (auto* functions = platform::core::GetProductDependentFunctionsInterface())
    return functions->BinFolder();
  std::error_code ec;
  return platform::WidePath(fs::read_symlink("/proc/self/exe", ec).parent_path());
}

double CVANTORCalculationController::GoalValue(const ScenarioPtr& scenario, int goal) const {
  const auto value = scenario->GetGoalValue(goal);
  // A missing result becomes NaN, not 0, because 0 would pass for a real and perhaps very good
  // goal value.
  if (!value || value->state == 0) return kNaN;
  return ToDisplay(m_table->GetGoal(goal).get(), value->value);
}

void CVANTORCalculationController::UpdateProgress() {
  const int total = m_handler->GetStudyOptions().MaxIterations;
  // Guards the division against a total of 0, and skips the report when more scenarios have
  // finished than were planned. With 13 of 26 finished the progress is 0.5.
  if (total >= 1 && m_finishedCount >= 0 && m_finishedCount <= total)
    m_handler->SetProgress(static_cast<double>(m_finishedCount) / total, total);
}

void CVANTORCalculationController::Finish() {
  ICalculationController::Finish();
  m_engine.end_study();
}

// Checks and describes the study first, opens it with new_study, and changes the rows' status only
// after that. Returns before new_study need just a message; later ones must also end the engine's
// study.
void CVANTORCalculationController::Run(int) {
  if (m_running) return;
  m_finishedCount = 0;
  m_enoughSolved = false;
  m_designSet.clear();
  // The variables and responses are added again below, so the previous run's definition must go
  // first.
  m_engine.reset();
  CScenarioTable& table = *m_table;
  // Asked before the question about existing rows, so a table without goals cannot lose its rows
  // to a run that could not start.
  if (table.GetGoalCount() == 0) return Message(VantorText(kNoObjective));

  if (table.GetScenarioCount() > 0) {
    const int answer = m_handler->ShowMessageBox(VantorText(kKeepRowsQuestion).c_str(), kQuestionThreeWay);
    if (answer == kAnswerCancel) return;
    if (answer == kAnswerRemoveRows) {
      table.SuspendRedraw();
      table.ClearScenarios(true);
      table.RefreshRows();
    }
  }

  // Parameters: ranges and value sets in display units.
  const int p = table.GetParameterCount();
  // Kept beyond this loop because existing rows are translated with the same variations further
  // down.
  std::vector<boost::shared_ptr<CVariation>> variations(p);
  for (int j = 0; j < p; ++j) {
    const auto parameter = table.GetParameter(j);
    const CZNQString display = parameter->GetDisplayName();
    const std::string name = CZNQStringA(display).str();
    auto variation = parameter->CloneVariation();
    // Material parameters and groups have no variation of their own.
    if (!variation) return Message(Substitute(VantorText(kNotVariable), display.str()));
    CZNQString why;
    if (!variation->Validate(why)) return Message(CZNQString((display.str() + L": " + why.str()).c_str()));
    const auto& values = variation->GetValues();
    // Null for a parameter without unit conversion; ToDisplay then leaves the numbers unchanged.
    const auto* number = dynamic_cast<const CNumber*>(parameter.get());
    if (variation->GetKind() == vtVANTORMinMax) {
      // A continuous range needs four entries: three quantities, converted to display units, and a
      // whole number passed on as it is.
      if (values.size() < 4) return Message(Substitute(VantorText(kNeedsTwoValues), display.str()));
      m_engine.add_continuous_variable(name, ToDisplay(number, values[0]), ToDisplay(number, values[1]),
                                       ToDisplay(number, values[2]), static_cast<int>(values[3]));
    } else {
      if (values.size() < 2) return Message(Substitute(VantorText(kNeedsTwoValues), display.str()));
      const std::vector<double> list(values.begin(), values.end());
      // The second argument is the middle position of the list, 1 for three values. The list goes
      // out unconverted, since designs refer to its entries by index and AddDesignRow reads them
      // back from the same kind of list.
      m_engine.add_discrete_variable(name, static_cast<int>(list.size() / 2), list.data(),
                                     static_cast<int>(list.size()), false);
    }
    variations[j] = variation;
  }

  // Goals: objectives and limits in display units.
  const int g = table.GetGoalCount();
  int objectives = 0;
  for (int j = 0; j < g; ++j) {
    const auto goal = table.GetGoal(j);
    vantor::response r(CZNQStringA(goal->GetName()).str());
    if (goal->upperBoundOn) r.set_upper_limit(ToDisplay(goal.get(), goal->upperBound));
    if (goal->lowerBoundOn) r.set_lower_limit(ToDisplay(goal.get(), goal->lowerBound));
    if (goal->objective == OBJECTIVE_MAXIMIZE) r.set_maximize(goal->weight);
    if (goal->objective == OBJECTIVE_MINIMIZE) r.set_minimize(goal->weight);
    // Goals without an objective are still sent as responses, with any limits they have, but do
    // not count towards the objectives required below.
    if (goal->objective == OBJECTIVE_MINIMIZE || goal->objective == OBJECTIVE_MAXIMIZE) ++objectives;
    m_engine.add_response(r);
  }
  const StudyOptions& options = m_handler->GetStudyOptions();
  if (objectives == 0) return Message(VantorText(kNoObjective));
  if (objectives < 2 && options.OptimizationMethod == 1) return Message(VantorText(kTwoObjectives));
  const int minimum = MinimumDesignCount(options);
  if (options.MaxIterations < minimum)
    return Message(Substitute(VantorText(kTooFewIterations), std::to_wstring(minimum)));

  // The rows that exist become designs the engine is told about.
  const int n = table.GetScenarioCount();
  // V has one line per existing row and one column per parameter; R has one column per goal. Lines
  // of unsolved rows stay zero in R, and the solved flags tell them from real results.
  vantor::matrix V(boost::extents[n][p]);
  vantor::matrix R(boost::extents[n][g]);
  std::fill_n(V.data(), V.num_elements(), 0.0);
  std::fill_n(R.data(), R.num_elements(), 0.0);
  std::vector<bool> solved(n, false);
  for (int w = 0; w < n; ++w) {
    const auto s = table.GetScenario(w);
    solved[w] = s->status == kSolved;
    for (int l = 0; l < p && l < static_cast<int>(s->ParameterCount()); ++l) {
      const auto value = Numeric(s->GetParameterValue(l));
      if (!value) continue;
      const double x = value->GetDouble();
      if (variations[l]->GetKind() == vtVANTORMinMax) {
        V[w][l] = ToDisplay(dynamic_cast<const CNumber*>(table.GetParameter(l).get()), x);
      } else {
        const auto& v = variations[l]->GetValues();
        // A stored value may differ slightly from its list entry, so a tenth of the first step is
        // allowed: for 5, 10, 15 that is 0.5, and 10.3 becomes index 1. The exact comparison is
        // still needed when the first two entries are equal, because the tolerance is then 0 and
        // nothing is smaller.
        const double tolerance = std::fabs(v[1] - v[0]) / 10;
        for (std::size_t m = 0; m < v.size(); ++m)
          if (std::fabs(v[m] - x) < tolerance || v[m] == x) {
            V[w][l] = static_cast<double>(m);
            break;
          }
      }
    }
    if (solved[w])
      for (int j = 0; j < g; ++j) R[w][j] = GoalValue(s, j);
  }

  CZNQString studyName(L"study");
  bool differs = false;
  if (m_studyName) m_studyName(studyName, differs);
  CZNQString work = m_workFolder;
  // A folder set directly has priority; the callback is asked only when there is none.
  if (work.IsEmpty() && m_workFolderSource) work = CZNQString(m_workFolderSource().c_str());
  if (work.IsEmpty()) return Message(VantorText(kNoWorkFolder));
  const std::string workingFolder = CZNQStringA(vantor::JoinPath(work.str(), L"VANTOR")).str();

  // A seed in [0, 1] whatever the C library's largest random number.
  const double seed = static_cast<double>(std::rand()) / RAND_MAX;
  m_engine.set_study_options(CZNQStringA(studyName).str(), 0, seed, workingFolder, true, 8,
                             options.MaxIterations, options.OptimizationMethod != 0 ? 1 : 0,
                             options.ParetoCount);
  // The engine is loaded after the definition is filled in, and definition_status is read after
  // both, so one switch covers an incomplete study as well as an engine that is not available.
  m_engine.load(ModuleFolder(), [this](const std::string& text) { ShowEngineMessages(text); });
  switch (m_engine.definition_status()) {
    case 1:
      return Message(VantorText(kDefinitionNoVariable));
    case 2:
      return Message(VantorText(kDefinitionNoGoal));
    case 3:
      return Message(VantorText(kDefinitionTwoGoals));
    case 4:
      return Message(VantorText(kDefinitionNoOptions));
    case 5:
      return Message(VantorText(kDefinitionNoEngine));
    default:
      break;
  }
  // Messages shown while loading must not count as the reason for a refusal by new_study.
  m_engineSpoke = false;
  if (!m_engine.new_study()) {
    // A refusal is never silent, also when the engine gave no reason.
    if (!m_engineSpoke) Message(VantorText(kEngineRefused));
    return;
  }

  // Rows that are not solved are solved again; only now, so that a refused run leaves every row
  // (and the message of a failed one) as it was.
  for (int w = 0; w < n; ++w) {
    const auto s = table.GetScenario(w);
    // Rows that failed earlier are reset here so that they can be solved again; solved rows keep
    // their results.
    if (solved[w] || s->status == kNotCalculated) continue;
    s->SetStatus(kNotCalculated);
    table.UpdateScenarioRow(w);
  }
  // From here each way out of Run must call RefreshRows, which the branches below do before they
  // return.
  table.SuspendRedraw();
  if (n > 0 && !ShareRows(V, R, solved)) {
    table.RefreshRows();
    m_engine.end_study();
    return Message(VantorText(kBadDesign));
  }
  // Rows kept from before may already be enough for ranks, without waiting for the first new set.
  RefreshParetoRanks();
  vantor::matrix values;
  if (m_engine.get_designs_to_evaluate(m_designSet, values) == 0) {
    Finish();
    table.RefreshRows();
    return;
  }
  const bool placed = AddDesignRows(values);
  table.RefreshRows();
  if (!placed) {
    m_engine.end_study();
    return Message(VantorText(kBadDesign));
  }
  UpdateProgress();
  // Must come before AdvanceDesignSets, whose loop does nothing while m_running is false. That
  // call matters when the first set names only solved rows, as no scenario would then report back.
  Start();
  StartPendingScenarios();
  AdvanceDesignSets();
}

// Tells the engine about the existing rows and brings the table into the engine's numbering. The
// answer holds a new row number for each old row, negative for a row not taken. For {1, -1, 0} the
// middle row is removed and the other two change places. False means the table and the engine no
// longer agree, and Run then ends the study.
bool CVANTORCalculationController::ShareRows(const vantor::matrix& V, const vantor::matrix& R,
                                             const std::vector<bool>& solved) {
  CScenarioTable& table = *m_table;
  const std::vector<int> rowIds = m_engine.share_designs("finished scenarios", V, R, solved);
  const int n = static_cast<int>(solved.size());
  if (static_cast<int>(rowIds.size()) != n) return false;
  // The taken rows must be numbered 0, 1, 2 ... without gaps or repeats.
  std::vector<int> taken;
  for (int id : rowIds)
    if (id >= 0) taken.push_back(id);
  std::sort(taken.begin(), taken.end());
  for (std::size_t i = 0; i < taken.size(); ++i)
    if (taken[i] != static_cast<int>(i)) return false;
  // Rows the engine did not take leave the table with their folders kept aside, never silently.
  int removed = 0;
  std::vector<int> ids;
  // Goes from the last row to the first, so a removal does not shift the rows still to be looked
  // at.
  for (int l = n - 1; l >= 0; --l) {
    if (rowIds[l] >= 0) continue;
    const int before = table.GetScenarioCount();
    table.RemoveScenario(l, true);
    if (table.GetScenarioCount() == before) return false;  // the view refused
    ++removed;
  }
  for (int l = 0; l < n; ++l)
    if (rowIds[l] >= 0) ids.push_back(rowIds[l]);
  std::vector<std::pair<int, int>> moves;
  // After the removals l is a row's present position and ids[l] the one it has to move to.
  for (int l = 0; l < static_cast<int>(ids.size()); ++l) moves.emplace_back(l, ids[l]);
  table.ReorderScenarios(moves);
  if (table.GetScenarioCount() != static_cast<int>(ids.size())) return false;
  if (removed > 0) Message(Substitute(VantorText(kRowsNotTaken), std::to_wstring(removed)));
  return true;
}

bool CVANTORCalculationController::AddDesignRows(const vantor::matrix& values) {
  // Taken once, before rows are added, so that a new row named twice in a set is refused instead
  // of passing for an existing one.
  const int rowCount = m_table->GetScenarioCount();
  int next = rowCount;
  for (int r = 0; r < static_cast<int>(m_designSet.size()); ++r) {
    const int row = m_designSet[r];
    // With three rows in the table, the set {1, 3, 4} reuses row 1 and appends rows 3 and 4, while
    // {4} alone is refused because row 3 would be missing.
    if (row >= 0 && row < rowCount) continue;  // an existing row is solved again as it is
    // A new design must follow the rows added before it, in the order of the set.
    if (row != next || !AddDesignRow(r, values)) {
      platform::WriteProductLog(platform::kLogFailure,
                                "engine design row " + std::to_string(row) + " cannot be placed");
      return false;
    }
    ++next;
  }
  return true;
}

// Builds a scenario from line r of M and appends it. Returns false, without adding a row, when a
// value is missing, not numeric or not usable.
bool CVANTORCalculationController::AddDesignRow(int r, const vantor::matrix& M) {
  CScenarioTable& table = *m_table;
  CScenario::ParameterValues values;
  for (int j = 0; j < table.GetParameterCount(); ++j) {
    const auto parameter = table.GetParameter(j);
    auto value = Numeric(parameter->CreateValue());
    auto variation = parameter->CloneVariation();
    if (!value || !variation || j >= static_cast<int>(M.shape()[1])) return false;
    double x = M[r][j];
    if (variation->GetKind() == vtVANTORMinMax) {
      if (!std::isfinite(x)) return false;
      // Reverses the conversion made in Run: the engine works in display units, the table in base
      // units.
      if (const auto* number = dynamic_cast<const CNumber*>(parameter.get())) number->ToBaseUnits(x);
      value->SetDouble(x);
    } else {
      const auto& list = variation->GetValues();
      // An index that is not one of the list's is refused, never read past the list.
      if (!(x >= 0 && x < static_cast<double>(list.size())) || x != std::floor(x)) return false;
      value->SetDouble(list[static_cast<std::size_t>(x)]);
    }
    values.push_back(value);
  }
  const auto scenario = table.CreateScenario(values);
  if (!scenario) return false;
  scenario->SetRunOptions(m_handler->GetStudyOptions().RunOptions);
  const int before = table.GetScenarioCount();
  table.AddScenario(scenario);
  // AddScenario's effect is checked by counting, as a row that was not added would shift the
  // numbering of the designs after it.
  return table.GetScenarioCount() == before + 1;
}

// Handles one scenario's return, whether it was solved or failed. A stop request ends the run
// before the result is counted or a further scenario started.
void CVANTORCalculationController::OnScenarioDone() {
  if (!m_running) return;
  if (m_stopRequested) return Finish();
  ++m_finishedCount;
  UpdateProgress();
  StartPendingScenarios();
  AdvanceDesignSets();
}

bool CVANTORCalculationController::DesignSetComplete() const {
  for (int row : m_designSet) {
    const auto s = m_table->GetScenario(row);
    // A failed row counts as done, otherwise one bad design would hold up the study for good. An
    // empty set is complete as well.
    if (s && (s->status == kNotCalculated || s->status == kRunning)) return false;
  }
  return true;
}

void CVANTORCalculationController::AdvanceDesignSets() {
  CScenarioTable& table = *m_table;
  // A set may name only rows that are finished already; then no scenario would ever come back
  // through OnScenarioDone, so such sets are reported here at once.
  while (m_running && DesignSetComplete()) {
    const int g = table.GetGoalCount();
    const int n = static_cast<int>(m_designSet.size());
    vantor::matrix R(boost::extents[n][g]);
    std::fill_n(R.data(), R.num_elements(), 0.0);
    // Each row starts as failed (1) and becomes 0 once its solved results are copied, so a missing
    // or failed row is reported with zeros that the status marks as no result.
    std::vector<int> statuses(n, 1);
    for (int i = 0; i < n; ++i) {
      const auto s = table.GetScenario(m_designSet[i]);
      if (!s || s->status != kSolved) continue;
      statuses[i] = 0;
      for (int j = 0; j < g; ++j) R[i][j] = GoalValue(s, j);
    }
    m_engineSpoke = false;
    if (!m_engine.update(m_designSet, R, statuses)) {
      if (!m_engineSpoke) Message(VantorText(kEngineRefused));
      return Finish();
    }
    // Comes before the completion test, so that the last set's results are still reflected in the
    // final ranks.
    RefreshParetoRanks();
    if (m_engine.is_study_complete()) return Finish();
    // The old rows must be gone before the next set is fetched, or they could be reported to the
    // engine a second time.
    m_designSet.clear();
    vantor::matrix M;
    if (m_engine.get_designs_to_evaluate(m_designSet, M) == 0) return Finish();
    table.SuspendRedraw();
    const bool placed = AddDesignRows(M);
    table.RefreshRows();
    if (!placed) {
      Message(VantorText(kBadDesign));
      return Finish();
    }
    UpdateProgress();
    // The loop then tests the new set: it stops if a row is waiting or running, and reports the
    // set at once if all its rows are finished.
    StartPendingScenarios();
  }
}

void CVANTORCalculationController::RefreshParetoRanks() {
  CScenarioTable& table = *m_table;
  // Once enough rows are solved the flag stays set until the next Run, which saves counting the
  // table again after each set.
  if (!m_enoughSolved) {
    const int min = MinimumDesignCount(m_handler->GetStudyOptions());
    int count = 0;
    for (int i = 0; i < table.GetScenarioCount() && !m_enoughSolved; ++i) {
      const auto s = table.GetScenario(i);
      if (s && s->status == kSolved && ++count >= min) m_enoughSolved = true;
    }
  }
  if (!m_enoughSolved) return;
  // Old marks are cleared first, because a row that was among the best may since have been
  // overtaken and would otherwise keep its rank.
  for (int i = 0; i < table.GetScenarioCount(); ++i) table.SetParetoPoint(i, -1);
  for (const auto& [row, rank] : m_engine.best_design_id()) table.SetParetoPoint(row, rank);
}
