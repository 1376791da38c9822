#include "study/controller/calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/runtime/executor.h"
#include "platform/units/units_converter.h"
#include "study/controller/controller_strings.h"
#include "study/controller/study_definition.h"
#include "study/controller/study_interfaces.h"
#include "study/model/param_value.h"
#include "study/rsm/zor_optimization.h"
#include "study/run/scenario_table.h"

namespace fs = std::filesystem;

namespace {

// A measurement file is a few thousand samples; these bounds keep a damaged one harmless.
constexpr std::uintmax_t kMaxTransientBytes = 64u << 20;
constexpr std::size_t kMaxTransientRecords = 1000000;
// The calibration judges two criteria (the integrals of the Cth and S curves).
constexpr std::size_t kCriteriaCount = 2;

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

// A plain C-locale number filling the whole field (blanks around it allowed).
bool ParseNumber(const std::string& field, double& value) {
  std::istringstream in(field);
  in.imbue(std::locale::classic());
  in >> value;
  if (in.fail() || !std::isfinite(value)) return false;
  in >> std::ws;
  return in.eof();
}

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

// The position of the k-th separator from the end; the length for k 0; 0 when there are fewer.
std::size_t FindSeparatorFromEnd(const std::wstring& s, long long k) {
  if (k <= 0) return s.size();
  if (s.size() < 2) return 0;
  long long seen = 0;
  for (std::size_t i = s.size() - 1; i >= 1; --i) {
    if ((s[i] == L'/' || s[i] == L'\\') && ++seen == k) return i;
  }
  return 0;
}

CZNQString Format(const UnitsConverterPtr& converter, QJUnitsEnum kind, double value) {
  CZNQString text;
  if (converter && converter->FormatQuantity(kind, value, text)) return text;
  return CZNQString(std::to_wstring(value));
}

}  // namespace

bool ReadTransientFile(const fs::path& path, MeasuredTransient& out, std::wstring& why) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) {
    why = L"the file cannot be read: " + platform::WidePath(path);
    return false;
  }
  if (size > kMaxTransientBytes) {
    why = L"the file is too large: " + platform::WidePath(path);
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = L"the file cannot be opened: " + platform::WidePath(path);
    return false;
  }
  MeasuredTransient read;
  std::string line;
  long timeColumn = -1, valueColumn = -1;
  std::size_t lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const auto fields = SplitTabs(line);
    if (timeColumn < 0) {
      const auto time = std::find(fields.begin(), fields.end(), "PhysTime");
      const auto value = std::find(fields.begin(), fields.end(), "Value");
      if (time != fields.end() && value != fields.end()) {
        timeColumn = static_cast<long>(time - fields.begin());
        valueColumn = static_cast<long>(value - fields.begin());
      } else if (fields.size() == 2 && fields[0] == "Power") {
        if (!ParseNumber(fields[1], read.power)) {
          why = L"the power is no number (line " + std::to_wstring(lineNumber) + L")";
          return false;
        }
      }
      continue;
    }
    double t = 0, v = 0;
    if (static_cast<long>(fields.size()) <= std::max(timeColumn, valueColumn) ||
        !ParseNumber(fields[timeColumn], t) || !ParseNumber(fields[valueColumn], v)) {
      why = L"line " + std::to_wstring(lineNumber) + L" is no record of time and value";
      return false;
    }
    if (!read.curve.times.empty() && t < read.curve.times.back()) {
      why = L"the time goes back on line " + std::to_wstring(lineNumber);
      return false;
    }
    if (read.curve.times.size() == kMaxTransientRecords) {
      why = L"the file holds more than a million records";
      return false;
    }
    if (read.curve.times.empty()) read.initialTemperature = v;
    read.curve.times.push_back(t);
    read.curve.rise.push_back(v - read.initialTemperature);
  }
  if (timeColumn < 0) {
    why = L"the file names no PhysTime and Value columns";
    return false;
  }
  if (read.curve.times.size() < 2) {
    why = L"the file holds fewer than two records";
    return false;
  }
  read.measurementTime = read.curve.times.back() - read.curve.times.front();
  out = std::move(read);
  return true;
}

