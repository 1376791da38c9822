// The viewer's message path: the log classes, the process log that the main window sets and the
// posting functions every part of the viewer uses. The field reader and its ZORException family are
// the compact-model library's own (study/numerics), included here for the viewer's file readers.
#pragma once

#include <QObject>
#include <QString>
#include <string>

#include "study/numerics/text_reader.h"

namespace plenaro {

/// Receiver of the viewer's messages; a further log may be chained through next.
class ZORLog {
 public:
  virtual ~ZORLog() = default;
  /// Receives one finished text; does nothing here.
  virtual void write(const std::string& text);
  /// Passes a plain message on to write.
  virtual void message(const std::string& text);
  /// Prefixes "Warning: " unless the text is empty or begins with a line break.
  virtual void warning(const std::string& text);
  /// Prefixes "Error: " unless the text is empty or begins with a line break.
  virtual void error(const std::string& text);

  ZORLog* next = nullptr;
};

/// Keeps the last text written to it.
class ZORString : public ZORLog {
 public:
  void write(const std::string& t) override { text = t; }
  /// True when the text is empty or holds only spaces.
  bool isBlank() const;
  std::string text;
};

/// Turns log text into the Qt signal logString for the main window's log view.
class ZORLogSignal : public QObject, public ZORLog {
  Q_OBJECT
 public:
  using QObject::QObject;
  void write(const std::string& text) override;
 signals:
  void logString(QString text);
};

/// The log that receives the viewer's messages; null until the main window sets it.
ZORLog* processLog();
/// Sets the process log (null: messages are dropped).
void setProcessLog(ZORLog* log);

/// Formats (at most 255 characters) and sends a plain message to the process log.
void postMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Formats (at most 255 characters) and sends a warning to the process log.
void postWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Formats and sends a message to log and its next log.
void sendMessage(ZORLog* log, const char* format, ...) __attribute__((format(printf, 2, 3)));
/// Formats and sends a warning to log and its next log.
void sendWarning(ZORLog* log, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace plenaro
