// Writes the launcher server's type library in its file form to the path given; the build
// puts it beside the server, where registration finds it.
#include <cstdio>
#include <fstream>

#include "launch/launchery/launchery.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: launchery_tlbgen FILE\n");
    return 2;
  }
  const std::vector<std::uint8_t> bytes = platform::com::SaveTypeLibBytes(launchery::TypeLibrary());
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out.good() ? 0 : 1;
}
