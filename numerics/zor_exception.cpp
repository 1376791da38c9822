#include "numerics/zor_exception.h"

#include <cstdarg>

void ZORException::setMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  message = formatTextV(format, args);
  va_end(args);
}

ZOROverflow::ZOROverflow(const std::string& fileName, long line, int column, int maxLength)
    : ZORException(3) {
  setMessage("File %s: at line %ld, column %d the maximum field length of %d is exceeded. \n",
             fileName.c_str(), line, column, maxLength);
}

void ZORReadException::setReadError(const std::string& what, const std::string& fileName, int line,
                                    int column) {
  setMessage("%s was expected in file %s, line %d and column %d. \n", what.c_str(), fileName.c_str(), line,
             column);
}

ZORReadOpenException::ZORReadOpenException(const std::string& fileName) : ZORReadException(20) {
  setMessage("The file %s cannot be opened.\n", fileName.c_str());
}

ZORReadCloseException::ZORReadCloseException(const std::string& fileName) : ZORReadException(21) {
  setMessage("The file %s cannot be closed.\n", fileName.c_str());
}

ZORReadSeparatorException::ZORReadSeparatorException(char separator, const std::string& fileName, int line,
                                                     int column)
    : ZORReadException(30) {
  setReadError(std::string("The separator ") + separator, fileName, line, column);
}

namespace {
std::string withLength(std::string what, int length) {
  if (length != 0) what += " of length " + std::to_string(length);
  return what;
}
}  // namespace

ZORReadDoubleException::ZORReadDoubleException(const std::string& fileName, bool required, int length,
                                               int line, int column)
    : ZORReadException(31) {
  setReadError(withLength(required ? "A non-optional real number " : "An optional real number", length),
               fileName, line, column);
}

ZORReadLongException::ZORReadLongException(const std::string& fileName, bool required, int length, int line,
                                           int column)
    : ZORReadException(31) {
  setReadError(withLength(required ? "A non-optional integer" : "An optional integer", length), fileName,
               line, column);
}

ZORReadStringException::ZORReadStringException(const std::string& fileName, bool required, int length,
                                               int line, int column)
    : ZORReadException(33) {
  setReadError(withLength(required ? "A non-optional string" : "An optional string", length), fileName, line,
               column);
}

ZORWriteOpenException::ZORWriteOpenException(const std::string& fileName) : ZORWriteException(2) {
  setMessage("The file %s cannot be opened. \n", fileName.c_str());
}

ZOR::ZORRegressionError::ZORRegressionError(const std::string& text) : ZORException(2) {
  setMessage("%s", text.c_str());
}
