// The wrapper's process-wide solver log: single lines to the log file (UTF-8) and, with echo on,
// to the console. Each opening starts a file of its own in the folder given.
#pragma once

#include <boost/format.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>

#include "platform/base/text.h"

namespace kelvane {

class RomLog {
 public:
  static RomLog& instance();

  /// Closes a file left open by an earlier opening (with its closing lines) and starts a new
  /// one named prefix_YY_M_D_h_m_s.log in folder; a name already taken gets "_2", "_3", ... so
  /// no earlier log is overwritten. Returns false when the file cannot be created.
  bool open(const std::wstring& folder, const std::wstring& prefix, bool echo);
  void write(const std::wstring& text);
  void write(const std::string& utf8);

  /// printf-style directives of boost.format; a wrong number of arguments throws.
  template <class... A>
  void message(const std::string& format, const A&... args) {
    boost::format f(format);
    ((f % Arg(args)), ...);
    write(f.str());
  }

  /// Closing lines and close; called at process end and before a new opening.
  void finish();
  std::filesystem::path currentFile() const { return path_; }
  bool isOpen() const { return file_.is_open(); }

 private:
  RomLog();
  static std::string Arg(const std::wstring& s) { return platform::ToUtf8(s); }
  static std::string Arg(const wchar_t* s) { return platform::ToUtf8(s ? s : L""); }
  static std::string Arg(const std::string& s) { return s; }
  static std::string Arg(const char* s) { return s ? s : ""; }
  static std::string Arg(const std::filesystem::path& p);
  template <class T, class = std::enable_if_t<std::is_arithmetic_v<T>>>
  static T Arg(T v) { return v; }

  std::ofstream file_;
  std::filesystem::path path_;
  bool echo_ = false;
  int64_t openedAt_ = 0;
};

}  // namespace kelvane
