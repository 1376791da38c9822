// File names of the numerics' text files: a wide name is used only when every character has a
// UTF-8 form, so that a name is never opened under a replacement character that names another file.
#pragma once
#include <cstdint>
#include <string>

namespace ZOR::internal {

/// True when every character of the name is a Unicode scalar value (no surrogate, nothing past U+10FFFF).
inline bool hasUtf8Form(const std::wstring& name) {
  for (wchar_t c : name) {
    const auto code = static_cast<std::uint32_t>(c);
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  }
  return true;
}

}  // namespace ZOR::internal
