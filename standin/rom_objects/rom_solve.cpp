// The solve of a network's model as the export's solver process runs it.
#include <filesystem>

#include "platform/base/text.h"
#include "rom/kelvane.h"
#include "standin/rom_objects/rom_solve.h"

namespace standin_rom {

namespace fs = std::filesystem;

bool SolveNetworkModel(const std::wstring& folder, std::string& error) {
  const fs::path root = platform::PathFromWide(folder);
  std::error_code ec;
  for (const fs::path& needed : {root / "model" / "model.rom", root / "input.json"}) {
    if (!fs::is_regular_file(needed, ec)) {
      error = needed.string() + (fs::exists(needed, ec) ? " is not a file" : " does not exist");
      return false;
    }
  }
  // The solver writes its results into the output folder, so that folder must be there first.
  fs::create_directories(root / "out", ec);
  kelvane::Kelvane k;
  const kelvane::RomSolverOutputFormat format = kelvane::json;
  if (!k.solveModel(platform::WidePath(root / "model").c_str(), platform::WidePath(root / "input.json").c_str(),
                    platform::WidePath(root / "out").c_str(), 1, &format, true, false)) {
    error = "the steady solve of " + (root / "model").string() + " failed";
    return false;
  }
  return true;
}

}  // namespace standin_rom
