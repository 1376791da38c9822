// Reads any bytes as a dialog template's JSON properties and as a property stream, applies what
// reads to a grid, and checks the grid stays within its limits and answers its members.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/flexgrid/grid.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::com;
  gridkit::IGridControl* g = nullptr;
  if (FAILED(gridkit::CreateGridControl(&g))) std::abort();
  std::string error;
  PropertyMap props;
  if (SUCCEEDED(
          PropertiesFromJson(std::string_view(reinterpret_cast<const char*>(data), size), &props, &error)))
    gridkit::ApplyGridProperties(g, props);
  PropertyMap stream_props;
  if (SUCCEEDED(LoadPropertyBytes({data, size}, &stream_props, &error)))
    gridkit::ApplyGridProperties(g, stream_props);
  long rows = 0, cols = 0, fixed = 0;
  g->get_Rows(&rows);
  g->get_Cols(&cols);
  g->get_FixedRows(&fixed);
  if (rows < 0 || rows > 100000 || cols < 0 || cols > 1000 || fixed > rows) std::abort();
  // Every cell the grid claims is readable; one past the end is refused.
  BSTR b = nullptr;
  if (rows > 0 && cols > 0) {
    if (FAILED(g->get_TextMatrix(rows - 1, cols - 1, &b))) std::abort();
    SysFreeString(b);
    b = nullptr;
  }
  if (g->get_TextMatrix(rows, 0, &b) != E_INVALIDARG) std::abort();
  g->Release();
  return 0;
}
