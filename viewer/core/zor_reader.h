// Field reader, read errors and log of the response-surface viewer.
// The reader delivers a text file line by line and splits lines into separated fields;
// every problem leaves it as a ZORException that names the file, line and column.
#pragma once

#include <QObject>
#include <QString>
#include <cstdio>
#include <string>
#include <string_view>

namespace plenaro {

/// Base of every read error; carries a code and a finished message text (at most 255 characters).
class ZORException {
 public:
  explicit ZORException(int code = 2) : code(code) {}
  virtual ~ZORException() = default;
  /// Formats the message printf-style, cut to 255 characters.
  virtual void setMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));

  int code;
  std::string message;
};

/// A field reached the reader's maximum length (code 3).
class ZOROverflow : public ZORException {
 public:
  ZOROverflow() : ZORException(3) {}
};

/// Base of the read errors proper.
class ZORReadException : public ZORException {
 public:
  using ZORException::ZORException;
  /// Fills the standard text: subject, file, line and 1-based column where the field starts.
  virtual void setReadError(const char* subject, const std::string& file, long line, int column);
};

class ZORReadOpenException : public ZORReadException {
 public:
  ZORReadOpenException() : ZORReadException(20) {}
};
class ZORReadCloseException : public ZORReadException {
 public:
  ZORReadCloseException() : ZORReadException(21) {}
};
class ZORReadSeparatorException : public ZORReadException {
 public:
  ZORReadSeparatorException() : ZORReadException(30) {}
};
class ZORReadDoubleException : public ZORReadException {
 public:
  ZORReadDoubleException() : ZORReadException(31) {}
};
class ZORReadLongException : public ZORReadException {
 public:
  ZORReadLongException() : ZORReadException(31) {}
};
class ZORReadStringException : public ZORReadException {
 public:
  ZORReadStringException() : ZORReadException(33) {}
};

/// Line and field reader over one text file. CR LF and LF line ends are both accepted.
class ZORReader {
 public:
  static constexpr int kBufferSize = 10240;

  /// Opens the file; throws ZORReadOpenException when it cannot be opened.
  ZORReader(const std::wstring& fileName, bool skipComments = true, char separator = ';');
  ~ZORReader();
  ZORReader(const ZORReader&) = delete;
  ZORReader& operator=(const ZORReader&) = delete;

  /// Reads the next line (comment and empty lines passed over when skipping); false at the end.
  bool nextLine();
  /// Required string field from the current column; empty or blank fields are read errors.
  std::string readString();
  /// Required real field: one number between spaces, else a read error.
  double readDouble();
  /// Required integer field: one base-10 number between spaces, else a read error.
  int readInt();
  /// The separator for the following fields; '\0' reads to the line end.
  void setSeparator(char separator) { separator_ = separator; }

  /// The file name in UTF-8.
  const std::string& fileName() const { return fileName_; }
  /// Lines read so far, skipped lines included.
  long lineNumber() const { return lineNumber_; }
  /// 1-based column of the next field.
  int column() const { return column_ + 1; }
  /// The current line without its line end.
  const std::string& line() const { return line_; }
  /// The current line's text up to the first ';' (or its end).
  std::string_view firstField() const;
  /// Whether the current line's first field begins with prefix.
  bool startsWith(std::string_view prefix) const;
  /// Closes the file; throws ZORReadCloseException when closing fails.
  void close();

 private:
  bool readRawLine();
  std::string readField(int& startColumn);

  std::string fileName_;
  std::FILE* file_ = nullptr;
  std::string line_;
  long lineNumber_ = 0;
  int column_ = 0;
  char separator_;
  bool skip_;
};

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