std::wstring GoalHistoryFileName(const std::wstring& goalName) {
  // The solver keeps letters, digits, blanks, '-', '_', '(' and ')' and writes '_' for the rest.
  std::wstring out;
  for (wchar_t c : goalName) {
    const bool kept = (c < 0x80 && (std::isalnum(static_cast<unsigned char>(c)) || c == L' ' || c == L'-' ||
                                    c == L'_' || c == L'(' || c == L')')) ||
                      c >= 0x80;
    out += kept ? c : L'_';
  }
  if (out.empty() || out.find(L"..") != std::wstring::npos) out = L"goal_" + out;
  return out;
}

RelativeOffsets ComputeRelativeOffsets(const std::wstring& base, const std::wstring& file) {
  const auto b = Components(base), f = Components(file);
  std::size_t shared = 0;
  while (shared < b.size() && shared < f.size() && b[shared] == f[shared]) ++shared;
  return {static_cast<long long>(f.size() - shared), file, static_cast<long long>(b.size() - shared)};
}

std::wstring ResolveMovedFile(const std::wstring& base, const RelativeOffsets& offsets) {
  std::error_code ec;
  if (!offsets.file.empty() && fs::is_regular_file(platform::PathFromWide(offsets.file), ec)) return offsets.file;
  if (offsets.baseOffset < 0 || offsets.fileOffset < 0 || base.empty() || offsets.file.empty()) return {};
  const std::size_t c = FindSeparatorFromEnd(base, offsets.baseOffset);
  const std::size_t d = FindSeparatorFromEnd(offsets.file, offsets.fileOffset);
  if (d == 0 && offsets.fileOffset > 0) return {};
  std::wstring candidate = base.substr(0, std::min(c, base.size())) + offsets.file.substr(d);
  std::replace(candidate.begin(), candidate.end(), L'\\', L'/');
  if (fs::is_regular_file(platform::PathFromWide(candidate), ec)) return candidate;
  return {};
}

CCalibration::CCalibration() = default;

CCalibration::~CCalibration() noexcept {
  m_closing->store(true);
  m_tasks.cancel();
  m_tasks.wait();
}

void CCalibration::RunTask(std::function<void()> task) {
  if (m_closing->load() || !task) return;
  m_tasks.run(std::move(task));
}

void CCalibration::Wait() { m_tasks.wait(); }

CZNQProjectSettings CCalibration::SaveSettings() const {
  CZNQProjectSettings node;
  node.SetValue(L"Extent", measurement.extent);
  node.SetValue(L"FileOffset", measurement.fileOffset);
  node.SetValue(L"ExperimentFile", measurement.experimentFile);
  node.SetValue(L"BaseOffset", measurement.baseOffset);
  return node;
}

CZNQProjectSettings CCalibration::SaveSettings(IZNQParametricStudyFlyoutCalibration* flyout,
                                               const std::wstring& basePath) {
  if (!m_measurementPath.empty()) {
    const RelativeOffsets offsets = ComputeRelativeOffsets(basePath, m_measurementPath);
    measurement.fileOffset = static_cast<double>(offsets.fileOffset);
    measurement.baseOffset = static_cast<double>(offsets.baseOffset);
    measurement.experimentFile = m_measurementPath;
  }
  if (flyout) {
    const double extent = flyout->GetValue(CZNQString(L"Extent"));
    measurement.extent = (extent > 0 && extent < std::numeric_limits<double>::max()) ? extent : 0;
  }
  return SaveSettings();
}

bool CCalibration::ReadSettings(const CZNQProjectSettings& node, Measurement& out) {
  Measurement read;
  if (!node.GetDouble(L"Extent", read.extent) || !node.GetDouble(L"FileOffset", read.fileOffset) ||
      !node.GetString(L"ExperimentFile", read.experimentFile) ||
      !node.GetDouble(L"BaseOffset", read.baseOffset))
    return false;
  if (!std::isfinite(read.fileOffset) || !std::isfinite(read.baseOffset)) return false;
  if (!(read.extent > 0 && read.extent < std::numeric_limits<double>::max())) read.extent = 0;
  out = read;
  return true;
}

