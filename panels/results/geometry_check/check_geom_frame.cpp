/*
 * Runs a panel that shows a geometry check in up to four grids side by side and passes the user's
 * commands, ticks and selections back to the check. UpdateContent binds the frame to the host's
 * results object, whose signals then drive the handlers for start, progress, messages, items and
 * finish. The report stays in column 0, while groups, messages and items each take the next free
 * column when their first data arrives. The assigned_ table records these columns, and nearly
 * every handler finds its grid through it. A new check clears the table, so a column can serve
 * another category from one check to the next.
 */
#include "panels/results/geometry_check/check_geom_frame.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>

#include <boost/make_shared.hpp>

#include "common/services/help_strings.h"
#include "controls/flex_grid.h"
#include "panels/host/progress_bottom_bar.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/results/geometry_check/check_geom_toolbar.h"
#include "platform/flexgrid/grid.h"
#include "platform/flexgrid/grid_model.h"
#include "platform/flexgrid/members.h"

namespace check_geometry_panel {

namespace {

// Results are sentences: a narrow pane wraps them onto taller rows rather than cutting them off.
void FitRowsToText(FlexGrid::IFlexGrid* grid) {
  // Wrapping has to be on before AutoSize, or the rows would be measured for unwrapped text. The
  // wrap depends on the column width, so callers run this again after adding text or changing
  // widths.
  if (!grid) return;
  gridkit::PutMember(grid->GetGrid(), gridkit::member::kWordWrap, 1);
  grid->AutoSize(false, true);
}

// Both greys have three equal bytes, so the order of red and blue in a COLORREF makes no
// difference.
constexpr COLORREF kSecondaryColour = 0x7F7F7F, kGroupTitleColour = 0xE2E2E2;
// Unchecked is 2, not 0, so a state must go through IsChecked or IsUnchecked and never be tested
// as a boolean. kGrayed satisfies neither of them.
constexpr int kChecked = 1, kUnchecked = 2, kTSChecked = 3, kTSUnchecked = 4, kGrayed = 5;

bool IsChecked(int v) { return v == kChecked || v == kTSChecked; }
bool IsUnchecked(int v) { return v == kUnchecked || v == kTSUnchecked; }

using ProgressBar = ProgressBottomBar;

// The row starts at -1, so a missing inner grid gives a value that matches no real cell.
long CurrentRow(FlexGrid::IFlexGrid& grid) {
  long row = -1;
  if (auto* g = grid.GetGrid()) g->get_Row(&row);
  return row;
}
long CurrentCol(FlexGrid::IFlexGrid& grid) {
  long col = -1;
  if (auto* g = grid.GetGrid()) g->get_Col(&col);
  return col;
}

}  // namespace

// The keys are the values of filter_: 0 shows both lists, 1 the primary items, 2 the secondary
// ones.
CCheckGeomResultsFrame::CCheckGeomResultsFrame() : CMV_N_GridFrame(4) {
  filterTexts_[0] = CZNQString(Text(31193));
  filterTexts_[1] = CZNQString(Text(31194));
  filterTexts_[2] = CZNQString(Text(31195));
}

// The connections go before progress_ and results_, because their handlers capture this frame and
// use both members.
CCheckGeomResultsFrame::~CCheckGeomResultsFrame() {
  if (results_) results_->ReleasePanel();
  connections_.clear();
  progress_.reset();
  results_.reset();
}

// An index outside the grids gives null rather than an error, so callers test the result.
FlexGrid::IFlexGrid* CCheckGeomResultsFrame::Grid(int index) const {
  return index >= 0 && index < static_cast<int>(grids.size()) ? grids[static_cast<std::size_t>(index)].grid.get() : nullptr;
}

// Zero means "no column yet". That works because column 0 belongs to the report and is never
// handed out.
FlexGrid::IFlexGrid* CCheckGeomResultsFrame::CategoryGrid(Category category) const {
  return assigned_[category] ? Grid(assigned_[category]) : nullptr;
}

BOOL CCheckGeomResultsFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL result = CMV_N_GridFrame::OnCreateClient(cs, context);
  if (Owner()) {
    // The control is created on the owner's window if that exists already, otherwise on this
    // frame. The frame and the bottom bar share it, and it may be null, so later uses test
    // progress_.
    progress_ = znq_controls::CreateProgressCtrl(boost::any(Owner()->m_hWnd ? Owner()->m_hWnd : m_hWnd));
    if (progress_) {
      progress_->Configure(0);
      progress_->SetBarFlag(true);
      Owner()->SetBottomBar(boost::make_shared<ProgressBar>(progress_));
    }
  }
  return result;
}

