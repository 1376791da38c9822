/*
 * Drives a study in turns with an external optimiser, with ExchangeStep as the hub. A turn reports
 * the finished batch, reads the verdict and takes in the next points. Run makes the first turn,
 * OnScenarioDone the later ones as rows end, and Poll those for which no row is left to end.
 * ReadInputData ties new rows to their points in two maps, which WriteOutputData uses to report
 * rows and ReadResultData to mark Pareto rows. A stop verdict, damaged input and a requested stop
 * all end in Finish, which reports what is still unreported.
 */
#include "study/run/external_optimizer.h"

#include <algorithm>
#include <thread>

#include <boost/pointer_cast.hpp>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/runtime/executor.h"
#include "study/model/numeric_parameter.h"

namespace fs = std::filesystem;
using platform::runtime::Executor;

namespace {

constexpr const wchar_t* kDesignPointLabel = L"Design Point ";

std::wstring WideText(const std::string& utf8) { return platform::FromUtf8(utf8); }

}  // namespace

// Keeps a plain pointer to the handler's scenario table, so that table must stay in place for as
// long as the controller lives. The session may be empty, and its users test it first.
CExternalOptimizatorCalculationController::CExternalOptimizatorCalculationController(
    ICalculationControllerEventsHandler* handler, boost::shared_ptr<IZNQCompareSession> session)
    : ICalculationController(handler),
      m_table(&handler->GetScenarioTable()),
      m_session(std::move(session)),
      m_maxRows(static_cast<int>(kMaxScenarioCount)) {}

CExternalOptimizatorCalculationController::~CExternalOptimizatorCalculationController() {
  // The delayed poll and the pool handler both capture this, so both are dropped before the
  // members go.
  CancelPoll();
  m_connections.clear();
}

CZNQString CExternalOptimizatorCalculationController::ExchangeFolder() const {
  const CZNQString io = GetIOFolder();
  return io.IsEmpty() ? GetWorkFolder() : io;
}

// The folder is looked up on every call, so nothing here has to be refreshed when the exchange
// folder is set to another one.
fs::path CExternalOptimizatorCalculationController::FilePath(const char* name) const {
  return platform::PathFromWide(ExchangeFolder().str()) / name;
}

bool CExternalOptimizatorCalculationController::CreateFolderTree(const std::wstring& path) {
  return exchange::CreateFolderTree(path);
}

std::optional<int> CExternalOptimizatorCalculationController::RowOfPoint(int pointnum, int index) const {
  const auto it = m_rowOfPoint.find({pointnum, index});
  if (it == m_rowOfPoint.end()) return std::nullopt;
  return it->second;
}

// Gives a row index, or -1 when no row needs calculating; a missing row also ends the search with
// -1. ReadInputData uses the result as the start of the next batch and of its report.
int CExternalOptimizatorCalculationController::FirstRowToCalculate() const {
  for (int i = 0; i < m_table->GetScenarioCount(); ++i) {
    const auto s = m_table->GetScenario(i);
    if (!s) return -1;
    if (s->MustCalculate()) return i;
  }
  return -1;
}

bool CExternalOptimizatorCalculationController::AnyRowActive() const {
  for (int i = 0; i < m_table->GetScenarioCount(); ++i) {
    const auto s = m_table->GetScenario(i);
    if (s && s->IsActive()) return true;
  }
  return false;
}

bool CExternalOptimizatorCalculationController::BatchComplete() const {
  // Judged by the rows themselves, not by counting finished calls: rows solved before the
  // batch, or rows whose start failed, must neither hold the batch open nor close it early.
  for (int i = 0; i < m_table->GetScenarioCount(); ++i) {
    const auto s = m_table->GetScenario(i);
    if (s && (s->IsActive() || s->MustCalculate())) return false;
  }
  return true;
}

// Records the reason and logs it but does not end the run: the caller decides that. A later
// failure replaces the earlier text, and Run clears it.
void CExternalOptimizatorCalculationController::Fail(const std::wstring& reason) {
  m_lastError = reason;
  platform::WriteProductLog(2, L"External optimiser: " + reason);
}

