/*
 * Keeps a time slider and a stepping toolbar in step with an animation plot that both windows
 * share. The slider counts in frames and the plot in milliseconds, so times are converted at the
 * frame rate on the way in and out; dragging writes to the plot, while the slider's setters change
 * just the display. The tree frame sends toolbar commands through OnCmdMsg to Step or
 * UpdateCommand, and RebuildTree refills its tree from the definition frame's items. That frame
 * deletes itself once its window is gone, so it must be created with new.
 */
#include "animation/slider_frames.h"

#include <algorithm>

#include "animation/def_frame.h"
#include "animation/motiqa_app.h"
#include "animation/tree_view.h"

namespace motiqa {

// ---- The player's slider ----

CAnimationSliderFrame::CAnimationSliderFrame(const boost::shared_ptr<IZNQAnimationPlot>& plot)
    : mfc::CDialog(207), plot_(plot) {}

// At 24 frames a second, 1500 ms gives 1500 * 24 / 1000 = position 36.
int CAnimationSliderFrame::PositionOfTime(int ms, int fps) {
  return static_cast<int>(std::int64_t{ms} * fps / 1000);
}

int CAnimationSliderFrame::TimeOfPosition(int position, int fps) {
  if (fps <= 0) return 0;
  return static_cast<int>(std::int64_t{position} * 1000 / fps);
}

bool CAnimationSliderFrame::CreateAt(POINT at, mfc::CWnd* parent) {
  ResourceScope scope;
  if (!Create(207, parent)) return false;
  SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  return true;
}

void CAnimationSliderFrame::DoDataExchange(mfc::CDataExchange* dx) {
  mfc::DDX_Control(dx, 203, timeText_);
  mfc::DDX_Control(dx, 202, slider_);
}

BOOL CAnimationSliderFrame::OnInitDialog() {
  // The base call comes first because it runs DoDataExchange, which attaches the two controls that
  // Refresh needs.
  mfc::CDialog::OnInitDialog();
  if (plot_) {
    duration_ = plot_->GetDuration();
    current_ = plot_->GetCurrentTime();
    // Without settings or a positive rate the default of 24 stays, so later divisions by the rate
    // hold.
    if (auto s = plot_->GetSettings(); s && s->GetFrameRate() > 0) frameRate_ = s->GetFrameRate();
  }
  Refresh();
  return TRUE;
}

// Shortening the animation pulls the shown time back with it: at 50000 ms, a new duration of 30000
// shows 30000. The plot itself is not told.
void CAnimationSliderFrame::SetDuration(int ms) {
  duration_ = ms;
  if (current_ > duration_) current_ = duration_;
  Refresh();
}

void CAnimationSliderFrame::SetCurrentTime(int ms) {
  current_ = ms;
  Refresh();
}

void CAnimationSliderFrame::SetFrameRate(int fps) {
  if (fps <= 0) return;  // no frame interval: keep the rate the slider has
  frameRate_ = fps;
  Refresh();
}

void CAnimationSliderFrame::Refresh() {
  // The setters may run before the window exists; they then just store their value. OnInitDialog
  // refreshes later, after reading the plot's own values if there is a plot.
  if (!m_hWnd || !slider_.m_hWnd) return;
  // The range is set before the position because a trackbar clamps its position to the current
  // range. The default 60000 ms at 24 frames a second gives 0 to 1440.
  slider_.SetRange(0, PositionOfTime(duration_, frameRate_), FALSE);
  // Setting the position by message raises no WM_HSCROLL, so a refresh does not write back to the
  // plot.
  slider_.SendMessage(TBM_SETPOS, TRUE, PositionOfTime(current_, frameRate_));
  timeText_.SetWindowText(CSysTime(current_).Format().GetString());
  bool playing = false, recording = false, paused = false;
  if (plot_) {
    playing = plot_->IsPlaying();
    recording = plot_->IsRecording();
    paused = plot_->IsPaused();
  }
  // The user can scrub when the plot is idle or when playback is paused; running playback, or
  // recording without paused playback, disables the slider.
  slider_.EnableWindow((playing && paused) || (!playing && !recording));
}

// The base is not called, so Enter does not close the bar; the parent gets the command and
// decides. OnCancel treats Escape the same way.
void CAnimationSliderFrame::OnOK() {
  if (mfc::CWnd* p = GetParent()) p->SendMessage(WM_COMMAND, ID_APPLY, 0);
}

void CAnimationSliderFrame::OnCancel() {
  if (mfc::CWnd* p = GetParent()) p->SendMessage(WM_COMMAND, ID_CLOSE, 0);
}

LRESULT CAnimationSliderFrame::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SIZE && slider_.m_hWnd) {
    // The slider takes the bar's width after the time text.
    RECT r{};
    slider_.GetWindowRect(&r);
    ScreenToClient(&r);
    // The left edge and height stay, with 8 pixels free on the right and a width of at least 40. A
    // client width of 400 with the slider at 120 gives 272.
    slider_.MoveWindow(r.left, r.top, std::max<LONG>(40, LOWORD(lp) - r.left - 8), r.bottom - r.top);
  }
  if (msg == WM_HSCROLL && slider_.m_hWnd) {
    const int position = slider_.GetPos();
    // One drag can send several scroll messages for the same position, such as the closing one on
    // release; the plot is set once for them.
    if (position != lastPosition_ && frameRate_ > 0) {
      if (plot_) plot_->SetCurrentTime(TimeOfPosition(position, frameRate_));
      lastPosition_ = position;
    }
  }
  return mfc::CDialog::WindowProc(msg, wp, lp);
}

