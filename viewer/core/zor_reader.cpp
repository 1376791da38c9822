#include "viewer/core/zor_reader.h"

#include <cstdarg>
#include <string_view>

namespace plenaro {
namespace {

// Every text of the log is formatted as the library formats its own: at most 255 characters.
std::string formatV(const char* format, va_list args) { return ::formatTextV(format, args); }

bool isBlankText(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

ZORLog* g_processLog = nullptr;

}  // namespace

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
