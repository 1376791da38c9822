// Arbitrary clipboard text cut into pasted rows: no empty row, no line break left in a cell, and
// the cells of a row rejoined with TAB give the line back.
#include <cstdlib>
#include <string>

#include "panels/rom/panel_helpers.h"
#include "platform/base/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = platform::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
  for (const auto& row : CutPastedRows(text)) {
    if (row.empty()) std::abort();
    std::wstring line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (row[i].find(L'\n') != std::wstring::npos) std::abort();
      line += (i ? L"\t" : L"") + row[i];
    }
    if (line.empty() || text.find(line) == std::wstring::npos) std::abort();
  }
  return 0;
}
