// The CAD-to-1D panel's frame in the panel host and its factory entry.
#include "panels/engineering/cad_to_1d/cad_to_1d_frame.h"

#include "panels/engineering/cad_to_1d/cad_to_1d_panel.h"
#include "panels/engineering/panel_shared/panel_support.h"
#include "panels/host/mv_toolbar.h"
#include "panels/host/tabrix_ctrl.h"
#include "platform/host/progress_strip.h"

namespace engineering::cad_to_1d {
namespace {

// The factory's number of the CAD-to-1D entry and the share of the host view it opens at.
constexpr int kCadTo1DEntry = 17;
constexpr double kOpenFraction = 0.4;

// A conversion's progress strip at the bottom of the panel host's frame; the strip and the room
// it takes go when the task lets it go.
boost::shared_ptr<znq_controls::IZNQProgressCtrl> TaskProgress(CTabrixFrame* outer) {
  auto strip = engineering::MakeBottomProgress(outer);
  if (!strip) return strip;
  outer->LayoutChildren(false);
  const HWND window = outer->m_hWnd;
  return boost::shared_ptr<znq_controls::IZNQProgressCtrl>(
      strip.get(), [strip, outer, window](znq_controls::IZNQProgressCtrl*) mutable {
        strip.reset();
        if (::IsWindow(window) && outer->m_hWnd == window) {
          outer->SetBottomBar({});
          outer->LayoutChildren(false);
        }
      });
}

}  // namespace

CCadTo1DFrame::CCadTo1DFrame(boost::shared_ptr<IZNQCadTo1DProvider> provider, ICadTo1DCloseNotifier* closeNotifier)
    : provider_(std::move(provider)), closeNotifier_(closeNotifier) {}

CCadTo1DFrame::~CCadTo1DFrame() {
  // The CAD application hears of the close before anything of the panel is released.
  if (closeNotifier_) closeNotifier_->OnPanelClosing();
  // The panel's windows are children of the frame: they go before the frame's own.
  panel_.reset();
}

BOOL CCadTo1DFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  if (!CMVFrame::OnCreateClient(cs, context)) return FALSE;
  if (!provider_) {
    error_ = "no CAD application";
    return FALSE;
  }
  panel_ = provider_->MakePanel(m_hWnd, error_);
  if (panel_) panel_->SetProgressMaker([this] { return TaskProgress(Owner()); });
  // Without a panel the host drops the frame: nothing half made stays on screen.
  return panel_ ? TRUE : FALSE;
}

LRESULT CCadTo1DFrame::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  const LRESULT result = CMVFrame::WindowProc(msg, wp, lp);
  if (msg == WM_SIZE && panel_) ResizePanel(*panel_);
  return result;
}

bool CCadTo1DFrame::ShowHelp() { return panel_ && ShowPanelHelp(*panel_); }

void CCadTo1DFrame::OnLayout(bool) {
  if (panel_) ResizePanel(*panel_);
}

void RegisterCadTo1DTabrixEntry() {
  tabrix::RegisterPanelEntry(kCadTo1DEntry, [](tabrix::PanelBuild& b) {
    // The host application gives a first object that must exist (released at once) and the
    // CAD application, which makes the panel; without either the factory walks on.
    if (!b.data.hostApplication) return;
    boost::shared_ptr<IZNQUnknown> first, second;
    b.data.hostApplication->GetFirstObject(first);
    if (!first) return;
    first.reset();
    b.data.hostApplication->GetSecondObject(second);
    auto provider = QueryZNQInterface<IZNQCadTo1DProvider>(second);
    if (!provider) return;
    b.record.toolbar.reset(new CMVToolBarEx(0x7));
    b.record.frames.push_back(new CCadTo1DFrame(provider, provider->GetCloseNotifier()));
    b.fraction = kOpenFraction;
  });
}

void UnregisterCadTo1DTabrixEntry() { tabrix::RegisterPanelEntry(kCadTo1DEntry, {}); }

}  // namespace engineering::cad_to_1d
