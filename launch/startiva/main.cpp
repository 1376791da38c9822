// Startiva: the CAD-host launcher (see startiva.h).
#include <cstdio>

#include "launch/startiva/startiva.h"

int main(int argc, char** argv) {
  startiva::Context ctx;
  std::string why;
  if (!startiva::ProcessContext(argc, argv, ctx, why)) {
    std::fprintf(stderr, "Startiva: %s\n", why.c_str());
    return 0;
  }
  return startiva::Run(ctx);
}
