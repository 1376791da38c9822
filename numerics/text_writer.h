// Writer of the numerics' text files (the model file body): items one after another, an
// optional separator after each, and explicit CR LF line ends so the bytes are the same on
// every platform. Numbers are formatted independently of the process locale.
#pragma once
#include <cstdio>
#include <string>

#include "numerics/zor_exception.h"

/// Writes items and line ends to one file; the file is closed by the destructor.
class ZORWriter {
 public:
  /// Creates or truncates the file; ZORWriteOpenException (code 2) when it cannot be opened or its name
  /// has no UTF-8 form.
  ZORWriter(const std::wstring& fileName, char separator);
  ~ZORWriter();
  ZORWriter(const ZORWriter&) = delete;
  ZORWriter& operator=(const ZORWriter&) = delete;

  /// Opens the file for writing and returns the stream (the opening the constructor performs).
  virtual FILE* openFile(const std::wstring& fileName);
  /// Writes the text (trimmed of blanks at both ends when trimFlag is 1), then the separator.
  void writeText(const std::string& text, int trimFlag = 0);
  void writeText(const char* text, int trimFlag = 0);
  /// Writes a whole number in decimal, then the separator.
  void writeLong(long value);
  /// Writes count line ends (CR LF each).
  void writeNewlines(int count);

  const std::string& fileName() const { return fileName_; }

 private:
  void writeSeparator();

  std::string fileName_;
  FILE* file_ = nullptr;
  char separator_ = 0;
};

/// value in fixed notation with the given decimals, right-aligned in at least width characters;
/// a wider result is returned whole.
std::string formatFixed(double value, long width, long precision);

/// value in exactly width characters where possible: fixed notation with up to precision decimals,
/// fewer decimals when the number is too wide, then scientific notation; never wider than needed
/// to keep the value, so that a column of fixed width is not shifted.
std::string formatFixedInWidth(double value, int width, int precision);