void CCheckGeomResultsFrame::UpdateContent() {
  // The flag is set before any work, so the signals are connected once at most, even when the
  // first call finds no owner or no results object.
  if (initialised_) return;
  initialised_ = true;
  if (auto* report = Grid(0)) {
    report->Setup(6, 1, 2, 2, true, false);
    report->SetColumnsLayout(1);
    report->SetColumnsLayout(0);
    report->SetTextMatrix(0, 0, Text(31199).c_str());
  }
  // The grids are set up and laid out before the signals are connected, so a handler that fires
  // early finds the report ready.
  LayoutGrids();
  if (!Owner()) return;
  results_ = QueryZNQInterface<IZNQUICheckGeomResults>(Owner()->GetInitializeData().hostObject);
  if (!results_) return;
  connections_.emplace_back(results_->ConnectCheckFinished([this] { OnCheckFinished(); }));
  connections_.emplace_back(results_->ConnectCheckStarted([this] { OnCheckStarted(); }));
  connections_.emplace_back(results_->ConnectProgress([this](int percent) { OnProgress(percent); }));
  connections_.emplace_back(results_->ConnectToolsEnabled([this] { OnToolsEnabled(); }));
  connections_.emplace_back(results_->ConnectItemsChanged([this] { FillItems(); }));
  connections_.emplace_back(
      results_->ConnectMessage([this](const CZNQString& name, const CZNQString& text) { OnMessage(name, text); }));
  connections_.emplace_back(results_->ConnectProgressText([this](const CZNQString& text) {
    if (progress_) progress_->SetText(text.c_str());
  }));
  connections_.emplace_back(results_->ConnectProgressDone([this] {
    if (progress_) progress_->SetText(Text(233).c_str());
  }));
  connections_.emplace_back(results_->ConnectNotice([](const CZNQString&, bool) {}));
  toolbar_ = dynamic_cast<CCheckGeomResultsToolBar*>(Owner()->GetPanels().toolbar.get());
  if (toolbar_) {
    // Both commands stay disabled until OnToolsEnabled or OnCheckFinished turns them on.
    toolbar_->SetCommandEnabled(kCmdCheckGeometry, false);
    toolbar_->SetCommandEnabled(kCmdLids, false);
    results_->GetPinned(pinned_);
    toolbar_->UpdatePinButton(pinned_);
  }
}

bool CCheckGeomResultsFrame::ShowHelp() {
  services::HelpTopic{31190, "hlp_check_geom"}.Show();
  return true;
}

void CCheckGeomResultsFrame::OnCommand(int id) {
  if (results_) {
    switch (id) {
      case kCmdAccept: results_->Accept(); break;
      case kCmdStop: results_->StopCheck(); break;
      case kCmdLids: results_->RunLids(); break;
      case kCmdCheckGeometry: results_->RunCheckGeometry(); break;
      case kCmdLeakTracking: results_->RunLeakTracking(); break;
      case kCmdPin:
        // The frame keeps its own copy of the pin state, first read in UpdateContent. The flip
        // updates that copy, the button and the results object together.
        pinned_ = !pinned_;
        if (toolbar_) toolbar_->UpdatePinButton(pinned_);
        results_->SetPinned(pinned_);
        break;
      default: break;
    }
  }
  // The base class gets every command, including those handled above and those that arrive without
  // a results object.
  CMV_N_GridFrame::OnCommand(id);
}

