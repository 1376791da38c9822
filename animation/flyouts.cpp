// The flyout bases and the building of a key frame's flyout by its kind.
#include "animation/flyouts.h"

#include "animation/anim_cp.h"
#include "animation/anim_item.h"
#include "animation/cp_view.h"
#include "animation/motiqa_app.h"
#include "platform/base/product_log.h"
#include "platform/base/text.h"

namespace motiqa {
namespace {

// Carries a key-frame flyout from request to deletion. The constructor puts the new object into a
// single pending slot and starts a timer, whose callback makes the window through CreatePending.
// OnInitDialog then places the window and disables the owner frame; PostNcDestroy enables the
// frame again and deletes the object, so flyouts must be made with new. CPlotCPDlg adds the
// transition radios on top of this, and OpenKeyFrameFlyout picks the class by asking the control
// point which interfaces it supports.
CRoundRectDlg*& PendingSlot() {
  static CRoundRectDlg* pending = nullptr;
  return pending;
}
int g_live = 0;

// A timer set with SetTimer repeats until it is killed, so it is stopped before the window is
// made.
void CALLBACK PendingTimer(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  CRoundRectDlg::CreatePending();
}

}  // namespace

// Example for a 1000 by 800 screen and a 200 by 300 flyout anchored at (900, 600): it overhangs by
// 100 both ways, so x becomes 900 - 105 = 795 and y becomes 600 - 125 = 475.
POINT PlaceFlyout(POINT anchor, SIZE flyout, SIZE screen) {
  POINT at = anchor;
  if (at.x < 0)
    at.x = 0;
  else if (at.x + flyout.cx - screen.cx > 0)
    at.x -= at.x + flyout.cx - screen.cx + 5;
  if (at.y + flyout.cy - screen.cy > 0) at.y -= at.y + flyout.cy - screen.cy + 25;
  return at;
}

CRoundRectDlg::CRoundRectDlg(POINT anchor, UINT templateId, CAnimationCP* cp, mfc::CWnd* parent)
    : mfc::CDialog(templateId, parent), anchor_(anchor), cp_(cp), parent_(parent) {
  ++g_live;
  // A flyout still waiting for its window is replaced: it is deleted, not left behind.
  if (CRoundRectDlg* earlier = PendingSlot(); earlier && earlier != this && !earlier->m_hWnd) {
    PendingSlot() = nullptr;
    delete earlier;
  }
  PendingSlot() = this;
  // The window cannot be made here, because virtual calls from a base constructor do not reach the
  // derived class. The timer fires from the message loop, after construction has finished.
  timer_ = ::SetTimer(nullptr, 0, 10, PendingTimer);
}

CRoundRectDlg::~CRoundRectDlg() {
  --g_live;
  // Clearing the slot and killing the timer keep a later tick from reaching a deleted flyout.
  if (PendingSlot() == this) PendingSlot() = nullptr;
  if (timer_) ::KillTimer(nullptr, timer_);
}

CRoundRectDlg* CRoundRectDlg::Pending() { return PendingSlot(); }
int CRoundRectDlg::LiveCount() { return g_live; }

void CRoundRectDlg::CreatePending() {
  CRoundRectDlg* f = PendingSlot();
  if (!f) return;
  f->timer_ = 0;
  if (!f->m_hWnd) {
    ResourceScope scope;
    if (!f->Create(f->m_nIDTemplate, f->parent_)) {
      delete f;  // a flyout whose window cannot be made is not shown, and not kept
      return;
    }
  }
  f->ShowWindow(SW_SHOW);
  // Messages handled while the window was being made may have put another flyout into the slot, so
  // it is cleared only if it still holds this one.
  if (PendingSlot() == f) PendingSlot() = nullptr;
}

BOOL CRoundRectDlg::OnInitDialog() {
  mfc::CDialog::OnInitDialog();
  RECT c{};
  GetClientRect(&c);
  const SIZE screen = GetUsableScreenSize(true);
  const POINT at = PlaceFlyout(anchor_, SIZE{c.right - c.left, c.bottom - c.top}, screen);
  SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  if (cp_) {
    cp_->EnableOwnerFrame(false);
    // Remembered so that PostNcDestroy enables the frame only if this flyout disabled it.
    disabledOwner_ = true;
  }
  return TRUE;
}

void CRoundRectDlg::OnOK() {
  // Derived classes store their values before calling this, so the state is updated from the new
  // settings. DestroyWindow ends in delete this, so no member may be used after it.
  if (cp_) cp_->UpdateState();
  DestroyWindow();
}

void CRoundRectDlg::OnCancel() { DestroyWindow(); }

void CRoundRectDlg::PostNcDestroy() {
  if (cp_ && disabledOwner_) cp_->EnableOwnerFrame(true);
  delete this;
}

LRESULT CRoundRectDlg::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_HELP || (msg == WM_COMMAND && LOWORD(wp) == 9)) {
    ShowHelp();
    return TRUE;
  }
  if (msg == WM_CLOSE) {
    CloseFlyout();
    return 0;
  }
  if (msg == WM_CREATE) {
    // The caption names the item whose key frame this is.
    const LRESULT made = mfc::CDialog::WindowProc(msg, wp, lp);
    if (made == -1) return -1;
    if (cp_) SetWindowText(cp_->GetItem()->Text().GetString());
    return 0;
  }
  if (msg == WM_MOUSEMOVE) {
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    tme.dwHoverTime = HOVER_DEFAULT;
    ::TrackMouseEvent(&tme);
  } else if (msg == WM_MOUSELEAVE) {
    return 0;
  }
  return mfc::CDialog::WindowProc(msg, wp, lp);
}

