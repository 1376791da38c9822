/*
 * Moves text between a wide string and the system clipboard, closing the clipboard on each path
 * once it has been opened.
 */
#include "panels/study/study_clipboard.h"

#include <cstring>

#include "platform/winapi/winapi.h"

namespace ParametricStudy {

bool ReadClipboardText(std::wstring& text) {
  if (!OpenClipboard(nullptr)) return false;
  bool ok = false;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
      // The block's size bounds the scan, so text without a terminator is not read past its end;
      // an odd trailing byte is rounded away.
      const std::size_t cap = GlobalSize(h) / sizeof(wchar_t);
      std::size_t n = 0;
      while (n < cap && p[n]) ++n;
      text.assign(p, n);
      ok = true;
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return ok;
}

bool WriteClipboardText(const std::wstring& text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  // One extra element holds the terminator, so empty text still allocates one.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  bool ok = false;
  if (h) {
    if (auto* p = static_cast<wchar_t*>(GlobalLock(h))) {
      std::memcpy(p, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
      GlobalUnlock(h);
      ok = SetClipboardData(CF_UNICODETEXT, h) != nullptr;
    }
  }
  CloseClipboard();
  return ok;
}

}  // namespace ParametricStudy
