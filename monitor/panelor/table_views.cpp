// The monitor's property-manager views that show tables: the goal table and the log.
#include <algorithm>
#include <cmath>
#include <cwctype>

#include "monitor/panelor/texts.h"
#include "monitor/panelor/views.h"

namespace Panelor {

// Walks the digits from the front and puts a comma before a digit when the count of digits from it
// to the end is a multiple of three. For 1234567 that holds at i = 1 (six left) and i = 4 (three
// left), giving "1,234,567".
std::wstring GroupDigits(long long value) {
  const bool negative = value < 0;
  // The magnitude as unsigned, so that the smallest value has one too.
  unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
  std::wstring digits = std::to_wstring(magnitude);
  std::wstring out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // Without i > 0, a number of exactly three or six digits would begin with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += L',';
    out += digits[i];
  }
  return negative ? L"-" + out : out;
}

// Cuts the fraction off first, then splits the whole seconds: 3725.9 becomes 3725 and reads "1 : 2
// : 5", without zero padding. The range test is negated so that NaN fails it too and gives an
// empty string.
std::wstring DurationText(double seconds) {
  // The core's figure is outside input: a time no count of seconds holds is not shown.
  if (!(seconds > -0x1p63 && seconds < 0x1p63)) return std::wstring();
  const long long s = static_cast<long long>(std::trunc(seconds));
  return std::to_wstring(s / 3600) + L" : " + std::to_wstring((s % 3600) / 60) + L" : " + std::to_wstring(s % 60);
}

// ---- goal table ----

namespace {
// The order is the column order in which RefreshValues writes its cells, so a header moved here
// needs its SetCell column moved as well.
const int kGoalHeaders[9] = {12010, 61602, 16034, 16037, 41058, 16031, 16032, 16033, 16036};

// The unit is taken by value because the trimming shortens it. 2.5 with "m/s " gives "2.5 m/s",
// and with two blanks just "2.5".
std::wstring WithUnit(double value, std::wstring unit) {
  // The unit goes in as an argument, so a "%" in it is printed as it is; trailing white space
  // is dropped, and a unit of blanks is none.
  while (!unit.empty() && std::iswspace(unit.back())) unit.pop_back();
  CZNQString text;
  if (unit.empty())
    text.Format(L"%g", value);
  else
    text.Format(L"%g %s", value, unit.c_str());
  return text.str();
}
}  // namespace

// The code falls into one of three bands: from 10000 on the goal is achieved, 1000 to 5000 shows
// the sampling text with the iteration, and the rest is a share in thousandths. The iteration is
// used in the middle band alone.
std::wstring MonitorGoalTableView::ProgressText(int code, int iteration) {
  if (code >= 10000) return znq_res::LoadResourceString(16038).str();
  if (code >= 1000 && code <= 5000) {
    CZNQString text;
    text.Format(L"%s (%s = %d)", znq_res::LoadResourceString(61612).c_str(),
                znq_res::LoadResourceString(61613).c_str(), iteration);
    return text.str();
  }
  // 456 gives 45.6, cut to "45 %". The clamp turns negative codes into 0 % and codes from 5001 to
  // 9999 into 100 %.
  const double p = std::clamp(static_cast<double>(code) / 1000.0 * 100.0, 0.0, 100.0);
  return std::to_wstring(static_cast<int>(p)) + L" %";
}

// A code without an entry, such as 7 or 10, gives an empty cell.
std::wstring MonitorGoalTableView::StatusText(int status) {
  static const std::pair<int, int> texts[] = {{0, 61603}, {1, 61604}, {2, 61605}, {3, 61606}, {4, 61607},
                                              {5, 61608}, {6, 61609}, {8, 61610}, {9, 61611}, {11, 14069}};
  for (const auto& [code, id] : texts)
    if (code == status) return znq_res::LoadResourceString(id).str();
  return {};
}

// Setting the monitor already held changes nothing. A null monitor still reaches Rebuild, which
// then leaves the headers without rows.
void MonitorGoalTableView::SetMonitor(const std::shared_ptr<fast_sim::IMonitor>& monitor) {
  if (monitor == monitor_) return;
  monitor_ = monitor;
  monitor_connections_.clear();
  if (monitor_) {
    // A new goal changes the number of rows and so needs a rebuild; an update just rewrites the
    // cells.
    monitor_connections_.emplace_back(monitor_->OnGoalAdded([this](const std::wstring&) { Rebuild(); }));
    monitor_connections_.emplace_back(monitor_->OnUpdated([this] { RefreshValues(); }));
  }
  Rebuild();
}

