#include "panels/engineering/panel_shared/panel_support.h"

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "platform/host/progress_strip.h"

namespace engineering {

namespace {

// The strip as the outer frame's bottom bar; the panel owns the strip, the bar only places it.
class ProgressBottomBar : public IBottomBar {
 public:
  explicit ProgressBottomBar(const boost::shared_ptr<znq_controls::IZNQProgressCtrl>& strip) : strip_(strip) {}
  void Show(bool show) override {
    if (HWND window = Window()) ::ShowWindow(window, show ? SW_SHOW : SW_HIDE);
  }
  void Place(const RECT& r) override {
    if (HWND window = Window()) ::MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }

 private:
  HWND Window() const {
    const auto strip = strip_.lock();
    return strip ? host::ProgressWindow(*strip) : nullptr;
  }
  boost::weak_ptr<znq_controls::IZNQProgressCtrl> strip_;
};

}  // namespace

boost::shared_ptr<znq_controls::IZNQProgressCtrl> MakeBottomProgress(CTabrixFrame* outer) {
  if (!outer || !outer->m_hWnd) return {};
  auto strip = znq_controls::CreateProgressCtrl(boost::any(outer->m_hWnd));
  if (!strip) return strip;
  strip->Configure(0);
  auto bar = boost::make_shared<ProgressBottomBar>(strip);
  outer->SetBottomBar(bar);
  bar->Show(true);
  return strip;
}

void PumpPendingMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

}  // namespace engineering
