/*
 * Builds the leak panel's window and moves data between its two face boxes, the host's selection,
 * the leak search and the grid. OnCreateClient makes the panes and the grid, then the first
 * UpdateContent fills the flyout and connects the host's selection events. A pick in the view
 * lands in the active slot of slots_, OnFind passes both slots' faces to the search, and the paths
 * it returns go to the grid, whose selected row is sent back to the view. Because the search can
 * let other commands in while it runs, searching_, closeRequested_ and alive_ decide what may
 * happen during it and after it returns.
 */
#include "panels/results/leak/leak_tracking_frame.h"

#include <algorithm>

#include <boost/any.hpp>
#include <boost/make_shared.hpp>
#include <boost/tuple/tuple.hpp>

#include "common/services/help_strings.h"
#include "panels/flyout/flyout_controls.h"
#include "panels/host/progress_bottom_bar.h"
#include "panels/host/tabrix_app.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/results/leak/leak_tracking_toolbar.h"
#include "panels/results/selection_filter.h"
#include "panels/study/study_splitter.h"
#include "platform/flexgrid/grid.h"
#include "platform/flexgrid/grid_model.h"
#include "platform/host/check_geometry.h"

namespace leak_tracking_panel {

namespace {

constexpr COLORREF kHintColour = 0x7F7F7F, kResultColour = 0;
// Used both to set the selection filter and to test the picked item's type. The two must agree, or
// the view would offer picks that OnHostSelectionChanged drops.
constexpr int kFaceKind = 2;
// The face boxes' pictures by flyout picture kind: a fan's inlet and outlet.
constexpr int kInnerFacePicture = 12, kOuterFacePicture = 13;

// A box may be missing (its pane not made yet).
int SelectedId(ParametricStudy::Flyout::SelectionBox* box) { return box ? box->SelectedId() : 0; }
void ClearSelection(ParametricStudy::Flyout::SelectionBox* box) {
  if (box) box->ClearListSelection();
}

// A missing box counts as an empty one, so UpdateState keeps find off and OnBoxItemsRemoved clears
// its slot.
int Count(ParametricStudy::Flyout::SelectionBox* box) { return box ? box->ItemCount() : 0; }

// "@" and the selection id of the body the face lies on; empty when the host names none.
std::wstring BodySuffix(const boost::shared_ptr<HostEntity>& entity) {
  // Only the first topology item is asked for its body. A nonzero return is taken as failure, and
  // the caller then shows the face without a suffix.
  znq_shared_array<boost::shared_ptr<IZNQUnknown>> topology;
  if (!entity || entity->GetTopology(topology) != 0 || topology.empty()) return {};
  auto face = QueryZNQInterface<host_view::IZNQTopolFace>(topology[0]);
  boost::shared_ptr<host_view::IZNQTopolBody> body;
  if (!face || face->GetBody(body) != 0 || !body) return {};
  CZNQString id;
  if (body->GetSelectionId(id) != 0 || id.str().empty()) return {};
  return L"@" + id.str();
}

}  // namespace

IMPLEMENT_DYNAMIC(CLeakTrackingFrame, CMVFrame)

CLeakTrackingFrame::CLeakTrackingFrame(const boost::shared_ptr<IZNQUILeakTracking>& leakTracking)
    : splitter_(std::make_unique<ParametricStudy::Splitter>()),
      flyout_(std::make_unique<ParametricStudy::Flyout::Dialog>(this, this)),
      leakTracking_(leakTracking) {
  // The grid object exists from here on, but its window is made only in EnableCopyMenu, so Grid()
  // being non-null does not mean there is a window yet.
  grid_.grid = FlexGrid::CreateNew();
  flyout_->SetHeaderColor(1);
}

CLeakTrackingFrame::~CLeakTrackingFrame() {
  *alive_ = false;
  // A search still running (the panel closed from outside meanwhile) is asked to end.
  if (searching_ && leakTracking_) leakTracking_->StopSearch();
  // The guard was made on selection_, so it is released first. The handlers in both connection
  // lists capture this, so the lists are emptied before the flyout's window is destroyed.
  filterGuard_.reset();
  selection_.reset();
  slots_[0] = {};
  slots_[1] = {};
  flyoutConnections_.clear();
  connections_.clear();
  paths_.reset();
  leakTracking_.reset();
  if (flyout_ && flyout_->m_hWnd) flyout_->DestroyWindow();
  flyout_.reset();
  progress_.reset();
}

BOOL CLeakTrackingFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL base = CMVFrame::OnCreateClient(cs, context);
  if (Owner()) {
    // The progress control takes the owner's window as its parent when there is one, otherwise
    // this frame's.
    progress_ = znq_controls::CreateProgressCtrl(boost::any(Owner()->m_hWnd ? Owner()->m_hWnd : m_hWnd));
    if (progress_) {
      progress_->Configure(0);
      progress_->SetBarFlag(true);
      Owner()->SetBottomBar(boost::make_shared<ProgressBottomBar>(progress_));
    }
  }
  // The panes must exist before the grid and the flyout, which are made inside them. A failure
  // here or below returns FALSE, while the base class's own result is handed back only at the end.
  if (!splitter_->CreatePanes(this, false, false)) return FALSE;
  CMVFrameEx* right = splitter_->GetRightPane();
  if (!right || !EnableCopyMenu(right)) return FALSE;
  auto* grid = Grid();
  grid->Show(SW_SHOW);
  RECT r{};
  GetClientRect(&r);
  grid->Move(0, 0, r.right, r.bottom);
  grid->SetSelChangeHandler([this] { OnGridSelectionChanged(); });
  // The grid's gradient background follows its pane's size.
  right->SetResizeCallback([this](bool) {
    if (auto* g = Grid()) g->UpdateWallPaper();
  });
  CMVFrameEx* left = splitter_->GetLeftPane();
  if (!left || !flyout_->Create(left)) return FALSE;
  flyout_->SetBackgroundColor(1);
  flyout_->SetBorder(false);
  left->SetResizeCallback([this, left](bool) {
    if (!flyout_ || !flyout_->m_hWnd) return;
    RECT c{};
    left->GetClientRect(&c);
    flyout_->MoveWindow(0, 0, c.right, c.bottom, TRUE);
    flyout_->LayoutFlyout(true);
  });
  splitter_->RecalcLayout();
  return base;
}

