/*
 * Connects the panel's two grids, progress strip and toolbar to the data held per grid row, and
 * answers the events they raise. UpdateContent takes host and model from the owner and empties the
 * old state; the first message handled while the window is visible then schedules the scan, which
 * fills rows_. A cell leads to its entry in two steps: the row finds the RowData, and columnKinds_
 * turns the column into a data kind. Edits go the other way: OnCheckEdited copies the boxes into
 * the entries, then rebuilds the summary row and the state of the import command. Code that may
 * dispatch messages keeps a weak copy of alive_ and touches no member once the frame has gone.
 */
#include "panels/results/import_data/import_data_frame.h"
#include "panels/results/import_data/grid_access.h"
#include "panels/results/import_data/grid_fit.h"

#include <algorithm>

#include <boost/make_shared.hpp>

#include "common/services/help_strings.h"
#include "common/services/product_identity.h"
#include "controls/flex_grid.h"
#include "panels/host/progress_bottom_bar.h"
#include "panels/host/tabrix_app.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/results/import_data/import_data_toolbar.h"
#include "panels/results/import_data/scan_worker.h"
#include "platform/com/dispatch.h"
#include "platform/flexgrid/grid.h"
#include "platform/flexgrid/grid_model.h"
#include "platform/host/progress_strip.h"
#include "platform/host/znq_res.h"
#include "platform/runtime/main_thread.h"

namespace import_data_panel {

namespace {

// COLORREF keeps blue in the high byte and red in the low one: 0xFFDCC8 is red 0xC8, green 0xDC,
// blue 0xFF, a light blue, while 0xB3AEF9 is red 0xF9, green 0xAE, blue 0xB3, a light red.
constexpr COLORREF kTitleBack = 0xFFDCC8, kTitleText = 0xFFFFFF, kHeaderBack = 0xC0C0C0, kErrorBack = 0xB3AEF9,
                   kGreyBack = 0xC8C8C8, kNormalText = 0;
constexpr UINT kTaskModal = 0x2000;

// Two-state and tri-state boxes report different values for the same look, so both count. The
// greyed state belongs to neither this test nor the next.
bool IsChecked(int v) { return v == gridkit::kChecked || v == gridkit::kTriChecked; }
bool IsUnchecked(int v) { return v == gridkit::kUnchecked || v == gridkit::kTriUnchecked; }

using ProgressBar = ProgressBottomBar;

// Zero width and height keep the size of the source. The result is a separate bitmap that the
// caller has to pass on or delete; it is null when the copy fails.
HBITMAP CopyBitmap(HBITMAP source) { return static_cast<HBITMAP>(::CopyImage(source, IMAGE_BITMAP, 0, 0, 0)); }

}  // namespace

// Only the last extension goes: C:\jobs.v2\bracket.a.prt gives bracket.a, and C:\jobs.v2\bracket
// stays bracket. A path that ends in a slash gives an empty name.
std::wstring ModelNameOf(const std::wstring& path) {
  // The file name first: a dot in a folder's name is no extension.
  std::wstring name = path;
  if (const auto slash = name.find_last_of(L"\\/"); slash != std::wstring::npos) name.erase(0, slash + 1);
  if (const auto dot = name.rfind(L'.'); dot != std::wstring::npos) name.erase(dot);
  return name;
}

CImportDataFromModelFrame::CImportDataFromModelFrame() : CMV2ParametrizedGridFrame<CMVFlexGrid>(0.75) {}

// The flag is cleared before any member is released. alive_ itself is destroyed only after this
// body, so a call that arrives meanwhile could still lock it and has to read the value as well;
// that is why the checks test both the lock and the flag.
CImportDataFromModelFrame::~CImportDataFromModelFrame() {
  *alive_ = false;
  previous_.clear();
  host_.reset();
  progress_.reset();
  pictures_.clear();
  // These are the masters that SetCellPicture copies from. The cells own their copies, so deleting
  // the masters takes no picture from a grid.
  for (const auto& [name, bitmap] : bitmaps_)
    if (bitmap) ::DeleteObject(bitmap);
  bitmaps_.clear();
  columnKinds_.clear();
  rows_.clear();
  modelName_.clear();
  model_.reset();
}

BOOL CImportDataFromModelFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL result = CMV2ParametrizedGridFrame<CMVFlexGrid>::OnCreateClient(cs, context);
  // Without an owner there is neither strip nor toolbar, which is why progress_ and toolbar_ are
  // tested wherever they are used.
  if (CTabrixFrame* outer = Owner()) {
    progress_ = znq_controls::CreateProgressCtrl(boost::any(outer->m_hWnd ? outer->m_hWnd : m_hWnd));
    if (progress_) {
      progress_->Configure(0);
      outer->SetBottomBar(boost::make_shared<ProgressBar>(progress_));
    }
    // A borrowed pointer: the owner's panel record holds the toolbar. The cast gives null for a
    // toolbar of another type, and the panel then works without inclusion flags and commands.
    toolbar_ = dynamic_cast<CImportDataFromModelToolBar*>(outer->GetPanels().toolbar.get());
  }
  // The kind columns share the tree's width: they follow it when its pane changes size.
  if (auto* pane = dynamic_cast<CMVFrameEx*>(leftPane))
    pane->SetResizeCallback([this](bool) {
      if (leftGrid.grid) leftGrid.grid->UpdateWallPaper();
      // During a run the columns may be changing, so the widths wait; BuildKindColumns sets them
      // at the end of a scan. Row heights are fitted after the widths, because wrapped text needs
      // more lines in a narrower column.
      if (Running() || columnKinds_.empty()) return;
      UpdateColumnWidths();
      if (leftGrid.grid) leftGrid.grid->AutoSize(false, true);
    });
  return result;
}

