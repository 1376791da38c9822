// The product log: time-stamped lines with a level, appended to one file per process.
// Level 0 progress, 1 recoverable problem, 2 failure.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/base/export.h"

namespace platform {

enum LogLevel : int { kLogProgress = 0, kLogProblem = 1, kLogFailure = 2 };

/// Appends one line "YYYY-MM-DD hh:mm:ss.mmm [level] text" to the product log.
/// The file is TARNWELL_LOG_FILE when set, else "tarnwell.log" in the user's state folder;
/// QVD_DISABLE_ZNQ_LOG (any value) switches the file off for the process. Thread-safe; never throws.
PLATFORM_BASE_API void WriteProductLog(int level, std::wstring_view text);
PLATFORM_BASE_API void WriteProductLog(int level, std::string_view utf8);

/// Sends the log to a file of the caller's choice from now on (created with its folders);
/// an empty path returns to the default.
PLATFORM_BASE_API void SetProductLogFile(const std::string& path);
/// The file the next line goes to; empty when the log is switched off.
PLATFORM_BASE_API std::string ProductLogFile();

/// Observer that sees every line (level and text) before it is written; tests capture with it.
using ProductLogObserver = std::function<void(int level, const std::wstring& text)>;
/// Installs an observer (empty: none) and returns the previous one.
PLATFORM_BASE_API ProductLogObserver SetProductLogObserver(ProductLogObserver observer);

}  // namespace platform
