// Startiva: the CAD-host launcher (see startiva.h).
//   Startiva [HOST]
#include <cstdio>
#include <string>

#include "launch/startiva/startiva.h"

namespace {

constexpr const char* kUsage =
    "Usage: Startiva [HOST]\n"
    "Starts the CAD host with the product, as the product's edition asks: turns the product's\n"
    "add-in on in the registry store and starts the installed CAD host, or places a desktop\n"
    "entry for the CAD host that comes with the product, or starts HOST (a second CAD host; by\n"
    "default the one the product's registry entry names) in the folder holding the product's\n"
    "registration file. Says what it did on standard output; exit 1 when something failed.\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return std::fputs(kUsage, stdout), 0;
    if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "Startiva: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  if (argc > 2) {
    std::fprintf(stderr, "Startiva: one CAD host at most (%d given)\n%s", argc - 1, kUsage);
    return 2;
  }
  startiva::Context ctx;
  std::string why;
  if (!startiva::ProcessContext(argc, argv, ctx, why)) {
    std::fprintf(stderr, "Startiva: %s\n", why.c_str());
    return 1;
  }
  ctx.say = [](bool failure, const std::string& line) {
    std::fprintf(failure ? stderr : stdout, "Startiva: %s\n", line.c_str());
  };
  return startiva::Run(ctx);
}
