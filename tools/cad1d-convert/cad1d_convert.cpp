// cad1d-convert MODEL.json ARCHIVE.cad2yk [--level N] [--length-scale H]
//
// Converts a CAD-to-1D example geometry (a sweep-graph model, examples/cad1d) into a network
// archive: the model's walls go into the stand-in CAD host, the conversion logic finds the fluid
// bodies, takes the free end at the model's first end vertex as the inlet, converts at the given
// tolerance level (10 when not given; the length scale the inlet suggests when not given) and
// exports the archive. The archive's folder must exist; nothing but the archive is written
// there. The product log goes where every program's does, and the tolerance table is the
// tool's own, in its state folder (both named on standard output). Exit status 0 when the
// archive was written, 1 when it was not, 2 for a bad command line.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "panels/cad_abstraction/tolerances.h"
#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/files/atomic_file.h"
#include "tools/cad1d-convert/conversion.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: cad1d-convert MODEL.json ARCHIVE.cad2yk [--level N] [--length-scale H]\n"
    "  Converts a sweep-graph model to a network archive at ARCHIVE (its folder must exist).\n"
    "  --level N         tolerance level, a whole number from 0 to 20 (default 10)\n"
    "  --length-scale H  length scale, a number above 0 (default: what the inlet suggests)\n"
    "  --help            this text\n";

int Usage() {
  std::cerr << kUsage;
  return 2;
}

int BadValue(const std::string& option, const std::string& value, const char* allowed) {
  std::cerr << "cad1d-convert: " << option << " " << value << ": " << allowed << "\n" << kUsage;
  return 2;
}

/// The tool's own state folder: $XDG_STATE_HOME/Tarnwell/cad1d-convert, else under
/// ~/.local/state, else under the temporary folder.
fs::path StateFolder() {
  fs::path base;
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg)
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = fs::path(home) / ".local" / "state";
  else
    base = fs::temp_directory_path();
  return base / "Tarnwell" / "cad1d-convert";
}

}  // namespace

int main(int argc, char** argv) {
  cad1d_convert::Options options;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--level" || arg == "--length-scale") {
      if (i + 1 >= argc) {
        std::cerr << "cad1d-convert: " << arg << " needs a value\n";
        return Usage();
      }
      const std::string value = argv[++i];
      char* end = nullptr;
      errno = 0;
      if (arg == "--level") {
        const long level = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end || errno == ERANGE || level < 0 || level > 20)
          return BadValue(arg, value, "the level is a whole number from 0 to 20");
        options.level = level;
      } else {
        const double scale = std::strtod(value.c_str(), &end);
        if (value.empty() || *end || !(scale > 0) || !std::isfinite(scale))
          return BadValue(arg, value, "the length scale is a number above 0");
        options.lengthScale = scale;
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::cerr << "cad1d-convert: unknown option " << arg << "\n";
      return Usage();
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) return Usage();
  const fs::path model = files[0];
  const fs::path archive = fs::absolute(files[1]);
  // Nothing is made before the archive's place is known to be there: never its folder.
  std::error_code ec;
  if (archive.filename().empty() || fs::is_directory(archive, ec)) {
    std::cerr << "cad1d-convert: " << files[1] << " names a folder, not an archive file\n";
    return 1;
  }
  if (!fs::is_directory(archive.parent_path(), ec)) {
    std::cerr << "cad1d-convert: the folder " << archive.parent_path().string()
              << " does not exist: the archive is not written\n";
    return 1;
  }
  if (!fs::is_regular_file(model, ec)) {
    std::cerr << "cad1d-convert: " << model.string() << " does not exist or is not a file\n";
    return 1;
  }
  options.modelFolder = StateFolder();
  fs::create_directories(options.modelFolder, ec);
  if (ec) {
    std::cerr << "cad1d-convert: cannot make the state folder " << options.modelFolder.string() << ": "
              << ec.message() << "\n";
    return 1;
  }
  const std::string log = platform::ProductLogFile();
  std::cout << "log: " << (log.empty() ? "switched off" : log) << "\n";
  std::cout << "tolerance table: " << (options.modelFolder / cad_abstraction::kToleranceFileName).string() << "\n";
  std::string error;
  auto conversion = cad1d_convert::Convert(model, options, std::cout, error);
  if (!conversion) {
    std::cerr << "cad1d-convert: " << error << "\n";
    return 1;
  }
  // The export's message says that the log tells why; the log's last word during the export is
  // that why, so it is given beside the message.
  std::vector<std::wstring> logged;
  platform::ProductLogObserver previous = platform::SetProductLogObserver(
      [&logged](int, const std::wstring& text) { logged.push_back(text); });
  cad1d_convert::LogicOf(*conversion).Export(platform::WidePath(archive).c_str());
  platform::SetProductLogObserver(std::move(previous));
  if (cad1d_convert::ErrorsOf(*conversion) != 0 || !fs::is_regular_file(archive, ec)) {
    const std::string reason = cad1d_convert::LastErrorOf(*conversion);
    std::string why;
    for (auto line = logged.rbegin(); line != logged.rend() && why.empty(); ++line)
      if (platform::ToUtf8(*line).find(reason) == std::string::npos) why = platform::ToUtf8(*line);
    // The log's word may lack the system's reason (a write that failed on a full disk).
    if (const std::string system = platform::files::WhyFileCannotBeWritten(archive);
        !system.empty() && why.find(system) == std::string::npos)
      why += (why.empty() ? "" : " ") + system;
    std::cerr << "cad1d-convert: the archive " << archive.string() << " was not written"
              << (reason.empty() ? "" : ": " + reason) << (why.empty() ? "" : " (" + why + ")") << "\n";
    return 1;
  }
  return 0;
}
