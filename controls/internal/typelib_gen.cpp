// Writes the file form of the type library WIDGORALib (the build runs it beside libWidgora.so).
#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "controls/controls.h"
#include "controls/internal/typelib_data.h"
#include "platform/files/atomic_file.h"

// The writer makes the controls outside the module, so the object count is its own.
std::atomic<long>& widgora::ModuleObjectCount() {
  static std::atomic<long> count{0};
  return count;
}

namespace {

constexpr const char* kUsage =
    "Usage: widgora_tlbgen FILE\n"
    "Writes the control module's type library to FILE (the build puts it beside libWidgora.so).\n";

}  // namespace

int main(int argc, char** argv) {
  // An option is never taken for the file to write.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return std::fputs(kUsage, stdout), 0;
    if (a.size() > 1 && a[0] == '-')
      return std::fprintf(stderr, "widgora_tlbgen: unknown option %s\n%s", argv[i], kUsage), 2;
  }
  if (argc != 2) return std::fputs(kUsage, stderr), 2;
  const auto bytes = platform::com::SaveTypeLibBytes(widgora::WidgoraTypeLib());
  std::error_code error;
  if (!platform::files::ReplaceFileAtomically(
          argv[1], std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), {}, &error)) {
    std::fprintf(stderr, "widgora_tlbgen: cannot write %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  return 0;
}
