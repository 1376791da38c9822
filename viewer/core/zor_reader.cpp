#include "viewer/core/zor_reader.h"

#include <cstdarg>

namespace plenaro {
namespace {

// Every text of the log is formatted as the library formats its own: at most 255 characters.
std::string formatV(const char* format, va_list args) { return ::formatTextV(format, args); }

ZORLog* g_processLog = nullptr;

}  // namespace

void ZORLogSignal::write(std::string text) { emit logString(QString::fromStdString(text)); }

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