void CImportDataFromModelFrame::OnLayout(bool) {
  if (!splitter.m_hWnd || !m_hWnd) return;
  RECT r{};
  GetClientRect(&r);
  splitter.MoveWindow(0, 0, r.right, r.bottom, TRUE);
  // The divider is placed again only when the width changes, so a change of height alone leaves
  // its position as it is. The start value -1 lets the first layout through. At a fraction of 0.75
  // a width of 1000 gives 750, and a width of 8 gives the minimum of 10 instead of 6.
  if (r.right == laidOutWidth_) return;
  laidOutWidth_ = r.right;
  splitter.SetColumnInfo(0, std::max(static_cast<int>(r.right * fraction), 10), 10);
  splitter.RecalcLayout();
}

// Can run again on a panel that is already filled. During a run it does nothing, and without the
// host interface it leaves before the rows are emptied.
void CImportDataFromModelFrame::UpdateContent() {
  if (!Owner() || Running()) return;
  host_ = QueryZNQInterface<IZNQUIImportDataFromModel>(Owner()->GetInitializeData().hostObject);
  if (!host_) return;
  boost::shared_ptr<ImportModelSource> source;
  host_->GetModelSource(source);
  // With no source the model stays null, and StartScan then declines to run.
  model_ = source ? source->GetModel() : nullptr;
  InitKindInclusion();
  // A new initialisation empties the tree: what it showed waits for the next scan, which starts
  // when the panel is next seen (imported marks are kept as across any scan).
  for (auto& [row, data] : rows_) previous_.push_back(data);
  rows_.clear();
  columnKinds_.clear();
  pictures_.clear();
  messagesColumn_ = false;
  // Read before the flag is cleared: it is true only when an earlier initialisation had already
  // scheduled its scan. On the first call it is false, and WindowProc starts the scan instead.
  const bool rescan = started_;
  started_ = false;
  if (FlexGrid::IFlexGrid* tree = Tree()) {
    tree->Setup(1, 0, 2, 1, true, false);
    // The grid's own events are dropped while a scan or an import runs: the worker changes the
    // grid and the rows meanwhile.
    tree->SetAfterEditHandler([this](int row, int col) {
      if (!Running()) OnCheckEdited(row, col);
    });
    tree->SetSelChangeHandler([this] { OnSelChange(); });
    tree->SetMouseMoveHandler([this](short, short, float x, float y) { OnMouseMove(x, y); });
    tree->SetBeforeEditHandler([this](int row, int col, bool& cancel) { OnBeforeEdit(row, col, cancel); });
    tree->SetContextMenuHandler([this](POINT screen) { OnContextMenu(screen); });
    tree->SetFixedRows(1);
    // Editing stays off until the first step of FindItems turns it on.
    tree->SetEditable(gridkit::kEditNone);
  }
  if (FlexGrid::IFlexGrid* details = Details()) {
    details->SetColumnsLayout(2);
    PutMember(details, gridkit::member::kCellAlignment, gridkit::kAlignLeftCenter);
    details->SetExtendLastCol(true);
    details->SetFixedRows(0);
    details->SetEditable(gridkit::kEditNone);
    details->SetColumnsLayout(1);
    // The panel keeps the equal shares itself (FitDetails): it widens a column that would cut a
    // word and lets the grid scroll sideways, which the grid's own fitting does not.
    details->SetColumnsLayout(0);
    PutMember(details, gridkit::member::kWordWrap, 1);
    details->SetResizeHandler([this] { FitDetails(); });
    ResetDetails();
  }
  // Shown already: no message may come to start the scan, so it is started here.
  if (rescan && m_hWnd && ::IsWindowVisible(m_hWnd)) ScheduleFirstScan();
}

