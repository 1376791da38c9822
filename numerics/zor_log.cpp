#include "numerics/zor_log.h"

#include <cstdio>
#include <cstdlib>

#include "platform/base/c_locale.h"

int zorLogMask = 0;
ZORLog* zorLogSink = nullptr;
int zorLogLevel = zorLogLevelFromEnvironment();

int zorLogLevelFromEnvironment() {
  const char* value = std::getenv("ZOR_LOG_LEVEL");
  if (!value) return 0;
  // atoi semantics, but saturating instead of undefined on overflow.
  char* end = nullptr;
  long parsed = std::strtol(value, &end, 10);
  if (parsed > 2147483647L) return 2147483647;
  if (parsed < -2147483647L - 1) return -2147483647 - 1;
  return static_cast<int>(parsed);
}

std::string formatTextV(const char* format, va_list args) {
  platform::CLocaleScope c_locale;
  char buffer[256];
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (n < 0) return std::string();
  return std::string(buffer);
}

std::string formatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = formatTextV(format, args);
  va_end(args);
  return text;
}

ZORLog::~ZORLog() { next = nullptr; }

void ZORLog::write(std::string) {}

void ZORLog::message(std::string text) { write(std::move(text)); }

void ZORLog::warning(std::string text) {
  if (!text.empty() && text[0] != '\n') text = "Warning: " + text;
  write(std::move(text));
}

void ZORLog::error(std::string text) {
  if (!text.empty() && text[0] != '\n') text = "Error: " + text;
  write(std::move(text));
}

void ZORLog::deliver(const std::string& text) {
  message(text);
  if (next) next->message(text);
}

void ZORLog::print(int category, const char* format, ...) {
  if ((category & mask) == 0) return;
  va_list args;
  va_start(args, format);
  std::string text = formatTextV(format, args);
  va_end(args);
  deliver(text);
}

void ZORLog::printAlways(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = formatTextV(format, args);
  va_end(args);
  deliver(text);
}

void ZORString::write(std::string text) { text_ = std::move(text); }

bool ZORString::isBlank() const { return text_.find_first_not_of(' ') == std::string::npos; }

void ZORString::trim(int mode) {
  if (mode < 0 || mode > 2) return;
  if (mode == 0 || mode == 2) {
    size_t first = text_.find_first_not_of(' ');
    text_.erase(0, first == std::string::npos ? text_.size() : first);
  }
  if (mode == 1 || mode == 2) {
    size_t last = text_.find_last_not_of(' ');
    text_.erase(last == std::string::npos ? 0 : last + 1);
  }
}

void zorPrint(int category, const char* format, ...) {
  if ((category & zorLogMask) == 0) return;
  va_list args;
  va_start(args, format);
  std::string text = formatTextV(format, args);
  va_end(args);
  if (zorLogSink) zorLogSink->print(category, "%s", text.c_str());
}

void zorPrintAlways(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = formatTextV(format, args);
  va_end(args);
  if (zorLogSink) zorLogSink->printAlways("%s", text.c_str());
}
