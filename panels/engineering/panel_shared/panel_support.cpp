/*
 * Gives panels with long work a progress strip and a way to handle messages between steps, and
 * keeps grid columns wide enough for their headers. The three functions share no state. The strip
 * is made in the outer frame's window, so that window must exist first.
 */
#include "panels/engineering/panel_shared/panel_support.h"

#include "panels/host/progress_bottom_bar.h"

#include <algorithm>
#include <string>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "platform/flexgrid/grid.h"
#include "platform/host/progress_strip.h"
#include "controls/flex_grid.h"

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

// Handlers run inside this call, so the caller's state may have changed when it returns.
void PumpPendingMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}


int AtLeastHeaderWidth(FlexGrid::IFlexGrid& grid, int col, int twips) {
  gridkit::GridColumnsView view;
  if (!gridkit::ViewGridColumns(grid.GetHwnd(), view) || col < 0 || static_cast<std::size_t>(col) >= view.headers.size()) {
    if (view.font) DeleteObject(view.font);
    return twips;
  }
  HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = view.font ? SelectObject(dc, view.font) : nullptr;
  int widest = 0;
  std::wstring word;
  const std::wstring& header = view.headers[static_cast<std::size_t>(col)];
  // Runs one step past the end so that the last word is measured too.
  for (std::size_t i = 0; i <= header.size(); ++i) {
    if (i < header.size() && header[i] != L' ' && header[i] != L'\n') {
      word += header[i];
      continue;
    }
    SIZE size{};
    if (!word.empty() && GetTextExtentPoint32W(dc, word.c_str(), static_cast<int>(word.size()), &size))
      widest = std::max(widest, static_cast<int>(size.cx));
    word.clear();
  }
  // The old font goes back first, because a font still selected into a device context must not be
  // deleted.
  if (old) SelectObject(dc, old);
  DeleteDC(dc);
  if (view.font) DeleteObject(view.font);
  // The cell keeps 2 pixels from each edge and the grid line one, and a little air.
  const int least = static_cast<int>(gridkit::PixelsToTwips(widest + 8, platform::winapi::LogPixels()));
  // At 96 DPI a 40-pixel word needs 48 pixels, or 720 twips: a 600-twip column grows to 720 and a
  // 900-twip one stays.
  return std::max(twips, least);
}

}  // namespace engineering
