// The PCB panel: its frame, its groups tabs and its factory entry.
#include "panels/engineering/lintra/lintra_panel.h"

#include <algorithm>

#include <boost/make_shared.hpp>

#include "common/services/help_strings.h"
#include "common/services/product_identity.h"
#include "panels/engineering/lintra/split_flyout.h"
#include "panels/host/mv_frame.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/rom/layers_tab.h"
#include "panels/study/study_splitter.h"
#include "platform/flexgrid/members.h"
#include "platform/host/host_services.h"
#include "platform/host/menu_handler.h"
#include "platform/host/pcb_layers_interfaces.h"

namespace engineering::lintra {
namespace {

// Puts a layers table and two group tabs, vias and pins, into one frame and registers that frame
// with the panel host. The frame hands both group tabs the same groups object; each tab reads it
// through its own table and fills its grid again when the groups tell a change, so edits, merges
// and splits write to the table and leave the rows to FillGrid. The grid's selection drives the 3D
// highlight and the enabled commands. A split is open exactly while the splitter's right pane is
// shown, and until it closes the selection, cell edits, Split and Merge are held.
constexpr int kLintraEntry = 14;
constexpr int kSplit = 620, kMerge = 6535, kUnits = 45007, kTopView = 12410, kBottomView = 12411;
// The flyout's bottom buttons.
constexpr int kFlyoutOk = 1, kFlyoutCancel = 2;
}  // namespace

// Text ids are not command ids, though some numbers coincide. An unknown id gives an empty text,
// which the tab's constructor relies on for a kind that is neither 0 nor 1.
std::wstring LintraText(int id) {
  switch (id) {
    case 1: return L"Split the group";
    case 2: return L"Cancel";
    case 421: return L"Minimum X";
    case 422: return L"Maximum X";
    case 423: return L"Minimum Y";
    case 424: return L"Maximum Y";
    case 516: return L"Layers";
    case 518: return L"Vias";
    case 519: return L"(default)";
    case 620: return L"Split";
    case 621: return L"Active";
    case 622: return L"Length";
    case 623: return L"All layers";
    case 624: return L"mm";
    case 625: return L"mil";
    case 626: return L"Split";
    case 627: return L"Merge";
    case 628: return L"Nothing was split: the rectangle must hold some of the group's positions, but not all of them.";
    case 631: return L"Pins";
    case 645: return L"Kind";
    case 5045: return L"Copy all";
    case 12010: return L"Name";
    case 12514: return L"Top";
    case 12515: return L"Bottom";
    case 12083: return L"Diameter";
    case 12104: return L"Material";
    case 32538: return L"Layers";
    case 45007: return L"Units";
    case 50537: return L"Through";
    case 50538: return L"Blind";
    case 61672: return L"Count";
    default: return L"";
  }
}

// ---- The groups tab's toolbar ----

BOOL CLintraViasPinsTab::CustomToolbar::GetButtonText(UINT id, mfc::CString& text) {
  // Pairs of command and text id: they are equal for Split (620) and the units (45007), but Merge
  // is command 6535 with text 627.
  const int ids[][2] = {{kSplit, 620}, {kMerge, 627}, {kUnits, 45007}, {kTopView, 12514}, {kBottomView, 12515}};
  for (const auto& [command, string] : ids)
    if (static_cast<int>(id) == command) {
      text = LintraText(string).c_str();
      return TRUE;
    }
  return CMVToolBarEx::GetButtonText(id, text);
}

// The units button gets no text here, because its text is the current unit, which FillGrid and
// RefreshUnits set once the groups are known.
void CLintraViasPinsTab::CustomToolbar::InitButtons(const bool&) {
  AddButton(kSplit, BTNS_SHOWTEXT, L"IDB_A_CUT", nullptr);
  AddButton(kMerge, BTNS_SHOWTEXT, L"IDB_A_COMBINE_PARAM", nullptr);
  // Style 1 is BTNS_SEP, a separator, so it needs no command, picture or text.
  AddButton(0, 1, nullptr, nullptr);
  AddButton(kUnits, BTNS_WHOLEDROPDOWN | BTNS_SHOWTEXT, L"IDB_DB_UNITS", nullptr);
  AddButton(0, 1, nullptr, nullptr);
  // The board views show their names: there are no pictures for them.
  AddTextButton(kTopView, BTNS_SHOWTEXT);
  AddTextButton(kBottomView, BTNS_SHOWTEXT);
  SetButtonText(kTopView, LintraText(12514).c_str());
  SetButtonText(kBottomView, LintraText(12515).c_str());
  SetButtonText(kSplit, LintraText(620).c_str());
  SetButtonText(kMerge, LintraText(627).c_str());
}

void CLintraViasPinsTab::CustomToolbar::OnDropDown(NMTOOLBARW& info) {
  if (info.iItem != kUnits || !m_hWnd) return;
  // The button's rectangle is in toolbar coordinates while the menu is tracked in screen
  // coordinates; the lower left corner makes the menu open right under the button.
  POINT corner{info.rcButton.left, info.rcButton.bottom};
  ::ClientToScreen(m_hWnd, &corner);
  tab_.ShowUnitMenu(corner);
}

int CLintraViasPinsTab::CustomToolbar::ButtonHeight() {
  // TB_GETBUTTONSIZE returns the width in the low word and the height in the high word. Before the
  // window exists the height counts as 0.
  return m_hWnd ? HIWORD(static_cast<DWORD>(SendMessage(TB_GETBUTTONSIZE))) : 0;
}

// ---- A groups tab ----

// The tab's side of its flyout pane: the splitter's right column.
class CLintraViasPinsTab::FlyoutSide : public ParametricStudy::FlyoutPaneManipulator, public ParametricStudy::EventsHandler {
 public:
  // Made in the tab's constructor, before CreateContent makes the splitter; that is why the
  // methods below test splitter_ on each call instead of keeping a pointer to it.
  explicit FlyoutSide(CLintraViasPinsTab& tab) : tab_(tab) {}
  void ShowFlyoutPane(bool show) override {
    if (tab_.splitter_) tab_.splitter_->ShowRightPane(show);
  }
  int GetFlyoutPaneWidth() override { return tab_.splitter_ ? tab_.splitter_->GetRightPaneWidth() : 0; }
  void SetFlyoutPaneWidth(int width) override {
    if (tab_.splitter_) tab_.splitter_->SetRightPaneWidth(width);
  }
  IZNQParametricStudyEventsHandler* GetEventsHandler() override { return nullptr; }

