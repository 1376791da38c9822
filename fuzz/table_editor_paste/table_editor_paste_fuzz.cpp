// Any text as the table editor pastes it: the pieces are never empty and hold no separator,
// they are the text's separator-free runs in order (joined they are the text less its
// separators), and joined by any one separator they split to the same pieces. Long pastes split
// in time proportional to their length.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "options/stabivo/pasted_values.h"
#include "platform/base/text.h"

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::wstring separators = stabivo::kPastedValueSeparators;
  const auto pieces = stabivo::SplitPastedValues(text);
  std::wstring kept, joined;
  for (const auto& piece : pieces) {
    Check(!piece.empty());
    Check(piece.find_first_of(separators) == std::wstring::npos);
    kept += piece;
    joined += piece + separators[joined.size() % separators.size()];
  }
  std::wstring without;
  for (wchar_t c : text)
    if (separators.find(c) == std::wstring::npos) without += c;
  Check(kept == without);
  Check(stabivo::SplitPastedValues(joined) == pieces);
  return 0;
}