void CCheckGeomResultsFrame::Toolbar(int id, bool enabled) {
  if (toolbar_) toolbar_->SetCommandEnabled(id, enabled);
}

// Gives the category the next free column and returns true only the first time after a check
// starts, which callers use to set up the grid once. If groups hold column 1, messages get 1 + 1 =
// 2 and items then get 3. Columns are released only all together, so those in use stay contiguous.
bool CCheckGeomResultsFrame::Assign(Category category) {
  if (assigned_[category]) return false;
  int others = 0;
  for (int c = 0; c < 3; ++c) others += c != category && assigned_[c] ? 1 : 0;
  assigned_[category] = 1 + others;
  LayoutGrids();
  return true;
}

// Shares the width equally among the report and the assigned categories. At 900 pixels with two
// categories, n is 3 and each gets 300. The remaining columns demand a whole desktop's width as
// their minimum, far more than is left beside the used ones.
void CCheckGeomResultsFrame::LayoutGrids() {
  if (!splitter.m_hWnd) return;
  int n = 1;
  for (int a : assigned_) n += a ? 1 : 0;
  RECT r{};
  splitter.GetClientRect(&r);
  laidOutWidth_ = r.right;
  RECT desktop{};
  ::GetClientRect(::GetDesktopWindow(), &desktop);
  for (int col = 0; col < 4 && col < splitter.GetColumnCount(); ++col) {
    if (col < n)
      splitter.SetColumnInfo(col, std::max<int>((r.right - r.left) / n, 10), 10);
    else
      splitter.SetColumnInfo(col, desktop.right - desktop.left, desktop.right - desktop.left);
  }
  splitter.RecalcLayout();
  if (auto* items = CategoryGrid(kItems)) items->AutoSize(true, false);
}

void CCheckGeomResultsFrame::OnLayout(bool) {
  if (!splitter.m_hWnd || !m_hWnd) return;
  RECT r{};
  GetClientRect(&r);
  splitter.MoveWindow(0, 0, r.right, r.bottom, TRUE);
  // Sharing out the columns overwrites widths the user has dragged, so it is done only when the
  // width differs from the recorded one.
  if (r.right != laidOutWidth_) {
    laidOutWidth_ = r.right;
    LayoutGrids();
  }
}

void CCheckGeomResultsFrame::ReportStart() {
  auto* report = Grid(0);
  if (!report) return;
  // Cutting back to one row keeps the heading and drops the previous check's lines.
  report->SetRows(1);
  report->AddItem((Text(31202) + L" " + Text(213)).c_str());
  // Without a results object the kind stays 0, which gives the same text as any kind other than 1.
  int kind = 0;
  if (results_) results_->GetCheckKind(kind);
  report->AddItem((Text(726) + L": " + Text(kind == 1 ? 727 : 728)).c_str());
  FitRowsToText(report);
}

void CCheckGeomResultsFrame::OnCheckStarted() {
  Toolbar(kCmdAccept, false);
  Toolbar(kCmdStop, true);
  Toolbar(kCmdCheckGeometry, false);
  Toolbar(kCmdLids, false);
  Toolbar(kCmdLeakTracking, false);
  // Forgetting the columns before the layout gives the report the full width until new results
  // arrive. The old grids keep their rows, which are cut back when a category takes the column
  // again.
  for (int& a : assigned_) a = 0;
  LayoutGrids();
  ReportStart();
}

void CCheckGeomResultsFrame::OnProgress(int percent) {
  if (!progress_) return;
  // The control takes a fraction: 45 becomes 0.45. Dividing by an integer 100 would give 0 for
  // everything below 100.
  progress_->SetPosition(percent / 100.0);
  progress_->SetText((Text(229) + L" " + std::to_wstring(percent) + L"%").c_str());
}