// Returns whether the grid's window was made. The pictures are loaded before Create because they
// are passed to it; without a style object look stays 0.
bool CLeakTrackingFrame::EnableCopyMenu(mfc::CWnd* owner) {
  // The grid's context menu offers Copy and Copy all with the library's pictures, and the
  // keyboard's menu key opens it as the right button does.
  int look = 0, x = 0, y = 0;
  if (auto style = GetProductUIStyle()) style->GetCadLook(look, x, y);
  copyPictures_ = std::make_unique<CopyPictures>();
  copyPictures_->bitmaps[0] = LoadLibraryBitmap(L"IDB_A_COPY", look, 16);
  copyPictures_->bitmaps[1] = LoadLibraryBitmap(L"IDB_A_COPY_ALL", look, 16);
  grid_.created = grid_.grid && grid_.grid->Create(owner ? owner->m_hWnd : nullptr, copyPictures_->bitmaps);
  if (grid_.created) grid_.grid->EnableContextMenuKey(true);
  return grid_.created;
}

CLeakTrackingFrame::CopyPictures::~CopyPictures() {
  for (HBITMAP b : bitmaps)
    if (b) ::DeleteObject(b);
}

// Runs its set-up once. The flag is set before the work, so a call that comes in during the set-up
// also returns at once. Without a selection manager it stops before the host events and the grid's
// hint row.
void CLeakTrackingFrame::UpdateContent() {
  if (initialised_) return;
  initialised_ = true;
  // The toolbar is borrowed from the owner, not owned. If it is of another type the pointer stays
  // null, and UpdateState and RefreshToolbar do nothing.
  if (Owner()) toolbar_ = dynamic_cast<CLeakTrackingToolBar*>(Owner()->GetPanels().toolbar.get());
  auto* grid = Grid();
  if (grid) grid->Setup(6, 1, 0, 1, true, false);
  if (flyout_ && flyout_->m_hWnd) {
    const int captions[2] = {13101, 13102}, pictures[2] = {kInnerFacePicture, kOuterFacePicture};
    for (int s = 0; s < 2; ++s) {
      // The call fills the slot's box, so Box(s) can find it only afterwards. The index s is
      // captured by value, which ties each activation handler to its own slot.
      flyout_->AddSelectionBox(slots_[s].box, 0);
      if (auto* box = Box(s)) {
        box->SetPicture(pictures[s]);
        box->SetCaption(Text(captions[s]).c_str());
        flyoutConnections_.push_back(box->ConnectActivated([this, s] { OnBoxActivated(s); }));
        flyoutConnections_.push_back(box->ConnectSelectionChanged([this] { OnBoxSelectionChanged(); }));
        flyoutConnections_.push_back(box->ConnectItemsRemoved([this] { OnBoxItemsRemoved(); }));
      }
    }
  }
  ShowFlyoutPane(true);
  boost::shared_ptr<IZNQSelectionOwner> owner;
  if (leakTracking_) leakTracking_->GetSelectionOwner(owner);
  if (owner) owner->GetSelectionManager(selection_);
  if (!selection_) return;
  filterGuard_ = results_panel::MakeSelectionFilterGuard(selection_, L"CLeakTrackingFrame");
  // Picks are ignored while no box is active, so the first box is made ready for the first pick.
  // This comes after the guard is made, so that OnBoxActivated finds it.
  if (slots_[0].box) slots_[0].box->Activate(true);
  boost::shared_ptr<HostSelectionEvents> events;
  selection_->GetEvents(events);
  if (events) {
    boost::signals2::connection changed;
    // The connection is kept as a scoped one, so clearing connections_ in the destructor cuts it.
    events->ConnectChanged(changed, [this] { OnHostSelectionChanged(); });
    connections_.emplace_back(changed);
  }
  if (grid) {
    // From here row 0 holds the heading and row 1 the grey hint. Paths later start at row 1 too.
    grid->Setup(2, 1, 2, 2, true, false);
    grid->SetColumnsLayout(1);
    grid->SetColumnsLayout(0);
    grid->SetTextMatrix(0, 0, Text(232).c_str());
    grid->SetFixedRows(1);
    grid->SetTextMatrix(1, 0, Text(13605).c_str());
    grid->SetCellProperty(gridkit::kCellForeColor, 1, 0, 1, 0, static_cast<int>(kHintColour));
    grid->SetSetFocusHandler([this] { OnGridFocus(); });
  }
  UpdateState();
}