 private:
  CLintraViasPinsTab& tab_;
};

CLintraViasPinsTab::CLintraViasPinsTab(int kind)
    : CMVTabFrameItem(mfc::CString(LintraText(kind == 0 ? 518 : kind == 1 ? 631 : 0).c_str()), L"IDB_DB_PCB"),
      kind_(kind),
      toolbar_(std::make_unique<CustomToolbar>(*this)),
      side_(std::make_unique<FlyoutSide>(*this)) {
  // The editor object lives as long as the tab, so the split methods call it without a null test;
  // its window comes only with the first split, and HasWindow tells whether it is there.
  editor_ = std::make_unique<CFlexGridBox>(*this);
}

CLintraViasPinsTab::~CLintraViasPinsTab() {
  // Disconnected first, so that a change told during the teardown cannot reach FillGrid with half
  // of the members gone. The button connections go next for the same reason, as their callbacks
  // capture this tab.
  changed_.disconnect();
  flyoutButtons_.clear();
  // The editor leaves the flyout's content before the flyout goes.
  if (editor_ && editor_->GetContent()) editor_->GetContent()->RemoveControl(editor_.get());
  editor_.reset();
  if (flyout_ && flyout_->m_hWnd) flyout_->DestroyWindow();
  flyout_.reset();
}

// The order matters: the grid is created inside the splitter's left pane and the flyout inside its
// right one. A toolbar, splitter or grid that fails makes the whole tab fail, whereas a missing
// flyout only takes splitting away.
bool CLintraViasPinsTab::CreateContent() {
  if (!toolbar_->CreateEx(this, TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS, 0x52002000, RECT{0, 0, 0, 0}, 0xE800))
    return false;
  // With mixed buttons only those marked BTNS_SHOWTEXT show their text beside the picture; the
  // other style draws the arrow of the units drop-down.
  toolbar_->SendMessage(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS);
  toolbar_->ShowWindow(SW_SHOW);
  splitter_ = std::make_unique<ParametricStudy::Splitter>();
  if (!splitter_->CreatePanes(this, true, false) || !splitter_->GetLeftPane()) return false;
  if (!grid_.Create(splitter_->GetLeftPane())) return false;
  grid_.grid->Show(SW_SHOW);
  grid_.grid->SetBeforeEditHandler([this](int row, int col, bool& cancel) { OnBeforeEdit(row, col, cancel); });
  grid_.grid->SetComboCloseUpHandler([](int, int, bool& finish) { finish = true; });
  grid_.grid->SetAfterEditHandler([this](int row, int col) { OnAfterEdit(row, col); });
  grid_.grid->SetSelChangeHandler([this] {
    UpdateCommandStates();
    OnSelectionChanged();
  });
  // ApplySplit reads the row from the selection again, so the selection must not move while the
  // flyout is open, or another group would be split.
  grid_.grid->SetBeforeSelChangeHandler([this](int, int, int, int, bool& cancel) { cancel = SplitOpen(); });
  grid_.grid->SetMouseDownHandler([this](short, short, float, float) { OnMouseDown(); });
  grid_.grid->SetContextMenuHandler([this](POINT screen) { OnContextMenu(screen); });
  // The flyout: title, the editor's place and OK and Cancel; out of sight until a split.
  if (auto* right = splitter_->GetRightPane()) {
    // The same side object serves as pane manipulator and as events handler. It belongs to the tab
    // and the destructor destroys the flyout's window while it still exists.
    flyout_ = std::make_unique<ParametricStudy::Flyout::Dialog>(side_.get(), side_.get());
    if (flyout_->Create(right)) {
      flyout_->SetHeaderColor(1);
      flyout_->AddButton(kFlyoutCancel, L"IDB_A_CANCEL", LintraText(2).c_str(), 1);
      flyout_->AddButton(kFlyoutOk, L"IDB_A_OK", LintraText(1).c_str(), 1);
      flyoutButtons_.push_back(flyout_->ConnectButtonClicked(kFlyoutOk, [this] { ApplySplit(); }));
      flyoutButtons_.push_back(flyout_->ConnectButtonClicked(kFlyoutCancel, [this] { CloseSplitFlyout(); }));
      right->SetResizeCallback([this](bool) { LayOutFlyout(); });
    } else {
      // OpenSplitFlyout tests flyout_, so with the pointer reset a Split command simply does
      // nothing.
      flyout_.reset();
    }
  }
  // SplitOpen reads the pane's visibility, so a pane left showing would block editing and
  // selecting from the start.
  splitter_->ShowRightPane(false);
  return true;
}

void CLintraViasPinsTab::LayOutFlyout() {
  auto* right = splitter_ ? splitter_->GetRightPane() : nullptr;
  if (!right || !flyout_ || !flyout_->m_hWnd) return;
  RECT r{};
  right->GetClientRect(&r);
  flyout_->MoveWindow(0, 0, r.right, r.bottom, TRUE);
  flyout_->LayoutFlyout();
}

void CLintraViasPinsTab::OnLayout(bool) {
  if (!m_hWnd || !toolbar_->m_hWnd) return;
  RECT r{};
  GetClientRect(&r);
  // The toolbar lies 3 pixels from the top and the splitter starts 3 pixels below it: a button
  // height of 22 puts the splitter at 28. In a window lower than that its height is held at 0
  // instead of going negative.
  const int h = toolbar_->ButtonHeight();
  toolbar_->MoveWindow(0, 3, r.right, h, TRUE);
  toolbar_->RepositionControls();
  const int top = h + 6;
  if (splitter_ && splitter_->m_hWnd) splitter_->MoveKeepingRightPaneWidth(0, top, r.right, std::max<int>(0, r.bottom - top));
}

void CLintraViasPinsTab::OnTabSelected() {
  OnLayout(false);
  // The other tab (or the host) may have changed the unit meanwhile.
  if (groups_ && groups_->GetLengthUnits() != shownUnit_) RefreshUnits();
}

std::wstring CLintraViasPinsTab::UnitName() const {
  // Without groups the unit is -1, which matches neither name and leaves the button's text empty.
  const int unit = groups_ ? groups_->GetLengthUnits() : -1;
  return unit == 0 ? LintraText(624) : unit == 1 ? LintraText(625) : L"";
}

// Writes only the two length columns below the header and does not set the grid up anew or clear
// the highlight, as FillGrid does.
void CLintraViasPinsTab::RefreshUnits() {
  auto* grid = grid_.grid.get();
  if (!grid || !table_) return;
  for (int r = 1; r < table_->Rows(); ++r)
    for (int c : {kDiameter, kSecondLength}) grid->SetTextMatrix(r, c, table_->Text(r, c).c_str());
  if (toolbar_->m_hWnd) toolbar_->SetButtonText(kUnits, UnitName().c_str());
  shownUnit_ = groups_ ? groups_->GetLengthUnits() : -1;
  // An open flyout shows its bounds in the unit the tab now shows.
  if (SplitOpen() && editor_->HasWindow()) editor_->ShowBounds();
}

// The table, its units service and the highlight's board are in place before the first FillGrid,
// which reads the table and clears the highlight. The grid has to exist by then too, as FillGrid
// returns without filling when it does not.
void CLintraViasPinsTab::Initialize(boost::shared_ptr<IZNQGUIProject> project,
                                    boost::shared_ptr<IZNQLintraGroups> groups) {
  project_ = std::move(project);
  groups_ = std::move(groups);
  table_ = std::make_unique<ViasTable>(groups_, kind_, [](int id) { return LintraText(id); });
  if (project_) table_->SetUnitsService(project_->GetUnitsConverter());
  highlight_ = std::make_unique<ViaPinHighlight>(groups_ ? groups_->GetBoardViewer() : nullptr, kind_);
  if (groups_) {
    BoardPlacement board;
    board.thicknesses = groups_->GetLayerThicknesses();
    board.layout = groups_->GetLayoutFrame();
    // Without a board transform the placement keeps its identity transform, so the board's own
    // coordinates serve as world coordinates.
    if (const auto transform = groups_->GetBoardTransform()) board.transform = *transform;
    highlight_->SetBoard(std::move(board));
  }
  changed_ = groups_ ? groups_->ConnectChanged([this] { FillGrid(); }) : boost::signals2::connection();
  FillGrid();
}

void CLintraViasPinsTab::FillGrid() {
  auto* grid = grid_.grid.get();
  if (!grid || !table_) return;
  // The groups are read again: a split rectangle opened over one of them is closed with its
  // preview, as the row it stood for may be another group now.
  if (SplitOpen()) CloseSplitFlyout();
  // The highlight stands for the old rows, so it goes before the table is read again and the
  // indexes may come to mean other groups.
  if (highlight_) highlight_->Clear();
  table_->Refill();
  const int rows = table_->Rows();
  grid->Setup(rows, kColumns, 0, 1, true, false);
  grid->SetFixedRows(1);
  grid->SetFixedCols(0);
  grid->SetEditable(2);
  grid->SetExtendLastCol(true);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      // Row 0 is the header, so grid row 1 shows group 0 and row r shows group r - 1. The tick
      // column holds a check state instead of text, except in the header.
      if (r > 0 && c == kTicked) {
        grid->SetCellChecked(r, c, table_->Groups()[static_cast<std::size_t>(r - 1)].ticked);
        continue;
      }
      grid->SetTextMatrix(r, c, table_->Text(r, c).c_str());
    }
  grid->AutoSize(true, false);
  if (toolbar_->m_hWnd) toolbar_->SetButtonText(kUnits, UnitName().c_str());
  // Remembered so that OnTabSelected can see that the unit was changed elsewhere while this tab
  // was not in front.
  shownUnit_ = groups_ ? groups_->GetLengthUnits() : -1;
  UpdateCommandStates();
}

