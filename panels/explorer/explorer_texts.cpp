// The explorer's and the user-parameter table's texts by resource number.
#include <map>
#include <string>

#include "panels/explorer/explorer_logic.h"

namespace component_explorer_logic {

// Looks up a display text by its resource number in a constant table and returns it as a new
// string. The table is built once, on the first call, and holds pointers to literals, so the
// copying happens at the return. A number without an entry is no error: it comes back as a visible
// placeholder, so 54 gives "default" while 7 gives "#7". Callers therefore can't detect a missing
// text by testing for an empty string; a new text needs its own entry with an unused number, since
// the map keeps one text per number.
std::wstring ExplorerText(unsigned id) {
  static const std::map<unsigned, const wchar_t*> texts = {
      {13, L"Derived"}, {54, L"default"}, {118, L"Derived from expression"}, {127, L"Value"},
      {184, L"Remove"}, {286, L"ambiguous"}, {305, L"partial"}, {5053, L"Expand all"},
      {5054, L"Collapse"}, {5057, L"Paste"}, {5062, L"Copy"}, {5064, L"Copy all"}, {5065, L"Remove"},
      {5066, L"Engineering database"}, {5067, L" sources"}, {5171, L"Export"}, {5172, L"Do not export"},
      {6444, L"Add"}, {6521, L"Edit"}, {10046, L"Parameter"}, {10051, L"Faces"}, {10052, L"Component"},
      {10070, L"Directional faces"}, {12010, L"Name"}, {12049, L"(table)"}, {12063, L"Temperature"},
      {12501, L"LED"}, {12502, L"Insert LED..."}, {12510, L"Insert two-resistor component..."},
      {13159, L"Top faces"}, {14216, L"Two-resistor"}, {14219, L"PCB"}, {16118, L"Quantity"},
      {32506, L"Property"}, {32512, L"Select one cell to see its properties"}, {41001, L"The change cannot be undone: the table has changed since."},
      {41334, L"unknown item"}, {41730, L"Volume source"}, {41732, L"Solid material"},
      {45058, L"Value"}, {45222, L"Origin"}, {50242, L"Surface source"}, {51342, L"Boundary mesh"},
      {51343, L"Structural mesh"}, {51375, L"Electromagnetic mesh"}, {61334, L"Quantity differs"},
  };
  auto it = texts.find(id);
  return it == texts.end() ? L"#" + std::to_wstring(id) : std::wstring(it->second);
}

}  // namespace component_explorer_logic
