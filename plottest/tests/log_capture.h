// Captures the product log lines ("<level> <text>") written while it lives.
#pragma once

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
