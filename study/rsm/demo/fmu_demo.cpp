// Demo of the response-surface road of a characterised component: fits the response surfaces of a
// synthetic three-arm component (thermal), exports them as an FMU and writes the package's model
// description beside it, read back from the archive, for a schema check.
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "study/rsm/fmu_export.h"
#include "study/rsm/tests/fmu_fixture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: rsm_fmu_demo <output folder>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  auto component = rsm_test::MakeComponent(true);
  fmu::CharacterisationMetadata metadata;
  metadata.modelName = L"Demo tee";
  metadata.generatorName = L"Tarnwell";
  metadata.generatorVersion = L"2026.0";
  const auto fmuPath = folder / "component.fmu";
  std::string error;
  if (!fmu::ExportRsmFmu(fmuPath.wstring(), component.model, metadata, component.rows, nullptr, &error)) {
    std::cerr << "rsm_fmu_demo: the export failed: " << error << "\n";
    return 1;
  }
  int err = 0;
  zip_t* z = zip_open(fmuPath.c_str(), ZIP_RDONLY, &err);
  if (!z) return 1;
  zip_stat_t st;
  if (zip_stat(z, "modelDescription.xml", 0, &st) != 0) return 1;
  std::string data(st.size, '\0');
  zip_file_t* f = zip_fopen(z, "modelDescription.xml", 0);
  if (!f || zip_fread(f, data.data(), st.size) != static_cast<zip_int64_t>(st.size)) return 1;
  zip_fclose(f);
  std::cout << "rsm_fmu_demo: " << zip_get_num_entries(z, 0) << " entries in " << fmuPath.string() << "\n";
  zip_close(z);
  std::ofstream(folder / "modelDescription.xml", std::ios::binary) << data;
  return 0;
}
