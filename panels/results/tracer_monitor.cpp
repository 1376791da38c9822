/*
 * Shows a running calculation in two grids: fixed information lines on the left, a growing log on
 * the right. UpdateContent must lay out the grids first, because it records in rows_ which grid
 * row each line got. Later events arrive through the On... callbacks, which turn ids and numbers
 * into texts and pass them to WriteLine or AddLogRow. Status and progress events also go to the
 * toolbar's progress control when there is one. A value whose line has no row is dropped without
 * an error.
 */
#include "panels/results/tracer_monitor.h"

#include <algorithm>
#include <string_view>
#include <ctime>

#include <boost/shared_ptr.hpp>

#include "panels/host/tabrix_frame.h"
#include "panels/results/grid_ctrl.h"
#include "panels/results/results_help.h"
#include "panels/results/toolbar_text.h"
#include "platform/units/units_converter.h"

CZNQString results_panel::GetMonitorStatusText(int status) {
  // Codes 0 to 99 map onto string ids 31000 to 31099, so status 7 reads 31007. The upper bound
  // keeps a status from running into the log messages, which start at 31100.
  if (status < 0 || status > 99) return {};
  return CZNQString(results_panel::ModuleText(static_cast<unsigned>(31000 + status)));
}

CZNQString results_panel::GetMonitorLogMessageText(int message) {
  if (message < 0 || message > 99) return {};
  return CZNQString(results_panel::ModuleText(static_cast<unsigned>(31100 + message)));
}

std::wstring FormatLogTime(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  // A time that cannot be broken down gives an empty text, and the caller's log row then simply
  // has nothing after its tab.
  if (!::localtime_r(&t, &local)) return {};
  wchar_t buffer[128];
  const std::size_t n = std::wcsftime(buffer, 128, L"%H:%M:%S , %b %d", &local);
  return std::wstring(buffer, n);
}

// Works on the text alone and does not touch the disk. For "C:\runs\a.fld" the root ends at 2, no
// separator trails, and the backward scan stops after the separator at index 7, so "a.fld" is
// returned. Both slash kinds count as separators.
std::wstring PathFileName(const std::wstring& path) {
  if (path.empty()) return {};
  const auto separator = [](wchar_t c) { return c == L'/' || c == L'\\'; };
  // The root: an optional drive ("C:") and a separator after it.
  std::size_t rootEnd = 0;
  if (path.size() >= 2 && path[1] == L':') rootEnd = 2;
  const bool hasRootSeparator = path.size() > rootEnd && separator(path[rootEnd]);
  if (rootEnd == path.size()) return path;  // a bare drive
  std::size_t lastNonSep = path.size();
  while (lastNonSep > rootEnd && separator(path[lastNonSep - 1])) --lastNonSep;
  // Only separators follow the root here: "C:\" gives "\" and "//" gives "/".
  if (lastNonSep == rootEnd) return hasRootSeparator ? std::wstring(1, path[rootEnd]) : path;  // a bare root
  // "runs/" names a directory rather than a file and gives ".", not "runs".
  if (lastNonSep < path.size()) return L".";  // a final separator after a name
  std::size_t start = lastNonSep;
  while (start > rootEnd && !separator(path[start - 1])) --start;
  return path.substr(start);
}


// ---- The frame ----


CTracerMonitorFrame::CTracerMonitorFrame() : CMV2ParametrizedGridFrame<CMVFlexGrid>(0.5) {}
CTracerMonitorFrame::~CTracerMonitorFrame() = default;

BOOL CTracerMonitorFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL result = CMV2ParametrizedGridFrame<CMVFlexGrid>::OnCreateClient(cs, context);
  // Looked up once, after the base class has created the client. The pointer stays null without an
  // owner or with another kind of toolbar, and users of toolbar_ must allow for that.
  toolbar_ = Owner() ? dynamic_cast<CTracerMonitorToolBar*>(Owner()->GetPanels().toolbar.get()) : nullptr;
  // Each grid's columns fit its width as it is: again whenever it changes.
  for (CMVFlexGrid* holder : {&leftGrid, &right})
    if (holder->grid)
      results_panel::RefitOnResize(holder->grid->GetHwnd(), [holder] {
        // This runs on later resizes, so it looks at the holder's grid at that moment instead of
        // keeping the one present at registration.
        if (holder->grid) results_panel::FitColumnsToTexts(*holder->grid);
      });
  return result;
}

// Searches kLines and returns the entry of rows_ at the same index. Zero can stand for "no such
// line" because row 0 holds the column titles.
int CTracerMonitorFrame::LineRow(int line) const {
  for (std::size_t i = 0; i < kLines.size(); ++i)
    if (kLines[i] == line) return rows_[i];
  return 0;
}

void CTracerMonitorFrame::WriteLine(int line, const std::wstring& text) {
  const int row = LineRow(line);
  if (row <= 0 || !leftGrid.grid) return;
  leftGrid.grid->SetTextMatrix(row, 1, text.c_str());
  results_panel::FitColumnsToTexts(*leftGrid.grid);
}

void CTracerMonitorFrame::AddLogRow(const std::wstring& text) {
  if (!right.grid) return;
  right.grid->AddItem(text.c_str());
  results_panel::FitColumnsToTexts(*right.grid);
}

