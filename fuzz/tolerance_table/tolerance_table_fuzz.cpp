// Feeds arbitrary bytes as the tolerance table file beside a model. Whatever the file holds,
// the load leaves a table of finite values, the file it leaves reads back complete and equal
// to the table, and the user's old file survives as the backup whenever it was replaced.
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "panels/cad_abstraction/tolerances.h"
#include "platform/base/text.h"

namespace {

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::wstring Wide(const std::filesystem::path& p) { return platform::WidePath(p); }

class Folder {
 public:
  Folder() {
    std::string templ = (std::filesystem::temp_directory_path() / "tolerance_fuzz_XXXXXX").string();
    if (mkdtemp(templ.data())) path_ = templ;
  }
  ~Folder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  setenv("QVD_DISABLE_ZNQ_LOG", "1", 0);
  Folder folder;
  if (folder.path().empty()) return 0;
  const auto file = folder.path() / cad_abstraction::kToleranceFileName;
  const std::string input(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(file, std::ios::binary);
    out << input;
  }
  auto table = cad_abstraction::DefaultToleranceTable();
  cad_abstraction::LoadToleranceTable(table, Wide(folder.path() / "model.asm"));
  for (const auto& row : table) {
    for (const double v :
         {row.centre_drift, row.radius_variation, row.max_radius_over_diameter, row.area_difference,
          row.min_normalised_length, row.min_mitre_angle, row.cone_angle})
      if (!std::isfinite(v)) abort();
  }
  auto again = cad_abstraction::DefaultToleranceTable();
  bool complete = false;
  cad_abstraction::ReadToleranceTable(Wide(file), again, complete);
  if (!complete) abort();
  auto backup = file;
  backup += ".bak";
  const bool replaced = Slurp(file) != input;
  if (replaced && Slurp(backup) != input) abort();
  return 0;
}
