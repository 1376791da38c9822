// Progress and trace output of the compact-model numerics: a small log class family with
// message categories, one process-wide sink, and the short-text formatting the numerics use.
#pragma once
#include <cstdarg>
#include <string>

#define ZOR_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))

/// A log that receives finished texts; subclasses decide where they go by overriding write.
class ZORLog {
 public:
  ZORLog() = default;
  virtual ~ZORLog();
  ZORLog(const ZORLog&) = default;
  ZORLog& operator=(const ZORLog&) = default;

  /// Receives one finished text; the base class drops it.
  virtual void write(std::string text);
  /// Passes the text unchanged to write.
  virtual void message(std::string text);
  /// Writes the text with "Warning: " in front unless it is empty or begins with a newline.
  virtual void warning(std::string text);
  /// Writes the text with "Error: " in front unless it is empty or begins with a newline.
  virtual void error(std::string text);

  /// Formats and sends the text to message (and to the chained log) when category shares a bit with mask.
  void print(int category, const char* format, ...) ZOR_PRINTF(3, 4);
  /// Formats and sends the text to message (and to the chained log) whatever the category.
  void printAlways(const char* format, ...) ZOR_PRINTF(2, 3);

  ZORLog* next = nullptr;  ///< chained log, not owned; also receives print and printAlways texts
  int mask = 0;            ///< categories that print lets through

 private:
  void deliver(const std::string& text);
};

/// A log that keeps the last text written to it; also a formatting buffer and blank test for fields.
class ZORString : public ZORLog {
 public:
  ZORString() = default;
  explicit ZORString(std::string text) : text_(std::move(text)) {}
  void write(std::string text) override;
  /// The text last written.
  const std::string& text() const { return text_; }
  /// True when the text is empty or consists of blanks (" ") only; a tab is not blank.
  bool isBlank() const;
  /// Removes blanks: mode 0 leading, 1 trailing, 2 both; any other mode changes nothing.
  void trim(int mode);

 private:
  std::string text_;
};

/// printf-style formatting into at most 255 characters (longer results are cut), independent of the locale.
std::string formatText(const char* format, ...) ZOR_PRINTF(1, 2);
/// The same with an argument list.
std::string formatTextV(const char* format, va_list args);

/// Categories that zorPrint lets through; 0 at start.
extern int zorLogMask;
/// The log that zorPrint and zorPrintAlways write to (not owned); none at start.
extern ZORLog* zorLogSink;
/// Value of ZOR_LOG_LEVEL read once at load (atoi semantics; 0 when unset).
extern int zorLogLevel;

/// Reads ZOR_LOG_LEVEL now, as the load-time initialisation of zorLogLevel does.
int zorLogLevelFromEnvironment();

/// Sends a formatted text to the sink when category shares a bit with zorLogMask (and the sink's own mask).
void zorPrint(int category, const char* format, ...) ZOR_PRINTF(2, 3);
/// Sends a formatted text to the sink whatever the categories.
void zorPrintAlways(const char* format, ...) ZOR_PRINTF(1, 2);

/// Message categories of the numerics.
namespace ZOR::LogCategory {
inline constexpr int kLocalSearch = 1;
inline constexpr int kLpErrors = 4;
inline constexpr int kMatrix = 8;
inline constexpr int kGlobalSearch = 32;
inline constexpr int kDesignSpace = 256;
inline constexpr int kBuilder = 512;
inline constexpr int kRegression = 1024;
inline constexpr int kKriging = 2048;
}  // namespace ZOR::LogCategory
