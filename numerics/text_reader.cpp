#include "numerics/text_reader.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/base/c_locale.h"
#include "platform/base/text.h"
#include "numerics/internal/file_name.h"

ZORReader::ZORReader(const std::wstring& fileName, bool skipEmptyAndCommentLines, char separator) {
  open(fileName);
  line_.assign(kBufferSize, '\0');
  field_.assign(kBufferSize + 1, '\0');
  skip_ = skipEmptyAndCommentLines;
  separator_ = separator;
}

ZORReader::ZORReader(const std::wstring& fileName) : ZORReader(fileName, true, ';') {}

ZORReader::~ZORReader() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void ZORReader::open(const std::wstring& fileName) {
  if (!ZOR::internal::hasUtf8Form(fileName)) throw std::range_error("bad conversion");
  fileName_ = platform::ToUtf8(fileName);
  // Binary mode: line ends are normalised by nextLine, so LF and CR LF files read alike.
  file_ = std::fopen(fileName_.c_str(), "rb");
  if (!file_) throw ZORReadOpenException(fileName_);
  lineNumber_ = 0;
}

void ZORReader::close() {
  if (!file_) {
    fileName_.clear();
    return;
  }
  int rc = std::fclose(file_);
  file_ = nullptr;
  if (rc != 0) throw ZORReadCloseException(fileName_);
  fileName_.clear();
}

std::string ZORReader::line() const {
  std::string text(line_.data(), strnlen(line_.data(), line_.size()));
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

bool ZORReader::isFieldEnd() {
  char c = line_[column_];
  return c == '\n' || c == separator_ || c == '\0';
}

bool ZORReader::isEmptyLine() { return line_[0] == '\n' || line_[0] == '\0'; }

bool ZORReader::isCommentLine() { return line_[0] == '#'; }

bool ZORReader::nextLine() {
  for (;;) {
    if (!file_) return false;
    // The whole line, however long: a line read in pieces would give the rest of a long comment back
    // as data lines.
    std::string text;
    char piece[kBufferSize];
    bool any = false;
    while (std::fgets(piece, kBufferSize, file_)) {
      any = true;
      text.append(piece, std::strlen(piece));
      if (!text.empty() && text.back() == '\n') break;
      if (text.size() > kMaxLineLength) {
        ++lineNumber_;
        throw ZOROverflow(fileName_, lineNumber_, static_cast<int>(kMaxLineLength) + 1,
                          static_cast<int>(kMaxLineLength));
      }
    }
    if (!any) return false;
    // CR LF becomes LF, and so does a CR that ends the file.
    if (text.size() >= 2 && text[text.size() - 2] == '\r' && text.back() == '\n') {
      text.erase(text.size() - 2, 1);
    } else if (!text.empty() && text.back() == '\r') {
      text.back() = '\n';
    }
    // The buffer keeps at least its old size and always ends in a zero after the text.
    line_.assign(std::max<size_t>(kBufferSize, text.size() + 1), '\0');
    std::memcpy(line_.data(), text.data(), text.size());
    ++lineNumber_;
    column_ = 0;
    if (skip_ && (isEmptyLine() || isCommentLine())) continue;
    return true;
  }
}

int ZORReader::readField() {
  fieldStart_ = column_;
  fieldLength_ = 0;
  for (;;) {
    // The end of the line buffer ends a field too, whatever a subclass's field-end test says;
    // checked first so that the test never looks past the buffer.
    if (fieldLength_ >= kBufferSize || column_ >= static_cast<int>(line_.size()))
      throw ZOROverflow(fileName_, lineNumber_, column_ + 1, kBufferSize);
    if (isFieldEnd()) break;
    field_[fieldLength_++] = line_[column_++];
  }
  field_[fieldLength_] = '\0';
  char c = line_[column_];
  if (c == '\n' || c == '\0' || separator_ == 0) {
    // the line end is never consumed
  } else if (c == separator_) {
    ++column_;
  } else {
    throw ZORReadSeparatorException(separator_, fileName_, lineNumber_, fieldStart_ + 1);
  }
  return column_ - fieldStart_;
}

namespace {
bool isBlankText(const char* text) {
  for (; *text; ++text)
    if (*text != ' ') return false;
  return true;
}
}  // namespace

namespace {
// A number field is acceptable when it is blank and optional, or when only blanks follow the
// number that parse reads (parse sets end past the number, or to text when there is none).
template <typename Parse>
bool isAcceptableNumberField(const char* text, int required, Parse parse) {
  if (isBlankText(text)) return !required;
  char* end = nullptr;
  parse(text, &end);
  return end != text && isBlankText(end);
}
}  // namespace

double ZORReader::readDouble(int required, double defaultValue, int* missing) {
  readField();
  if (missing) *missing = fieldLength_ == 0 ? 1 : 0;
  double result = defaultValue;
  const bool acceptable = isAcceptableNumberField(field_.data(), required, [&](const char* text, char** end) {
    platform::CLocaleScope c_locale;
    result = std::strtod(text, end);
  });
  if (!acceptable) throw ZORReadDoubleException(fileName_, required != 0, 0, lineNumber_, fieldStart_ + 1);
  return result;
}

int ZORReader::readInt(int required, int defaultValue, int* missing) {
  readField();
  if (missing) *missing = fieldLength_ == 0 ? 1 : 0;
  int result = defaultValue;
  const bool acceptable = isAcceptableNumberField(field_.data(), required, [&](const char* text, char** end) {
    long value = std::strtol(text, end, 10);
    // long may be wider than int: saturate at the limits of int, as strtol does at its own.
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    result = static_cast<int>(value);
  });
  if (!acceptable) throw ZORReadLongException(fileName_, required != 0, 0, lineNumber_, fieldStart_ + 1);
  return result;
}

std::string ZORReader::readString(int required, const std::string& defaultValue, int* missing) {
  readField();
  if (missing) *missing = fieldLength_ == 0 ? 1 : 0;
  if (!isBlankText(field_.data())) return std::string(field_.data(), fieldLength_);
  if (fieldLength_ > 0) {
    std::fputs("Oops \n", stdout);
    std::fflush(stdout);
  }
  if (required) throw ZORReadStringException(fileName_, true, 0, lineNumber_, fieldStart_ + 1);
  return defaultValue;
}