// ---- The plot base ----

CPlotCPDlg::CPlotCPDlg(const boost::shared_ptr<IZNQAnimPlotControlPoint>& plot, POINT anchor, UINT templateId,
                       CAnimationCP* cp, mfc::CWnd* parent)
    : CRoundRectDlg(anchor, templateId, cp, parent), plot_(plot) {}

bool CPlotCPDlg::TransitionChecked() const { return transition_.m_hWnd && transition_.GetCheck() == BST_CHECKED; }

void CPlotCPDlg::DoDataExchange(mfc::CDataExchange* dx) {
  CRoundRectDlg::DoDataExchange(dx);
  mfc::DDX_Control(dx, 274, transition_);
  mfc::DDX_Control(dx, 275, constant_);
}

BOOL CPlotCPDlg::OnInitDialog() {
  CRoundRectDlg::OnInitDialog();
  // Unchecking both radios makes TransitionChecked return false for a locked plot.
  // OnTransitionChanged is not called on this path, so derived flyouts call it themselves.
  if (!plot_ || plot_->IsTransitionLocked()) {
    for (mfc::CButton* radio : {&transition_, &constant_}) {
      if (!radio->m_hWnd) continue;
      radio->ShowWindow(SW_HIDE);
      radio->SetCheck(BST_UNCHECKED);
    }
  } else {
    const bool transition = plot_->GetTransition();
    if (transition_.m_hWnd) transition_.SetCheck(transition ? BST_CHECKED : BST_UNCHECKED);
    if (constant_.m_hWnd) constant_.SetCheck(transition ? BST_UNCHECKED : BST_CHECKED);
    // Runs before the derived OnInitDialog has built its own controls, so overrides must cope with
    // missing windows.
    OnTransitionChanged();
  }
  return TRUE;
}

BOOL CPlotCPDlg::OnCommand(WPARAM wp, LPARAM lp) {
  if ((LOWORD(wp) == 274 || LOWORD(wp) == 275) && HIWORD(wp) == BN_CLICKED) OnTransitionChanged();
  return CRoundRectDlg::OnCommand(wp, lp);
}

void CPlotCPDlg::OnOK() {
  UpdateData(TRUE);
  if (plot_) plot_->SetTransition(TransitionChecked());
  CRoundRectDlg::OnOK();
}

// ---- Building a flyout ----

void OpenKeyFrameFlyout(CAnimationCP* f, const boost::shared_ptr<IZNQPostDoc>& doc, POINT anchor,
                        CAnimationCPView* timeline) {
  if (!f) return;
  auto cp = f->GetControlPoint();
  mfc::CWnd* parent = timeline;
  // The order of the tests matters: section, isosurface and flow key frames are also queried for
  // the general plot interface by their flyouts, so that interface is tested last. The new objects
  // are not kept here, because the constructor registers them as pending. A control point that
  // matches no interface opens nothing.
  if (auto root = QueryZNQInterface<IZNQAnimRootControlPoint>(cp)) {
    new CRootCPDlg(root, doc, anchor, f, parent);
  } else if (auto component = QueryZNQInterface<IZNQAnimComponentControlPoint>(cp)) {
    new CComponentCPDlg(component, doc, anchor, f, parent);
  } else if (auto results = QueryZNQInterface<IZNQAnimResultsControlPoint>(cp)) {
    new CResultsCPDlg(results, f->GetItem()->Plot(), doc, anchor, f, parent);
  } else if (auto section = QueryZNQInterface<IZNQAnimSectionPlotControlPoint>(cp)) {
    new CSectionCPDlg(section, doc, anchor, f, parent);
  } else if (auto iso = QueryZNQInterface<IZNQAnimIsosurfaceControlPoint>(cp)) {
    int mode = 0;
    iso->GetMode(mode);
    // Mode 1 selects the automatic flyout; other modes, including the initial 0, get the one with
    // markers.
    if (mode == 1)
      new CIsosurfaceAutoCPDlg(iso, doc, anchor, f, parent);
    else
      new CIsosurfaceCPDlg(iso, doc, anchor, f, parent);
  } else if (auto flow = QueryZNQInterface<IZNQAnimFlowTrajControlPoint>(cp)) {
    new CFlowCPDlg(flow, doc, anchor, f, parent);
  } else if (auto plot = QueryZNQInterface<IZNQAnimPlotControlPoint>(cp)) {
    new CPlotCPDlg(plot, anchor, 213, f, parent);
  }
}

}  // namespace motiqa
