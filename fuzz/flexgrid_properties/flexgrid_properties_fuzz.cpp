// Reads any bytes as a dialog template's JSON properties and as a property stream, applies what
// reads to a grid, and checks the grid stays within its limits and answers its members, and
// that what it saves loads into a new grid that saves the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/com/stream.h"
#include "platform/flexgrid/grid.h"

namespace {

IPersistStreamInit* Persist(gridkit::IGridControl* g) {
  IPersistStreamInit* persist = nullptr;
  if (FAILED(g->QueryInterface(IPersistStreamInit::kIid, reinterpret_cast<void**>(&persist)))) std::abort();
  return persist;
}

// The grid's persisted stream, from its start.
IStream* Saved(gridkit::IGridControl* g) {
  IStream* stream = nullptr;
  IPersistStreamInit* persist = Persist(g);
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) || FAILED(persist->Save(stream, TRUE))) std::abort();
  persist->Release();
  stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
  return stream;
}

// The stream's bytes; it is left at its start.
std::vector<std::uint8_t> Bytes(IStream* stream) {
  std::vector<std::uint8_t> out;
  std::uint8_t buffer[4096];
  for (ULONG n = 0; SUCCEEDED(stream->Read(buffer, sizeof buffer, &n)) && n > 0;)
    out.insert(out.end(), buffer, buffer + n);
  stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
  return out;
}

}  // namespace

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
  // What the grid saves loads into a new grid, which saves the same.
  IStream* saved = Saved(g);
  const std::vector<std::uint8_t> bytes = Bytes(saved);
  gridkit::IGridControl* again = nullptr;
  if (FAILED(gridkit::CreateGridControl(&again))) std::abort();
  IPersistStreamInit* persist = Persist(again);
  if (FAILED(persist->Load(saved))) std::abort();
  persist->Release();
  saved->Release();
  IStream* resaved = Saved(again);
  if (Bytes(resaved) != bytes) std::abort();
  resaved->Release();
  again->Release();
  g->Release();
  return 0;
}