void CCalibration::LoadSettings(const Measurement& read, IZNQParametricStudyFlyoutCalibration* flyout,
                                const UnitsConverterPtr& converter, const std::wstring& basePath) {
  measurement = read;
  if (!flyout || !converter) return;
  if (read.extent > 0) flyout->SetValue(read.extent);
  const RelativeOffsets offsets{static_cast<long long>(read.fileOffset), read.experimentFile,
                                static_cast<long long>(read.baseOffset)};
  m_measurementPath = ResolveMovedFile(basePath, offsets);
  if (!m_measurementPath.empty()) LoadMeasurement(flyout, converter);
}

bool CCalibration::LoadMeasurement(IZNQParametricStudyFlyoutCalibration* flyout,
                                   const UnitsConverterPtr& converter) {
  MeasuredTransient read;
  std::wstring why;
  if (m_measurementPath.empty() || !ReadTransientFile(platform::PathFromWide(m_measurementPath), read, why)) {
    if (!why.empty()) platform::WriteProductLog(1, L"CCalibration::LoadMeasurement: " + why);
    return false;
  }
  m_measured = std::move(read);
  if (flyout) {
    CZNQString texts[6] = {Format(converter, znq_units::kind_power, m_measured.power),
                           Format(converter, znq_units::kind_temperature, m_measured.initialTemperature),
                           Format(converter, znq_units::kind_time, m_measured.measurementTime),
                           CZNQString(L"0.000 \u03bcs"),
                           CZNQString(L"0.000 \u03bcs"),
                           CZNQString(platform::WidePath(platform::PathFromWide(m_measurementPath).filename()))};
    flyout->SetResultTexts(texts);
  }
  return true;
}

void CCalibration::UpdateFlyout(IZNQParametricStudyFlyoutCalibration* flyout,
                                const UnitsConverterPtr& converter) {
  if (!flyout || !converter || !m_calibrated) return;
  double value = 0;
  if (auto v = boost::dynamic_pointer_cast<CNumericParamValue>(m_calibrated->NewValue()))
    value = v->GetDouble();
  flyout->SetParameterValues(Format(converter, m_calibrated->GetUnitsType(), value),
                             Format(converter, znq_units::kind_temperature, hostInitialTemperature),
                             Format(converter, znq_units::kind_time, measurementTime));
}

void CCalibration::TrimObjective(objective_and_constraints* objective) {
  if (!objective) return;
  if (objective->weights.size() > kCriteriaCount) objective->weights.resize(kCriteriaCount);
  if (objective->targets.size() > kCriteriaCount) objective->targets.resize(kCriteriaCount);
  for (auto& c : objective->constraints)
    if (c.weights.size() > kCriteriaCount) c.weights.resize(kCriteriaCount);
}

bool CCalibration::Validate(std::wstring& message) const {
  using namespace controller_strings;
  message = ControllerText(kCalibrationNotReady).str();
  const std::size_t plain = message.size();
  auto add = [&](int id) { message += L"\n \u2022" + ControllerText(id).str(); };
  if (!(measurementTime > 0)) add(kCalibrationNoTransientTime);
  if (!m_calibrated) add(kCalibrationNoParameter);
  if (m_measuredGoalName.IsEmpty()) add(kCalibrationNoMeasuredGoal);
  return message.size() == plain;
}

void CCalibration::EnsureCalibrationParameter() {
  if (!m_definition) return;
  boost::shared_ptr<CParameter> first;
  for (const auto& p : m_definition->Parameters()) {
    if (!p || p->Type != calibration_value::kCalibratedParameterType) continue;
    if (p->Mark != 0) {
      m_calibrated = p;
      return;
    }
    if (!first) first = p;
  }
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
  m_hostParameter->ChangeVariationKind(5);  // the calibrated value is one constant
  const int before = m_definition->GetParameterCount();
  m_definition->AddParameter(m_hostParameter);
  if (m_definition->GetParameterCount() == before) return;  // the list refused it
  m_calibrated = m_hostParameter;
  mark(m_hostParameter);
  if (m_table) m_table->AddParameter(m_hostParameter);
}

