/*
 * Writes and reads the clipboard as a single CF_UNICODETEXT block, opening it for each call and
 * closing it once the work is done.
 */
#include "tools/ui-present/clipboard_bridge.h"

#include <cwchar>

namespace uipresent {

void SetLayerClipboardText(const std::wstring& text) {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  // One character more than the text, for the terminating null: "ab" takes 3.
  HGLOBAL block = GlobalAlloc(GHND, (text.size() + 1) * sizeof(wchar_t));
  std::wmemcpy(static_cast<wchar_t*>(GlobalLock(block)), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

std::wstring LayerClipboardText() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) text = static_cast<const wchar_t*>(GlobalLock(h));
  CloseClipboard();
  return text;
}

}  // namespace uipresent