// ---- The tree frame ----

void CAnimationTreeFrame::PostNcDestroy() { delete this; }

BOOL CAnimationTreeFrame::OnCreateClient(CREATESTRUCTW*, mfc::CCreateContext*) {
  ModifyStyle(0, WS_CLIPCHILDREN);
  if (!toolbar_.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CCS_TOP, mfc::AFX_IDW_TOOLBAR)) return FALSE;
  struct Button {
    UINT id;
    const wchar_t* bitmap;
  };
  for (const Button& b : {Button{ID_WIZARD, L"IDB_A_ANIM_WIZARD"}, Button{ID_STEP_BACK, L"IDB_A_STEP_BACK"},
                          Button{ID_ROLL_BACK, L"IDB_A_ROLL_BACK"}, Button{ID_ROLL_FORWARD, L"IDB_A_ROLL_FORWARD"},
                          Button{ID_STEP_FORWARD, L"IDB_A_STEP_FORWARD"}, Button{ID_REPEAT, L"IDB_A_REPEAT"}})
    toolbar_.AddButton(static_cast<int>(b.id), b.id == ID_REPEAT ? BTNS_CHECK : 0, b.bitmap);
  if (HWND tips = reinterpret_cast<HWND>(toolbar_.SendMessage(TB_GETTOOLTIPS))) {
    ::SendMessageW(tips, TTM_SETTIPBKCOLOR, 0xFAFAFA, 0);
    ::SendMessageW(tips, TTM_SETTIPTEXTCOLOR, 0x643232, 0);
  }
  toolbar_.ShowWindow(SW_SHOW);
  RECT client{};
  GetClientRect(&client);
  tree_ = new CAnimationTreeView;
  if (!tree_->CreateTree(client, this, mfc::AFX_IDW_PANE_FIRST)) {
    delete tree_;
    tree_ = nullptr;
    return FALSE;
  }
  showAll_.Create(L"", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, GetExpandButtonRect(), &toolbar_, ID_EXPAND_ALL);
  showAll_.SetCheckable(true);
  if (HBITMAP b = toolbar_.LoadNamedBitmap(L"IDB_A_EXPAND_ALL")) showAll_.SetBitmap(b, RGB(255, 255, 255));
  showAll_.SetBalloonTip(L"", LoadModuleString(ID_EXPAND_ALL).GetString());
  RecalcLayout();
  return TRUE;
}

// A square as high as the toolbar, at its right end: a toolbar 300 wide and 28 high gives 272 to
// 300. The result is in frame coordinates but places a child of the toolbar, which works because
// the toolbar sits at the frame's origin.
RECT CAnimationTreeFrame::GetExpandButtonRect() {
  RECT r{};
  toolbar_.GetWindowRect(&r);
  ScreenToClient(&r);
  const int h = r.bottom - r.top;
  return RECT{r.right - h, 0, r.right, h};
}

