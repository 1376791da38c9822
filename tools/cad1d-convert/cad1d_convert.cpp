// cad1d-convert MODEL.json ARCHIVE.cad2yk [--level N] [--length-scale H]
//
// Converts a CAD-to-1D example geometry (a sweep-graph model, examples/cad1d) into a network
// archive: the model's walls go into the stand-in CAD host, the conversion logic finds the fluid
// bodies, takes the free end at the model's first end vertex as the inlet, converts at the given
// tolerance level (10 when not given; the length scale the inlet suggests when not given) and
// exports the archive. The tolerance table file is kept in the archive's folder. Exit status 0
// when the archive was written.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/base/text.h"
#include "tools/cad1d-convert/conversion.h"

namespace {

int Usage() {
  std::cerr << "usage: cad1d-convert MODEL.json ARCHIVE.cad2yk [--level N] [--length-scale H]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  cad1d_convert::Options options;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    char* end = nullptr;
    if (arg == "--level" && i + 1 < argc) {
      const long value = std::strtol(argv[++i], &end, 10);
      if (*end || value < 0 || value > 20) return Usage();
      options.level = value;
    } else if (arg == "--length-scale" && i + 1 < argc) {
      options.lengthScale = std::strtod(argv[++i], &end);
      if (*end || !(options.lengthScale > 0) || !std::isfinite(options.lengthScale)) return Usage();
    } else {
      return Usage();
    }
  }
  const std::filesystem::path archive = std::filesystem::absolute(argv[2]);
  options.modelFolder = archive.parent_path();
  // The log goes beside the archive unless the caller chose a file.
  if (!std::getenv("TARNWELL_LOG_FILE"))
    setenv("TARNWELL_LOG_FILE", (options.modelFolder / "cad1d-convert.log").c_str(), 1);
  std::string error;
  auto conversion = cad1d_convert::Convert(argv[1], options, std::cout, error);
  if (!conversion) {
    std::cerr << "cad1d-convert: " << error << "\n";
    return 1;
  }
  cad1d_convert::LogicOf(*conversion).Export(platform::WidePath(archive).c_str());
  return cad1d_convert::ErrorsOf(*conversion) == 0 && std::filesystem::exists(archive) ? 0 : 1;
}