// Prepares the rows, makes sure the exchange folder exists and takes the first turn at once. The
// mode argument is not used. A folder that cannot be had ends the call before Start, with the
// reason in the status text.
void CExternalOptimizatorCalculationController::Run(int) {
  if (m_running) return;
  m_lastError.clear();
  const CZNQString folder = ExchangeFolder();
  m_batchMark = 0;
  // With no batch open, the first turn skips the report and goes straight to the optimiser's
  // files.
  m_batchOpen = false;
  StudyRunOptions continuation = m_handler->GetStudyOptions().RunOptions;
  // Copied before the two flags are set, so rows that were never calculated start with the study's
  // own options, while stopped rows go on from their previous results.
  const StudyRunOptions plain = continuation;
  continuation.Recalculate = true;
  continuation.TakePreviousResults = true;
  for (int i = 0; i < m_table->GetScenarioCount(); ++i) {
    const auto s = m_table->GetScenario(i);
    if (!s) continue;
    if (s->status == kStopped)
      s->SetRunOptions(continuation);
    else if (s->status == kNotCalculated)
      s->SetRunOptions(plain);
  }
  if (folder.IsEmpty() || !CreateFolderTree(folder.str())) {
    Fail(folder.IsEmpty() ? L"no exchange folder is set"
                          : L"the exchange folder \"" + folder.str() + L"\" cannot be created");
    m_handler->SetStatusText(m_lastError.c_str());
    return;
  }
  UpdateProgress();
  Start();
  // Dropping a scoped connection disconnects it, so a repeated Run does not leave two handlers
  // that would both start rows.
  m_connections.clear();
  CComputerPull& pool = m_handler->GetComputerPool();
  m_connections.emplace_back(pool.ConnectComputersChanged([this] {
    if (m_running) StartPendingScenarios();
  }));
  // The flag is not looked at afterwards, because ExchangeStep has already called Finish when it
  // sets stop or returns false.
  bool stop = false;
  ExchangeStep(stop);
}

// Order matters here: the report goes out before the verdict is read, and the verdict is read
// before new points, so a stop ends the run without adding rows. Returns true also when stop is
// set, so callers must test both.
bool CExternalOptimizatorCalculationController::ExchangeStep(bool& stop) {
  // This turn replaces a waiting poll; left in place, the poll would take a second turn on its
  // own.
  CancelPoll();
  if (m_batchOpen) {
    // A row has ended but others are still running or waiting, so the turn only starts what can be
    // started and leaves the files alone.
    if (!BatchComplete()) {
      ++m_batchMark;
      StartPendingScenarios();
      return true;
    }
    WriteOutputData(platform::WidePath(FilePath(exchange::kOutputFile)).c_str());
  }
  ReadResultData(platform::WidePath(FilePath(exchange::kResultFile)).c_str(), stop, m_waits.resultAttempts,
                 static_cast<int>(m_waits.resultPause.count()));
  if (stop) {
    Finish();
    return true;
  }
  if (ReadInputData(platform::WidePath(FilePath(exchange::kInputFile)).c_str(), m_waits.inputAttempts,
                    static_cast<int>(m_waits.inputPause.count()))) {
    m_batchOpen = true;
    // ReadInputData leaves the index of the first row to calculate here. With rows 0 to 4 solved
    // and two new ones to calculate it leaves 5, and the mark becomes 6; with nothing to
    // calculate, -1 becomes 0.
    m_batchMark += 1;
    StartPendingScenarios();
    // Nothing to calculate and nothing running: no finished row will bring the next turn, so
    // the files are looked for again later instead of leaving the run stalled.
    if (m_running && BatchComplete()) SchedulePoll();
    return true;
  }
  Finish();
  m_handler->SetStatusText(m_lastError.c_str());
  return false;
}

// Takes a turn for a row that has ended; ExchangeStep itself finds out whether the batch is
// complete. After a requested stop no turn is taken, so neither new points nor pending rows are
// started.
void CExternalOptimizatorCalculationController::OnScenarioDone() {
  if (!m_running) return;
  if (m_stopRequested) {
    // Rows still stopping are waited for, so that they are collected and reported as they end.
    if (!AnyRowActive()) Finish();
    return;
  }
  bool stop = false;
  if (!ExchangeStep(stop) || stop) {
    // ExchangeStep calls Finish itself on both of these paths, so this call is made only if the
    // run still counts as running.
    if (m_running) Finish();
  }
}

// The poll and the pool handler go first, so that neither can start rows while the run is being
// ended. The last write returns at once when every row has been reported.
void CExternalOptimizatorCalculationController::Finish() {
  CancelPoll();
  m_connections.clear();
  ICalculationController::Finish();
  WriteOutputData(platform::WidePath(FilePath(exchange::kOutputFile)).c_str());
}

