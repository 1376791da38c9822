// The printf-style report function of the block file library. Text goes through a
// repeat filter to one process-wide report sink; with no sink installed nothing happens.
#pragma once

#include <string>

#define FILEIO_REPORT_API __attribute__((visibility("default")))

namespace report {

/// Receives every text that passes the repeat filter.
class IReportSink {
 public:
  virtual ~IReportSink() = default;
  virtual void Print(const std::string& text) = 0;
};

/// Installs the process-wide sink (null removes it) and resets the repeat filter.
/// The product installs none; tests and tools may.
FILEIO_REPORT_API void SetReportSink(IReportSink* sink);

}  // namespace report

/// Formats like printf and hands the text to the sink through the repeat filter; never throws.
FILEIO_REPORT_API void report_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// The same report function under the name the block file library calls.
FILEIO_REPORT_API void ReportPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