void CAnimationTreeFrame::RecalcLayout(BOOL) {
  if (!m_hWnd || !toolbar_.m_hWnd) return;
  RECT client{};
  GetClientRect(&client);
  // The high word of TB_GETBUTTONSIZE is the button height. The toolbar must be moved before the
  // show-all button, whose rectangle is measured from it.
  const int h = HIWORD(static_cast<DWORD>(toolbar_.SendMessage(TB_GETBUTTONSIZE))) + 4;
  toolbar_.MoveWindow(0, 0, client.right, h);
  if (showAll_.m_hWnd) showAll_.MoveWindow(GetExpandButtonRect());
  if (tree_ && tree_->m_hWnd) tree_->MoveWindow(0, h, client.right, std::max<LONG>(0, client.bottom - h));
}

bool CAnimationTreeFrame::IsOwnWindow(const MSG* msg) const {
  return msg && (msg->hwnd == toolbar_.m_hWnd || msg->hwnd == showAll_.m_hWnd);
}

LRESULT CAnimationTreeFrame::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SIZE) {
    const LRESULT r = mfc::CWnd::DefWindowProc(msg, wp, lp);
    RecalcLayout();
    return r;
  }
  if (msg == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(lp);
    if (hdr && hdr->code == TTN_NEEDTEXTW) {
      auto* info = reinterpret_cast<NMTTDISPINFOW*>(lp);
      mfc::CString text;
      toolbar_.GetButtonText(static_cast<int>(hdr->idFrom), text);
      // szText holds 80 characters, so a longer text is cut to 79 to leave room for the
      // terminator. Pointing lpszText at this buffer keeps the text valid after the local string
      // is gone.
      const int n = std::min(text.GetLength(), 79);
      std::wmemcpy(info->szText, text.GetString(), static_cast<std::size_t>(n));
      info->szText[n] = 0;
      info->lpszText = info->szText;
      return 0;
    }
  }
  // The show-all button is not in OnCmdMsg's list, so its click is taken here, recognised by both
  // its id and its window handle.
  if (msg == WM_COMMAND && LOWORD(wp) == ID_EXPAND_ALL && reinterpret_cast<HWND>(lp) == showAll_.m_hWnd) {
    Step(ID_EXPAND_ALL);
    return 0;
  }
  return mfc::CFrameWnd::WindowProc(msg, wp, lp);
}

BOOL CAnimationTreeFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, mfc::AFX_CMDHANDLERINFO* info) {
  static const UINT handled[] = {ID_WIZARD, ID_STEP_BACK, ID_ROLL_BACK, ID_ROLL_FORWARD, ID_STEP_FORWARD, ID_REPEAT};
  if (std::find(std::begin(handled), std::end(handled), nID) == std::end(handled))
    return mfc::CFrameWnd::OnCmdMsg(nID, nCode, pExtra, info);
  // With info given, the framework is asking who handles the command, so the target is reported
  // and nothing is run.
  if (info) {
    info->pTarget = this;
    return TRUE;
  }
  if (nCode == mfc::CN_UPDATE_COMMAND_UI) {
    UpdateCommand(static_cast<mfc::CCmdUI*>(pExtra));
    return TRUE;
  }
  if (nCode == mfc::CN_COMMAND) Step(nID);
  return TRUE;
}