fs::path CCalibration::GoalHistoryPath(const CScenario& scenario) const {
  if (!scenario.projectFiles || scenario.projectFiles->folder.empty() || m_measuredGoalName.IsEmpty())
    return {};
  return platform::PathFromWide(scenario.projectFiles->folder) / "Goals.DAT" /
         platform::PathFromWide(GoalHistoryFileName(m_measuredGoalName.str()) + L".txt");
}

CCalibration::Job CCalibration::MakeJob(const ScenarioPtr& scenario, int row) const {
  Job job;
  job.scenario = scenario;
  job.row = row;
  if (scenario) job.history = GoalHistoryPath(*scenario);
  return job;
}

bool CCalibration::Compute(const Job& job, Experiment& out) {
  if (!job.scenario || job.scenario->status != kSolved || job.history.empty()) return false;
  MeasuredTransient simulated;
  std::wstring why;
  if (!ReadTransientFile(job.history, simulated, why)) {
    platform::WriteProductLog(1, L"CCalibration::UpdateScenario: " + why);
    return false;
  }
  out.row = job.row;
  out.curve = std::move(simulated.curve);
  for (const auto& value : job.scenario->parameterValues)
    if (auto numeric = boost::dynamic_pointer_cast<CNumericParamValue>(value))
      out.designValues.push_back(numeric->GetDouble());
  return true;
}

void CCalibration::Deliver(std::vector<Experiment> done, IZNQParametricStudyFlyoutCalibration* flyout) {
  if (done.empty() || m_closing->load()) return;
  std::weak_ptr<std::atomic<bool>> alive = m_closing;
  auto results = std::make_shared<std::vector<Experiment>>(std::move(done));
  platform::runtime::Executor::Main().post([this, alive, results, flyout] {
    const auto closing = alive.lock();
    if (!closing || closing->load()) return;  // the calibration is gone or going
    Apply(*results, flyout);
  });
}

void CCalibration::Apply(std::vector<Experiment>& done, IZNQParametricStudyFlyoutCalibration* flyout) {
  znq_shared_array<int> positions;
  znq_shared_array<CZNQString> names;
  znq_shared_array<znq_shared_array<double>> values;
  for (auto& e : done) {
    // A row removed while its curve was computed no longer has a scenario to show.
    if (!m_table || e.row >= m_table->GetScenarioCount()) continue;
    const int row = e.row;
    znq_shared_array<double> design(e.designValues.begin(), e.designValues.end());
    m_experiments[row] = std::move(e);
    positions.push_back(PositionOf(row));
    names.push_back(NameOf(row));
    values.push_back(design);
  }
  if (flyout && !positions.empty()) flyout->SetExperiments(positions, names, values);
}

int CCalibration::PositionOf(int row) const {
  return static_cast<int>(std::distance(m_experiments.begin(), m_experiments.lower_bound(row)));
}

CZNQString CCalibration::NameOf(int row) const {
  return CZNQString(L"Experiment " + std::to_wstring(row + 1));
}

void CCalibration::RenameFrom(int position, IZNQParametricStudyFlyoutCalibration* flyout) {
  if (!flyout) return;
  znq_shared_array<CZNQString> names;
  int p = 0;
  for (const auto& [row, e] : m_experiments)
    if (p++ >= position) names.push_back(NameOf(row));
  flyout->SetExperimentTexts(position, names);
}

void CCalibration::AddScenario(const ScenarioPtr& scenario, int row,
                               IZNQParametricStudyFlyoutCalibration* flyout) {
  if (!flyout || !scenario) return;
  // Rows at and below the new one move down by one.
  std::map<int, Experiment> shifted;
  for (auto& [r, e] : m_experiments) {
    const int moved = r >= row ? r + 1 : r;
    e.row = moved;
    shifted.emplace(moved, std::move(e));
  }
  m_experiments = std::move(shifted);
  RenameFrom(PositionOf(row), flyout);
  UpdateScenario(scenario, row, flyout);
}

