#include "panels/cad_abstraction/errors.h"

#include <cstdint>

#include "platform/base/product_log.h"
#include "platform/base/text.h"

namespace cad_abstraction {

int znqbuff::sync() {
  // The module is known to the writer by the process's own log; only the level and text travel.
  platform::WriteProductLog(level_, std::string_view(str()));
  str(std::string());
  return 0;
}

znqlog::znqlog(int level) : std::ostream(nullptr), buffer_(level) { rdbuf(&buffer_); }

znqlog::~znqlog() {
  buffer_.pubsync();
  rdbuf(nullptr);
}

std::string ToUtf8(std::wstring_view text) {
  // The platform's conversion marks invalid code points; this library drops them.
  std::string out;
  out.reserve(text.size());
  for (const wchar_t wc : text) {
    const auto c = static_cast<char32_t>(wc);
    if (platform::IsUnicodeScalar(c)) platform::AppendUtf8(out, c);
  }
  return out;
}

std::wstring FromUtf8(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    int extra = 0;
    std::uint32_t c = 0;
    std::uint32_t min = 0;
    if (b0 < 0x80) {
      out += static_cast<wchar_t>(b0);
      ++i;
      continue;
    } else if ((b0 & 0xE0) == 0xC0) {
      extra = 1, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3, c = b0 & 0x07, min = 0x10000;
    } else {
      ++i;  // a stray continuation or an invalid lead byte
      continue;
    }
    std::size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= n || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
    }
    if (ok && c >= min && c < 0x110000 && !(c >= 0xD800 && c <= 0xDFFF)) {
      out += static_cast<wchar_t>(c);
      i = j;
    } else {
      i = j;  // the invalid sequence is left out
    }
  }
  return out;
}

}  // namespace cad_abstraction