// Gives the rows in rising order however the user dragged: from row 5 up to row 2 comes out as 2
// and 5. Without a grid both are 0, the header, which callers take as no group.
void CLintraViasPinsTab::Selection(int& row1, int& row2) {
  int c1 = 0, c2 = 0;
  row1 = row2 = 0;
  if (grid_.grid) grid_.grid->GetSelection(row1, c1, row2, c2);
  if (row2 < row1) std::swap(row1, row2);
}

bool CLintraViasPinsTab::IsCommandEnabled(int id) const { return commands_.IsCommandEnabled(id); }

// Has to run after each change of the selection, the rows or the flyout, since RunCommand and the
// context menu trust the states stored here and do not ask the table again.
void CLintraViasPinsTab::UpdateCommandStates() {
  int row1 = 0, row2 = 0;
  Selection(row1, row2);
  // A selection that starts in the header, row 0, enables neither command, even when it reaches
  // down into the groups.
  const bool usable = table_ && !SplitOpen() && row1 >= 1;
  commands_.SetCommandEnabled(kSplit, usable && table_->CanSplit(row1, row2));
  commands_.SetCommandEnabled(kMerge, usable && table_->CanMerge(row1, row2));
  if (toolbar_->m_hWnd)
    for (int id : {kSplit, kMerge}) toolbar_->SendMessage(TB_ENABLEBUTTON, id, IsCommandEnabled(id) ? TRUE : FALSE);
}