void CCheckGeomResultsFrame::OnToolsEnabled() {
  Toolbar(kCmdCheckGeometry, true);
  Toolbar(kCmdLids, true);
}

// Does the whole setup each time a category takes a column, since the grid may have shown another
// category in the check before. Groups use one column, messages two (name and text), and each
// reports selections through its own handler.
void CCheckGeomResultsFrame::SetUpResultGrid(FlexGrid::IFlexGrid& grid, int headerText, bool groups) {
  grid.Setup(1, groups ? 1 : 2, 2, 1, true, false);
  // Every column holds results the user may select.
  grid.SetFixedCols(0);
  grid.SetSelChangeHandler([this, groups] { groups ? OnGroupSelectionChanged() : OnMessageSelectionChanged(); });
  grid.SetRows(1);
  grid.EnableCellTips(true);
  grid.SetTipText(CZNQString(Text(5503)));
  grid.SetTextMatrix(0, 0, Text(headerText).c_str());
  grid.SetKillFocusHandler([this] { OnResultGridKillFocus(); });
}

void CCheckGeomResultsFrame::OnCheckFinished() {
  if (progress_) {
    progress_->SetPosition(0.0);
    progress_->SetText(Text(230).c_str());
  }
  Toolbar(kCmdAccept, true);
  Toolbar(kCmdStop, false);
  // A check that ends while such a window is visible leaves these two commands disabled.
  Toolbar(kCmdCheckGeometry, !ZNQ_UI::IsAnyPMWindowVisible());
  Toolbar(kCmdLids, !ZNQ_UI::IsAnyPMWindowVisible());
  Toolbar(kCmdLeakTracking, true);
  if (!results_) return;
  znq_shared_array<znq_shared_array<CZNQString>> groups;
  results_->GetResultGroups(groups);
  // The empty test comes first, so a check without groups takes no column. A second finish without
  // a start in between leaves the groups as they are, because Assign then returns false.
  if (!groups.empty() && Assign(kGroups)) {
    if (auto* grid = CategoryGrid(kGroups)) {
      SetUpResultGrid(*grid, 31197, true);
      for (std::size_t k = 0; k < groups.size(); ++k) {
        // A single group gets no title row. With three groups, the titles are numbered 1 to 3 from
        // k = 0 to 2.
        if (groups.size() > 1) {
          const int row = grid->AddItem((Text(31208) + L" " + std::to_wstring(k + 1)).c_str());
          grid->SetCellBackColor(row, 0, kGroupTitleColour);
        }
        for (const auto& text : groups[k]) grid->AddItem(text.c_str());
      }
      FitRowsToText(grid);
    }
  }
  znq_shared_array<CZNQString> lines;
  results_->GetReportLines(lines);
  if (auto* report = Grid(0)) {
    // The final lines replace the text that ReportStart put below the heading.
    report->SetRows(1);
    for (const auto& line : lines) report->AddItem(line.c_str());
    FitRowsToText(report);
  }
}

void CCheckGeomResultsFrame::OnMessage(const CZNQString& name, const CZNQString& text) {
  if (Assign(kMessages))
    if (auto* grid = CategoryGrid(kMessages)) SetUpResultGrid(*grid, 31196, false);
  auto* grid = CategoryGrid(kMessages);
  if (!grid) return;
  const int row = grid->AddItem(name.c_str());
  // If AddItem returns no row number, the text goes to the last row: row 4 in a grid of five.
  grid->SetTextMatrix(row >= 0 ? row : grid->GetRows() - 1, 1, text.c_str());
  FitRowsToText(grid);
}

