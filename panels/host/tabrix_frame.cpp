/*
 * Builds and runs the nested windows of a panel control: the outer frame holds the toolbar strip
 * and a stack window, and the stack holds the panel frames. Commands enter at the outer frame's
 * OnCmdMsg, which treats a few ids itself and offers the rest to the shown panels, then to the
 * toolbar. Sizes arrive through LayoutChildren, not through WM_SIZE. The shared state is
 * tabrix::CurrentTable(): construction, activation and a mouse click set it to this frame,
 * destruction clears it, and command routing compares it after each handler to learn whether the
 * frame may still be touched.
 */
#include "panels/host/tabrix_frame.h"

#include <boost/signals2/connection.hpp>

#include "common/services/product_settings.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_module.h"

namespace {
constexpr UINT_PTR kIdleTimerId = 0x7AB1;
}

// ---- The stack of panel frames ----

CTabrixsFrame::CTabrixsFrame(CTabrixFrame* owner, const PanelRecord& panels)
    : frames_(panels.frames), owner_(owner) {}

BOOL CTabrixsFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL ok = mfc::CFrameWnd::OnCreateClient(cs, context);
  (void)cs;
  RECT client;
  GetClientRect(&client);
  // A frame whose window cannot be made has deleted itself (its PostNcDestroy): neither the stack
  // nor the owner may touch it again.
  std::vector<CMVFrame*> made;
  for (CMVFrame* f : frames_) {
    if (f->Create(nullptr, nullptr, owner_, WS_CHILD | WS_CLIPCHILDREN, client, this, nullptr, 0, nullptr))
      made.push_back(f);
    else if (owner_)
      owner_->ForgetPanel(f);
  }
  // From here on the indexes count only frames that have a window. With A, B, C where A failed,
  // index 0 is B, both here and in the owner's panel list, which ForgetPanel shortened the same
  // way. If none is left, ShowView(0) returns at its range check.
  frames_ = std::move(made);
  for (CMVFrame* f : frames_) f->UpdateContent();
  ShowView(0);
  return ok;
}

void CTabrixsFrame::ShowView(int index) {
  if (index < 0 || index >= static_cast<int>(frames_.size())) return;
  for (int i = 0; i < static_cast<int>(frames_.size()); ++i)
    frames_[static_cast<std::size_t>(i)]->ActivateFrame(i == index ? SW_SHOW : SW_HIDE);
  frames_[static_cast<std::size_t>(index)]->SetFocus();
}

CMVFrame* CTabrixsFrame::GetPanel(int index) const {
  return index >= 0 && index < static_cast<int>(frames_.size()) ? frames_[static_cast<std::size_t>(index)]
                                                                : nullptr;
}

bool CTabrixsFrame::IsPanelVisible(int index) const {
  CMVFrame* f = GetPanel(index);
  return f && f->m_hWnd && f->IsWindowVisible();
}

// Sizes hidden panels too, each to the whole client area, so ShowView can switch panels without a
// new layout.
void CTabrixsFrame::LayoutPanels(bool flag) {
  RECT r;
  GetClientRect(&r);
  for (CMVFrame* f : frames_) {
    if (!f->m_hWnd) continue;
    f->MoveWindow(0, 0, r.right - r.left, r.bottom - r.top, TRUE);
    f->OnLayout(flag);
  }
}

bool CTabrixsFrame::AnyPanelWantsIdleUpdate() const {
  for (CMVFrame* f : frames_)
    if (f->m_hWnd && f->WantsIdleUpdate()) return true;
  return false;
}

// Needs a non-null msg; the outer frame's OwnsMessage checks it before calling.
bool CTabrixsFrame::OwnsMessage(const MSG* msg) const {
  for (CMVFrame* f : frames_)
    if (f->m_hWnd && f->OwnsWindow(msg->hwnd)) return true;
  return false;
}

void CTabrixsFrame::UpdateCommandUI(mfc::CCmdUI* ui) {
  for (CMVFrame* f : frames_)
    if (f->m_hWnd) f->UpdateCommandUI(ui);
}

void CTabrixsFrame::RouteCommand(int id) {
  // A copy: a panel that closes the control takes the stack with it.
  const auto frames = frames_;
  // Kept in a local because a panel's OnCommand may destroy this stack together with the outer
  // frame. The test after each command then reads no member: the outer frame's destructor sets
  // CurrentTable() to null, which no longer equals owner.
  CTabrixFrame* owner = owner_;
  for (CMVFrame* f : frames) {
    if (!f->IsShown()) continue;
    f->OnCommand(id);
    if (tabrix::CurrentTable() != owner) return;
  }
}