void CLintraViasPinsTab::OnContextMenu(POINT screen) {
  auto menu = znq_controls::CreateMenu();
  if (!menu || !grid_.grid) return;
  // A disabled command is left out of the menu, not shown greyed; copying is offered in any case.
  if (IsCommandEnabled(kSplit)) menu->AddItem(LintraText(620).c_str(), L"IDB_A_CUT", kSplit, false, true, false);
  if (IsCommandEnabled(kMerge)) menu->AddItem(LintraText(627).c_str(), L"IDB_A_COMBINE_PARAM", kMerge, false, true, false);
  menu->AddItem(LintraText(5045).c_str(), L"IDB_A_COPY_ALL", 5045, false, true, false);
  const UINT chosen = menu->Track(grid_.grid->GetHwnd(), true, screen.x, screen.y);
  // Copying is handled here because RunCommand does not know 5045. A result of 0 means that the
  // menu was left without a choice.
  if (chosen == 5045)
    grid_.grid->CopyAll();
  else if (chosen)
    RunCommand(static_cast<int>(chosen));
}

void CLintraViasPinsTab::OnMouseDown() {
  auto* kit = grid_.grid ? grid_.grid->GetGrid() : nullptr;
  // The cursor stays where it is while a split is open, as the flyout's group is found through it.
  if (!kit || SplitOpen()) return;
  // A press below the last row takes the row selection away: the cursor goes to the header,
  // which is no group.
  if (gridkit::GetMember(kit, gridkit::member::kMouseRow, -1) == -1) kit->Select(0, 0, 0, 0);
}

