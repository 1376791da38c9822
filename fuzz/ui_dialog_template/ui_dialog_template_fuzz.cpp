// Parses any bytes as a dialog template and as a menu template. A template that parses keeps
// every field inside the ranges the parser promises; a refused one says why.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/resources/templates.h"

namespace {

using fuzz_support::Check;

namespace res = platform::resources;

// Positions may be negative but sizes may not. The position range is symmetric, so -32767 passes
// and -32768 fails, although both fit in 16 bits.
bool InRect(int x, int y, int cx, int cy) {
  constexpr int kMax = 32767;
  return x >= -kMax && x <= kMax && y >= -kMax && y <= kMax && cx >= 0 && cx <= kMax && cy >= 0 && cy <= kMax;
}

void CheckItems(const std::vector<res::MenuItemTemplate>& items, int depth) {
  // The call below runs for an empty child list too, so the depth reached is one more than that of
  // the deepest item. Items may sit at depths 0 to 16; an item at depth 17 would recurse to 18 and
  // fail here.
  Check(depth <= 17);
  for (const auto& item : items) {
    if (item.separator) {
      Check(item.id == 0 && item.text.empty() && item.items.empty() && !item.popup);
      continue;
    }
    Check(item.id >= 0 && item.id <= 0xFFFF);
    // Only a popup may have children, and a popup without any is still accepted.
    Check(item.popup || item.items.empty());
    CheckItems(item.items, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  if (auto d = res::ParseDialog({data, size}, &error)) {
    Check(d->font_size >= 0 && d->font_size <= 72);
    Check(InRect(d->x, d->y, d->cx, d->cy));
    Check(d->controls.size() <= 4096);
    for (const auto& c : d->controls) {
      Check(!c.cls.empty());
      // Unlike a menu item, a control may carry the id -1.
      Check(c.id >= -1 && c.id <= 0xFFFF);
      Check(InRect(c.x, c.y, c.cx, c.cy));
      Check(c.props.empty() || c.props.front() == '{');
    }
  } else {
    Check(error.rfind("bad dialog template: ", 0) == 0 && error.size() > 21);
  }
  // Both parsers report through the same string, so text left by the dialog parse must not be
  // taken for the menu parser's answer.
  error.clear();
  if (auto m = res::ParseMenu({data, size}, &error))
    CheckItems(m->items, 0);
  else
    Check(error.rfind("bad menu template: ", 0) == 0 && error.size() > 19);
  return 0;
}