// Needs the study and both grids; if one is missing, nothing is changed. Of the values only the
// study text is filled in here, so the other lines stay blank until the next event for each
// arrives.
void CTracerMonitorFrame::UpdateContent() {
  auto study = Owner() ? QueryZNQInterface<IZNQUITracerStudy>(Owner()->GetInitializeData().hostObject) : nullptr;
  if (!study || !leftGrid.grid || !right.grid) return;
  auto& info = *leftGrid.grid;
  info.Setup(1, 2, 1, 1, true, false);
  info.SetColumnsLayout(1);
  info.SetColumnsLayout(0);
  info.SetTextMatrix(0, 0, results_panel::ModuleText(5069).c_str());
  info.SetTextMatrix(0, 1, results_panel::ModuleText(5095).c_str());
  const bool variant = study->HasVariant();
  CZNQString studyText;
  study->GetStudyText(studyText);
  // Clears the rows of an earlier layout, so that a line skipped this time answers 0 instead of a
  // stale row.
  rows_.fill(0);
  for (std::size_t i = 0; i < kLines.size(); ++i) {
    const int line = kLines[i];
    if (line == 5100 && !variant) continue;
    if (line == 5103 && variant) continue;
    info.AddItem(results_panel::ModuleText(static_cast<unsigned>(line)).c_str());
    // Read back from the grid rather than worked out from i, because a skipped line moves those
    // after it up by one.
    rows_[i] = info.GetRows() - 1;
    if (line == 5098 && !studyText.str().empty()) info.SetTextMatrix(rows_[i], 1, studyText.c_str());
  }
  auto& log = *right.grid;
  log.Setup(1, 2, 1, 1, true, false);
  log.SetColumnsLayout(1);
  log.SetColumnsLayout(0);
  log.SetTextMatrix(0, 0, results_panel::ModuleText(5104).c_str());
  log.SetTextMatrix(0, 1, results_panel::ModuleText(5056).c_str());
  // Before the panel has its size the fitted columns have none: the texts set the widths.
  results_panel::FitColumnsToTexts(info);
  results_panel::FitColumnsToTexts(log);
}

void CTracerMonitorFrame::OnMonitorEvent(InfoIDs id, int value) {
  CMonitorClient::OnMonitorEvent(id, value);
  znq_controls::IZNQProgressCtrl* progress = toolbar_ ? toolbar_->GetProgressCtrl() : nullptr;
  switch (id) {
    case 6:
      WriteLine(5101, std::to_wstring(value));
      break;
    case 11: {
      const std::wstring text = results_panel::GetMonitorStatusText(value).str();
      if (progress) progress->SetText(text.c_str());
      WriteLine(5096, text);
      break;
    }
    // The positions come in hundredths of a percent: value / 100 is the percent shown, handed
    // to the control as a fraction.
    case 13:
      // A value of 4250 is 42.5 percent and reaches the control as 0.425.
      if (progress) progress->SetPosition(value / 100.0 / 100.0);
      break;
    case 14:
      if (progress) progress->SetSecondaryPosition(value / 100.0 / 100.0);
      break;
    default:
      break;
  }
}

void CTracerMonitorFrame::OnInfoText(InfoIDs id, const CZNQString& text) {
  if (id == 34) WriteLine(5097, text.str());
  if (id == 42) WriteLine(5099, PathFileName(text.str()));
}

void CTracerMonitorFrame::OnInfoValue(InfoIDs id, double value) {
  boost::shared_ptr<IZNQUIUnitsConverter> units;
  if (Owner() && Owner()->GetViewService()) Owner()->GetViewService()->GetValueFormatter(units);
  // Without a formatter no number is written, and the line keeps its former text.
  if (!units) return;
  if (id == 30) WriteLine(5102, units->FormatValue(value, 22, true, false).str());
  if (id == 31) WriteLine(5100, units->FormatValue(value, 22, true, false).str());
  // Scaled by 100 before formatting: 0.25 is formatted as 25. Ids 31 and 43 feed the two lines
  // that exclude each other, so WriteLine drops the one that has no row.
  if (id == 43) WriteLine(5103, units->FormatValue(value * 100.0, 74, true, false).str());
}

void CTracerMonitorFrame::OnInfoFlag(InfoIDs message, bool withTime) {
  std::wstring text = results_panel::GetMonitorLogMessageText(message).str();
  // The tab divides the row's text between the grid's two columns, message first and time second.
  if (withTime) text += L"\t" + FormatLogTime(static_cast<std::int64_t>(std::time(nullptr)));
  AddLogRow(text);
}

void CTracerMonitorFrame::OnSolverLogMessage(ZNQSlvLogMsgs message, bool withTime, unsigned long long time, int) {
  // A time of 0 counts as not given. With the flag set, the message then gets the current time
  // from OnInfoFlag; without the flag it gets no time at all.
  if (time != 0 && withTime) {
    AddLogRow(results_panel::GetMonitorLogMessageText(message).str() + L"\t" + FormatLogTime(static_cast<std::int64_t>(time)));
    return;
  }
  OnInfoFlag(message, withTime);
}

void CTracerMonitorFrame::OnCommand(int id) {
  if (id == 5091) ConfirmClose();
  if (id == 5093) StopCalculation(false);
  if (id == 5132) ShowHelp();
}

// Uses the same ids as OnCommand, so a command id changed there must be changed here too.
void CTracerMonitorFrame::UpdateCommandUI(mfc::CCmdUI* ui) {
  if (!ui) return;
  if (ui->m_nID == 5091) ui->Enable(CanClose());
  if (ui->m_nID == 5093) ui->Enable(CanStop());
}

bool CTracerMonitorFrame::ShowHelp() { return results_panel::ShowHelpTopic(11009, "hlp_tracer_study_monitor"); }

void CTracerMonitorToolBar::InitButtons(const bool& withSystemButtons) {
  if (withSystemButtons) {
    AddButton(5093, 0, L"IDB_DB_STOP", nullptr);
    // Must follow AddButton: the text is set through the button's index, and ShowButtonText does
    // nothing while the command has no button.
    results_panel::ShowButtonText(*this, 5093, results_panel::ButtonLabel(*this, 5093));
  }
  CMVToolBarEx::InitButtons(withSystemButtons);
}
