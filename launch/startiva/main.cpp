// Startiva: the CAD-host launcher (see startiva.h).
//   Startiva [HOST]
#include <cstdio>
#include <cstring>
#include <string>

#include "launch/startiva/startiva.h"

namespace {

constexpr const char* kUsage =
    "Usage: Startiva [HOST]\n"
    "Starts the CAD host with the product, as the product's edition asks: turns the product's\n"
    "add-in on in the registry store and starts the installed CAD host, or places a desktop\n"
    "entry for the CAD host that comes with the product, or starts HOST (a second CAD host; by\n"
    "default the one the product's registry entry names) in the folder holding the product's\n"
    "registration file. Prints nothing when all went well; what failed it says on standard\n"
    "error, and the exit code is 1.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    return std::fputs(kUsage, stdout), 0;
  // The first argument is the host program of a second CAD host, whatever it looks like; any
  // further one is not used.
  startiva::Context ctx;
  std::string why;
  if (!startiva::ProcessContext(argc, argv, ctx, why)) {
    std::fprintf(stderr, "Startiva: %s\n", why.c_str());
    return 1;
  }
  // Only what failed is told; what was done leaves no line.
  ctx.say = [](bool failure, const std::string& line) {
    if (failure) std::fprintf(stderr, "Startiva: %s\n", line.c_str());
  };
  return startiva::Run(ctx);
}