void CLintraViasPinsTab::OnBeforeEdit(int row, int col, bool& cancel) {
  // The test for an open split comes on top of the table's own rule, because an edit would change
  // the groups under the rectangle the user is placing.
  cancel = SplitOpen() || !table_ || !table_->CanEdit(row, col);
  // The list depends on the column, so it is given to the cell just before editing starts; the
  // tick column has a check box and needs none.
  if (!cancel && col != kTicked) grid_.grid->SetComboList(row, col, table_->ComboList(col).c_str());
}

// A tick is written as 1 or 0, any check state other than 1 counting as off. The other columns
// hand over the row picked in the drop-down, not its text, and the table has to read it against
// the list it gave in OnBeforeEdit.
void CLintraViasPinsTab::OnAfterEdit(int row, int col) {
  if (!table_ || !table_->CanEdit(row, col)) return;
  if (col == kTicked)
    table_->Edit(row, col, grid_.grid->GetCellCheckState(row, col) == 1 ? 1 : 0);
  else
    table_->Edit(row, col, grid_.grid->GetComboIndex());
  // A write makes the board tell its change, which fills the grid again.
}

void CLintraViasPinsTab::OnSelectionChanged() {
  if (!highlight_ || !table_) return;
  int row1 = 0, row2 = 0;
  Selection(row1, row2);
  // Grid rows 2 to 4 become the group indexes 1, 2 and 3. Rows beyond the table's groups are
  // dropped, and a selection starting in the header leaves the list empty, which clears the
  // highlight.
  std::vector<int> indexes;
  if (row1 >= 1)
    for (int r = row1; r <= row2 && static_cast<std::size_t>(r - 1) < table_->Groups().size(); ++r) indexes.push_back(r - 1);
  if (indexes.empty())
    highlight_->Clear();
  else
    highlight_->Select(table_->Groups(), indexes);
}

bool CLintraViasPinsTab::SplitOpen() const { return splitter_ && splitter_->IsRightPaneShown(); }