// Any slot other than 0 means the second one. The result is null while the box is not made, so
// callers test it.
ParametricStudy::Flyout::SelectionBox* CLeakTrackingFrame::Box(int slot) const {
  return dynamic_cast<ParametricStudy::Flyout::SelectionBox*>(slots_[slot == 0 ? 0 : 1].box.get());
}

int CLeakTrackingFrame::ActiveSlot() const {
  for (int s = 0; s < 2; ++s)
    if (auto* box = Box(s); box && box->IsActive()) return s;
  return -1;
}

bool CLeakTrackingFrame::ShowHelp() {
  services::HelpTopic{9621, "hlp_leak_tracking"}.Show();
  return true;
}

void CLeakTrackingFrame::Status(int textId) {
  if (progress_) progress_->SetText(Text(textId).c_str());
}

void CLeakTrackingFrame::UpdateState(bool withStatus) {
  if (!toolbar_) return;
  // Maximise and help are stored on once the panel is set up: never stored, they would stay
  // off for the panel's whole life.
  toolbar_->SetCommandEnabled(kCmdMaximize, true);
  toolbar_->SetCommandEnabled(kCmdHelp, true);
  // During a search the boxes are not counted and the status line is left alone; stop is on, while
  // find, lids, geometry check and close are off.
  if (searching_) {
    toolbar_->SetCommandEnabled(kCmdFind, false);
    toolbar_->SetCommandEnabled(kCmdStop, true);
    toolbar_->SetCommandEnabled(kCmdLids, false);
    toolbar_->SetCommandEnabled(kCmdCheckGeometry, false);
    toolbar_->SetCommandEnabled(kCmdClose, false);
    return;
  }
  toolbar_->SetCommandEnabled(kCmdClose, true);
  toolbar_->SetCommandEnabled(kCmdStop, false);
  toolbar_->SetCommandEnabled(kCmdLids, true);
  toolbar_->SetCommandEnabled(kCmdCheckGeometry, true);
  const int first = Count(Box(0)), second = Count(Box(1));
  // A pick resets its box before adding the face, so a box holds one item at most and a sum above
  // 1 means both are filled: 1 + 0 keeps find off, 1 + 1 turns it on.
  toolbar_->SetCommandEnabled(kCmdFind, first + second > 1);
  if (withStatus) Status(first == 0 && second == 0 ? 13606 : second == 0 ? 13607 : first == 0 ? 13608 : 13609);
}

