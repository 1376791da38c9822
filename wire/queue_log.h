// The queue program's own log: one file in the temporary folder, a time-stamped line per event
// and a block per program run; the solver monitor's start; the project configuration search.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/base/guid.h"

namespace calvora {

class queue_log {
 public:
  /// Opens "calvora.log" in `folder` (empty: the temporary folder): appended to below 1 MiB,
  /// started afresh from 1 MiB; a file held by another running queue gives a random name.
  /// Writes the opening block line.
  static void open(const std::filesystem::path& folder = {});
  /// Writes the closing block line and closes the file.
  static void close();
  /// The file being written; empty when logging is off.
  static std::filesystem::path file();
  /// One line: a tab, the local time in brackets, a blank, the text, CR LF.
  static void line(const std::wstring& text);
  static void line(const std::string& utf8);
};

/// Builds a line from parts and writes it when it goes out of scope.
class log_line {
 public:
  log_line() = default;
  ~log_line();
  log_line(const log_line&) = delete;
  log_line& operator=(const log_line&) = delete;
  log_line& operator<<(const std::wstring& s);
  log_line& operator<<(const wchar_t* s);
  log_line& operator<<(const std::string& s);
  log_line& operator<<(const char* s);
  log_line& operator<<(long long v);
  log_line& operator<<(const GUID& g);  // braced, lower case

 private:
  std::wstring text_;
};

/// GUID as lower-case text, with or without braces.
std::wstring guid_text(const GUID& g, bool braces);

/// A started solver monitor; ending it or letting it run never leaves a zombie behind.
class monitor_process {
 public:
  explicit monitor_process(pid_t pid);
  ~monitor_process();
  monitor_process(const monitor_process&) = delete;
  monitor_process& operator=(const monitor_process&) = delete;
  pid_t pid() const { return pid_; }
  /// Ends the monitor unless it has ended already.
  void terminate();
  bool exited() const;

 private:
  struct state;
  pid_t pid_;
  std::shared_ptr<state> state_;
};

/// Starts the platform folder's "qj_monitor" with the arguments /config:"<config>",
/// /host:<host>, /port:<port> and /guid:<braced upper-case GUID>; null when it cannot start.
std::shared_ptr<monitor_process> start_solver_monitor(const std::wstring& host, int port, const GUID& guid,
                                                      const std::wstring& config);
/// The same with the program given.
std::shared_ptr<monitor_process> start_solver_monitor_at(const std::filesystem::path& program,
                                                         const std::wstring& host, int port, const GUID& guid,
                                                         const std::wstring& config);
/// The first regular file of the folder whose extension is exactly ".xmlconfig", in name order.
bool find_project_config(const std::wstring& folder, std::wstring& out);

}  // namespace calvora
