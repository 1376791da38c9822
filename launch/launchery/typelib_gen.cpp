// Writes the launcher server's type library in its file form to the path given; the build
// puts it beside the server, where registration finds it.
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "launch/launchery/launchery.h"
#include "platform/files/atomic_file.h"

namespace {

constexpr const char* kUsage =
    "Usage: launchery_tlbgen FILE\n"
    "Writes the launcher server's type library to FILE (the build puts it beside Launchery).\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return std::fputs(kUsage, stdout), 0;
    if (a.size() > 1 && a[0] == '-') return std::fprintf(stderr, "launchery_tlbgen: unknown option %s\n%s", argv[i], kUsage), 2;
  }
  if (argc != 2) return std::fputs(kUsage, stderr), 2;
  const std::vector<std::uint8_t> bytes = platform::com::SaveTypeLibBytes(launchery::TypeLibrary());
  std::error_code error;
  if (!platform::files::ReplaceFileAtomically(
          argv[1], std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), {}, &error)) {
    std::fprintf(stderr, "launchery_tlbgen: cannot write %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  return 0;
}
