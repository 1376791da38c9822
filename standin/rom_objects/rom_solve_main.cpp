// The export's solver process: solves the model that the export manager wrote into a folder
// (folder/"model" with folder/"input.json") and writes the results into folder/"out". With a
// second argument, a named pipe, it first waits until someone opens that pipe for writing: a
// gate that holds the solver while a test acts on it.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "standin/rom_objects/rom_solve.h"

namespace {

constexpr const char* kUsage =
    "usage: rom-solve FOLDER [GATE]\n"
    "Solves the steady model that the ROM export wrote into FOLDER (FOLDER/model with the solver\n"
    "input FOLDER/input.json) and writes the results (\"Temperatures.json\", \"Heat transfer\n"
    "rates.json\") and the solver's log into FOLDER/out. With GATE, a named pipe, it first waits\n"
    "until the pipe is opened for writing. Exit 0 when the results are written.\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "rom-solve: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    }
    args.push_back(a);
  }
  if (args.empty() || args.size() > 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(args[0], ec)) {
    std::fprintf(stderr, "rom-solve: the folder %s %s\n", args[0].c_str(),
                 fs::exists(args[0], ec) ? "is not a folder" : "does not exist");
    return 1;
  }
  if (args.size() == 2) {
    const int gate = ::open(args[1].c_str(), O_RDONLY);
    if (gate < 0) {
      std::fprintf(stderr, "rom-solve: cannot open the gate %s: %s\n", args[1].c_str(), std::strerror(errno));
      return 1;
    }
    ::close(gate);
  }
  std::string error;
  if (!standin_rom::SolveNetworkModel(platform::FromUtf8(args[0]), error)) {
    std::fprintf(stderr, "rom-solve: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
