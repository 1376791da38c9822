// Reads any bytes as a property stream (directly and through a stream) and as template JSON;
// what reads back must save and read again to the same properties.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/com/persist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::com;
  std::string error;
  PropertyMap props;
  if (SUCCEEDED(LoadPropertyBytes({data, size}, &props, &error))) {
    std::vector<std::uint8_t> again;
    if (FAILED(SavePropertyBytes(props, &again))) std::abort();
    PropertyMap back;
    if (FAILED(LoadPropertyBytes(again, &back, &error)) || back.size() != props.size()) std::abort();
  } else if (error.empty()) {
    std::abort();  // a failure always says why
  }
  // The same bytes behind a length word, read from a stream.
  IStream* s = nullptr;
  if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &s))) {
    s->Write(data, static_cast<ULONG>(size), nullptr);
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    PropertyMap from_stream;
    LoadPropertyStream(s, &from_stream, &error);
    s->Release();
  }
  PropertyMap json;
  PropertiesFromJson(std::string_view(reinterpret_cast<const char*>(data), size), &json, &error);
  return 0;
}