void CTabrixsFrame::RefreshPanels() {
  for (CMVFrame* f : frames_) f->UpdateContent();
}

// ---- The outer frame ----

CTabrixFrame::CTabrixFrame(CTabrixCtrl* control, const PanelRecord& panels,
                           const boost::shared_ptr<host::IZNQModelViewControlContainerForActiveX>& container,
                           const ITabrixCtrl::InitializeData& record)
    : record_(record), control_(control), container_(container), panels_(panels) {
  tabrix::AddGdiplusUse();
  tabrix::CurrentTable() = this;
  if (container_ && control_ && control_->m_hWnd) {
    // The callback captures this, so the connection is held as a scoped_connection member: it
    // disconnects when the frame is destroyed.
    activationSubscription_ = std::make_unique<boost::signals2::scoped_connection>(container_->SubscribeActivation(
        CZNQString(L""), control_->m_hWnd,
        [this](const CZNQString& name, HWND window) { OnContainerActivation(name, window); }));
  }
  if (record_.viewService) record_.viewService->GetGUIProject(guiProject_);
  if (record_.viewService && record_.dataSource)
    dataSubscription_ = std::make_unique<boost::signals2::scoped_connection>(
        record_.dataSource->SubscribeDataChanged([this](const CZNQString& name) { OnDataSourceChanged(name); }));
  // Only the object is made here; its window follows in OnCreateClient. Until then its m_hWnd is
  // null, which is why the layout and show code tests the handle as well as the pointer.
  stack_ = new CTabrixsFrame(this, panels_);
}

CTabrixFrame::~CTabrixFrame() {
  tabrix::CurrentTable() = nullptr;
  if (timerRunning_ && m_hWnd) KillTimer(kIdleTimerId);
  if (control_) control_->ForgetFrame();
  // Cleared, not deleted: the stack is a frame window and deletes itself when its window goes.
  stack_ = nullptr;
  control_ = nullptr;
  tabrix::ReleaseGdiplusUse();
}

// The record holds this object weakly, so the answer is null once the object is gone, and the
// returned pointer does not keep it alive.
IZNQUnknown* CTabrixFrame::GetAuxiliaryObject() const {
  auto locked = record_.auxiliaryObject.lock();
  return locked.get();
}

BOOL CTabrixFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL answer = mfc::CFrameWnd::OnCreateClient(cs, context);
  UIResourceScope scope;
  auto& toolbar = panels_.toolbar;
  toolbar->owner = this;
  if (!toolbar->CreateEx(this, 0x1810, 0x52002000, RECT{0, 0, 0, 0}, 0xE800)) return answer;
  TBMETRICS metrics;
  metrics.cbSize = 32;
  metrics.dwMask = 4;
  metrics.cxButtonSpacing = 2;
  toolbar->SendMessage(TB_SETMETRICS, 0, reinterpret_cast<LPARAM>(&metrics));
  toolbar->SendMessage(TB_SETEXTENDEDSTYLE, 0, 8);
  // The extra 4 pixels are the toolbar's margins, 2 above and 2 below. Buttons 22 high give a
  // strip of 26, and LayoutChildren then places the toolbar at y 2 with height 22.
  stripHeight_ = HIWORD(toolbar->SendMessage(TB_GETBUTTONSIZE)) + 4;
  RECT window;
  GetWindowRect(&window);
  savedSize_ = SIZE{window.right - window.left, window.bottom - window.top};
  RECT r;
  GetClientRect(&r);
  r.top = stripHeight_;
  // A client area shorter than the strip gives the stack an empty rectangle instead of a negative
  // height.
  if (r.bottom < r.top) r.bottom = r.top;
  stack_->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, r, this,
                 nullptr, 0, nullptr);
  stack_->ModifyStyleEx(WS_EX_CLIENTEDGE, WS_EX_CONTROLPARENT);
  toolbar->OnCreated();
  timerRunning_ = SetTimer(kIdleTimerId, 500) != 0;
  return answer;
}

