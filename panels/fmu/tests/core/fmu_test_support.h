// Helpers of the FMU panel's tests: a private temporary folder, model description texts, FMU
// files packed with libzip (well formed, or with hostile names written raw), and the FMI schema
// checks through xmllint.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/fmu_package/fmu_archive.h"
#include "common/fmu_package/fmu_checks.h"

namespace fmu_test {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "fmu-test-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}
inline void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

/// An FMU of a model description text (and any further entries), packed by the shared writer.
inline void WriteFmu(const fs::path& file, const std::string& description,
                     const std::vector<std::pair<std::string, std::string>>& more = {}) {
  fmu_package::ZipWriter zip(file);
  zip.AddBuffer("modelDescription.xml", description);
  for (const auto& [name, data] : more) zip.AddBuffer(name, data);
  zip.Close();
}

/// An archive whose names are stored exactly as given; `link` entries are symbolic links;
/// a `mode` other than 0 is stored as the entry's Unix mode.
struct RawEntry {
  std::string name, data;
  bool link = false;
  std::uint32_t mode = 0;
};
inline void WriteRawZip(const fs::path& file, const std::vector<RawEntry>& entries) {
  int err = 0;
  zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_TRUE(z);
  for (const auto& e : entries) {
    zip_source_t* s = zip_source_buffer(z, e.data.data(), e.data.size(), 0);
    const zip_int64_t i = zip_file_add(z, e.name.c_str(), s, ZIP_FL_ENC_RAW);
    ASSERT_GE(i, 0) << e.name;
    if (e.link || e.mode)
      zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                       (e.link ? 0120777u : e.mode) << 16);
  }
  ASSERT_EQ(zip_close(z), 0);
}

/// A co-simulation model description with the given ScalarVariable elements (and more
/// elements before ModelVariables).
inline std::string Description(const std::string& variables, const std::string& before = "",
                               const std::string& version = "2.0") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fmiModelDescription fmiVersion=\"" + version +
         "\" modelName=\"Pump\" guid=\"{1}\">\n<CoSimulation modelIdentifier=\"pump\"/>\n" + before +
         "<ModelVariables>\n" + variables + "</ModelVariables>\n<ModelStructure/>\n</fmiModelDescription>\n";
}

/// Schema and rules checks of a description file; skipped with the reason without the schemas.
inline void ExpectValidDescription(const fs::path& file) {
  const fs::path xsd = fmu_package::checks::FmiSchemaFile("fmi2/fmi2ModelDescription.xsd");
  const fs::path rules = fmu_package::checks::FmiSchemaFile("fmi2-rules.sch");
  if (xsd.empty() || rules.empty()) GTEST_SKIP() << fmu_package::checks::kNoFmiSchema;
  EXPECT_EQ(fmu_package::checks::CheckSchema(xsd, file), 0) << ReadFile(file);
  EXPECT_EQ(fmu_package::checks::CheckSchematron(rules, file), 0) << ReadFile(file);
}

}  // namespace fmu_test