// The flag is set here and not in StartScan, because WindowProc tests it for every message and
// would queue one more scan for each until the first began. If StartScan declines, nothing retries
// by itself: only UpdateContent clears the flag, though the find command still works.
void CImportDataFromModelFrame::ScheduleFirstScan() {
  started_ = true;
  // The scan starts once the message at hand is handled, not inside it.
  const std::weak_ptr<bool> alive = alive_;
  CZNQ_Utils::ExecuteMethodInMainThreadNoWait([this, alive] {
    if (const auto a = alive.lock(); a && *a) StartScan();
  });
}

// All three kinds are switched off first, so a kind the host has stopped offering does not stay
// included. A host that lists 0 and 2 leaves kind 1 off.
void CImportDataFromModelFrame::InitKindInclusion() {
  if (!toolbar_) return;
  for (int kind = 0; kind < 3; ++kind) toolbar_->Included(kind) = false;
  znq_shared_array<int> kinds;
  if (host_) host_->GetKinds(kinds);
  for (int kind : kinds) toolbar_->Included(kind) = true;
}

LRESULT CImportDataFromModelFrame::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // Any message serves as the trigger, provided the window is visible while it is handled, so a
  // panel that is never seen is never scanned. Once the scan is scheduled, the test ends at
  // started_.
  if (!started_ && host_ && m_hWnd && ::IsWindowVisible(m_hWnd)) ScheduleFirstScan();
  return CMV2ParametrizedGridFrame<CMVFlexGrid>::WindowProc(msg, wp, lp);
}

bool CImportDataFromModelFrame::ShowHelp() {
  services::HelpTopic{9450, "hlp_import_data_from_model"}.Show();
  return true;
}

// Two signals are needed. An import on the UI thread has no worker, so only the toolbar flag shows
// it; a scan has its worker before its first UI step sets that flag, and still has it after the
// flag is cleared while the log is written.
bool CImportDataFromModelFrame::Running() const { return (toolbar_ && toolbar_->IsRunning()) || IsWorkerRunning(); }

void CImportDataFromModelFrame::OnCommand(int id) {
  // A scan or an import dispatches messages: the panel may be closed before it returns.
  const std::weak_ptr<bool> alive = alive_;
  switch (id) {
    case kCmdFind:
      if (!Running()) StartScan();
      break;
    case kCmdStop:
      // Has no Running test, since it is meant to arrive in the middle of a run. The run notices
      // it at its next call of StopRequested.
      RequestStop();
      break;
    case kCmdImport:
      // An import while a scan or another import runs would work on rows being rebuilt.
      if (!Running()) ImportCheckedItems();
      break;
    default:
      break;
  }
  if (const auto a = alive.lock(); !a || !*a) return;
  CMV2ParametrizedGridFrame<CMVFlexGrid>::OnCommand(id);
}

// Sets both places, but StopRequested reads stop_ only when there is no strip.
void CImportDataFromModelFrame::RequestStop() {
  stop_ = true;
  if (progress_) progress_->SetStopRequested(true);
}

bool CImportDataFromModelFrame::StopRequested() const { return progress_ ? progress_->IsStopRequested() : stop_; }

// Position 0 also marks the start of a run: any fraction below double's epsilon clears the stop
// request. A step within a run must therefore pass a real fraction, such as 1 of 400 as 0.0025,
// and the end of a run must read StopRequested before it goes back to 0.
void CImportDataFromModelFrame::SetProgress(double fraction) {
  if (fraction < 2.220446049250313e-16) {
    stop_ = false;
    if (progress_) progress_->SetStopRequested(false);
  }
  if (progress_) progress_->SetPosition(fraction);
}

// True means either that a stop was asked for or that the frame has gone. A caller must check its
// own weak copy of alive_ before it touches a member again.
bool CImportDataFromModelFrame::PumpMessages() {
  const std::weak_ptr<bool> alive = alive_;
  PumpPendingMessages();
  // Closed meanwhile: nothing of the frame may be read any more, and the run stops.
  if (const auto a = alive.lock(); !a || !*a) return true;
  return StopRequested();
}