void CTabrixFrame::LayoutChildren(bool flag) {
  RECT r;
  GetClientRect(&r);
  const int width = r.right - r.left;
  if (panels_.toolbar && panels_.toolbar->m_hWnd) {
    panels_.toolbar->MoveWindow(2, 2, width - 2, stripHeight_ - 4, TRUE);
    panels_.toolbar->RepositionControls();
  }
  // Remembered only while the panels are shown, so collapsing to the strip does not overwrite the
  // open size. It is taken before the bottom bar's share is cut off, so it covers the full height.
  if (maximised_) savedSize_ = SIZE{width, r.bottom - r.top};
  if (bottomBar_) {
    const int h = services::ScaleForDpi(24);
    r.bottom -= h;
    bottomBar_->Place(RECT{0, r.bottom, r.right, r.bottom + h});
  }
  // The stack starts 2 pixels below the strip and ends at the client's foot (or the bottom
  // bar's top): its own height leaves those 2 pixels out, or its last row and scroll bar lie
  // under the frame's edge.
  const int stack_top = stripHeight_ + 2;
  // With a client height of 300, a strip of 26 and a bar of 24, the bar takes 276 to 300 and the
  // stack starts at 28 with height 248.
  if (maximised_ && r.bottom - r.top > 0 && stack_ && stack_->m_hWnd) {
    stack_->MoveWindow(0, stack_top, width, std::max(0, r.bottom - stack_top), TRUE);
    stack_->LayoutPanels(flag);
  }
}

void CTabrixFrame::AddToSavedHeight(int pixels) {
  if (heightAdded_ || pixels <= 0) return;
  heightAdded_ = true;
  savedSize_.cy += pixels;
}

SIZE CTabrixFrame::GetCollapsedSize() {
  SIZE size{0, 0};
  if (panels_.toolbar) panels_.toolbar->GetRequiredSize(size);
  return size;
}

void CTabrixFrame::ToggleMaximized() {
  // Flipped before anything else, because any LayoutChildren that the host's resize brings on must
  // already see the new state; otherwise collapsing would store the strip's size as the open size.
  maximised_ = !maximised_;
  if (control_) {
    control_->UpdateHostWindowSize(false);
    if (panels_.toolbar) panels_.toolbar->InitButtons(false);
  }
  if (stack_ && stack_->m_hWnd) stack_->ShowWindow(maximised_ ? SW_SHOW : SW_HIDE);
  if (bottomBar_) bottomBar_->Show(maximised_);
  if (m_hWnd) SetFocus();
}

void CTabrixFrame::ShowHelp() {
  // Panels are asked in stack order, hidden ones included; the first that answers true ends the
  // search, and the toolbar's help is the fallback.
  for (CMVFrame* f : panels_.frames)
    if (f->ShowHelp()) return;
  if (panels_.toolbar) panels_.toolbar->ShowHelp();
}

void CTabrixFrame::OnContextObjectChanged() {
  if (panels_.toolbar) panels_.toolbar->InitButtons(false);
  if (stack_) stack_->RefreshPanels();
  // Opens a collapsed panel area and leaves an open one alone. The panels were refreshed just
  // before, so they appear with the new content.
  if (!maximised_) ToggleMaximized();
  if (panels_.toolbar) panels_.toolbar->OnContentUpdated();
}

bool CTabrixFrame::OwnsMessage(const MSG* msg) const {
  if (!msg) return false;
  auto& toolbar = panels_.toolbar;
  if (toolbar && (msg->hwnd == toolbar->m_hWnd || toolbar->OwnsWindow(msg->hwnd))) return true;
  return stack_ && stack_->OwnsMessage(msg);
}

void CTabrixFrame::OnContainerActivation(const CZNQString&, HWND window) {
  if (!control_) return;
  // The activated window may be the control's own or that of its site. Losing activation does not
  // reset CurrentTable(); only gaining it sets the pointer.
  const bool active = window == control_->m_hWnd || (control_->Site() && window == control_->SiteWindow());
  if (active) tabrix::CurrentTable() = this;
  if (panels_.toolbar) panels_.toolbar->OnActivate(active);
  for (CMVFrame* f : panels_.frames) f->OnActivate(active);
}

void CTabrixFrame::OnDataSourceChanged(const CZNQString& name) {
  if (auto post = QueryZNQInterface<IZNQPostFeature>(record_.hostObject)) {
    auto feature = post->GetFeature();
    // A host feature named A ignores a change reported for B. A host without this interface, or
    // without a feature, lets every change through to the toolbar.
    if (feature && feature->GetName().str() != name.str()) return;
  }
  if (panels_.toolbar) panels_.toolbar->OnDataChanged();
}

