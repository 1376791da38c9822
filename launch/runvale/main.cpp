// Runvale: the batch study starter (see runvale.h).
#include <iostream>
#include <string>
#include <vector>

#include "launch/runvale/runvale.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const int code = runvale::Run(args, std::cout);
  std::cout.flush();
  return code;
}