void CCalibration::UpdateScenario(const ScenarioPtr& scenario, int row,
                                  IZNQParametricStudyFlyoutCalibration* flyout) {
  if (!flyout || !scenario || scenario->status != kSolved) return;
  Job job = MakeJob(scenario, row);
  RunTask([this, job, flyout] {
    Experiment e;
    if (!IsClosing() && Compute(job, e)) Deliver({std::move(e)}, flyout);
  });
}

void CCalibration::RemoveScenario(int row, IZNQParametricStudyFlyoutCalibration* flyout) {
  if (!flyout) return;
  const int position = PositionOf(row);
  const bool removed = m_experiments.erase(row) > 0;
  std::map<int, Experiment> shifted;
  for (auto& [r, e] : m_experiments) {
    const int moved = r > row ? r - 1 : r;
    e.row = moved;
    shifted.emplace(moved, std::move(e));
  }
  m_experiments = std::move(shifted);
  if (removed) flyout->RemoveExperiment(position);
  RenameFrom(position, flyout);
}

void CCalibration::UpdateAllScenarios(IZNQParametricStudyFlyoutCalibration* flyout) {
  if (!flyout || !m_table || m_table->GetScenarioCount() == 0) return;
  std::vector<Job> jobs;
  for (int i = 0; i < m_table->GetScenarioCount(); ++i) jobs.push_back(MakeJob(m_table->GetScenario(i), i));
  RunTask([this, jobs = std::move(jobs), flyout] {
    std::vector<Experiment> done;
    for (const auto& job : jobs) {
      if (IsClosing()) return;
      Experiment e;
      if (Compute(job, e)) done.push_back(std::move(e));
    }
    Deliver(std::move(done), flyout);
  });
}

void CCalibration::OpenMeasurementFile(IZNQParametricStudyFlyoutCalibration* flyout,
                                       const UnitsConverterPtr& converter) {
  if (!flyout || !converter || !chooseFile) return;
  const std::wstring chosen = chooseFile(m_measurementPath);
  if (chosen.empty()) return;
  m_measurementPath = chosen;
  LoadMeasurement(flyout, converter);
}

void CCalibration::ResetStudy() {
  m_calibrated.reset();
  m_hostParameter.reset();
  m_measuredGoalName = CZNQString();
  m_measurementPath.clear();
  m_measured = MeasuredTransient{};
  m_experiments.clear();
  measurement = Measurement{};
}

std::vector<int> CCalibration::ExperimentRows() const {
  std::vector<int> rows;
  for (const auto& [row, e] : m_experiments) rows.push_back(row);
  return rows;
}

const TransientCurve* CCalibration::ExperimentCurve(int row) const {
  const auto it = m_experiments.find(row);
  return it == m_experiments.end() ? nullptr : &it->second.curve;
}

void CCalibration::BuildCurves(IZNQParametricStudyUI* view, const znq_shared_array<int>& experiments,
                               bool flag) {
  auto* chart = dynamic_cast<IZNQParametricStudyCalibrationChart*>(view);
  if (!chart) return;
  auto toCurve = [](const CZNQString& name, const TransientCurve& c, bool measured) {
    VaristadCalibrationCurve curve;
    curve.name = name;
    curve.measured = measured;
    curve.times = znq_shared_array<double>(c.times.begin(), c.times.end());
    curve.values = znq_shared_array<double>(c.rise.begin(), c.rise.end());
    return curve;
  };
  znq_shared_array<VaristadCalibrationCurve> curves;
  if (flag && HasMeasuredCurves())
    curves.push_back(
        toCurve(CZNQString(platform::WidePath(platform::PathFromWide(m_measurementPath).filename())), m_measured.curve, true));
  for (int position : experiments) {
    if (position < 0 || position >= static_cast<int>(m_experiments.size())) continue;  // a stale choice
    const auto it = std::next(m_experiments.begin(), position);
    curves.push_back(toCurve(NameOf(it->first), it->second.curve, false));
  }
  chart->SetCalibrationCurves(curves);
}