void CExternalOptimizatorCalculationController::SchedulePoll() {
  CancelPoll();
  // The call holds only a weak pointer to m_alive. Once the controller is destroyed the pointer
  // has expired, and the call returns before it touches this.
  std::weak_ptr<bool> alive = m_alive;
  m_pollCall = Executor::Main().post_delayed(
      [this, alive] {
        if (alive.expired()) return;
        // The call is running now, so its number is forgotten; otherwise the CancelPoll in the
        // coming turn would try to cancel the very call it runs in.
        m_pollCall = 0;
        Poll();
      },
      m_waits.idlePoll);
}

void CExternalOptimizatorCalculationController::CancelPoll() {
  if (m_pollCall != 0) Executor::Main().cancel(m_pollCall);
  m_pollCall = 0;
}

// Takes a turn while no row is left to bring one. If there are still no points, ExchangeStep
// schedules the next poll, so the waiting goes on without a loop here.
void CExternalOptimizatorCalculationController::Poll() {
  if (!m_running || m_stopRequested) return;
  if (!BatchComplete()) return;  // rows run again: their ends bring the next turn
  // One try each: the waiting run must not hold the thread.
  const Waits patient = m_waits;
  m_waits.resultAttempts = m_waits.inputAttempts = 1;
  bool stop = false;
  const bool ok = ExchangeStep(stop);
  // The attempts were lowered for this one turn only; turns brought by finished rows use the full
  // patience again.
  m_waits = patient;
  if ((!ok || stop) && m_running) Finish();
}

// Exports the solved rows first and then writes the report, both from m_firstUnreported to the end
// of the table. A failed export is logged and does not hold back the report.
void CExternalOptimizatorCalculationController::WriteOutputData(const wchar_t* path) {
  const int count = m_table->GetScenarioCount();
  if (m_firstUnreported < 0) m_firstUnreported = 0;
  if (m_firstUnreported >= count) return;
  const fs::path out = platform::PathFromWide(path ? path : L"");

  if (m_session) {
    const fs::path results = out.parent_path() / exchange::kResultsFolder;
    std::error_code error;
    // A link in place of the folder would send the exports elsewhere.
    if (fs::is_symlink(fs::symlink_status(results, error))) {
      Fail(L"the results folder is a link; no results were exported");
    } else if (CreateFolderTree(platform::WidePath(results))) {
      for (int r = m_firstUnreported; r < count; ++r) {
        const auto s = m_table->GetScenario(r);
        if (!s || s->status != kSolved) continue;
        // Labels count from 1 while rows count from 0: with three rows reported and five in the
        // table, rows 3 and 4 go out as "Design Point 4" and "Design Point 5".
        if (!m_session->ExportResults(platform::WidePath(results), s->GetId(false).str(),
                                      kDesignPointLabel + std::to_wstring(r + 1)))
          platform::WriteProductLog(
              1, L"External optimiser: the results of row " + std::to_wstring(r + 1) + L" were not exported");
      }
    }
  }

  std::vector<exchange::OutputPoint> points;
  for (int r = m_firstUnreported; r < count; ++r) {
    const auto where = m_pointOfRow.find(r);
    // Rows that did not come from the optimiser have no point to be named by, so they are left out
    // of the report.
    if (where == m_pointOfRow.end()) continue;
    const auto s = m_table->GetScenario(r);
    if (!s) return;  // a table without this row: nothing half-written goes out
    exchange::OutputPoint p;
    p.pointnum = where->second.first;
    p.index = where->second.second;
    p.normal = s->HasResults();
    for (int k = 0; k < m_table->GetParameterCount(); ++k) {
      const auto parameter = m_table->GetParameter(k);
      // Only numeric columns are reported, but k stays the table's column index, so the indices in
      // the file may have gaps.
      if (!parameter || parameter->GetParameterType() != CParameter::NUMERIC) continue;
      const auto value = boost::dynamic_pointer_cast<CNumericParamValue>(s->GetParameterValue(k));
      if (value) p.inputs.emplace_back(k, value->GetDouble());
    }
    if (p.normal)
      for (int k = 0; k < m_table->GetGoalCount(); ++k) {
        const auto value = s->GetGoalValue(k);
        // A goal without a value is written as 0, which keeps the outputs in goal order; skipping
        // it would shift the ones after it.
        p.outputs.push_back(value && value->state != 0 ? value->value : 0.0);
      }
    points.push_back(std::move(p));
  }
  if (!exchange::WriteExchangeFile(out, exchange::FormatOutputData(points))) {
    // The same rows go out with the next write that succeeds.
    Fail(L"\"" + platform::WidePath(out) + L"\" cannot be written");
    return;
  }
  // Moved on only after a successful write, so a repeated call has nothing left to send.
  m_firstUnreported = count;
}

