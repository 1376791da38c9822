#include "options/stabivo/pasted_values.h"

namespace stabivo {

std::vector<std::wstring> SplitPastedValues(const std::wstring& text) {
  std::vector<std::wstring> pieces;
  const std::wstring separators = kPastedValueSeparators;
  std::size_t at = text.find_first_not_of(separators);
  while (at != std::wstring::npos) {
    const std::size_t end = text.find_first_of(separators, at);
    pieces.push_back(text.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at));
    at = end == std::wstring::npos ? end : text.find_first_not_of(separators, end);
  }
  return pieces;
}

}  // namespace stabivo