void CLeakTrackingFrame::RefreshToolbar() {
  // The host updates the buttons when it idles, never while the find button's click is being
  // handled, which a search outlasts: the bar follows the search's states at once.
  if (toolbar_ && toolbar_->m_hWnd) toolbar_->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
}

// Puts the newest picked face into the active box. Picks that do not fit return 0 and change
// nothing; only a failure of NewestPick is passed on.
long CLeakTrackingFrame::OnHostSelectionChanged() {
  const int active = ActiveSlot();
  if (active < 0) return 0;
  boost::shared_ptr<SelectionItem> item;
  if (const long failed = results_panel::NewestPick(selection_, item)) return failed;
  boost::shared_ptr<HostEntity> entity;
  int type = 0;
  if (!item || item->GetType(type) != 0 || type != kFaceKind) return 0;
  item->GetEntity(entity);
  if (!entity) return 0;
  znq_shared_array<int> ids;
  if (leakTracking_) leakTracking_->GetFaceIds(entity, ids);
  if (ids.empty()) return 0;
  // A face is known by its first number, and one already in either box is ignored: with 12 in the
  // first box, picking 12 for the second does nothing. This also ends the round when
  // OnBoxSelectionChanged selects a stored face and the host reports that as a change.
  for (const auto& slot : slots_)
    if (!slot.ids.empty() && slot.ids[0] == ids[0]) return 0;
  CLeakTrackingFaceSlot& target = slots_[active];
  CLeakTrackingFaceSlot& other = slots_[1 - active];
  target.face = entity;
  target.ids = ids;
  if (target.box) {
    target.box->ResetContent();
    int id = 0;
    // With 12 as the first number the row reads as the face text followed by <12>, then the body's
    // suffix if there is one.
    const std::wstring text = Text(13603) + L"<" + std::to_wstring(ids[0]) + L">" + BodySuffix(entity);
    target.box->AddItem(text.c_str(), &id);
  }
  // While the other box is still empty it gets the activation, so the next pick goes there. Once
  // both are filled the active box stays, and the next pick replaces its face.
  if (!other.face && other.box) other.box->Activate(false);
  UpdateState();
  return 0;
}

void CLeakTrackingFrame::OnBoxActivated(int slot) {
  // Slot must be 0 or 1, as 1 - slot names the other box. Its row is deselected so that only one
  // box shows a selected row.
  ClearSelection(Box(1 - slot));
  if (filterGuard_) filterGuard_->Set({kFaceKind});
}

// Highlights the stored face in the view when its row is selected. A selected id of 0 means no
// row, and nothing is sent to the host.
void CLeakTrackingFrame::OnBoxSelectionChanged() {
  const int active = ActiveSlot();
  if (active < 0 || !selection_) return;
  if (SelectedId(Box(active)) == 0 || !slots_[active].face) return;
  znq_shared_array<boost::shared_ptr<HostEntity>> faces;
  faces.push_back(slots_[active].face);
  selection_->Select(faces, false);
}

// The event does not say which box lost its item, so both are checked and each empty one gives up
// its face.
void CLeakTrackingFrame::OnBoxItemsRemoved() {
  for (int s = 0; s < 2; ++s)
    if (Count(Box(s)) == 0) {
      slots_[s].face.reset();
      // The numbers must go with the face: left behind, they would make OnHostSelectionChanged
      // reject the same face when it is picked again.
      slots_[s].ids = znq_shared_array<int>();
    }
  // The host's selection is emptied: no pick of a removed face stays highlighted.
  if (selection_) selection_->Clear();
  UpdateState();
}