void CImportDataFromModelFrame::SetText(int id) {
  // Kept in a member so that StatusText can report it when there is no strip, too.
  statusText_ = Text(id);
  if (progress_) progress_->SetText(statusText_.c_str());
}

void CImportDataFromModelFrame::DisableCommands() {
  if (!toolbar_) return;
  toolbar_->SetCommandState(kCmdImport, 0);
  toolbar_->SetCommandState(kCmdStop, 0);
  if (toolbar_->HasThreeKinds())
    for (int id : {kCmdMaterial, kCmdSource, kCmdPcb}) toolbar_->SetCommandState(id, 0);
}

// Only kinds that got a column are enabled; a kind the scan found no entry for keeps its button
// off.
void CImportDataFromModelFrame::EnableKindCommands() {
  if (!toolbar_ || !toolbar_->HasThreeKinds()) return;
  for (int kind = 0; kind < 3; ++kind)
    if (GetKindColumn(kind) >= 0) toolbar_->SetCommandState(CImportDataFromModelToolBar::KindToCommand(kind), 1);
}

// Columns are numbered in the order they are created, and only for kinds that were found: with
// kinds 0 and 2 present, column 1 is kind 0 and column 2 is kind 2. One number therefore cannot be
// computed from the other. The name column and the messages column have no kind.
int CImportDataFromModelFrame::GetColumnKind(int column) const {
  const auto found = columnKinds_.find(column);
  return found == columnKinds_.end() ? import_kind::kNone : found->second;
}

// Each kind has at most one column, so the first match is the answer; -1 means that the scan found
// no entry of that kind.
int CImportDataFromModelFrame::GetKindColumn(int kind) const {
  for (const auto& [column, k] : columnKinds_)
    if (k == kind) return column;
  return -1;
}

bool CImportDataFromModelFrame::IsKindOffered(int kind) const {
  if (!host_) return false;
  znq_shared_array<int> kinds;
  host_->GetKinds(kinds);
  for (int k : kinds)
    if (k == kind) return true;
  return false;
}

// Volume sources go with anything; the other kinds exclude one another on a row. Without counting,
// the mere presence of another such kind is a conflict, ticked or not. With counting, it takes two
// ticked entries. For a row with a material and a PCB entry the first form returns true at once;
// the second returns false for one tick and true for two. Entries with a message cannot be
// imported and are passed over.
bool CImportDataFromModelFrame::HasKindConflict(const RowData& row, int kind, bool counting) {
  if (kind == import_kind::kVolumeSource) return false;
  int count = 0;
  for (const auto& entry : row.entries) {
    const int k = KindOf(entry);
    if (!entry.item || k == import_kind::kVolumeSource || !entry.message.empty()) continue;
    if (counting || k == kind) {
      if (entry.checked) ++count;
    } else {
      return true;
    }
  }
  return counting && count > 1;
}

// Works on a whole column, whichever cell was edited. An edit in row 1 is first spread to the data
// rows; then every box is copied into its entry, the summary in row 1 is derived from the boxes,
// and the import command follows the summaries. A row of -1 or 0 asks for this recalculation
// alone.
void CImportDataFromModelFrame::OnCheckEdited(int row, int column) {
  FlexGrid::IFlexGrid* tree = Tree();
  if (!tree) return;
  const int rows = tree->GetRows();
  if (row == 1 && column >= 0) {
    int v = tree->GetCellCheckState(1, column);
    if (v != gridkit::kCheckNone) {
      // Greyed stands for a mixture, which a single row cannot take over, so it is turned into
      // checked and ticks the whole column.
      if (v == gridkit::kTriGreyed) {
        tree->SetCellCheckState(1, column, gridkit::kChecked);
        v = tree->GetCellCheckState(1, column);
      }
      for (int r = 2; r < rows; ++r)
        if (tree->GetCellCheckState(r, column) != gridkit::kCheckNone) tree->SetCellCheckState(r, column, v);
    }
  }
  const int kind = GetColumnKind(column);
  bool checked = false, unchecked = false;
  for (int r = 2; r < rows; ++r) {
    const int v = tree->GetCellCheckState(r, column);
    if (v == gridkit::kCheckNone) continue;
    checked = checked || IsChecked(v);
    unchecked = unchecked || IsUnchecked(v);
    if (const auto found = rows_.find(r); found != rows_.end())
      for (auto& entry : found->second.entries)
        if (entry.item && KindOf(entry) == kind) {
          // The import and the log read this flag, so it has to follow the box here. The first
          // entry of the kind is the one the column stands for, hence the break.
          entry.checked = IsChecked(v);
          break;
        }
  }
  // One ticked and one unticked row give greyed. When no box is left in the column, as after
  // everything was imported, the summary loses its box too. Column 0 shows names and gets no
  // summary.
  if (column >= 1)
    tree->SetCellCheckState(1, column,
                            checked && unchecked ? gridkit::kTriGreyed
                            : checked            ? gridkit::kChecked
                            : unchecked          ? gridkit::kUnchecked
                                                 : gridkit::kCheckNone);
  bool any = false;
  for (int c = 1; c < tree->GetCols(); ++c) {
    const int v = tree->GetCellCheckState(1, c);
    // Greyed counts as well: at least one row of that column is ticked.
    any = any || v == gridkit::kChecked || v == gridkit::kTriChecked || v == gridkit::kTriGreyed;
  }
  if (toolbar_) toolbar_->SetCommandState(kCmdImport, any ? 1 : 0);
  // Every data row is checked, the first (grid row 2) included.
  if (row >= 2 && row < rows) {
    const auto found = rows_.find(row);
    // Tested only after the loop above has updated the entries, because the count reads
    // entry.checked and not the grid.
    if (found != rows_.end() && HasKindConflict(found->second, kind, true)) {
      ::MessageBoxW(m_hWnd, Text(41019).c_str(), services::ProductNameWithYear().c_str(), MB_ICONWARNING | kTaskModal);
      tree->SetCellCheckState(row, column, gridkit::kUnchecked);
      // The entry and the column's summary follow the reverted box.
      OnCheckEdited(-1, column);
    }
  }
}

