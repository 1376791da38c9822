#include "panels/engineering/panel_shared/panel_support.h"

#include "panels/host/progress_bottom_bar.h"

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "platform/host/progress_strip.h"

namespace engineering {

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
