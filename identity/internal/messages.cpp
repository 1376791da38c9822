#include "identity/internal/messages.h"

#include <locale.h>

#include <cstdio>
#include <cwchar>
#include <vector>

namespace pathora::internal {

namespace {

// Narrow texts are UTF-8 on this system, whatever locale the process runs in (a program that
// never calls setlocale runs in "C", where any non-ASCII conversion fails and the whole message
// would be lost). While a message is formatted, the calling thread converts between narrow and
// wide as UTF-8; every other category of its locale stays as it was.
class Utf8Conversions {
 public:
  Utf8Conversions() {
    const locale_t base = ::duplocale(::uselocale(static_cast<locale_t>(0)));
    if (!base) return;
    utf8_ = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", base);
    if (!utf8_) {
      ::freelocale(base);
      return;
    }
    previous_ = ::uselocale(utf8_);
  }
  ~Utf8Conversions() {
    if (!utf8_) return;
    ::uselocale(previous_);
    ::freelocale(utf8_);
  }
  Utf8Conversions(const Utf8Conversions&) = delete;
  Utf8Conversions& operator=(const Utf8Conversions&) = delete;

 private:
  locale_t utf8_ = static_cast<locale_t>(0);
  locale_t previous_ = static_cast<locale_t>(0);
};

}  // namespace

std::string FormatNarrowMessage(const char* format, va_list args) {
  char buffer[kMaxMessageChars + 1] = {};
  const Utf8Conversions utf8;
  va_list copy;
  va_copy(copy, args);
  const int wanted = std::vsnprintf(buffer, sizeof buffer, format, copy);
  va_end(copy);
  if (wanted < 0) return {};
  std::string text(buffer);
  if (static_cast<std::size_t>(wanted) > kMaxMessageChars) {
    // Cut before a multi-byte character the limit split.
    std::size_t end = text.size();
    std::size_t start = end;
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
    if (start > 0) {
      const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
      const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (length > 1 && end - (start - 1) < length) text.resize(start - 1);
    }
  }
  return text;
}

std::wstring FormatWideMessage(const wchar_t* format, va_list args) {
  // vswprintf reports a text too long for its buffer only as a failure, so the buffer grows
  // until the text fits (up to a bound), then the text is cut at the limit.
  std::vector<wchar_t> buffer(kMaxMessageChars + 1, L'\0');
  const Utf8Conversions utf8;
  constexpr std::size_t kLargestBuffer = 1u << 20;
  while (true) {
    va_list copy;
    va_copy(copy, args);
    const int written = std::vswprintf(buffer.data(), buffer.size(), format, copy);
    va_end(copy);
    if (written >= 0) {
      std::wstring text(buffer.data(), static_cast<std::size_t>(written));
      if (text.size() > kMaxMessageChars) text.resize(kMaxMessageChars);
      return text;
    }
    if (buffer.size() >= kLargestBuffer) break;
    buffer.assign(buffer.size() * 4, L'\0');
  }
  // A conversion that cannot be encoded, or an enormous text: show what was formatted.
  buffer.back() = L'\0';
  std::wstring text(buffer.data());
  if (text.size() > kMaxMessageChars) text.resize(kMaxMessageChars);
  return text;
}

}  // namespace pathora::internal
