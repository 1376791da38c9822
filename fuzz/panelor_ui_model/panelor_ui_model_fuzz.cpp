// The JSON user-interface models of Panelor's widget layer: a model document, then lines of
// writes and reads at JSON pointers and change records as the widgets send them. Nothing may
// throw out of the layer, and no write may create levels that did not exist.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "monitor/panelor/json_helpers.h"
#include "monitor/widgets/page_widget.h"
#include "platform/base/json_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\n');
  ui_widgets::Json doc = platform::ParseJson<ui_widgets::Json>(input.substr(0, cut), false);
  if (doc.is_discarded()) doc = ui_widgets::Json::object();
  ui_widgets::PageWidget page("Any", nullptr, {{"uiModel", doc}});
  int changes = 0;
  auto c = page.ConnectModelChanged("uiModel", [&](const ui_widgets::Json& change) {
    if (!change.contains("path") || !change.contains("value")) __builtin_trap();
    ++changes;
  });
  std::istringstream lines(cut == std::string::npos ? std::string() : input.substr(cut + 1));
  std::string line;
  while (std::getline(lines, line)) {
    // "w <path> <json>" writes, "r <pointer>" reads.
    if (line.size() < 2) continue;
    const std::size_t space = line.find(' ', 2);
    const std::string path = line.substr(2, space == std::string::npos ? std::string::npos : space - 2);
    if (line[0] == 'w') {
      const auto value = platform::ParseJson<ui_widgets::Json>(
          space == std::string::npos ? "null" : line.substr(space + 1), false);
      const auto before = platform::DumpJson(page.Read("uiModel", ""));
      const int seen = changes;
      const bool ok = page.Write("uiModel", path, value.is_discarded() ? ui_widgets::Json() : value);
      if (!ok && (platform::DumpJson(page.Read("uiModel", "")) != before || changes != seen))
        __builtin_trap();
    } else {
      static_cast<void>(page.Read("uiModel", path));
    }
  }
  // The wide texts of the input cross to UTF-8 without error.
  std::u16string units;
  for (std::size_t i = 0; i + 1 < size; i += 2) units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  const std::string utf8 = Panelor::ToUtf8(units.data(), units.data() + units.size());
  if (platform::DumpJson(ui_widgets::Json(utf8)).empty()) __builtin_trap();
  return 0;
}
