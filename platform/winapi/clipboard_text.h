// The text of a clipboard block (CF_UNICODETEXT), read no further than the block goes: the
// block comes from whoever put it there and need not be terminated.
#pragma once

#include <cstddef>
#include <string>

#include "platform/winapi/winapi.h"

namespace platform::winapi {

/// The characters of the block up to its first NUL or its end, whichever comes first; empty
/// when the block cannot be locked.
inline std::wstring ClipboardBlockText(HANDLE data) {
  std::wstring out;
  if (!data) return out;
  if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
    const std::size_t cap = GlobalSize(data) / sizeof(wchar_t);
    std::size_t n = 0;
    while (n < cap && p[n]) ++n;
    out.assign(p, n);
    GlobalUnlock(data);
  }
  return out;
}

}  // namespace platform::winapi
