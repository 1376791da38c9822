#include "viewer/core/zor_reader.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>

namespace plenaro {
namespace {

// Every text of the reader and the log is formatted into a 256-byte buffer.
std::string formatV(const char* format, va_list args) {
  char buffer[256];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  return buffer;
}

bool isBlankText(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

ZORLog* g_processLog = nullptr;

}  // namespace

void ZORException::setMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  message = formatV(format, args);
  va_end(args);
}

void ZORReadException::setReadError(const char* subject, const std::string& file, long line, int column) {
  setMessage("%s was expected in file %s, line %ld and column %d. \n", subject, file.c_str(), line, column);
}

ZORReader::ZORReader(const std::wstring& fileName, bool skipComments, char separator)
    : fileName_(QString::fromStdWString(fileName).toStdString()), separator_(separator), skip_(skipComments) {
  file_ = std::fopen(fileName_.c_str(), "rb");
  if (!file_) {
    ZORReadOpenException e;
    e.setMessage("The file %s cannot be opened.\n", fileName_.c_str());
    throw e;
  }
}

ZORReader::~ZORReader() {
  // A failing close cannot be reported from here; it must not throw.
  if (file_) std::fclose(file_);
}

void ZORReader::close() {
  if (!file_) return;
  const int rc = std::fclose(file_);
  file_ = nullptr;
  if (rc != 0) {
    ZORReadCloseException e;
    e.setMessage("The file %s cannot be closed.\n", fileName_.c_str());
    throw e;
  }
}

// One piece of at most kBufferSize - 1 characters including the line end; a longer
// line arrives in pieces, as a fixed line buffer delivers it.
bool ZORReader::readRawLine() {
  line_.clear();
  if (!file_) return false;
  int c = std::getc(file_);
  if (c == EOF) return false;
  while (c != EOF) {
    if (c == '\r') {
      const int d = std::getc(file_);
      if (d == '\n') break;  // text-mode line end
      if (d != EOF) std::ungetc(d, file_);
    } else if (c == '\n') {
      break;
    }
    line_.push_back(static_cast<char>(c));
    if (static_cast<int>(line_.size()) >= kBufferSize - 1) break;
    c = std::getc(file_);
  }
  return true;
}

bool ZORReader::nextLine() {
  for (;;) {
    if (!readRawLine()) return false;
    ++lineNumber_;
    column_ = 0;
    if (!skip_) return true;
    if (line_.empty() || line_[0] == '#') continue;
    return true;
  }
}

std::string_view ZORReader::firstField() const {
  const std::string_view text(line_);
  return text.substr(0, text.find(';'));
}

bool ZORReader::startsWith(std::string_view prefix) const {
  return firstField().substr(0, prefix.size()) == prefix;
}

std::string ZORReader::readField(int& startColumn) {
  startColumn = column_ + 1;
  std::string field;
  const int size = static_cast<int>(line_.size());
  while (column_ < size && (separator_ == '\0' || line_[column_] != separator_)) {
    field.push_back(line_[column_++]);
    if (static_cast<int>(field.size()) >= kBufferSize) {
      ZOROverflow e;
      e.setMessage("File %s: at line %ld, column %d the maximum field length of %d is exceeded. \n",
                   fileName_.c_str(), lineNumber_, column_ + 1, kBufferSize);
      throw e;
    }
  }
  if (column_ < size && separator_ != '\0' && line_[column_] == separator_) ++column_;
  return field;
}

std::string ZORReader::readString() {
  int start = 0;
  std::string field = readField(start);
  if (!field.empty() && isBlankText(field)) std::fputs("Oops \n", stdout);  // the library's own trace
  if (isBlankText(field)) {
    ZORReadStringException e;
    e.setReadError("A non-optional string", fileName_, lineNumber_, start);
    throw e;
  }
  return field;
}

double ZORReader::readDouble() {
  int start = 0;
  const std::string field = readField(start);
  ZORReadDoubleException e;
  e.setReadError("A non-optional real number ", fileName_, lineNumber_, start);
  if (isBlankText(field)) throw e;
  char* end = nullptr;
  const double value = std::strtod(field.c_str(), &end);
  if (end == field.c_str() || !isBlankText(end)) throw e;
  return value;
}

int ZORReader::readInt() {
  int start = 0;
  const std::string field = readField(start);
  ZORReadLongException e;
  e.setReadError("A non-optional integer", fileName_, lineNumber_, start);
  if (isBlankText(field)) throw e;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(field.c_str(), &end, 10);
  if (end == field.c_str() || !isBlankText(end) || errno == ERANGE || value < INT_MIN || value > INT_MAX)
    throw e;
  return static_cast<int>(value);
}

void ZORLog::write(const std::string&) {}
void ZORLog::message(const std::string& text) { write(text); }
void ZORLog::warning(const std::string& text) {
  write(text.empty() || text[0] == '\n' ? text : "Warning: " + text);
}
void ZORLog::error(const std::string& text) {
  write(text.empty() || text[0] == '\n' ? text : "Error: " + text);
}

bool ZORString::isBlank() const { return isBlankText(text); }

void ZORLogSignal::write(const std::string& text) { emit logString(QString::fromStdString(text)); }

ZORLog* processLog() { return g_processLog; }
void setProcessLog(ZORLog* log) { g_processLog = log; }

void postMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = formatV(format, args);
  va_end(args);
  if (g_processLog) sendMessage(g_processLog, "%s", text.c_str());
}

void postWarning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = formatV(format, args);
  va_end(args);
  if (g_processLog) sendWarning(g_processLog, "%s", text.c_str());
}

void sendMessage(ZORLog* log, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = formatV(format, args);
  va_end(args);
  log->message(text);
  if (log->next) log->next->message(text);
}

void sendWarning(ZORLog* log, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = formatV(format, args);
  va_end(args);
  log->warning(text);
  if (log->next) log->next->warning(text);
}

}  // namespace plenaro