void CAnimationTreeFrame::Step(UINT id) {
  // The wizard is passed on to the tree and needs no plot here, hence its place before the plot
  // check.
  if (id == ID_WIZARD) {
    if (tree_) tree_->SendMessage(WM_COMMAND, ID_WIZARD, 0);
    return;
  }
  if (!plot_) return;
  const auto settings = plot_->GetSettings();
  const int fps = settings ? settings->GetFrameRate() : 0;
  const int now = plot_->GetCurrentTime();
  switch (id) {
    case ID_STEP_BACK: plot_->SetCurrentTime(0); break;
    case ID_ROLL_BACK: {
      if (fps <= 0) break;
      std::int64_t index = std::int64_t{fps} * now / 1000;
      // Frame 0 stays at 0, so the time cannot go negative. At 10 frames a second, 550 ms is in
      // frame 5 and steps back to frame 4, 400 ms.
      if (index > 0) --index;
      plot_->SetCurrentTime(static_cast<int>(index * 1000 / fps));
      break;
    }
    case ID_ROLL_FORWARD: {
      if (fps <= 0) break;
      const std::int64_t t = (std::int64_t{fps} * now / 1000 + 1) * 1000 / fps;
      // The next frame can lie past the end: at 10 frames a second, 550 ms of a 580 ms animation
      // leads to 600, which is cut to 580.
      plot_->SetCurrentTime(static_cast<int>(std::min<std::int64_t>(t, plot_->GetDuration())));
      break;
    }
    case ID_STEP_FORWARD: plot_->SetCurrentTime(plot_->GetDuration()); break;
    case ID_REPEAT: plot_->SetRepeat(!plot_->GetRepeat()); break;
    case ID_EXPAND_ALL:
      // The plot's flag must change before RebuildTree, which reads it to choose the features to
      // show.
      plot_->SetShowAll(!plot_->GetShowAll());
      showAll_.SetChecked(plot_->GetShowAll());
      RebuildTree();
      break;
    default: break;
  }
}

void CAnimationTreeFrame::UpdateCommand(mfc::CCmdUI* ui) {
  if (!ui) return;
  if (!plot_) {
    ui->Enable(FALSE);
    return;
  }
  const bool playing = plot_->IsPlaying(), recording = plot_->IsRecording(), paused = plot_->IsPaused();
  const int now = plot_->GetCurrentTime();
  // Paused playback does not count as running, so stepping stays enabled during a pause.
  const bool running = playing && !paused;
  switch (ui->m_nID) {
    case ID_STEP_BACK:
    case ID_ROLL_BACK: ui->Enable(now >= 1 && !recording && !running); break;
    case ID_ROLL_FORWARD:
    case ID_STEP_FORWARD: ui->Enable(now < plot_->GetDuration() && !recording && !running); break;
    case ID_REPEAT:
      ui->Enable(!recording);
      ui->SetCheck(plot_->GetRepeat());
      break;
    case ID_WIZARD: ui->Enable(!playing && !recording); break;
    default: break;
  }
}

void CAnimationTreeFrame::RebuildTree() {
  if (!definition_ || !tree_) return;
  CAnimationItem* root = definition_->RootItem();
  CAnimationItem* model = definition_->ModelItem();
  CAnimationItem* results = definition_->ResultsItem();
  // The open state is read before the tree is emptied, so that the same three branches can be
  // opened again at the end.
  const bool rootOpen = root && root->IsExpanded(), modelOpen = model && model->IsExpanded(),
             resultsOpen = results && results->IsExpanded();
  const bool showAll = plot_ && plot_->GetShowAll();
  tree_->SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  tree_->ClearNodes();
  showAll_.SetChecked(showAll);
  CAnimationItem *parent = nullptr, *group = nullptr, *shownGroup = nullptr;
  // The items must come parents first, since each insertion hangs on the root or group met earlier
  // in the loop.
  for (CAnimationItem* item : definition_->Items()) {
    // Deleting the tree's contents made the old handles invalid; an item left out this time keeps
    // null.
    item->SetTreeItem(nullptr);
    switch (item->Kind()) {
      case kRoot:
        tree_->InsertItem(item, nullptr);
        parent = item;
        break;
      case kModel:
      case kResults:
        tree_->InsertItem(item, parent);
        group = item;
        break;
      case kComponent: tree_->InsertItem(item, group); break;
      case kFeature:
        // A feature whose text differs from its name is inserted in either mode. One whose text
        // equals its name appears just with show-all on and then becomes the parent of the
        // differing ones after it; with show-all off those go directly under the group.
        if (item->Text() != item->Name()) {
          tree_->InsertItem(item, shownGroup ? shownGroup : group);
        } else if (showAll) {
          tree_->InsertItem(item, group);
          shownGroup = item;
        }
        break;
      default: break;
    }
  }
  if (rootOpen && root) root->Expand(false);
  if (modelOpen && model) model->Expand(false);
  if (resultsOpen && results) results->Expand(true);
}

}  // namespace motiqa