// Works in stages: read and parse with retries, check the row limit and every number, add the
// rows, remove the file, then set the batch mark. An absent file passes through with no points and
// returns true.
bool CExternalOptimizatorCalculationController::ReadInputData(const wchar_t* path, int attempts,
                                                              int pauseMs) {
  const fs::path file = platform::PathFromWide(path ? path : L"");
  const std::chrono::milliseconds pause(pauseMs > 0 ? pauseMs : 0);
  std::string bytes;
  std::vector<exchange::InputPoint> points;
  const exchange::ReadOutcome outcome = exchange::ReadExchangeFile(file, attempts, pause, bytes);
  if (outcome == exchange::ReadOutcome::kTooLarge) {
    Fail(L"\"" + platform::WidePath(file) + L"\" is larger than the exchange limit");
    return false;
  }
  bool read = false;
  if (outcome == exchange::ReadOutcome::kRead) {
    std::string why;
    // A file caught while the optimiser still writes it changes between reads; one that
    // reads the same twice and does not parse is damaged.
    for (int attempt = 1; !exchange::ParseInputData(bytes, points, why); ++attempt) {
      std::string again;
      // At least two parses are allowed even when only one attempt is asked for, because one
      // failure cannot tell a half-written file from a damaged one. With attempts at 1, a changed
      // file gets its second parse and then counts as damaged.
      if (attempt >= std::max(attempts, 2)) {
        Fail(L"\"" + platform::WidePath(file) + L"\" is damaged: " + WideText(why));
        return false;
      }
      platform::runtime::ProcessClock()->sleep_for(pause);
      if (exchange::ReadExchangeFile(file, 1, pause, again) != exchange::ReadOutcome::kRead ||
          again == bytes) {
        Fail(L"\"" + platform::WidePath(file) + L"\" is damaged: " + WideText(why));
        return false;
      }
      bytes = std::move(again);
    }
    read = true;
  }

  // Every value is checked before any row is made: a damaged file adds nothing.
  if (static_cast<std::size_t>(m_table->GetScenarioCount()) + points.size() >
      static_cast<std::size_t>(m_maxRows)) {
    Fail(L"\"" + platform::WidePath(file) + L"\" would bring the study to more than " +
         std::to_wstring(m_maxRows) + L" scenarios");
    return false;
  }
  const int columns = m_table->GetParameterCount();
  for (std::size_t i = 0; i < points.size(); ++i)
    for (const auto& value : points[i].values) {
      // Indices outside the table's columns are not checked as numbers: negative ones are ignored
      // and those past the last column are kept later as free text.
      if (value.index < 0 || value.index >= columns) continue;
      const auto parameter = m_table->GetParameter(value.index);
      double number = 0;
      if (parameter && parameter->GetParameterType() == CParameter::NUMERIC &&
          !exchange::ParseNumber(value.text, number)) {
        Fail(L"\"" + platform::WidePath(file) + L"\" is damaged: point " + std::to_wstring(i + 1) +
             L" gives column " + std::to_wstring(value.index) + L" the value \"" + value.text +
             L"\", which is not a number");
        return false;
      }
    }

  std::vector<std::pair<int, std::vector<std::wstring>>> extras;  // (row, extra values)
  const StudyRunOptions runOptions = m_handler->GetStudyOptions().RunOptions;
  for (const auto& point : points) {
    const ScenarioPtr fresh = m_table->NewScenario();
    if (!fresh) {
      Fail(L"no scenario can be made for the optimiser's points");
      return false;
    }
    // Starts from the new scenario's own values, so columns the point does not name keep them.
    CScenario::ParameterValues values = fresh->parameterValues;
    std::vector<std::wstring> extra;
    for (const auto& value : point.values) {
      if (value.index < 0) continue;
      // With four columns, indices 4 and 5 are extras, kept in file order for HandExtraValues.
      if (value.index >= columns) {
        extra.push_back(value.text);
        continue;
      }
      const auto parameter = m_table->GetParameter(value.index);
      if (!parameter || value.index >= static_cast<int>(values.size()) || !values[value.index]) continue;
      if (parameter->GetParameterType() == CParameter::NUMERIC) {
        double number = 0;
        // The result needs no test here, since the pass above has already parsed this text for
        // each numeric column.
        exchange::ParseNumber(value.text, number);
        if (auto numeric = boost::dynamic_pointer_cast<CNumericParamValue>(values[value.index]))
          numeric->SetDouble(number);
      } else if (parameter->GetParameterType() == CParameter::MATERIAL) {
        CZNQString text = value.text;
        values[value.index]->SetFromText(text);  // a text that names no material changes nothing
      }
    }
    const ScenarioPtr scenario = m_table->CreateScenario(values);
    if (!scenario) {
      Fail(L"no scenario can be made for the optimiser's points");
      return false;
    }
    scenario->SetId(fresh->GetId(false));
    scenario->SetRunOptions(runOptions);
    const int row = m_table->GetScenarioCount();
    m_table->AddScenario(scenario, false);
    // Both maps store the row index, so the scenario must really stand at the end of the table
    // before the index is recorded.
    if (m_table->IndexOf(scenario) != row) {
      Fail(L"the scenario table refused the row of point " + std::to_wstring(point.pointnum));
      return false;
    }
    // A pair that comes again keeps its first row in this map, so Pareto marks go to that row; the
    // later row is still reported under the same pair.
    m_rowOfPoint.emplace(std::make_pair(point.pointnum, point.index), row);
    m_pointOfRow.emplace(row, std::make_pair(point.pointnum, point.index));
    extras.emplace_back(row, std::move(extra));
  }
  // Removed only after all rows are in, so the same points are not added again next turn. The
  // failure returns above leave the file where it is.
  if (read) {
    std::error_code error;
    fs::remove(file, error);
  }
  HandExtraValues(extras);
  m_batchMark = FirstRowToCalculate();
  // Nothing left to calculate: nothing new to report either (rows reported before are not
  // sent again).
  m_firstUnreported = m_batchMark >= 0 ? m_batchMark : m_table->GetScenarioCount();
  return true;
}