// Editing is switched on for the whole tree, so cells without a check box have to be refused here,
// or their text could be typed over.
void CImportDataFromModelFrame::OnBeforeEdit(int row, int column, bool& cancel) {
  FlexGrid::IFlexGrid* tree = Tree();
  if (Running() || !tree || tree->GetCellCheckState(row, column) == gridkit::kCheckNone) cancel = true;
}

void CImportDataFromModelFrame::OnSelChange() {
  if (toolbar_ && !Running()) ShowDetails(true);
}

// With importable set, entries that carry a message or are already imported do not count. The
// pointer leads into rows_ and holds only until the row's entries change or the next scan clears
// them.
ImportDataEntry* CImportDataFromModelFrame::EntryOfColumn(int row, int column, bool importable) {
  const auto found = rows_.find(row);
  if (found == rows_.end()) return nullptr;
  for (auto& entry : found->second.entries) {
    if (!entry.item || GetKindColumn(KindOf(entry)) != column) continue;
    if (importable && (!entry.message.empty() || entry.imported)) continue;
    return &entry;
  }
  return nullptr;
}

void CImportDataFromModelFrame::ShowDetails(bool selectInHost) {
  FlexGrid::IFlexGrid* tree = Tree();
  FlexGrid::IFlexGrid* details = Details();
  if (!tree || !details) return;
  gridkit::IGridControl* kit = tree->GetGrid();
  long row = -1, column = -1;
  if (kit) {
    kit->get_Row(&row);
    kit->get_Col(&column);
  }
  // The title row and the summary row have no RowData, and neither has a component that is shown
  // only for what lies below it. All of them lead to the plain notice.
  const auto found = rows_.find(static_cast<int>(row));
  if (found == rows_.end()) {
    ResetDetails();
    return;
  }
  // Comes before the kind is looked up, so a click on a row's name selects the item in the host
  // even though there are no details to show. The scan passes false and leaves the host's
  // selection alone.
  if (selectInHost && model_) {
    int unused = 0;
    model_->SelectInHost(znq_shared_array<ModelItemKeyPtr>{found->second.key}, false, unused);
  }
  const int kind = GetColumnKind(static_cast<int>(column));
  const ImportDataEntry* entry = nullptr;
  for (const auto& e : found->second.entries)
    if (e.item && KindOf(e) == kind) {
      entry = &e;
      break;
    }
  if (!entry) {
    ResetDetails();
    return;
  }
  znq_shared_array<ImportDataRecord> records;
  entry->item->GetRecords(records);
  details->SetRows(0);
  details->SetCols(0);
  if (!records.empty()) {
    details->SetCols(2);
    details->SetRows(2);
    details->SetOutlineCol(0);
    details->SetOutlineBar(kOutlineBarSimpleLeaf);
    AddDetailTitleRow(0, Text(41053));
    details->SetCellProperty(gridkit::kCellBackColor, 1, 0, 1, 1, static_cast<int>(kHeaderBack));
    details->SetTextMatrix(1, 0, Text(32506).c_str());
    details->SetTextMatrix(1, 1, Text(127).c_str());
    // Taken while the grid has just its title and header rows, so two rows are frozen. After the
    // records were added, the same call would freeze them all.
    PutMember(details, gridkit::member::kFrozenRows, details->GetRows());
    for (const auto& record : records) AddDetailRow(record, 0, kind);
  }
  details->SetMergeRow(1, true);
  details->SetMergeCells(gridkit::kMergeFree);
  details->SetExtendLastCol(true);
  FitDetails();
}

