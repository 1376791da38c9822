// The solve of a network's model as the export's solver process runs it.
#include <filesystem>

#include "platform/base/text.h"
#include "rom/kelvane.h"
#include "standin/rom_objects/rom_solve.h"

namespace standin_rom {

namespace fs = std::filesystem;

bool SolveNetworkModel(const std::wstring& folder, std::string& error) {
  const fs::path root = platform::PathFromWide(folder);
  kelvane::Kelvane k;
  const kelvane::RomSolverOutputFormat format = kelvane::json;
  if (!k.solveModel(platform::WidePath(root / "model").c_str(), platform::WidePath(root / "input.json").c_str(),
                    platform::WidePath(root / "out").c_str(), 1, &format, true, false)) {
    error = "the steady solve failed (see the solver log)";
    return false;
  }
  return true;
}

}  // namespace standin_rom
