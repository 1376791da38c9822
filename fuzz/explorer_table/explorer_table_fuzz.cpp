// Arbitrary bytes as the explorer's table import: as delimited text and as a workbook package,
// read or refused, never a crash; a read table is rectangular for a workbook, and what reads as
// text writes back and reads again as the same table.
#include <cstdlib>
#include <string_view>

#include "panels/explorer/table_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  component_explorer_logic::TextTable table;
  if (component_explorer_logic::ReadDelimitedText(bytes, table)) {
    component_explorer_logic::TextTable again;
    const std::string written = component_explorer_logic::WriteTabText(table);
    if (!component_explorer_logic::ReadDelimitedText(written, again)) std::abort();
    // A rectangular table of two or more columns (what the export writes) reads back unchanged.
    bool rectangular = !table.empty() && table.front().size() >= 2;
    for (const auto& row : table) rectangular = rectangular && row.size() == table.front().size();
    if (rectangular && table != again) std::abort();
  }
  component_explorer_logic::TextTable sheet;
  if (component_explorer_logic::ReadWorkbookTable(bytes, sheet))
    for (const auto& row : sheet)
      if (row.size() != sheet.front().size()) std::abort();
  return 0;
}
