/*
 * Attaches tip texts to tool windows and reads them back. A tool is known by the pair of owner and
 * tool window, and both functions build that pair through the same helper, so a text set by one is
 * found by the other.
 */
#include "panels/flyout/flyout_tips.h"

#include "platform/comctl/comctl.h"

namespace ParametricStudy::Flyout {

namespace {
TTTOOLINFOW ToolOf(HWND owner, HWND tool) {
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  // TTF_IDISHWND makes uId a window handle, and TTF_SUBCLASS lets the tip window watch the tool's
  // mouse messages without the owner relaying them.
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = owner;
  ti.uId = reinterpret_cast<UINT_PTR>(tool);
  return ti;
}
}  // namespace

bool SetFlyoutTip(HWND& tips, HWND owner, HWND tool, const std::wstring& text) {
  if (!owner || !tool) return false;
  if (!tips)
    tips = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0, owner, nullptr,
                             nullptr, nullptr);
  if (!tips) return false;
  TTTOOLINFOW ti = ToolOf(owner, tool);
  ti.lpszText = const_cast<wchar_t*>(text.c_str());
  // The tip keeps its own copy of the text; a known tool only gets the new one.
  TTTOOLINFOW known = ToolOf(owner, tool);
  // This query asks whether the pair is registered, so known carries no text buffer.
  if (::SendMessageW(tips, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&known))) {
    ::SendMessageW(tips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    return true;
  }
  return ::SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)) != 0;
}

std::wstring FlyoutTipText(HWND tips, HWND owner, HWND tool) {
  if (!tips) return {};
  wchar_t text[512] = {};
  TTTOOLINFOW ti = ToolOf(owner, tool);
  ti.lpszText = text;
  ::SendMessageW(tips, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&ti));
  return text;
}

}  // namespace ParametricStudy::Flyout
