// The viewer's message path: the Qt log view's sink, the process log that the main window sets and
// the posting functions every part of the viewer uses. The log classes, the field reader and its
// ZORException family are the compact-model library's own (numerics).
#pragma once

#include <QObject>
#include <QString>
#include <string>

#include "numerics/text_reader.h"
#include "numerics/zor_log.h"

namespace plenaro {

// The log classes are the compact-model library's own.
using ::ZORLog;
using ::ZORString;

/// The library's field reader as the viewer reads its files: a run of carriage returns
/// before a line end belongs to the line end (a text that went through more than one
/// text-mode copy), so a line "Bounds\r\r\n" reads as "Bounds" and "\r\r\n" as an empty line.
class ViewerReader : public ::ZORReader {
 public:
  using ::ZORReader::ZORReader;
  bool nextLine() override;
};

/// Turns log text into the Qt signal logString for the main window's log view.
class ZORLogSignal : public QObject, public ZORLog {
  Q_OBJECT
 public:
  using QObject::QObject;
  void write(std::string text) override;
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