// Each column gets an equal share, or more when its longest word needs it. With 300 pixels and two
// columns the share is 150; if the first needs 180, the widths are 180 and 150 and the grid
// scrolls. Heights come last, since they depend on how the text wraps at these widths.
void CImportDataFromModelFrame::FitDetails() {
  FlexGrid::IFlexGrid* details = Details();
  if (!details || fittingDetails_ || details->GetCols() < 1) return;
  // A scroll bar coming or going resizes the grid, which asks again meanwhile.
  fittingDetails_ = true;
  const int share = details->GetClientWidth() / details->GetCols();
  for (int c = 0; c < details->GetCols(); ++c)
    details->SetColWidth(c, std::max(share, ColumnFloor(*details, c)));
  // A grid narrower than the longest word of its names cannot show it whole either way: the
  // names end at its edge, and the values stay within the scroll bar's reach.
  gridkit::FitLeadingColumns(details->GetHwnd());
  details->AutoSize(false, true);
  fittingDetails_ = false;
}

// Appends the record, then its children one level deeper, so the rows follow the tree from parent
// to child.
void CImportDataFromModelFrame::AddDetailRow(const ImportDataRecord& record, int level, int kind) {
  FlexGrid::IFlexGrid* details = Details();
  if (!details) return;
  const int r = details->GetRows();
  details->SetRows(r + 1);
  details->SetTextMatrix(r, 0, record.name.c_str());
  details->SetCellProperty(gridkit::kCellForeColor, r, 1, r, 1, static_cast<int>(kNormalText));
  if (record.error) {
    details->SetTextMatrix(r, 1, Text(41054).c_str());
    details->SetCellProperty(gridkit::kCellBackColor, r, 0, r, 1, static_cast<int>(kErrorBack));
  } else if (record.isBoolean) {
    // A boolean is ticked whenever its text is not empty, whatever the text says.
    details->SetCellCheckState(r, 1, record.value.str().empty() ? gridkit::kUnchecked : gridkit::kChecked);
  } else {
    details->SetTextMatrix(r, 1, record.value.c_str());
  }
  // Set after the error colour, so grey wins on a record that has both marks.
  if (record.grey) details->SetCellProperty(gridkit::kCellBackColor, r, 0, r, 1, static_cast<int>(kGreyBack));
  details->SetCellProperty(gridkit::kCellAlignment, r, 1, r, 1, gridkit::kAlignLeftCenter);
  // Only these two kinds become outline nodes; the records of a volume source are listed flat.
  if (kind == import_kind::kMaterial || kind == import_kind::kPcb)
    details->SetSubtotalRow(r, true, static_cast<short>(level));
  for (const auto& child : record.children) AddDetailRow(child, level + 1, kind);
}

void CImportDataFromModelFrame::AddDetailTitleRow(int row, const std::wstring& text) {
  FlexGrid::IFlexGrid* details = Details();
  if (!details || row >= details->GetRows()) return;
  details->SetCellProperty(gridkit::kCellBackColor, row, 0, row, 1, static_cast<int>(kTitleBack));
  details->SetCellProperty(gridkit::kCellForeColor, row, 0, row, 1, static_cast<int>(kTitleText));
  details->SetCellProperty(gridkit::kCellFontBold, row, 0, row, 1, 1);
  // Both cells get the same text because free merging joins neighbours with equal content, which
  // makes the title span the row.
  details->SetTextMatrix(row, 0, text.c_str());
  details->SetTextMatrix(row, 1, text.c_str());
  details->SetMergeRow(row, true);
  details->SetMergeCells(gridkit::kMergeFree);
}