// With both boxes inactive ActiveSlot gives -1, so picks made in the view after this do not alter
// the faces until a box is activated again.
void CLeakTrackingFrame::OnGridFocus() {
  for (int s = 0; s < 2; ++s)
    if (auto* box = Box(s)) {
      box->Deactivate();
      ClearSelection(box);
    }
}

void CLeakTrackingFrame::OnGridSelectionChanged() {
  auto* grid = Grid();
  if (!grid || !paths_) return;
  long row = -1;
  if (auto* g = grid->GetGrid()) g->get_Row(&row);
  int count = 0;
  paths_->GetPathCount(count);
  // Only rows that stand for a path: a message row has no path behind it.
  if (row >= 1 && row <= count) paths_->ShowPath(static_cast<int>(row - 1));
}

void CLeakTrackingFrame::ResultRow(const std::wstring& text) {
  auto* grid = Grid();
  if (!grid) return;
  // One heading row and one message row; this also drops the path rows of an earlier search.
  grid->SetRows(2);
  grid->SetTextMatrix(1, 0, text.c_str());
}

// A result of 0 lists the paths, but 0 without any path falls through to the last message, as does
// the value 5 that OnFind starts with.
void CLeakTrackingFrame::ShowResult(int result) {
  auto* grid = Grid();
  if (!grid) return;
  int count = 0;
  if (result == 0 && paths_) paths_->GetPathCount(count);
  if (result == 0 && count > 0) {
    // One row more than the paths, for the heading: three paths give four rows, labelled <1> to
    // <3>.
    grid->SetRows(count + 1);
    for (int i = 1; i <= count; ++i)
      grid->SetTextMatrix(i, 0, (Text(13603) + L"<" + std::to_wstring(i) + L">").c_str());
    Status(13610);
  } else if (result == 2) {
    ResultRow(Text(707));
  } else if (result == 3 || result == 4) {
    CZNQString text;
    // The message names the box concerned by putting its caption into the format text: result 3
    // takes the first box's, 4 the second's.
    text.Format(Text(13104).c_str(), Text(result == 3 ? 13101 : 13102).c_str());
    ResultRow(text.str());
  } else if (result == 6) {
    ResultRow(Text(13106));
  } else {
    ResultRow(Text(13105));
  }
  // Only row 1 was given the hint colour during set-up, so only that cell needs changing back.
  grid->SetCellProperty(gridkit::kCellForeColor, 1, 0, 1, 0, static_cast<int>(kResultColour));
}

void CLeakTrackingFrame::OnFind() {
  // One search at a time: a second find while the first pumps messages waits for nothing.
  if (searching_ || !leakTracking_) return;
  // Local copies keep the flag and the search object alive even if the frame is destroyed inside
  // FindLeak.
  const auto alive = alive_;
  const auto leakTracking = leakTracking_;
  // Rows of the previous search may still be in the grid; without paths_ choosing one does nothing
  // while the new search runs.
  paths_.reset();
  searching_ = true;
  UpdateState();
  RefreshToolbar();
  int result = 5;
  boost::shared_ptr<IZNQLeakPaths> paths;
  leakTracking->FindLeak(slots_[0].face, slots_[1].face, result, paths);
  // This test must come before any member is used, since the frame may be gone by now. Only the
  // local copies may be touched ahead of it.
  if (!*alive) return;
  // Cleared before UpdateState, which would otherwise store the states of a running search again.
  searching_ = false;
  paths_ = paths;
  if (closeRequested_) {
    // The host closed the panel during the search: now that it ended, the panel goes, once the
    // click that started the search is handled (its toolbar goes with the panel). Close is on
    // again first, the search being over.
    UpdateState(false);
    if (Owner() && Owner()->m_hWnd)
      ::PostMessageW(Owner()->m_hWnd, WM_COMMAND, MAKEWPARAM(kCmdClose, 0), 0);
    else
      CMVFrame::OnCommand(kCmdClose);
    return;
  }
  Status(13611);
  ShowResult(result);
  UpdateState(false);
  RefreshToolbar();
}

