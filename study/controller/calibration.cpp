/*
 * Keeps a study's experiments in step with its scenario table and compares their simulated thermal
 * transients with one measured transient. Solved rows are turned into jobs from the study's
 * current state, a task group computes their curves on worker threads, and the results are posted
 * to the main executor, which merges them into the experiment list and the pane. That list is
 * ordered by scenario row, and the row searches, shifts and pane positions depend on this order.
 * The initial correction read with the measurement feeds every simulated curve, so a changed one
 * starts a full recomputation. Settings, the fit table, the model export and the chart are built
 * from the same measurement path, correction and calibrated parameter.
 */
#include "study/controller/calibration.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>
#include <limits>
#include <memory>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

#include <tbb/task_group.h>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/core/goal_history.h"
#include "platform/runtime/executor.h"
#include "platform/units/units_converter.h"
#include "study/controller/controller_strings.h"
#include "study/controller/study_definition.h"
#include "study/controller/study_interfaces.h"
#include "study/model/goal.h"
#include "study/model/module_strings.h"
#include "study/model/numeric_parameter.h"
#include "study/model/param_value.h"
#include "study/model/variation.h"
#include "study/run/scenario_table.h"

namespace fs = std::filesystem;

namespace {

// The task library is not built for the thread checker, which then cannot see that a task sees
// what was written before it started, nor that the waiter sees what the task wrote.
// The token is a fixed address, so a task takes over before it reads anything of its own.
#if defined(__SANITIZE_THREAD__)
char g_handOverToken;
void HandOver() { __tsan_release(&g_handOverToken); }
void TakeOver() { __tsan_acquire(&g_handOverToken); }
#else
// Empty here, so Spawn and WaitTasks can call both functions without a condition of their own.
void HandOver() {}
void TakeOver() {}
#endif

// Exclusive upper bound for an extent: infinity, this value itself and NaN all fail "extent > 0 &&
// extent < kLargest" and count as not set.
constexpr double kLargest = std::numeric_limits<double>::max();
// Used when the stage count typed by the user is below 1 or unreadable; equals the "8" the picker
// is prefilled with.
constexpr int kDefaultStages = 8;
// Items of the model-kind list in the export's folder picker.
constexpr int kFosterItem = 8;
// These two are list item ids only; AskExportOptions turns them into the export's kinds 1 (Foster)
// and 2 (Cauer).
constexpr int kCauerItem = 7;

// A module text by id, loaded once and kept for the life of the module.
const wchar_t* ModuleText(int id, const wchar_t* fallback) {
  // Owns the converted string, so the pointer handed out stays valid; an empty module string is
  // replaced by the fallback.
  struct Text {
    std::wstring text;
    explicit Text(const CZNQString& t, const wchar_t* f) : text(t.IsEmpty() ? std::wstring(f) : t.str()) {}
  };
  // Each id has its own static, made at its first call, so the fallback of that first call is the
  // one that counts. A new id needs a case of its own, otherwise the default returns the caller's
  // fallback pointer as it is.
  switch (id) {
    case 6461: {
      static const Text t(LoadModuleString(6461), fallback);
      return t.text.c_str();
    }
    case 46021: {
      static const Text t(LoadModuleString(46021), fallback);
      return t.text.c_str();
    }
    case 6500: {
      static const Text t(LoadModuleString(6500), fallback);
      return t.text.c_str();
    }
    case 6526: {
      static const Text t(LoadModuleString(6526), fallback);
      return t.text.c_str();
    }
    case 6527: {
      static const Text t(LoadModuleString(6527), fallback);
      return t.text.c_str();
    }
    case 6528: {
      static const Text t(LoadModuleString(6528), fallback);
      return t.text.c_str();
    }
    case 6529: {
      static const Text t(LoadModuleString(6529), fallback);
      return t.text.c_str();
    }
    case 6530: {
      static const Text t(LoadModuleString(6530), fallback);
      return t.text.c_str();
    }
    case 6531: {
      static const Text t(LoadModuleString(6531), fallback);
      return t.text.c_str();
    }
    case 6532: {
      static const Text t(LoadModuleString(6532), fallback);
      return t.text.c_str();
    }
    default:
      return fallback;
  }
}

// The result can be kept as a plain pointer, as jobs and experiment entries do, because it points
// into the statics of ModuleText.
const wchar_t* CaptionOf(const CScenario& s) {
  return s.paretoPoint == -1 ? ModuleText(6461, L"Experiment") : ModuleText(46021, L"Pareto point");
}

// Splits at both kinds of separator and drops empty parts, so "/a//b\c" gives "/", "a", "b", "c".
// A leading separator is a component of its own, which keeps "/a/b" and "a/b" from sharing
// anything.
std::vector<std::wstring> Components(const std::wstring& path) {
  std::vector<std::wstring> parts;
  std::wstring current;
  std::size_t i = 0;
  if (!path.empty() && (path[0] == L'/' || path[0] == L'\\')) {
    parts.push_back(L"/");
    i = 1;
  }
  for (; i < path.size(); ++i) {
    if (path[i] == L'/' || path[i] == L'\\') {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current += path[i];
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

// Without a converter, or when it refuses the quantity, the bare number is shown without a unit.
CZNQString Format(const UnitsConverterPtr& converter, QJUnitsEnum kind, double value) {
  CZNQString text;
  if (converter && converter->FormatQuantity(kind, value, text)) return text;
  return CZNQString(std::to_wstring(value));
}

// The error code overload does not throw, so a path that cannot be examined counts as absent.
bool FileExists(const std::wstring& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(platform::PathFromWide(path), ec);
}

// "_wtoi": leading blanks, a sign and digits; anything else, or out of range, reads 0.
int ReadInteger(const std::wstring& text) {
  // wcstol sets errno only on failure, so an ERANGE left by an earlier call would otherwise reject
  // a good number.
  errno = 0;
  const long value = std::wcstol(text.c_str(), nullptr, 10);
  // long may be wider than int, so a value can fit wcstol and still be too large for the result.
  if (errno == ERANGE || value > INT_MAX || value < INT_MIN) return 0;
  return static_cast<int>(value);
}

// A transient's five curves as the pane receives them: t, Zth, Rth, S and Cth.
CalibrationMeasurement MeasurementOf(const TransientCurves& curves) {
  CalibrationMeasurement m;
  // An incomplete set gives an empty measurement, which keeps the fixed indices below within
  // bounds.
  if (curves.size() < 5) return m;
  m.t = curves[0];
  m.Zth = curves[1];
  m.Rth = curves[2];
  m.S = curves[3];
  m.Cth = curves[4];
  return m;
}

}  // namespace

// The stem is made in UTF-8 and converted back; GetGoalHistoryPath appends ".txt" to it.
std::wstring GoalHistoryFileName(const std::wstring& goalName) {
  return platform::FromUtf8(platform::core::GoalHistoryFileStem(platform::ToUtf8(goalName)));
}

// For "/a/x/m.txt", k 1 gives 4 and k 2 gives 2. Position 0 is not tested because the result would
// be 0 either way, and stopping at 1 also keeps the unsigned index from wrapping.
std::size_t FindSeparatorFromEnd(const std::wstring& s, long long k) {
  if (k <= 0) return s.size();
  if (s.size() < 2) return 0;
  long long seen = 0;
  for (std::size_t i = s.size() - 1; i >= 1; --i)
    if ((s[i] == L'/' || s[i] == L'\\') && ++seen == k) return i;
  return 0;
}

CZNQString FormatMicroseconds(double x) {
  wchar_t buffer[64];
  std::swprintf(buffer, 64, L"%.3f \u03bcs", x * 1000.0);
  std::wstring text = buffer;
  // The decimal point whatever the thread's locale says.
  std::replace(text.begin(), text.end(), L',', L'.');
  return CZNQString(text);
}

// The conversion works on a copy, so x comes back untouched when the parameter refuses it. Both
// the value and its parameter must be numeric.
double ToParameterDisplayUnits(const boost::shared_ptr<CParamValue>& value, double x) {
  if (!value) return x;
  auto numeric = boost::dynamic_pointer_cast<CNumericParameter>(value->GetParameter());
  if (!numeric || !boost::dynamic_pointer_cast<CNumericParamValue>(value)) return x;
  double shown = x;
  return numeric->ToDisplayUnits(shown) ? shown : x;
}

// For base "/a/b/c" and file "/a/x/m.txt" the components "/" and "a" are shared, which leaves a
// file offset of 2 and a base offset of 2. Components are compared exactly, including case.
RelativeOffsets ComputeRelativeOffsets(const std::wstring& base, const std::wstring& file) {
  const auto b = Components(base), f = Components(file);
  std::size_t shared = 0;
  while (shared < b.size() && shared < f.size() && b[shared] == f[shared]) ++shared;
  return {static_cast<long long>(f.size() - shared), file, static_cast<long long>(b.size() - shared)};
}

// With offsets 2 and 2, stored file "/a/x/m.txt" and a base now at "/new/b/c", the base is cut to
// "/new", the file's tail is "/x/m.txt", and "/new/x/m.txt" is tried. The stored path goes first,
// so a file that has not moved wins over one below the new root.
std::wstring ResolveMovedFile(const std::wstring& base, const RelativeOffsets& offsets) {
  std::error_code ec;
  if (!offsets.file.empty() && fs::is_regular_file(platform::PathFromWide(offsets.file), ec))
    return offsets.file;
  if (offsets.baseOffset < 0 || offsets.fileOffset < 0 || base.empty() || offsets.file.empty()) return {};
  // A path cannot have more components than characters, so larger offsets do not belong to these
  // paths.
  if (static_cast<long long>(base.size()) < offsets.baseOffset ||
      static_cast<long long>(offsets.file.size()) < offsets.fileOffset)
    return {};
  const std::size_t c = FindSeparatorFromEnd(base, offsets.baseOffset);
  const std::size_t d = FindSeparatorFromEnd(offsets.file, offsets.fileOffset);
  std::wstring candidate = base.substr(0, std::min(c, base.size())) + offsets.file.substr(d);
  // The stored path may use backslashes, which are not separators on every platform.
  std::replace(candidate.begin(), candidate.end(), L'\\', L'/');
  if (fs::is_regular_file(platform::PathFromWide(candidate), ec)) return candidate;
  return {};
}

// The type must be complete before the constructor and destructor below, because the unique_ptr
// member creates and deletes it there.
struct CCalibration::TaskGroup {
  tbb::task_group group;
};

CCalibration::CCalibration() : m_tasks(std::make_unique<TaskGroup>()) {}

// Tasks capture this, so they must end before any member goes. The flag comes first so that
// running tasks can notice it; cancelling only keeps tasks that have not started from running. A
// task_group must also have been waited for before it is destroyed.
CCalibration::~CCalibration() noexcept {
  m_stopping->store(true);
  m_tasks->group.cancel();
  WaitTasks();
}

void CCalibration::Wait() { WaitTasks(); }

void CCalibration::Spawn(std::function<void()> task) {
  // The task and what it holds are made before they are handed over, and let go before the
  // task hands back.
  auto body = std::make_shared<std::function<void()>>(std::move(task));
  // defer builds the task without starting it. This lets HandOver run after everything the task
  // holds exists and before a worker can pick it up; run would start it at once.
  tbb::task_handle handle = m_tasks->group.defer([body] {
    TakeOver();
    (*body)();
    *body = nullptr;
    HandOver();
  });
  HandOver();
  m_tasks->group.run(std::move(handle));
}

// TakeOver has to follow the wait: it pairs with the HandOver at the end of each task, so that
// what the tasks wrote counts as visible to the waiter.
void CCalibration::WaitTasks() {
  m_tasks->group.wait();
  TakeOver();
}

// The full path and the offsets are both stored, because ResolveMovedFile tries the first and
// falls back on the second. Without a measurement the file name is empty and resolves to nothing
// on loading.
CZNQProjectSettings CCalibration::SaveCalibrationSettings(IZNQParametricStudyFlyoutCalibration* flyout,
                                                          const std::wstring& basePath) const {
  CZNQProjectSettings node;
  const RelativeOffsets offsets = ComputeRelativeOffsets(basePath, m_measurementPath);
  node.SetValue(L"FileOffset", static_cast<std::int64_t>(offsets.fileOffset));
  node.SetValue(L"ExperimentFile", m_measurementPath);
  node.SetValue(L"BaseOffset", static_cast<std::int64_t>(offsets.baseOffset));
  if (flyout) {
    const double extent = flyout->GetExtent();
    // An extent out of range is left out of the node, and ReadSettings reads the missing key as 0,
    // meaning not set.
    if (extent > 0 && extent < kLargest) node.SetValue(L"Extent", extent);
  }
  return node;
}

// Everything is read into a local first, so a refused node leaves out as it was.
bool CCalibration::ReadSettings(const CZNQProjectSettings& node, Measurement& out) {
  Measurement read;
  double extent = 0;
  if (node.GetDouble(L"Extent", extent) && extent > 0 && extent < kLargest) read.extent = extent;
  std::int64_t fileOffset = 0, baseOffset = 0;
  // Set again on failure, so the result does not depend on what a failed read leaves in the
  // variable.
  if (!node.GetInt64(L"FileOffset", fileOffset)) fileOffset = 0;
  if (!node.GetInt64(L"BaseOffset", baseOffset)) baseOffset = 0;
  if (fileOffset < 0 || baseOffset < 0) return false;
  read.fileOffset = fileOffset;
  read.baseOffset = baseOffset;
  node.GetString(L"ExperimentFile", read.experimentFile);
  out = read;
  return true;
}

// The path is resolved before loading because LoadMeasurement takes its file from
// m_measurementPath. When neither the stored nor the moved file exists, the path becomes empty and
// no load is tried.
void CCalibration::LoadCalibrationSettings(const Measurement& read,
                                           IZNQParametricStudyFlyoutCalibration* flyout,
                                           const UnitsConverterPtr& converter, const std::wstring& basePath) {
  if (!flyout || !converter) return;
  if (read.extent > 0 && read.extent < kLargest) flyout->SetExtent(read.extent);
  m_measurementPath = ResolveMovedFile(basePath, {read.fileOffset, read.experimentFile, read.baseOffset});
  if (!m_measurementPath.empty()) LoadMeasurement(flyout, converter);
}

// The file is read into locals and the members are assigned only after success, so the curves and
// their figures change together or not at all. Without a pane the members are still updated.
bool CCalibration::LoadMeasurement(IZNQParametricStudyFlyoutCalibration* flyout,
                                   const UnitsConverterPtr& converter) {
  TransientCurves curves;
  double power = 0, initial = 0, time = 0;
  InitialCorrection correction;
  if (m_measurementPath.empty() ||
      !LoadMeasuredTransient(m_measurementPath, curves, power, initial, time, correction))
    return false;
  m_measuredCurves = curves;
  m_measuredPower = power;
  m_measuredInitialTemperature = initial;
  m_measurementTime = time;
  if (flyout) {
    flyout->SetMeasurement(MeasurementOf(curves), Format(converter, znq_units::kind_power, power),
                           Format(converter, znq_units::kind_temperature, initial + 273.15),
                           Format(converter, znq_units::kind_time, time), FormatMicroseconds(correction.start),
                           FormatMicroseconds(correction.end));
  }
  // Simulated curves depend on the measurement only through this correction, so reloading a file
  // with the same one costs no recomputation.
  if (!SameCorrection(correction, m_correction)) {
    // Tasks read the correction: let the running ones finish before it changes.
    WaitTasks();
    // Must be assigned before the recomputation, which copies m_correction for its task.
    m_correction = correction;
    RecomputeAllExperiments(flyout);
  }
  return true;
}

// A constant parameter gives the first value of its variation; any other, or a constant with an
// empty list, gives the value of a freshly made parameter value. The result is 0 without a
// parameter.
double CCalibration::GetCalibratedValue() {
  if (!m_calibrated) return 0;
  if (m_calibrated->GetVariationKind() == vtConst) {
    if (auto variation = m_calibrated->CloneVariation()) {
      const auto& values = variation->GetValues();
      if (!values.empty()) return values[0];
    }
  }
  if (auto v = boost::dynamic_pointer_cast<CNumericParamValue>(m_calibrated->NewValue()))
    return v->GetDouble();
  // A parameter that yields no numeric value is let go, so this getter can change state:
  // HasCalibratedParameter is false afterwards.
  m_calibrated.reset();
  return 0;
}

// The first numeric value of the calibrated type decides, and its parameter becomes m_calibrated,
// so asking about a scenario can switch the study's calibrated parameter. Without such a value the
// study-wide one is used.
double CCalibration::GetScenarioCalibratedValue(const CScenario& scenario) {
  for (const auto& value : scenario.parameterValues) {
    if (!value) continue;
    const auto parameter = value->GetParameter();
    const auto numeric = boost::dynamic_pointer_cast<CNumericParamValue>(value);
    if (parameter && numeric && parameter->Type == calibration_value::kCalibratedParameterType) {
      m_calibrated = parameter;
      return numeric->GetDouble();
    }
  }
  return GetCalibratedValue();
}

// The first goal in the measured units also renames the study's measured goal. A scenario without
// such a goal uses the name already known, so the result can depend on earlier calls or on
// SetMeasuredGoalName.
std::wstring CCalibration::GetGoalHistoryPath(const CScenario& scenario) {
  for (const auto& value : scenario.goalValues) {
    const auto goal = value ? value->GetGoal() : boost::shared_ptr<CGoal>();
    if (goal && goal->GetUnitKind() == calibration_value::kMeasuredGoalUnits) {
      m_measuredGoalName = goal->GetName();
      break;
    }
  }
  if (!scenario.projectFiles || scenario.projectFiles->folder.empty() || !HasMeasuredGoalName())
    return {};
  return platform::WidePath(platform::PathFromWide(scenario.projectFiles->folder) / "Goals.DAT" /
                            platform::PathFromWide(GoalHistoryFileName(m_measuredGoalName.str()) + L".txt"));
}

// Without a calibrated parameter the pane is not touched, not even for the temperature and the
// time.
void CCalibration::UpdateFlyout(IZNQParametricStudyFlyoutCalibration* flyout,
                                const UnitsConverterPtr& converter) {
  if (!flyout || !converter || !m_calibrated) return;
  flyout->SetValues(Format(converter, znq_units::kind_power, GetCalibratedValue()),
                    Format(converter, znq_units::kind_temperature, hostInitialTemperature),
                    Format(converter, znq_units::kind_time, transientTime));
}

// The heading is written in every case and the study is ready when no bullet was added after it,
// so callers should show message only when the result is false.
bool CCalibration::Validate(std::wstring& message) const {
  using namespace controller_strings;
  message = ControllerText(kCalibrationNotReady).str();
  const std::size_t plain = message.size();
  auto add = [&](int id) { message += L"\n \u2022" + ControllerText(id).str(); };
  // Written as a negation so that NaN counts as missing too.
  if (!(transientTime > 0)) add(kCalibrationNoTransientTime);
  if (!m_calibrated) add(kCalibrationNoParameter);
  if (!HasMeasuredGoalName()) add(kCalibrationNoMeasuredGoal);
  return message.size() == plain;
}

// Tries three sources in turn: a parameter of the calibrated type that is already marked, the
// first one of that type, and finally the host's parameter, which is added to the study.
void CCalibration::EnsureCalibrationParameter() {
  if (!m_definition) return;
  boost::shared_ptr<CParameter> first;
  for (const auto& p : m_definition->Parameters()) {
    if (!p || p->Type != calibration_value::kCalibratedParameterType) continue;
    // A marked parameter wins even when an unmarked one of the same type comes before it, so an
    // earlier choice is kept.
    if (p->Mark != 0) {
      m_calibrated = p;
      return;
    }
    if (!first) first = p;
  }
  // Sets the mark on the chosen parameter and clears it on all others, so the next call finds
  // exactly one.
  auto mark = [this](const boost::shared_ptr<CParameter>& chosen) {
    for (const auto& p : m_definition->Parameters())
      if (p) p->Mark = p == chosen ? 1 : 0;
  };
  if (first) {
    m_calibrated = first;
    mark(first);
    return;
  }
  if (!m_hostParameter) return;
  m_hostParameter->ChangeVariationKind(vtConst);  // the calibrated value is one constant
  // The count before and after tells whether the definition took the parameter. A refused one must
  // become neither the calibrated parameter nor a part of the table.
  const int before = m_definition->GetParameterCount();
  m_definition->AddParameter(m_hostParameter);
  if (m_definition->GetParameterCount() == before) return;  // the list refused it
  m_calibrated = m_hostParameter;
  mark(m_hostParameter);
  if (m_table) m_table->AddParameter(m_hostParameter);
}

// Waits first, so no task is running while the study's data is cleared. The host parameter goes as
// well, so EnsureCalibrationParameter can add one only after SetCalibrationParameter was called
// again. The bound definition and table stay.
void CCalibration::ResetStudy() {
  WaitTasks();
  m_calibrated.reset();
  m_hostParameter.reset();
  m_measuredGoalName = CZNQString();
  m_measurementPath.clear();
  m_measuredCurves = TransientCurves();
  m_correction = InitialCorrection();
  m_measuredPower = m_measuredInitialTemperature = m_measurementTime = 0;
  m_experiments.clear();
}

// ---- experiments ----

CZNQString CCalibration::NameOf(const ExperimentEntry& e) {
  // Row 0 is shown as number 1. Because the name contains the row, every shift of rows has to be
  // followed by RenameFrom.
  return CZNQString(std::wstring(e.caption) + L" " + std::to_wstring(e.scenarioIndex + 1));
}

// Searches backwards through the ascending list and, without a match, returns the place where the
// row belongs. With rows 0, 2, 5: row 2 gives position 1, found; row 3 gives position 2 at the
// entry of row 5; row 7 gives position 3 at the end. An empty list, or a row below all others,
// gives position 0.
CCalibration::Found CCalibration::FindExperiment(int index) {
  int position = static_cast<int>(m_experiments.size()) - 1;
  for (auto it = m_experiments.end(); it != m_experiments.begin(); --position) {
    --it;
    if (it->scenarioIndex == index) return {position, true, it};
    if (it->scenarioIndex < index) return {position + 1, false, std::next(it)};
  }
  return {0, false, m_experiments.begin()};
}

// Replaces or inserts at the place found, which keeps the list ascending with one entry per row.
// The returned position is the one the pane is addressed with.
int CCalibration::UpsertExperiment(const ExperimentEntry& entry) {
  const Found f = FindExperiment(entry.scenarioIndex);
  if (f.found)
    *f.place = entry;
  else
    m_experiments.insert(f.place, entry);
  return f.position;
}

// Makes room by moving the entry at index and all later ones up by one: rows 0, 2, 5 with index 2
// become 0, 3, 6, and position 1 is returned with the entry now at 3. No entry is added here.
std::pair<int, std::list<ExperimentEntry>::iterator> CCalibration::ShiftExperimentsForInsert(int index) {
  const Found f = FindExperiment(index);
  for (auto it = f.place; it != m_experiments.end(); ++it) ++it->scenarioIndex;
  return {f.position, f.place};
}

// Rows after the removed one close up even when it had no experiment: rows 0, 2, 5 become 0, 4
// when row 2 goes, and 0, 2, 4 when row 3 goes. The returned place is the first entry that was
// renumbered.
CCalibration::Found CCalibration::RemoveExperimentIndex(int index) {
  Found f = FindExperiment(index);
  if (f.found) f.place = m_experiments.erase(f.place);
  for (auto it = f.place; it != m_experiments.end(); ++it) --it->scenarioIndex;
  return f;
}

// Sends the names from position to the end of the list. The flyout must not be null; both callers
// check it.
void CCalibration::RenameFrom(int position, std::list<ExperimentEntry>::iterator place,
                              IZNQParametricStudyFlyoutCalibration* flyout) {
  znq_shared_array<CZNQString> names;
  for (auto it = place; it != m_experiments.end(); ++it) names.push_back(NameOf(*it));
  flyout->SetExperimentNames(position, names);
}

// Only the later experiments move and get new names here. The new row's own entry arrives through
// ApplyExperimentResults, and not at all while the scenario is unsolved or has no goal history
// path.
void CCalibration::InsertExperiment(const ScenarioPtr& scenario, int index,
                                    IZNQParametricStudyFlyoutCalibration* flyout) {
  if (!flyout || !scenario) return;
  const auto [position, place] = ShiftExperimentsForInsert(index);
  RenameFrom(position, place, flyout);
  RecomputeExperiment(scenario, index, flyout);
}

void CCalibration::RemoveExperiment(int index, IZNQParametricStudyFlyoutCalibration* flyout) {
  if (!flyout) return;
  const Found f = RemoveExperimentIndex(index);
  // The pane drops its item before the new names are sent, so that its positions match the
  // shortened list again.
  if (f.found) flyout->RemoveExperiment(f.position);
  RenameFrom(f.position, f.place, flyout);
}

// Collects in one place what the worker needs. Finding the history path and the power can change
// the measured goal name and the calibrated parameter, so this must not run on a worker. False
// means the row gets no experiment.
bool CCalibration::MakeJob(const ScenarioPtr& scenario, int index, Job& job) {
  if (!scenario || scenario->status != kSolved) return false;
  job.scenario = scenario;
  job.index = index;
  job.history = GetGoalHistoryPath(*scenario);
  if (job.history.empty()) return false;
  job.power = GetScenarioCalibratedValue(*scenario);
  job.caption = CaptionOf(*scenario);
  // Design coordinates: min-max parameters by their value in display units, discrete ones by
  // the place of their value in the list.
  job.parameterValues.reserve(scenario->parameterValues.size());
  for (const auto& value : scenario->parameterValues) {
    const auto parameter = value ? value->GetParameter() : boost::shared_ptr<CParameter>();
    const auto numeric = boost::dynamic_pointer_cast<CNumericParamValue>(value);
    const auto variation = parameter ? parameter->CloneVariation() : boost::shared_ptr<CVariation>();
    // Other kinds of variation, such as constants, add no coordinate because they do not span the
    // design.
    if (!variation || !numeric) continue;
    const double x = numeric->GetDouble();
    if (variation->GetKind() == vtMinMax) {
      job.parameterValues.push_back(ToParameterDisplayUnits(value, x));
    } else if (variation->GetKind() == vtDiscrete) {
      const auto& listed = variation->GetValues();
      // The value is compared exactly with the list: 20 in 10, 20, 40 gives coordinate 1.
      const auto at = std::find(listed.begin(), listed.end(), x);
      if (at != listed.end()) job.parameterValues.push_back(static_cast<double>(at - listed.begin()));
    }
  }
  return true;
}

// The identifying fields are filled before the load, so after false the entry is only partly set
// and the callers drop it. The power, initial temperature and time that the loader returns are not
// kept.
bool CCalibration::GetScenarioCurve(const Job& job, double initialTemperature,
                                    const InitialCorrection& correction, ExperimentEntry& entry) {
  entry.caption = job.caption;
  entry.scenarioIndex = job.index;
  entry.scenario = job.scenario;
  double power = 0, initial = 0, time = 0;
  if (!LoadSimulatedTransient(job.power, initialTemperature, correction, job.history, entry.curves, power,
                              initial, time))
    return false;
  entry.parameterValues = job.parameterValues;
  return true;
}

// Called on a worker; the merge itself runs on the main executor. The weak pointer to the stopping
// flag tells whether the calibration still exists, so the captured this is used only after the
// lock succeeded and the flag is clear.
void CCalibration::Post(std::vector<ExperimentEntry> entries, IZNQParametricStudyFlyoutCalibration* flyout) {
  if (entries.empty() || m_stopping->load()) return;
  std::weak_ptr<std::atomic<bool>> alive = m_stopping;
  // Shared, so that a copy of the callback does not copy all curves.
  auto results = std::make_shared<std::vector<ExperimentEntry>>(std::move(entries));
  platform::runtime::Executor::Main().post([this, alive, results, flyout] {
    const auto stopping = alive.lock();
    if (!stopping || stopping->load()) return;  // the calibration is gone or going
    ApplyExperimentResults(*results, flyout);
  });
}

void CCalibration::RecomputeExperiment(const ScenarioPtr& scenario, int index,
                                       IZNQParametricStudyFlyoutCalibration* flyout) {
  if (!scenario || !flyout || m_stopping->load()) return;
  Job job;
  if (!MakeJob(scenario, index, job)) return;
  // Copied before the task starts, because the host can set a new temperature and a new
  // measurement can bring another correction while the task runs.
  const double initial = hostInitialTemperature;
  const InitialCorrection correction = m_correction;
  Spawn([this, job, initial, correction, flyout] {
    if (m_stopping->load()) return;
    ExperimentEntry entry;
    if (GetScenarioCurve(job, initial, correction, entry)) Post({std::move(entry)}, flyout);
  });
}

// All rows go through one task and are posted as one batch, so the pane is updated once. A row
// whose history cannot be loaded is left out without stopping the others.
void CCalibration::RecomputeAllExperiments(IZNQParametricStudyFlyoutCalibration* flyout) {
  if (!flyout || !m_table || m_table->GetScenarioCount() == 0 || m_stopping->load()) return;
  std::vector<Job> jobs;
  for (int i = 0; i < m_table->GetScenarioCount(); ++i) {
    Job job;
    if (MakeJob(m_table->GetScenario(i), i, job)) jobs.push_back(std::move(job));
  }
  const double initial = hostInitialTemperature;
  const InitialCorrection correction = m_correction;
  Spawn([this, jobs = std::move(jobs), initial, correction, flyout] {
    std::vector<ExperimentEntry> entries;
    entries.reserve(jobs.size());
    for (const auto& job : jobs) {
      ExperimentEntry entry;
      if (GetScenarioCurve(job, initial, correction, entry)) entries.push_back(std::move(entry));
      // Checked after each scenario, so destruction waits for at most the curve being computed.
      if (m_stopping->load()) return;
    }
    Post(std::move(entries), flyout);
  });
}

// Merges finished curves into the list and then tells the pane. The three arrays run in parallel,
// one element of each per entry that was kept.
void CCalibration::ApplyExperimentResults(std::vector<ExperimentEntry>& entries,
                                          IZNQParametricStudyFlyoutCalibration* flyout) {
  znq_shared_array<int> positions;
  znq_shared_array<CZNQString> names;
  znq_shared_array<CalibrationMeasurement> records;
  positions.reserve(entries.size());
  names.reserve(entries.size());
  records.reserve(entries.size());
  for (const auto& e : entries) {
    if (m_stopping->load()) return;
    // Rows inserted or removed while the curves were computed moved the scenario: it is
    // shown at its row now, and not at all when its row went.
    ExperimentEntry entry = e;
    if (m_table) {
      const ScenarioPtr owner = entry.scenario.lock();
      // When the scenario no longer exists, the row recorded at the start is used; one that exists
      // but is not in the table gives a negative row and is skipped.
      const int row = owner ? m_table->IndexOf(owner) : entry.scenarioIndex;
      if (row < 0 || row >= m_table->GetScenarioCount()) continue;
      entry.scenarioIndex = row;
    }
    positions.push_back(UpsertExperiment(entry));
    names.push_back(NameOf(entry));
    records.push_back(MeasurementOf(entry.curves));
  }
  if (flyout && !positions.empty()) flyout->AddExperiments(positions, names, records);
}

std::vector<int> CCalibration::ExperimentRows() const {
  std::vector<int> rows;
  for (const auto& e : m_experiments) rows.push_back(e.scenarioIndex);
  return rows;
}

// The pointer refers to an element of the list: it lasts until that experiment is removed or the
// study is reset, and newer results for the row are written into the same element.
const TransientCurves* CCalibration::ExperimentCurves(int row) const {
  for (const auto& e : m_experiments)
    if (e.scenarioIndex == row) return &e.curves;
  return nullptr;
}

// Cancelling gives an empty path and leaves the current measurement as it is. The chosen path is
// stored first because LoadMeasurement reads it from the member.
void CCalibration::BrowseMeasurement(IZNQParametricStudyFlyoutCalibration* flyout,
                                     const UnitsConverterPtr& converter) {
  if (!flyout || !converter || !chooseFile) return;
  const std::wstring chosen = chooseFile(m_measurementPath);
  if (chosen.empty()) return;
  m_measurementPath = chosen;
  LoadMeasurement(flyout, converter);
}

// The user is asked for a file at most once per call; if there are still no curves, the table is
// empty. Its rows follow the experiment list, so they ascend by scenario row.
std::vector<ExperimentFit> ComputeExperimentFits(CCalibration& calibration, CScenarioTable&,
                                                 IZNQParametricStudyFlyoutCalibration* flyout,
                                                 const UnitsConverterPtr& converter) {
  std::vector<ExperimentFit> fits;
  if (!flyout || !converter) return fits;
  if (!calibration.HasMeasuredCurves()) calibration.BrowseMeasurement(flyout, converter);
  if (!calibration.HasMeasuredCurves()) return fits;
  const double extent = flyout->GetExtent();
  for (const auto& e : calibration.Experiments())
    fits.push_back(
        {e.parameterValues.to_vector(), ComputeFitErrors(calibration.MeasuredCurves(), e.curves, extent)});
  return fits;
}

// ---- model export ----

ExportOptions AskExportOptions(IZNQParametricStudyUI* ui) {
  // A view that offers no folder picker ends like a cancelled dialog, with empty options that make
  // ExportModels return.
  auto* picker = dynamic_cast<IZNQParametricStudyFolderPicker*>(ui);
  if (!picker) return {};
  VaristadFolderRequest request;
  request.title = CZNQString(ModuleText(6531, L"Export calibration models"));
  request.groupLabel = CZNQString(ModuleText(6526, L"Model"));
  request.numberLabel = CZNQString(ModuleText(6527, L"Number of stages"));
  request.numberText = CZNQString(L"8");
  request.listLabel = CZNQString(ModuleText(6528, L"Network"));
  request.listItems = {{kFosterItem, CZNQString(ModuleText(6529, L"Foster"))},
                       {kCauerItem, CZNQString(ModuleText(6530, L"Cauer"))}};
  request.selectedItem = kFosterItem;
  VaristadFolderAnswer answer;
  // Preset, so Foster stays chosen if the picker leaves the selection alone.
  answer.selectedItem = kFosterItem;
  if (picker->PickFolder(request, answer) != 0 || answer.folder.IsEmpty()) return {};
  // "12" gives 12 stages, while an empty text, "abc" or "-3" ends at the default of 8.
  const int stages = ReadInteger(answer.numberText.str());
  return {answer.selectedItem == kCauerItem ? 2 : 1, stages >= 1 ? stages : kDefaultStages,
          answer.folder.str()};
}

// The caller passes the same ask variable for every file of one export, so one Yes covers all
// later files.
bool ConfirmOverwrite(IZNQParametricStudyUI* ui, const std::wstring& target, bool& ask) {
  if (!ask || !FileExists(target)) return false;
  ask = false;
  // Preset to Yes, so without a view existing files are overwritten without a question.
  ZNQMessageBoxResults_e answer = mbrYes;
  if (ui)
    ui->ShowMessage(ModuleText(6532, L"Some model files exist already. Overwrite them?"),
                    ModuleText(6531, L"Export calibration models"), mboYesNo, answer);
  return answer == mbrNo;
}

// Runs on the calling thread, file by file. Rows that are out of range, have no positive power or
// have no history path are skipped, and the rest are still written.
void CCalibration::ExportModels(IZNQParametricStudyUI* ui, CScenarioTable& table,
                                const znq_shared_array<int>& rows, bool includeMeasured) {
  if (!ui || (rows.empty() && !includeMeasured)) return;
  IZNQParametricStudyFlyoutCalibration* flyout = ui->GetCalibrationFlyout();
  const ExportOptions options = AskExportOptions(ui);
  if (options.folder.empty() || options.stageCount <= 0) return;
  std::wstring folder = options.folder;
  // The folder is not empty here, so back() is valid.
  if (folder.back() != L'/' && folder.back() != L'\\') folder += L'/';
  const double extent = flyout ? flyout->GetExtent() : 0.0;
  bool ask = true;
  for (int h : rows) {
    if (h < 0 || h >= table.GetScenarioCount()) continue;
    const ScenarioPtr s = table.GetScenario(h);
    if (!s) continue;
    const double power = GetScenarioCalibratedValue(*s);
    // Written as a negation so that a NaN power is skipped as well.
    if (!(power > 0)) continue;
    // Uses the caption and number of NameOf, so row 2 becomes "Experiment 3.sp", like its name in
    // the pane.
    const std::wstring target = folder + CaptionOf(*s) + L" " + std::to_wstring(h + 1) + L".sp";
    const std::wstring goal = GetGoalHistoryPath(*s);
    if (goal.empty()) continue;  // no project folder yet: nothing was solved to export
    // No ends the whole export, the measurement included; files written before the question stay.
    if (ConfirmOverwrite(ui, target, ask)) return;
    ExportSimulatedModel(options.modelKind, options.stageCount, power, hostInitialTemperature, extent,
                         m_correction, goal, target);
  }
  if (includeMeasured && !m_measurementPath.empty()) {
    const std::wstring target = folder + ModuleText(6500, L"Measurement") + L".sp";
    if (ConfirmOverwrite(ui, target, ask)) return;
    ExportMeasuredModel(options.modelKind, options.stageCount, extent, m_correction, m_measurementPath,
                        target);
  }
}

// Experiments are given as positions in the list, not as scenario rows: with rows 0, 2, 5,
// position 1 draws row 2, and that row is stored in the curve.
void CCalibration::BuildCurves(IZNQParametricStudyUI* view, const znq_shared_array<int>& experiments,
                               bool includeMeasured) {
  auto* chart = dynamic_cast<IZNQParametricStudyCalibrationChart*>(view);
  if (!chart) return;
  // The chart shows what the criteria compare, the cumulative structure function (Cth over the
  // cumulative thermal resistance) and the S curve, and the thermal impedance they come from.
  auto toCurve = [](const CZNQString& name, const TransientCurves& c, bool measured) {
    VaristadCalibrationCurve curve;
    curve.name = name;
    curve.measured = measured;
    // The curves are ordered t, Zth, Rth, S, Cth, so times holds the cumulative resistance and
    // values the capacitance; time itself goes to zthTimes. Any other count leaves the curve named
    // but without points.
    if (c.size() == 5) {
      curve.times = c[2];
      curve.values = c[4];
      curve.sValues = c[3];
      curve.zthTimes = c[0];
      curve.zthValues = c[1];
    }
    return curve;
  };
  znq_shared_array<VaristadCalibrationCurve> curves;
  // The measurement comes first and is named after its file without the folder.
  if (includeMeasured && HasMeasuredCurves())
    curves.push_back(toCurve(
        CZNQString(platform::WidePath(platform::PathFromWide(m_measurementPath).filename())), m_measuredCurves, true));
  for (int position : experiments) {
    if (position < 0 || position >= static_cast<int>(m_experiments.size())) continue;  // a stale choice
    const ExperimentEntry& e = *std::next(m_experiments.begin(), position);
    curves.push_back(toCurve(NameOf(e), e.curves, false));
    curves.back().row = e.scenarioIndex;
  }
  // Called even with no curves chosen, so the chart also receives an empty selection.
  chart->SetCalibrationCurves(curves);
}