void CImportDataFromModelFrame::ResetDetails() {
  FlexGrid::IFlexGrid* details = Details();
  if (!details) return;
  // Emptied first, so that no look of earlier detail rows stays on the two lines.
  details->SetRows(0);
  details->SetCols(0);
  details->SetRows(2);
  details->SetCols(1);
  details->SetCellProperty(gridkit::kCellBackColor, 0, 0, 0, 0, static_cast<int>(kTitleBack));
  details->SetCellProperty(gridkit::kCellForeColor, 0, 0, 0, 0, static_cast<int>(kTitleText));
  details->SetCellProperty(gridkit::kCellFontBold, 0, 0, 0, 0, 1);
  details->SetTextMatrix(0, 0, Text(41053).c_str());
  details->SetTextMatrix(1, 0, Text(32512).c_str());
  details->SetCellProperty(gridkit::kCellForeColor, 1, 0, 1, 0, static_cast<int>(kNormalText));
  FitDetails();
}

// The coordinates are not needed: the grid itself reports the cell under the mouse, with -1 for
// none.
void CImportDataFromModelFrame::OnMouseMove(float, float) {
  FlexGrid::IFlexGrid* tree = Tree();
  if (!tree || Running()) return;
  const int row = static_cast<int>(GetMember(tree, gridkit::member::kMouseRow, -1));
  const int column = static_cast<int>(GetMember(tree, gridkit::member::kMouseCol, -1));
  // The old tip is dropped first, so none lingers when the mouse moves on to a cell without a
  // message.
  tree->SetTipZone(false, 0, 0);
  tree->SetTipText(CZNQString());
  if (row == -1 || column == -1) return;
  const auto found = rows_.find(row);
  if (found == rows_.end()) return;
  const int kind = GetColumnKind(column);
  for (const auto& entry : found->second.entries) {
    if (!entry.item || KindOf(entry) != kind || entry.message.str().empty() || entry.imported) continue;
    long height = 0;
    if (gridkit::IGridControl* kit = tree->GetGrid()) {
      VARIANT v;
      VariantInit(&v);
      if (SUCCEEDED(kit->get_Cell(gridkit::kCellHeight, row, column, -1, -1, &v))) height = v.lVal;
      VariantClear(&v);
    }
    tree->SetTipZone(true, 0, static_cast<int>(height));
    tree->SetTipText(entry.message);
    return;
  }
}

void CImportDataFromModelFrame::OnContextMenu(POINT screen) {
  FlexGrid::IFlexGrid* tree = Tree();
  if (!tree || Running()) return;
  const int row = static_cast<int>(GetMember(tree, gridkit::member::kMouseRow, -1));
  const int column = static_cast<int>(GetMember(tree, gridkit::member::kMouseCol, -1));
  // The menu opens only over an entry that can still be imported.
  if (row == -1 || column == -1 || !EntryOfColumn(row, column, true)) return;
  HMENU menu = ::CreatePopupMenu();
  const std::wstring text = Text(41056);
  ::AppendMenuW(menu, MF_STRING, kCmdImportOne, text.c_str());
  const std::weak_ptr<bool> alive = alive_;
  // With TPM_RETURNCMD the choice comes back as the result, 0 when the menu is dismissed. The menu
  // runs its own message loop, so the frame may be gone afterwards; the menu is destroyed before
  // that is checked, and so on either path.
  const int chosen = static_cast<int>(
      ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, tree->GetHwnd(), nullptr));
  ::DestroyMenu(menu);
  if (const auto a = alive.lock(); !a || !*a) return;
  if (chosen == kCmdImportOne) ImportSingleItem(row, column);
}

void CImportDataFromModelFrame::UpdateColumnWidths() {
  FlexGrid::IFlexGrid* tree = Tree();
  if (!toolbar_ || !tree) return;
  int count = tree->GetCols();
  if (toolbar_->HasThreeKinds())
    for (int kind = 0; kind < 3; ++kind) count -= toolbar_->Included(kind) ? 0 : 1;
  // A count of 1 would make the divisor below 0. The widths then stay as they are.
  if (count <= 1) return;
  const int w = tree->GetClientWidth();
  // A share too narrow for a column's longest word gives way to it; the grid then scrolls.
  tree->SetColWidth(0, std::max(w / 3, ColumnFloor(*tree, 0)));
  // Two thirds of the width are split among the count - 1 other columns. With 900 pixels and a
  // count of 4, the names get 300 and each other column 2 * 900 / 9 = 200.
  const int d = 2 * w / (3 * count - 3);
  for (int c = 1; c < tree->GetCols(); ++c) {
    const int kind = GetColumnKind(c);
    // An excluded kind is given width 0 and keeps its column, so the numbers in columnKinds_ stay
    // right.
    const bool hidden = kind != import_kind::kNone && toolbar_->HasInclusion(kind) && !toolbar_->Included(kind);
    tree->SetColWidth(c, hidden ? 0 : std::max(d, ColumnFloor(*tree, c)));
  }
}

