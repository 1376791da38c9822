#include "platform/base/bstr.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>

namespace {
// Layout: [UINT length][length wide characters][NUL]; the BSTR points past the prefix.
// The prefix occupies a full wchar_t-aligned slot so that the text stays aligned.
constexpr std::size_t kPrefix = sizeof(std::max_align_t);

UINT* prefix_of(BSTR b) { return reinterpret_cast<UINT*>(reinterpret_cast<char*>(b) - kPrefix); }
}  // namespace

BSTR SysAllocStringLen(const wchar_t* text, UINT len) {
  if (len > (std::numeric_limits<UINT>::max() - kPrefix) / sizeof(wchar_t) - 1) return nullptr;
  const std::size_t bytes = kPrefix + (static_cast<std::size_t>(len) + 1) * sizeof(wchar_t);
  char* block = static_cast<char*>(std::malloc(bytes));
  if (!block) return nullptr;
  *reinterpret_cast<UINT*>(block) = len;
  auto* chars = reinterpret_cast<wchar_t*>(block + kPrefix);
  if (text)
    std::wmemcpy(chars, text, len);
  else
    std::wmemset(chars, L'\0', len);
  chars[len] = L'\0';
  return chars;
}

BSTR SysAllocString(const wchar_t* text) {
  if (!text) return nullptr;
  const std::size_t len = std::wcslen(text);
  if (len > std::numeric_limits<UINT>::max()) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(len));
}

void SysFreeString(BSTR bstr) {
  if (bstr) std::free(prefix_of(bstr));
}

UINT SysStringLen(BSTR bstr) { return bstr ? *prefix_of(bstr) : 0; }
