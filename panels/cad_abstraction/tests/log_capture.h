// Captures the product-log lines written while it lives.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/base/product_log.h"

namespace cad_abstraction::testing {

// Swaps itself in as the product-log observer on construction and puts the earlier observer back
// on destruction, so nested captures must end in reverse order. Lines are kept in arrival order,
// each with its level, for the checks to search.
class LogCapture {
 public:
  LogCapture() {
    previous_ = platform::SetProductLogObserver(
        [this](int level, const std::wstring& text) { lines_.emplace_back(level, text); });
  }
  ~LogCapture() { platform::SetProductLogObserver(previous_); }
  // The installed observer holds this object's address, so a copy would collect nothing.
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::pair<int, std::wstring>>& lines() const { return lines_; }
  bool Contains(int level, const std::wstring& part) const {
    for (const auto& [l, text] : lines_)
      if (l == level && text.find(part) != std::wstring::npos) return true;
    return false;
  }
  bool ContainsText(const std::wstring& part) const {
    for (const auto& line : lines_)
      if (line.second.find(part) != std::wstring::npos) return true;
    return false;
  }

 private:
  platform::ProductLogObserver previous_;
  std::vector<std::pair<int, std::wstring>> lines_;
};

}  // namespace cad_abstraction::testing