// The first call after a scan appends the column; later calls refill it. It has to stay the last
// one, as it is addressed by the last index, so kind columns must exist before it. Each message
// ends with a line break, and a row without messages gets an empty cell.
void CImportDataFromModelFrame::AddMessagesColumn() {
  FlexGrid::IFlexGrid* tree = Tree();
  if (!tree) return;
  if (!messagesColumn_) tree->SetCols(tree->GetCols() + 1);
  const int last = tree->GetCols() - 1;
  const int rows = tree->GetRows();
  tree->SetTextMatrix(0, last, Text(32504).c_str());
  if (rows > 1) tree->SetCellProperty(gridkit::kCellForeColor, 1, last, rows - 1, last, static_cast<int>(kNormalText));
  for (const auto& [row, data] : rows_) {
    std::wstring text;
    for (const auto& entry : data.entries) {
      const int kind = KindOf(entry);
      const bool included = !toolbar_ || !toolbar_->HasInclusion(kind) || toolbar_->Included(kind);
      if (entry.item && included && !entry.message.str().empty() && !entry.imported) text += entry.message.str() + L"\n";
    }
    tree->SetTextMatrix(row, last, text.c_str());
  }
  messagesColumn_ = true;
}

void CImportDataFromModelFrame::SetCellPicture(const wchar_t* bitmapName, int row, int column) {
  FlexGrid::IFlexGrid* tree = Tree();
  if (!bitmapName || !tree) return;
  int look = 0, a = 0, b = 0, width = 0, height = 0;
  if (auto style = GetProductUIStyle()) {
    style->GetCadLook(look, a, b);
    style->GetIconSize(width, height);
  }
  // A picture is decoded once per name and kept; each cell's picture owns a copy of it (the
  // grid frees that with the picture).
  const std::wstring name = znq_res::FindBitmapNameRC(bitmapName, look, width > 0 ? width : 16);
  auto cached = bitmaps_.find(name);
  // A null result is kept as well, so a picture that could not be loaded is not tried again for
  // each cell.
  if (cached == bitmaps_.end()) cached = bitmaps_.emplace(name, LoadLibraryBitmap(bitmapName, look, width > 0 ? width : 16)).first;
  HBITMAP picture = CopyBitmap(cached->second);
  if (!picture) return;
  tree->SetCellPicture(row, column, boost::any(picture));
  pictures_[{row, column}] = bitmapName;
}

std::wstring CImportDataFromModelFrame::PictureOf(int row, int column) const {
  const auto found = pictures_.find({row, column});
  return found == pictures_.end() ? std::wstring() : found->second;
}

// Taking the box away is what retires a cell: the spreading of a summary edit, the import loop and
// the editing check all pass over cells without one.
void CImportDataFromModelFrame::MarkCell(int row, int column, const wchar_t* picture) {
  if (FlexGrid::IFlexGrid* tree = Tree()) tree->SetCellCheckState(row, column, gridkit::kCheckNone);
  SetCellPicture(picture, row, column);
}

// Cuts the grid and both maps at the same row, so that no entry or picture is left for a row that
// a later AddItem would number anew. TrimRows(2) keeps the title and the summary row. Erasing
// returns the next position, which lets the loops go on.
void CImportDataFromModelFrame::TrimRows(int rows) {
  if (FlexGrid::IFlexGrid* tree = Tree()) tree->SetRows(rows);
  for (auto it = pictures_.begin(); it != pictures_.end();) it = it->first.first >= rows ? pictures_.erase(it) : std::next(it);
  for (auto it = rows_.begin(); it != rows_.end();) it = it->first >= rows ? rows_.erase(it) : std::next(it);
}

void RegisterImportDataTabrixEntry() {
  tabrix::RegisterPanelEntry(kImportDataTabrixEntry, [](tabrix::PanelBuild& b) {
    // When the host object lacks the interface, nothing is built, and the record gets neither
    // frame nor toolbar.
    auto host = QueryZNQInterface<IZNQUIImportDataFromModel>(b.data.hostObject);
    if (!host) return;
    auto* frame = new CImportDataFromModelFrame;
    b.record.frames.push_back(frame);
    b.record.toolbar = boost::make_shared<CImportDataFromModelToolBar>(host, frame);
    b.fraction = 0.25;
  });
}

void UnregisterImportDataTabrixEntry() { tabrix::RegisterPanelEntry(kImportDataTabrixEntry, {}); }

}  // namespace import_data_panel
