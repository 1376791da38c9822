// Writes any bytes as a host data file and runs every reader over it (the material request
// answers with the same bytes). Readers must not crash, hang or append on failure.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "study/controller/host_data_files.h"
#include "study/model/goal.h"
#include "study/model/material.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/host-data-fuzz-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) __builtin_trap();
  const std::filesystem::path folder(pattern);
  struct Cleanup {
    std::filesystem::path path;
    ~Cleanup() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } cleanup{folder};
  const auto file = folder / "PSIN";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

  {
    HostDataContext context;
    context.mode = static_cast<VaristadMode>(size % 7);
    context.requestHostDataFile = [&](int, const std::filesystem::path& out) {
      std::ofstream(out, std::ios::binary) << bytes;
      return true;
    };
    CHostDataReader reader(context);
    std::vector<boost::shared_ptr<CParameter>> parameters;
    std::set<boost::shared_ptr<CParameter>> mains;
    std::vector<boost::shared_ptr<CGoal>> goals;
    const bool ok = reader.ReadHostParameterFile(file, parameters, mains);
    if (!ok && (!parameters.empty() || !mains.empty())) __builtin_trap();
    reader.ReadHostVariables(file, parameters);
    reader.ReadHostDimensions(file, parameters);
    reader.ReadHostDesignTable(file, parameters);
    if (!reader.ReadHostGoals(file, goals) && !goals.empty()) __builtin_trap();
    reader.ReadComputationDomain(file);
    boost::shared_ptr<CMaterialGroup> database;
    reader.ImportMaterialsAndParameters(database, -1);
  }  // the reader's private folder goes with it
  return 0;
}