// Rebuilds the items grid, both when the items change and when the user picks another filter. Row
// 0 is the heading, row 1 holds the filter and the check box for all items, and the items start at
// row 2. Other handlers rely on these positions.
void CCheckGeomResultsFrame::FillItems() {
  if (Assign(kItems)) {
    if (auto* grid = CategoryGrid(kItems)) {
      grid->Setup(1, 2, 2, 1, true, false);
      grid->SetFixedCols(0);
      grid->SetTextMatrix(0, 0, Text(722).c_str());
      grid->SetTextMatrix(0, 1, Text(11030).c_str());
      grid->SetSelChangeHandler([this] { OnItemSelectionChanged(); });
      grid->SetChangeEditHandler([this] { OnItemEditChanged(); });
      grid->SetAfterEditHandler([this](int row, int col) { OnItemAfterEdit(row, col); });
      grid->SetBeforeEditHandler([this](int row, int col, bool& cancel) { OnItemBeforeEdit(row, col, cancel); });
      grid->EnableCellTips(true);
      grid->SetKillFocusHandler([this] { OnResultGridKillFocus(); });
    }
  }
  auto* grid = CategoryGrid(kItems);
  if (!grid || !results_) return;
  znq_shared_array<CZNQString> primary, secondary;
  results_->GetItems(primary, secondary);
  hasPrimary_ = !primary.empty();
  hasSecondary_ = !secondary.empty();
  if (!hasPrimary_ && !hasSecondary_) return;
  // Refilling drops all item rows and adds them again unticked, so a change of filter also clears
  // the ticks.
  grid->SetRows(2);
  grid->SetEditable(2);
  // The count test keeps operator[] from adding an entry to the map for an unknown filter value.
  const auto filterText = filterTexts_.count(filter_) ? filterTexts_[filter_] : CZNQString();
  grid->SetTextMatrix(1, 0, filterText.c_str());
  grid->SetComboList(1, 0, filterText.c_str());
  grid->SetCellComboButton(1, 0);
  grid->SetCellCheckState(1, 1, kUnchecked);
  auto add = [grid](const znq_shared_array<CZNQString>& names, COLORREF colour) {
    for (const auto& name : names) {
      const int r = grid->AddItem(name.c_str());
      if (r < 0) continue;
      grid->SetCellProperty(gridkit::kCellForeColor, r, 0, r, 0, static_cast<int>(colour));
      grid->SetCellCheckState(r, 1, kUnchecked);
    }
  };
  // The unsigned cast accepts 0 and 1 in one comparison and rejects negatives: -1 becomes a huge
  // number, so neither list is shown.
  if (static_cast<unsigned>(filter_) <= 1) add(primary, 0);
  if (filter_ == 0 || filter_ == 2) add(secondary, kSecondaryColour);
  grid->AutoSize(true, false);
  // Reports the fresh, unticked states to the results object without waiting for a click.
  OnItemSelectionChanged();
}

void CCheckGeomResultsFrame::OnItemSelectionChanged() {
  auto* grid = CategoryGrid(kItems);
  if (!grid) return;
  // Only the filter cell offers a list; the current cell's list is emptied anywhere else.
  if (CurrentRow(*grid) == 1 && CurrentCol(*grid) == 0) {
    grid->SetComboList(1, 0, FilterChoices().c_str());
  } else {
    grid->SetComboList(CurrentRow(*grid), CurrentCol(*grid), L"");
  }
  ReportItemStates();
}

void CCheckGeomResultsFrame::OnItemEditChanged() {
  auto* grid = CategoryGrid(kItems);
  if (!grid) return;
  if (CurrentRow(*grid) == 1 && CurrentCol(*grid) == 0) {
    int index = grid->GetComboIndex();
    // FilterChoices leaves out an empty list, so positions can differ from filter values. With
    // only secondary items the choices are "both" and "secondary", and position 1 has to become
    // filter 2.
    if (index > 0 && !hasPrimary_) ++index;
    if (index != filter_) {
      filter_ = index;
      FillItems();
    }
  }
  ReportItemStates();
}

