// Captures the product log lines ("<level> <text>") written while it lives.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/product_log.h"
#include "platform/base/text.h"

class LogCapture {
 public:
  LogCapture() {
    previous_ = platform::SetProductLogObserver([this](int level, const std::wstring& text) {
      lines.push_back(std::to_string(level) + " " + platform::ToUtf8(text));
    });
  }
  ~LogCapture() { platform::SetProductLogObserver(previous_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::vector<std::string> lines;

 private:
  platform::ProductLogObserver previous_;
};

/// The names of the files in a folder, sorted; none when it does not exist.
inline std::vector<std::string> FolderFiles(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}
