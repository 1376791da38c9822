/*
 * Drives a common-controls tooltip for one part window. Create makes the window, AddTool registers
 * the part with the current text, and RelayMove feeds it mouse moves, since the tooltip does not
 * receive the part's messages itself. RelayComboMove does these steps in that order on the first
 * move that finds a text. PartMouseMoves supplies such moves from the message hook.
 */
#include "controls/part_tooltip.h"

#include "platform/comctl/comctl.h"
#include "platform/winapi/winapi.h"

namespace widgora {

PartTooltip::~PartTooltip() { Destroy(); }

void PartTooltip::Destroy() {
  // The part owns the tooltip, so destroying the part may already have destroyed it; hence the
  // IsWindow test.
  if (tip_ && ::IsWindow(tip_)) ::DestroyWindow(tip_);
  tip_ = nullptr;
  tool_ = false;
}

bool PartTooltip::Create(HWND tool_window, HWND part, DWORD style) {
  // A second call keeps the first windows and style, even if given others.
  if (tip_) return true;
  if (!part) return false;
  tool_window_ = tool_window ? tool_window : part;
  part_ = part;
  tip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, L"", WS_POPUP | style, 0, 0, 0, 0, part, nullptr,
                           nullptr, nullptr);
  return tip_ != nullptr;
}

bool PartTooltip::AddTool() {
  if (!tip_ || tool_) return tool_;
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND;
  ti.hwnd = tool_window_;
  ti.uId = reinterpret_cast<UINT_PTR>(part_);
  ti.lpszText = text_.data();  // the tooltip keeps its own copy
  tool_ = ::SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)) != FALSE;
  return tool_;
}

void PartTooltip::SetText(const std::wstring& text) {
  // Stored even without a tool, so a later AddTool picks it up.
  text_ = text;
  if (!tip_ || !tool_) return;
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = tool_window_;
  ti.uId = reinterpret_cast<UINT_PTR>(part_);
  ti.lpszText = text_.data();
  ::SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void PartTooltip::Activate(bool on) {
  if (tip_) ::SendMessageW(tip_, TTM_ACTIVATE, on ? TRUE : FALSE, 0);
}

void PartTooltip::SetMaxWidth(int width) {
  if (tip_) ::SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, width);
}

void PartTooltip::SetComboDelays() {
  if (!tip_) return;
  ::SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, 32767);
  ::SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_INITIAL, 200);
  ::SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_RESHOW, 10);
}

void PartTooltip::RelayComboMove(HWND tool_window, HWND part, WPARAM keys, POINT in_part) {
  if (!tip_ && !text_.empty() && Create(tool_window, part, TTS_ALWAYSTIP)) {
    SetComboDelays();
    Activate(true);
    AddTool();
  }
  RelayMove(keys, in_part);
}

void PartTooltip::RelayMove(WPARAM keys, POINT in_part) {
  if (!tip_ || !part_) return;
  POINT screen = in_part;
  ::ClientToScreen(part_, &screen);
  MSG m{part_, WM_MOUSEMOVE, keys, MAKELPARAM(in_part.x, in_part.y), 0, screen};
  ::SendMessageW(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
}

void PartMouseMoves::Watch(HWND part, Handler handler) {
  if (!part) return;
  // Filter and handler are set before the hook can deliver anything.
  window_filter = part;
  handler_ = std::move(handler);
  InstallHook();
}

void PartMouseMoves::OnHookedMessage(HWND, UINT msg, WPARAM wp, LPARAM lp, bool&) {
  if (msg == WM_MOUSEMOVE && handler_) handler_(wp, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
}

}  // namespace widgora