void CCheckGeomResultsFrame::OnItemBeforeEdit(int row, int col, bool& cancel) {
  cancel = false;
  // An item's name is the core's identifier of the item: it is not for typing over.
  if (col == 0 && row > 1) {
    cancel = true;
    return;
  }
  auto* grid = CategoryGrid(kItems);
  // OnItemAfterEdit needs the state from before the click to decide what a grayed result should
  // become.
  if (col == 1 && grid) checkBeforeEdit_ = grid->GetCellCheckState(row, 1);
  // The grid takes an edit's list from its before-edit: the filter cell's choices go in again.
  if (row == 1 && col == 0 && grid) grid->SetComboList(1, 0, FilterChoices().c_str());
}

// The order of the choices matters: OnItemEditChanged turns the chosen position back into a filter
// value. The bar character separates the entries.
std::wstring CCheckGeomResultsFrame::FilterChoices() {
  std::wstring list = filterTexts_[0].str();
  if (hasPrimary_) list += L"|" + filterTexts_[1].str();
  if (hasSecondary_) list += L"|" + filterTexts_[2].str();
  return list;
}

void CCheckGeomResultsFrame::OnItemAfterEdit(int row, int col) {
  auto* grid = CategoryGrid(kItems);
  if (!grid) return;
  // Only a check box's edit changes check boxes; the filter cell's choice is the change-edit's.
  if (col != 1) {
    ReportItemStates();
    return;
  }
  int v = grid->GetCellCheckState(row, 1);
  // A user's edit never leaves the box grayed: a box that was unchecked becomes checked, any other
  // becomes unchecked. Gray is kept for the mixed state worked out below.
  if (v == kGrayed) {
    v = checkBeforeEdit_ == kUnchecked ? kChecked : kUnchecked;
    grid->SetCellCheckState(row, 1, v);
  }
  const int rows = grid->GetRows();
  // The box in row 1 sets every item, and an item's box updates row 1 in turn. With two of three
  // items ticked, row 1 turns grayed; ticking the third makes it checked.
  if (row == 1) {
    for (int r = 2; r < rows; ++r) grid->SetCellCheckState(r, 1, v);
  } else {
    bool anyChecked = false, anyUnchecked = false;
    for (int r = 2; r < rows && !(anyChecked && anyUnchecked); ++r) {
      const int s = grid->GetCellCheckState(r, 1);
      anyChecked = anyChecked || IsChecked(s);
      anyUnchecked = anyUnchecked || IsUnchecked(s);
    }
    if (anyChecked && anyUnchecked)
      grid->SetCellCheckState(1, 1, kGrayed);
    else if (anyChecked)
      grid->SetCellCheckState(1, 1, kChecked);
    else if (anyUnchecked)
      grid->SetCellCheckState(1, 1, kUnchecked);
  }
  ReportItemStates();
}

// Puts each item in either plain or marked, and lists selected ones a second time in selected. If
// A is ticked, B only selected and C neither, then plain is C, marked is A and B, and selected is
// B.
void CCheckGeomResultsFrame::ReportItemStates() {
  auto* grid = CategoryGrid(kItems);
  if (!grid || !results_) return;
  znq_shared_array<CZNQString> plain, marked, selected;
  znq_shared_array<int> rows;
  grid->GetSelectedRows(rows, false);
  for (int r = 2; r < grid->GetRows(); ++r) {
    const CZNQString name = grid->GetText(r, 0);
    const bool checked = IsChecked(grid->GetCellCheckState(r, 1));
    const bool isSelected = std::find(rows.begin(), rows.end(), r) != rows.end();
    if (isSelected) selected.push_back(name);
    (checked || isSelected ? marked : plain).push_back(name);
  }
  results_->SetItemStates(plain, marked, selected);
}