void CLintraViasPinsTab::OpenSplitFlyout() {
  if (!groups_ || !table_ || !splitter_ || !flyout_) return;
  int row1 = 0, row2 = 0;
  Selection(row1, row2);
  const int i = row1 - 1;
  // Index -1, the header, and rows past the last group open nothing.
  if (i < 0 || static_cast<std::size_t>(i) >= table_->Groups().size()) return;
  splitter_->ShowRightPane(true);
  // The editor's window is made at the first split and used again for later ones, which only get a
  // new title and fresh contents.
  if (!editor_->HasWindow()) {
    if (editor_->Init() && flyout_->GetContent().AddControl(editor_.get()))
      editor_->grid->Show(SW_SHOW);
    else
      splitter_->ShowRightPane(false);  // no outline, no viewer or no placement of the board
  }
  // Asked again because creating the window may have failed just above; the pane is hidden by
  // then, and the command states are worked out for the closed flyout.
  if (!editor_->HasWindow()) {
    UpdateCommandStates();
    return;
  }
  flyout_->SetTitle((LintraText(626) + L" " + table_->Groups()[static_cast<std::size_t>(i)].group.name).c_str());
  LayOutFlyout();
  editor_->Fill();
  UpdateCommandStates();
}

// Returns whether the group was split. On failure the flyout and its rectangle stay as they are,
// so the user can move the rectangle after the message and press OK again.
bool CLintraViasPinsTab::ApplySplit() {
  int row1 = 0, row2 = 0;
  Selection(row1, row2);
  bool split = false;
  // Exactly one group row must be selected: the rectangle was opened over a single group, and row
  // 0 is the header.
  if (row1 == row2 && row1 > 0 && editor_->HasWindow() && table_) {
    // Nothing changes unless some positions, but not all, lie in the rectangle; the board's
    // change then fills the grid again.
    split = table_->Split(row1, editor_->CurrentBounds());
    // The board's change may already have closed the flyout through FillGrid; the two calls below
    // then just ask again for what is already hidden.
    if (split) {
      splitter_->ShowRightPane(false);
      editor_->HidePreview();
    }
  }
  if (!split) {
    auto* left = splitter_ ? splitter_->GetLeftPane() : nullptr;
    ::MessageBoxW(left ? left->m_hWnd : m_hWnd, LintraText(628).c_str(), services::ProductNameWithYear().c_str(),
                  MB_OK | 0x2000);  // task-modal
    return false;
  }
  // Comes after the pane is hidden, because Split and Merge stay disabled for as long as SplitOpen
  // holds.
  UpdateCommandStates();
  return true;
}

// Serves both the Cancel button and FillGrid. The pane is hidden before the command states are
// worked out; the other way round Split and Merge would stay disabled after closing.
void CLintraViasPinsTab::CloseSplitFlyout() {
  if (splitter_) splitter_->ShowRightPane(false);
  if (editor_->HasWindow()) editor_->HidePreview();
  UpdateCommandStates();
}

void CLintraViasPinsTab::ShowUnitMenu(POINT screen) {
  if (!groups_) return;
  auto menu = znq_controls::CreateMenu();
  if (!menu) return;
  const int unit = groups_->GetLengthUnits();
  // Commands are the unit plus one: 0 is no choice.
  menu->AddItem(LintraText(624).c_str(), L"IDB_DB_UNITS", 1, unit == 0, true, false);
  menu->AddItem(LintraText(625).c_str(), L"IDB_DB_UNITS", 2, unit == 1, true, false);
  const UINT chosen = menu->Track(m_hWnd, true, screen.x, screen.y);
  if (chosen == 1 || chosen == 2) {
    // The mil entry returns 2 and so sets unit 1. An unchanged unit is not written, but the
    // refresh below runs for either choice. It covers this tab only; the other one compares units
    // when it is next selected.
    if (static_cast<int>(chosen) - 1 != unit) groups_->SetLengthUnits(static_cast<int>(chosen) - 1);
    RefreshUnits();
  }
}

