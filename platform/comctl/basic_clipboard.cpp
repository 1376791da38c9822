#include "platform/comctl/basic_clipboard.h"
#include "platform/winapi/clipboard_text.h"

#include <cstring>

namespace platform::comctl::basic {

bool PutClipboardText(HWND owner, const std::wstring& text) {
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  bool ok = false;
  if (auto* p = static_cast<wchar_t*>(GlobalLock(mem))) {
    std::memcpy(p, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(mem);
    ok = SetClipboardData(CF_UNICODETEXT, mem) != nullptr;
  }
  if (!ok && mem) GlobalFree(mem);
  CloseClipboard();
  return ok;
}

std::optional<std::wstring> ClipboardText(HWND owner) {
  if (!OpenClipboard(owner)) return std::nullopt;
  std::optional<std::wstring> out;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    // The block need not be terminated: never read past its size.
    if (GlobalLock(data)) {
      GlobalUnlock(data);
      out = platform::winapi::ClipboardBlockText(data);
    }
  }
  CloseClipboard();
  return out;
}

}  // namespace platform::comctl::basic