void CCheckGeomResultsFrame::SelectionToCore(FlexGrid::IFlexGrid* grid) {
  if (!grid || !results_) return;
  int r1 = -1, c1 = -1, r2 = -1, c2 = -1;
  grid->GetSelection(r1, c1, r2, c2);
  if (r1 < 0) return;
  znq_shared_array<CZNQString> texts;
  // The corners can come in either order, depending on the direction of the drag, so both ranges
  // are sorted. Rows 4 to 2 over two columns give six texts, row by row from row 2.
  for (int r = std::min(r1, r2); r <= std::max(r1, r2); ++r)
    for (int c = std::min(c1, c2); c <= std::max(c1, c2); ++c) texts.push_back(grid->GetText(r, c));
  results_->SelectItems(texts);
}

void CCheckGeomResultsFrame::OnMessageSelectionChanged() { SelectionToCore(CategoryGrid(kMessages)); }
void CCheckGeomResultsFrame::OnGroupSelectionChanged() { SelectionToCore(CategoryGrid(kGroups)); }

void CCheckGeomResultsFrame::OnResultGridKillFocus() {
  // The grid hears of the change before the focus has moved: look where it went once it has.
  focusCheck_.request([this] { CheckFocusLeft(); }, std::chrono::milliseconds(0));
}

// Clears the current row of the items grid once the focus has gone to another window of this
// process. It stays when no window of this thread has the focus, when another process has it, or
// when one of the three result grids has it.
void CCheckGeomResultsFrame::CheckFocusLeft() {
  HWND focus = ::GetFocus();
  if (!focus) return;
  DWORD process = 0;
  ::GetWindowThreadProcessId(focus, &process);
  if (process != static_cast<DWORD>(::getpid())) return;
  for (Category c : {kItems, kMessages, kGroups})
    if (auto* grid = CategoryGrid(c); grid && grid->GetHwnd() == focus) return;
  auto* items = CategoryGrid(kItems);
  if (!items) return;
  // A child window at any depth inside the items grid counts as the grid itself, so focus there
  // keeps the current row.
  for (HWND w = focus; w; w = ::GetParent(w))
    if (w == items->GetHwnd()) return;
  if (auto* g = items->GetGrid()) g->put_Row(-1);
}

void CCheckGeomResultsFrame::OnGridPaneResized(int column) {
  CMV_N_GridFrame::OnGridPaneResized(column);
  auto* grid = Grid(column);
  if (!grid) return;
  // The items pane keeps one line per row: its check boxes and combo sit in fixed-height rows.
  if (!assigned_[kItems] || column != assigned_[kItems]) FitRowsToText(grid);
  // Column 0 must leave here: unassigned categories also hold 0, so the comparisons below would
  // take the report for one of them.
  if (column == 0) return;
  if (column == assigned_[kItems] || column == assigned_[kGroups]) grid->SetExtendLastCol(true);
  if (column == assigned_[kMessages]) {
    grid->SetExtendLastCol(true);
    const int half = grid->GetClientWidth() / 2;
    grid->SetColWidth(0, half);
    grid->SetColWidth(1, half);
    // The rows were fitted before the two columns got their new widths, so their heights have to
    // be worked out again.
    FitRowsToText(grid);
  }
}

void RegisterCheckGeomTabrixEntry() {
  tabrix::RegisterPanelEntry(kCheckGeomTabrixEntry, [](tabrix::PanelBuild& b) {
    auto results = QueryZNQInterface<IZNQUICheckGeomResults>(b.data.hostObject);
    // Without the results interface the builder adds neither a toolbar nor a frame.
    if (!results) return;
    // The toolbar has to be of this type: the frame looks it up again in UpdateContent with a
    // dynamic_cast.
    b.record.toolbar.reset(new CCheckGeomResultsToolBar(results->GetCompanion(), results));
    b.record.frames.push_back(new CCheckGeomResultsFrame);
    b.fraction = 0.25;
  });
}

// Registers an empty builder under the same key in place of the real one.
void UnregisterCheckGeomTabrixEntry() { tabrix::RegisterPanelEntry(kCheckGeomTabrixEntry, {}); }

}  // namespace check_geometry_panel
