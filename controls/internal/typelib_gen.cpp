// Writes the file form of the type library WIDGORALib (the build runs it beside libWidgora.so).
#include <atomic>
#include <cstdio>
#include <fstream>

#include "controls/controls.h"
#include "controls/internal/typelib_data.h"

// The writer makes the controls outside the module, so the object count is its own.
std::atomic<long>& widgora::ModuleObjectCount() {
  static std::atomic<long> count{0};
  return count;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.tlb\n", argv[0]);
    return 2;
  }
  const auto bytes = platform::com::SaveTypeLibBytes(widgora::WidgoraTypeLib());
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 1;
}
