// The exception family of the compact-model numerics. None derives from std::exception:
// callers catch ZORException and show its message; code tells the kind of failure.
#pragma once
#include <string>

#include "numerics/zor_log.h"

/// Base of every exception of the numerics: a whole-number code and a message of at most 255 characters.
class ZORException {
 public:
  explicit ZORException(int code = 2) : code(code) {}
  virtual ~ZORException() = default;
  ZORException(const ZORException&) = default;
  ZORException& operator=(const ZORException&) = default;
  /// Replaces the message by the printf-style text (cut to 255 characters).
  virtual void setMessage(const char* format, ...) ZOR_PRINTF(2, 3);

  int code;
  std::string message;
};

/// A field of a text file reached the maximum field length (code 3).
class ZOROverflow : public ZORException {
 public:
  ZOROverflow(const std::string& fileName, long line, int column, int maxLength);
};

/// Base of the reader's failures; the message names file, line and column.
class ZORReadException : public ZORException {
 public:
  explicit ZORReadException(int code) : ZORException(code) {}
  /// Sets the read message: what-text, file name, line and 1-based column of the field.
  virtual void setReadError(const std::string& what, const std::string& fileName, int line, int column);
};

/// The file could not be opened for reading (code 20).
class ZORReadOpenException : public ZORReadException {
 public:
  explicit ZORReadOpenException(const std::string& fileName);
};

/// The file could not be closed (code 21).
class ZORReadCloseException : public ZORReadException {
 public:
  explicit ZORReadCloseException(const std::string& fileName);
};

/// A field did not end at the separator (code 30).
class ZORReadSeparatorException : public ZORReadException {
 public:
  ZORReadSeparatorException(char separator, const std::string& fileName, int line, int column);
};

/// A real-number field could not be read (code 31).
class ZORReadDoubleException : public ZORReadException {
 public:
  ZORReadDoubleException(const std::string& fileName, bool required, int length, int line, int column);
};

/// An integer field could not be read (code 31).
class ZORReadLongException : public ZORReadException {
 public:
  ZORReadLongException(const std::string& fileName, bool required, int length, int line, int column);
};

/// A string field was missing (code 33).
class ZORReadStringException : public ZORReadException {
 public:
  ZORReadStringException(const std::string& fileName, bool required, int length, int line, int column);
};

/// Base of the text writer's failures.
class ZORWriteException : public ZORException {
 public:
  explicit ZORWriteException(int code = 2) : ZORException(code) {}
};

/// The file could not be created for writing (code 2).
class ZORWriteOpenException : public ZORWriteException {
 public:
  explicit ZORWriteOpenException(const std::string& fileName);
};

namespace ZOR {
/// A regression could not be fitted (rank-deficient design matrix); code 2.
class ZORRegressionError : public ZORException {
 public:
  explicit ZORRegressionError(const std::string& text);
};
}  // namespace ZOR