void CLeakTrackingFrame::RunHostCommand(int id) {
  boost::shared_ptr<IZNQHostCommands> host;
  if (leakTracking_) leakTracking_->GetCommandHost(host);
  if (!host) return;
  if (id == kCmdLids) {
    boost::any argument = boost::shared_ptr<IZNQUICheckGeomResults>();
    host->ExecuteHostCommand("NewCreateLids", &argument);
    return;
  }
  // The argument carries only a plain pointer to the tuple, which this function owns and frees on
  // return, so it is valid just for the length of the call.
  auto tuple = std::make_unique<boost::tuple<boost::any, bool>>(boost::any(boost::shared_ptr<IZNQUICheckGeomResults>()), false);
  boost::any argument = tuple.get();
  host->ExecuteHostCommand("CheckGeometry", &argument);
}

void CLeakTrackingFrame::OnCommand(int id) {
  // Find may outlast the frame, so the flag is copied before the switch and tested before the base
  // class is called on this.
  const auto alive = alive_;
  switch (id) {
    case kCmdFind: OnFind(); break;
    case kCmdStop:
      if (searching_ && leakTracking_) leakTracking_->StopSearch();
      break;
    case kCmdLids:
    case kCmdCheckGeometry: RunHostCommand(id); break;
    case kCmdClose:
      if (searching_) {
        // Closing now would pull the panel from under the running search: stop it, and close
        // once it has returned.
        closeRequested_ = true;
        if (leakTracking_) leakTracking_->StopSearch();
        return;
      }
      break;
    default: break;
  }
  if (!*alive) return;
  CMVFrame::OnCommand(id);
}

// Fits the splitter to the frame and then sets the flyout's width. In a frame 400 wide the flyout
// gets at most 200, even if its usual width is larger; hidden, it gets 0.
void CLeakTrackingFrame::OnLayout(bool) {
  if (!splitter_ || !splitter_->m_hWnd || !m_hWnd) return;
  RECT r{};
  GetClientRect(&r);
  splitter_->MoveWindow(0, 0, r.right, r.bottom, TRUE);
  // In a narrow pane the paths keep half of it beside the boxes.
  const int flyout = flyoutShown_ ? std::min(ParametricStudy::FlyoutPaneWidth(), std::max<int>(r.right / 2, 0)) : 0;
  // The width is set only when it differs from the column's present one.
  if (flyout != GetFlyoutPaneWidth()) SetFlyoutPaneWidth(flyout);
  splitter_->RecalcLayout();
}

void CLeakTrackingFrame::ShowFlyoutPane(bool show) {
  // The flyout is the splitter's first column, always in the layout; hiding gives it no width.
  flyoutShown_ = show;
  OnLayout(false);
}

int CLeakTrackingFrame::GetFlyoutPaneWidth() { return splitter_ ? splitter_->IdealColumnWidth(0) : 0; }

void CLeakTrackingFrame::SetFlyoutPaneWidth(int width) {
  if (!splitter_ || !splitter_->m_hWnd) return;
  splitter_->SetColumnInfo(0, width, 0);
  splitter_->RecalcLayout();
}

void RegisterLeakTrackingTabrixEntry() {
  // A host object without the leak-tracking interface leaves the record untouched, with neither
  // toolbar nor frame. Otherwise both go into the same record, and the frame later looks for its
  // toolbar through its owner.
  tabrix::RegisterPanelEntry(kLeakTrackingTabrixEntry, [](tabrix::PanelBuild& b) {
    auto leakTracking = QueryZNQInterface<IZNQUILeakTracking>(b.data.hostObject);
    if (!leakTracking) return;
    b.record.toolbar.reset(new CLeakTrackingToolBar);
    b.record.frames.push_back(new CLeakTrackingFrame(leakTracking));
  });
}

void UnregisterLeakTrackingTabrixEntry() { tabrix::RegisterPanelEntry(kLeakTrackingTabrixEntry, {}); }

}  // namespace leak_tracking_panel