void CTabrixFrame::OnIdleTimer() {
  if (!tabrix::CurrentTable()) return;
  if (!stack_ || !stack_->AnyPanelWantsIdleUpdate()) return;
  // Nothing is queued while buttonUp is false; the next timer tick simply tests again.
  if (panels_.toolbar && !panels_.toolbar->buttonUp) return;
  ++idleUpdatesSent;
  // TRUE reaches nested children as well, and FALSE includes windows that have no permanent MFC
  // object.
  SendMessageToDescendants(WM_IDLEUPDATECMDUI, 0, 0, TRUE, FALSE);
}

bool CTabrixFrame::OpenHostFeature() {
  if (!record_.hostObject) return false;
  // Despite its name the method only looks things up. An entry found under the name that is not a
  // UI feature counts as not found, and a host of neither kind gives false.
  if (auto feature = QueryZNQInterface<IZNQUIFeature>(record_.hostObject); feature && guiProject_) {
    auto list = guiProject_->GetFeatureList();
    auto found = list ? list->FindFeature(feature->GetFeatureName()) : nullptr;
    return !QueryZNQInterface<IZNQUIFeature>(found);
  }
  if (auto post = QueryZNQInterface<IZNQPostFeature>(record_.hostObject); post && record_.viewService) {
    auto object = post->GetFeature();
    boost::shared_ptr<IZNQUnknown> found;
    record_.viewService->FindPostFeature(found, object ? object->GetName() : CZNQString());
    return !found;
  }
  return false;
}

BOOL CTabrixFrame::OnCmdMsg(UINT id, int code, void* extra, mfc::AFX_CMDHANDLERINFO* info) {
  if (code == mfc::CN_UPDATE_COMMAND_UI) {
    auto* ui = static_cast<mfc::CCmdUI*>(extra);
    if (ui) {
      // Enabled and unchecked is the default; the panels and then the toolbar may change it, so
      // the toolbar overrides the panels.
      ui->Enable(TRUE);
      ui->SetCheck(0);
      if (stack_) stack_->UpdateCommandUI(ui);
      if (panels_.toolbar) panels_.toolbar->UpdateCommandUI(ui);
    }
    return mfc::CFrameWnd::OnCmdMsg(id, code, extra, info);
  }
  if (code == mfc::CN_COMMAND) {
    if (id == 5090) {
      ToggleMaximized();
      return mfc::CFrameWnd::OnCmdMsg(id, code, extra, info);
    }
    if (id == 5091) {
      // Goes to the first panel alone, and returns without touching the frame again, since the
      // panel may close the control.
      if (!panels_.frames.empty()) panels_.frames[0]->OnCommand(5091);
      return TRUE;
    }
    // OK asks the panel first: a panel over a controller closes only when it agrees.
    if (id == 5502 && !panels_.frames.empty() && panels_.frames[0]->OnOk()) return TRUE;
    if (id == 5132) {
      ShowHelp();
      return mfc::CFrameWnd::OnCmdMsg(id, code, extra, info);
    }
    if (stack_) stack_->RouteCommand(static_cast<int>(id));
    // A handler may have deleted this frame. Only the pointer's value is compared here, so the
    // test works even then; going on to the toolbar or the base class would use a dead object.
    if (tabrix::CurrentTable() != this) return TRUE;
    if (panels_.toolbar) panels_.toolbar->OnCommand(static_cast<int>(id));
    if (tabrix::CurrentTable() != this) return TRUE;
    return mfc::CFrameWnd::OnCmdMsg(id, code, extra, info);
  }
  return mfc::CFrameWnd::OnCmdMsg(id, code, extra, info);
}

LRESULT CTabrixFrame::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_MOUSEACTIVATE) tabrix::CurrentTable() = this;
  // The control lays the strip and the stack out (LayoutChildren), not the frame's own bars.
  if (msg == WM_SIZE) return DefWindowProc(msg, wp, lp);
  if (msg == WM_TIMER && wp == kIdleTimerId) {
    OnIdleTimer();
    return 0;
  }
  if (msg == WM_ERASEBKGND) {
    RECT r;
    // Paints the margins that no child covers, such as those around the toolbar and between strip
    // and stack.
    GetClientRect(&r);
    ::FillRect(reinterpret_cast<HDC>(wp), &r, ::GetSysColorBrush(COLOR_BTNFACE));
    return TRUE;
  }
  return mfc::CFrameWnd::WindowProc(msg, wp, lp);
}
