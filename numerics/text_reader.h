// Reader of the numerics' separator-based text files: line by line, each line cut into fields
// at a one-character separator, every problem reported as a ZORException naming file, line and column.
// Both LF and CR LF line ends are accepted; numbers are parsed independently of the locale.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "numerics/zor_exception.h"

/// Reads one text file front to back, field by field.
class ZORReader {
 public:
  /// The longest field; also the smallest size of the line buffer.
  static constexpr int kBufferSize = 10240;
  /// A line longer than this is refused with ZOROverflow naming the line (a file that is no text file).
  static constexpr size_t kMaxLineLength = size_t{64} << 20;

  /// Opens the file (ZORReadOpenException when it cannot be opened); separator 0 means fields end at line
  /// ends.
  ZORReader(const std::wstring& fileName, bool skipEmptyAndCommentLines, char separator);
  /// The model files' form: empty and comment lines skipped, ";" as separator.
  explicit ZORReader(const std::wstring& fileName);
  /// Closes the file; a failure to close is not reported here.
  virtual ~ZORReader();
  ZORReader(const ZORReader&) = delete;
  ZORReader& operator=(const ZORReader&) = delete;

  /// Opens the file for reading and resets the line count; std::range_error ("bad conversion") when the
  /// name has no UTF-8 form.
  virtual void open(const std::wstring& fileName);
  /// Closes the file; ZORReadCloseException when closing failed.
  virtual void close();
  /// True when the character at the column ends a field (newline, separator or end of text).
  virtual bool isFieldEnd();
  /// True when the current line is empty.
  virtual bool isEmptyLine();
  /// True when the current line begins with "#".
  virtual bool isCommentLine();
  /// Reads the next line whole, however long (skipping empty and comment lines when asked); false at the
  /// end of the file. ZOROverflow, naming the line, for a line longer than kMaxLineLength.
  virtual bool nextLine();

  /// Reads the next field; returns the characters consumed, the separator included.
  int readField();
  /// Next field as a real number; an empty or blank field gives the default (an error when required).
  double readDouble(int required, double defaultValue, int* missing);
  double readDouble() { return readDouble(1, 0.0, nullptr); }
  /// Next field as an integer in base 10, saturated to the range of int.
  int readInt(int required, int defaultValue, int* missing);
  int readInt() { return readInt(1, 0, nullptr); }
  /// Next field as text, unchanged; an empty or blank field gives the default (an error when required).
  std::string readString(int required, const std::string& defaultValue, int* missing);
  std::string readString() { return readString(1, std::string(), nullptr); }

  /// The file name in UTF-8.
  const std::string& fileName() const { return fileName_; }
  /// Lines read so far, skipped lines included (1 for the first line).
  int lineNumber() const { return lineNumber_; }
  /// The 1-based position of the next character to read.
  int column() const { return column_ + 1; }
  /// The separator; may be changed between reads.
  char separator() const { return separator_; }
  void setSeparator(char separator) { separator_ = separator; }
  /// The current line without its line end (empty before the first line).
  std::string line() const;
  /// The last field read.
  std::string field() const { return std::string(field_.data(), fieldLength_); }

 protected:
  std::string fileName_;
  FILE* file_ = nullptr;
  std::vector<char> line_;
  int lineNumber_ = 0;
  int column_ = 0;
  char separator_ = 0;
  std::vector<char> field_;
  int fieldLength_ = 0;
  bool skip_ = false;

 private:
  int fieldStart_ = 0;
};
