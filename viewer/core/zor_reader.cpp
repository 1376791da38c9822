/*
 * Strips carriage returns from the ends of the lines read, and formats messages and warnings for a
 * log and the one chained directly after it. Text posted without naming a log goes to the
 * process-wide one and is dropped while none is set.
 */
#include "viewer/core/zor_reader.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

namespace plenaro {
namespace {

// Every text of the log is formatted as the library formats its own: at most 255 characters.
std::string formatV(const char* format, va_list args) { return ::formatTextV(format, args); }

// Never deleted here: whoever sets it keeps the log alive until another log or null replaces it.
ZORLog* g_processLog = nullptr;

}  // namespace

bool ViewerReader::nextLine() {
  for (;;) {
    if (!ZORReader::nextLine()) return false;
    const size_t length = strnlen(line_.data(), line_.size());
    const bool lineEnd = length > 0 && line_[length - 1] == '\n';
    const size_t end = lineEnd ? length - 1 : length;
    size_t kept = end;
    while (kept > 0 && line_[kept - 1] == '\r') --kept;
    // For "ab\r\r\n" length is 5, end 4 and kept 2: the newline moves to index 2, and indices 3
    // and 4 are cleared so that nothing stale follows it.
    if (kept != end) {
      line_[kept] = lineEnd ? '\n' : '\0';
      std::fill(line_.begin() + static_cast<long>(kept) + 1, line_.begin() + static_cast<long>(length), '\0');
      // Only now does a line of carriage returns show itself as empty.
      if (skip_ && isEmptyLine()) continue;
    }
    return true;
  }
}

void ZORLogSignal::write(std::string text) { emit logString(QString::fromStdString(text)); }

ZORLog* processLog() { return g_processLog; }
void setProcessLog(ZORLog* log) { g_processLog = log; }

void postMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = formatV(format, args);
  va_end(args);
  // Passing the finished text through "%s" keeps a percent sign in it from being formatted a
  // second time.
  if (g_processLog) sendMessage(g_processLog, "%s", text.c_str());
}

void postWarning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = formatV(format, args);
  va_end(args);
  if (g_processLog) sendWarning(g_processLog, "%s", text.c_str());
}

// log is used unchecked, so it must not be null.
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
