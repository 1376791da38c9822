#include "numerics/text_writer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/base/c_locale.h"
#include "platform/base/text.h"
#include "numerics/internal/file_name.h"

ZORWriter::ZORWriter(const std::wstring& fileName, char separator) {
  fileName_ = platform::ToUtf8(fileName);
  file_ = openFile(fileName);
  if (!file_) throw ZORWriteOpenException(fileName_);
  separator_ = separator;
}

ZORWriter::~ZORWriter() {
  if (file_) std::fclose(file_);
}

FILE* ZORWriter::openFile(const std::wstring& fileName) {
  // A name without a UTF-8 form cannot be opened: its replacement text could truncate another file.
  if (!ZOR::internal::hasUtf8Form(fileName)) return nullptr;
  // Binary mode with explicit CR LF: the same bytes on every platform.
  return std::fopen(platform::ToUtf8(fileName).c_str(), "wb");
}

void ZORWriter::writeSeparator() {
  if (separator_ != 0) std::fputc(separator_, file_);
}

void ZORWriter::writeText(const std::string& text, int trimFlag) {
  if (trimFlag == 1) {
    ZORString s(text);
    s.trim(2);
    std::fwrite(s.text().data(), 1, s.text().size(), file_);
  } else {
    std::fwrite(text.data(), 1, text.size(), file_);
  }
  writeSeparator();
}

void ZORWriter::writeText(const char* text, int trimFlag) {
  writeText(std::string(text ? text : ""), trimFlag);
}

void ZORWriter::writeLong(long value) {
  std::fprintf(file_, "%li", value);
  writeSeparator();
}

void ZORWriter::writeNewlines(int count) {
  for (int i = 0; i < count; ++i) std::fputs("\r\n", file_);
}

std::string formatFixed(double value, long width, long precision) {
  platform::CLocaleScope c_locale;
  const int w = static_cast<int>(width), p = static_cast<int>(precision);
  char small[112];
  int n = std::snprintf(small, sizeof small, "%*.*f", w, p, value);
  if (n < 0) return std::string();
  if (n < static_cast<int>(sizeof small)) return std::string(small, n);
  // A very large value: sized buffer, written whole.
  std::vector<char> big(static_cast<size_t>(n) + 1);
  std::snprintf(big.data(), big.size(), "%*.*f", w, p, value);
  return std::string(big.data(), n);
}

std::string formatFixedInWidth(double value, int width, int precision) {
  for (int p = precision; p >= 0; --p) {
    std::string text = formatFixed(value, width, p);
    if (static_cast<int>(text.size()) <= width) return text;
  }
  platform::CLocaleScope c_locale;
  // Sized from the width: the padded exponent form is as wide as the column, whatever its width.
  std::vector<char> buffer(static_cast<size_t>(width > 0 ? width : 0) + 32);
  for (int p = precision < 17 ? precision : 17; p >= 0; --p) {
    int n = std::snprintf(buffer.data(), buffer.size(), "%*.*e", width, p, value);
    // Rounding near the largest double can round up past it: such a text would read back as infinity.
    if (n >= 0 && n <= width && static_cast<size_t>(n) < buffer.size() &&
        (!std::isfinite(value) || std::isfinite(std::strtod(buffer.data(), nullptr))))
      return std::string(buffer.data(), n);
  }
  int n = std::snprintf(buffer.data(), buffer.size(), "%.0e", value);
  return std::string(buffer.data(), n > 0 && static_cast<size_t>(n) < buffer.size() ? n : 0);
}
