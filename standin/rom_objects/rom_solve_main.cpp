// The export's solver process: solves the model that the export manager wrote into a folder
// (folder/"model" with folder/"input.json") and writes the results into folder/"out". With a
// second argument, a named pipe, it first waits until someone opens that pipe for writing: a
// gate that holds the solver while a test acts on it.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/base/text.h"
#include "standin/rom_objects/rom_solve.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: rom-solve <folder> [gate]\n");
    return 2;
  }
  if (argc == 3) {
    const int gate = ::open(argv[2], O_RDONLY);
    if (gate >= 0) ::close(gate);
  }
  std::string error;
  if (!standin_rom::SolveNetworkModel(platform::FromUtf8(argv[1]), error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