// SetMonitor may have run before the page existed, when Rebuild had no table to fill, so the rows
// are made here.
bool MonitorGoalTableView::BuildPage() {
  table_ = std::dynamic_pointer_cast<IZNQPropertyManagerPageTable>(AddControl(0, 18, L"", 2, 3));
  Rebuild();
  return true;
}

// Fixes which goal belongs to which row: ids_[r] is the goal of row r until the next rebuild, and
// RefreshValues relies on that.
void MonitorGoalTableView::Rebuild() {
  if (!table_) return;
  ids_.clear();
  table_->SetRowCount(0);
  table_->SetColumnCount(9);
  for (int c = 0; c < 9; ++c) table_->SetHeader(c, znq_res::LoadResourceString(kGoalHeaders[c]));
  if (!monitor_) return;
  for (const auto& id : monitor_->GoalIds()) ids_.push_back(id);
  table_->SetRowCount(static_cast<int>(ids_.size()));
  RefreshValues();
}

void MonitorGoalTableView::RefreshValues() {
  if (!table_ || !monitor_) return;
  const auto& iterations = monitor_->GetAbscissae().iterations;
  for (std::size_t r = 0; r < ids_.size() && static_cast<int>(r) < table_->RowCount(); ++r) {
    // The monitor's own record where it has one: a copy would take every value of the goal.
    std::optional<fast_sim::GoalRecord> copy;
    const fast_sim::GoalRecord* record = LookUpGoal(*monitor_, ids_[r], copy);
    if (!record) continue;
    const int row = static_cast<int>(r);
    const std::wstring& unit = record->unit_text;
    // The sample is an index into the iterations: with {10, 20, 30}, sample 2 gives 30, while -1
    // or 3 is out of range and gives 0.
    const int n = record->sample >= 0 && static_cast<std::size_t>(record->sample) < iterations.size()
                      ? iterations[record->sample]
                      : 0;
    table_->SetCell(row, 0, record->name);
    table_->SetCell(row, 1, WithUnit(record->current, unit));
    table_->SetCell(row, 2, ProgressText(record->progress, n));
    table_->SetCell(row, 3, WithUnit(record->criterion, unit));
    table_->SetCell(row, 4, StatusText(record->status));
    table_->SetCell(row, 5, WithUnit(record->delta, unit));
    table_->SetCell(row, 6, WithUnit(record->averaged, unit));
    table_->SetCell(row, 7, WithUnit(record->minimum, unit));
    table_->SetCell(row, 8, WithUnit(record->maximum, unit));
  }
}

// ---- log ----

void MonitorLogView::SetMonitor(const std::shared_ptr<fast_sim::IMonitor>& monitor) {
  if (monitor == monitor_) return;
  monitor_ = monitor;
  monitor_connections_.clear();
  if (monitor_)
    monitor_connections_.emplace_back(
        monitor_->OnMessage([this](const fast_sim::LogMessage& m) { AppendMessage(m); }));
  Rebuild();
}

bool MonitorLogView::BuildPage() {
  table_ = std::dynamic_pointer_cast<IZNQPropertyManagerPageTable>(AddControl(0, 18, L"", 2, 3));
  Rebuild();
  return true;
}

// Stored messages pass through AppendMessage like new ones, so both are formatted alike.
void MonitorLogView::Rebuild() {
  if (!table_) return;
  table_->SetRowCount(0);
  table_->SetColumnCount(3);
  table_->SetHeader(0, znq_res::LoadResourceString(5104));
  table_->SetHeader(1, znq_res::LoadResourceString(5101));
  table_->SetHeader(2, znq_res::LoadResourceString(5056));
  if (!monitor_) return;
  for (const auto& m : monitor_->Messages()) AppendMessage(m);
}

void MonitorLogView::AppendMessage(const fast_sim::LogMessage& message) {
  if (!table_) return;
  // The count before growing is the index of the new row. A negative message number leaves its
  // cell empty.
  const int r = table_->RowCount();
  table_->SetRowCount(r + 1);
  table_->SetCell(r, 0, GetMonitorStatusText(message.code));
  table_->SetCell(r, 1, message.number >= 0 ? std::to_wstring(message.number) : std::wstring());
  table_->SetCell(r, 2, message.text);
}

}  // namespace Panelor