// The result tells whether the id belongs to this tab, not whether anything happened: Split while
// disabled does nothing and still returns true, so WindowProc does not pass it on.
bool CLintraViasPinsTab::RunCommand(int id) {
  int row1 = 0, row2 = 0;
  Selection(row1, row2);
  switch (id) {
    case kSplit:
      if (IsCommandEnabled(kSplit)) OpenSplitFlyout();
      return true;
    case kMerge:
      if (IsCommandEnabled(kMerge) && table_) table_->Merge(row1, row2);
      return true;
    case kTopView:
    case kBottomView:
      // The view is turned only when the groups give both a transform and a viewer; a missing
      // board box is passed on, as it is optional.
      if (groups_)
        if (const auto transform = groups_->GetBoardTransform())
          if (auto viewer = groups_->GetBoardViewer()) ShowBoardView(*viewer, *transform, groups_->GetBoardBox(), id == kBottomView);
      return true;
    default: return false;
  }
}

LRESULT CLintraViasPinsTab::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // The low word of wParam is the command id; the high word holds the notification code and must
  // not take part in the comparison.
  if (msg == WM_COMMAND && RunCommand(LOWORD(wp))) return 0;
  return CMVTabFrameItem::WindowProc(msg, wp, lp);
}

// ---- The frame ----

class CLintraMainFrame::LayersItem : public CMVTabFrameItem {
 public:
  LayersItem() : CMVTabFrameItem(mfc::CString(LintraText(516).c_str()), L"IDB_DB_ADVANCED_PCB") {}
  bool CreateContent() override { return tab.Create(m_hWnd); }
  void OnLayout(bool) override {
    RECT r{};
    // A layout can arrive before the tab's window or its grid exists, and then there is nothing to
    // size.
    if (!m_hWnd || !tab.Grid()) return;
    GetClientRect(&r);
    tab.Grid()->Move(0, 0, r.right, r.bottom);
  }
  void OnTabSelected() override { OnLayout(false); }
  rom_panels::CLintraLayersTab tab;
};

CLintraMainFrame::CLintraMainFrame()
    : layers_(std::make_unique<LayersItem>()),
      vias_(std::make_unique<CLintraViasPinsTab>(0)),
      pins_(std::make_unique<CLintraViasPinsTab>(1)) {}

CLintraMainFrame::~CLintraMainFrame() = default;

// The pointer leads into an item that the frame owns, so it must not be kept longer than the
// frame.
rom_panels::CLintraLayersTab* CLintraMainFrame::Layers() const { return &layers_->tab; }

BOOL CLintraMainFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL ok = CMVTabFrame::OnCreateClient(cs, context);
  AddTab(layers_.get());
  AddTab(vias_.get());
  AddTab(pins_.get());
  // Activated only when the tab control could be created; a failure there does not change the
  // result, which is the base class's own.
  if (CreateTabCtrl()) ActivateTab(layers_.get());
  return ok;
}

// The two interfaces are asked for separately, so a host that offers only the layers still fills
// the layers tab and leaves the group tabs uninitialised. Vias and pins get the same groups
// object, and a change made in one tab therefore refills both.
void CLintraMainFrame::UpdateContent() {
  const auto host = Owner() ? Owner()->GetInitializeData().hostObject : nullptr;
  if (!host) return;
  if (auto layers = QueryZNQInterface<IZNQUIAdvancedPCBLayersTab>(host))
    layers_->tab.Initialize(Owner()->GetGUIProject(), layers);
  if (auto groups = QueryZNQInterface<IZNQLintraGroups>(host)) {
    const auto project = Owner()->GetGUIProject();
    vias_->Initialize(project, groups);
    pins_->Initialize(project, groups);
  }
}

bool CLintraMainFrame::ShowHelp() {
  services::HelpTopic{18001, "hlp_lintra"}.Show();
  return true;
}

void RegisterLintraTabrixEntry() {
  tabrix::RegisterPanelEntry(kLintraEntry, [](tabrix::PanelBuild& b) {
    // For a host object without the layers interface the record is left as it came, with no
    // toolbar and no frame.
    if (!QueryZNQInterface<IZNQUIAdvancedPCBLayersTab>(b.data.hostObject)) return;
    b.record.toolbar = boost::make_shared<CLintraLayersToolbar>();
    b.record.frames.push_back(new CLintraMainFrame);
    b.fraction = 0.25;
  });
}

// The entry is identified by its number alone, so this must be the same constant that the
// registration uses.
void UnregisterLintraTabrixEntry() { tabrix::RegisterPanelEntry(kLintraEntry, {}); }

}  // namespace engineering::lintra
