/*
 * Builds a popup menu from a list, tracks it at a screen point and hands back the chosen command,
 * and fetches clipboard text for callers that offer a paste entry. A menu handle lives for one
 * call, and 0 serves both as the separator's command and as the answer for no choice.
 */
#include "panels/flyout/flyout_menu.h"

#include "platform/winapi/clipboard_text.h"
#include "platform/winapi/modal.h"

namespace ParametricStudy::Flyout {

UINT RunFlyoutMenu(HWND owner, POINT at, const std::vector<FlyoutMenuItem>& items) {
  if (items.empty()) return 0;
  HMENU menu = ::CreatePopupMenu();
  if (!menu) return 0;
  for (const auto& item : items) {
    if (item.command == 0)
      ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    else
      ::AppendMenuW(menu, MF_STRING | (item.grayed ? MF_GRAYED : 0), item.command, item.text.c_str());
  }
  // TPM_RETURNCMD makes the call return the command instead of posting WM_COMMAND to the owner.
  const UINT chosen = static_cast<UINT>(
      ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr));
  ::DestroyMenu(menu);
  // A greyed item cannot be chosen, whatever the menu loop answered.
  for (const auto& item : items)
    if (item.command == chosen && item.command != 0) return item.grayed ? 0 : chosen;
  return 0;
}

bool ClipboardHoldsText() {
  return ::IsClipboardFormatAvailable(CF_UNICODETEXT) || ::IsClipboardFormatAvailable(CF_TEXT);
}

std::wstring ClipboardText() {
  std::wstring text;
  if (!::OpenClipboard(nullptr)) return text;
  // The text is taken before CloseClipboard because the handle belongs to the clipboard and may
  // not be used afterwards.
  text = platform::winapi::ClipboardBlockText(::GetClipboardData(CF_UNICODETEXT));
  ::CloseClipboard();
  return text;
}

}  // namespace ParametricStudy::Flyout