void CExternalOptimizatorCalculationController::HandExtraValues(
    const std::vector<std::pair<int, std::vector<std::wstring>>>& extras) {
  if (!m_session || extras.empty()) return;
  std::vector<IZNQCompareResultsExport*> exports;
  // This vector shares ownership of the features and must outlive the plain pointers gathered from
  // it in exports.
  std::vector<boost::shared_ptr<IZNQCompareFeature>> features =
      m_session->GetFeatures(IZNQCompareResultsExport::kKind);
  for (const auto& feature : features) {
    auto* asExport = dynamic_cast<IZNQCompareResultsExport*>(feature.get());
    if (asExport && !asExport->GetName().empty()) exports.push_back(asExport);
  }
  if (exports.empty()) return;
  for (const auto& [row, values] : extras) {
    // Texts are matched to exports by position, so the counts must agree: with two named exports,
    // a row with three extra values gets none of them.
    if (values.size() != exports.size()) continue;
    const auto s = m_table->GetScenario(row);
    if (!s) continue;
    const std::wstring id = s->GetId(false).str();
    for (std::size_t j = 0; j < values.size(); ++j) exports[j]->SetScenarioText(id, values[j]);
  }
}

// An absent or unreadable file leaves stop as it was, and the run goes on. Otherwise stop is only
// ever set here, never cleared, so the caller must pass it in as false.
void CExternalOptimizatorCalculationController::ReadResultData(const wchar_t* path, bool& stop, int attempts,
                                                               int pauseMs) {
  const fs::path file = platform::PathFromWide(path ? path : L"");
  std::string bytes;
  if (exchange::ReadExchangeFile(file, attempts, std::chrono::milliseconds(pauseMs > 0 ? pauseMs : 0),
                                 bytes) != exchange::ReadOutcome::kRead)
    return;
  exchange::ResultData data;
  const exchange::ResultParse parsed = exchange::ParseResultData(bytes, data);
  if (parsed != exchange::ResultParse::kVerdict)
    platform::WriteProductLog(1, L"External optimiser: \"" + platform::WidePath(file) +
                                     L"\" has no ResultData verdict; the run goes on");
  if (data.stop) stop = true;
  // A file that is not well-formed may still be being written: it stays for the next turn.
  if (!stop && parsed != exchange::ResultParse::kMalformed) {
    std::error_code error;
    fs::remove(file, error);
  }
  for (const auto& key : data.pareto) {
    const auto it = m_rowOfPoint.find(key);
    // Pairs that match no row of this controller are ignored.
    if (it != m_rowOfPoint.end()) m_table->SetParetoPoint(it->second, key.second);
  }
}
