// What the tests of FMU exports check on a package: its entries read back with libzip, shell
// commands, and the model description against the FMI schemas and rules through xmllint. The
// schemas are outside data beside the source tree; without them the checks say so.
#pragma once

#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifndef TARNWELL_FMI_SCHEMA_DIR
#define TARNWELL_FMI_SCHEMA_DIR ""
#endif

namespace fmu_package::checks {

namespace fs = std::filesystem;

struct Entry {
  std::string name;
  std::string data;
};

/// Every entry of the archive in stored order; empty when it cannot be opened.
inline std::vector<Entry> ReadZip(const fs::path& path) {
  std::vector<Entry> entries;
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
  if (!z) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
    Entry e{st.name, std::string(st.size, '\0')};
    if (st.size) {
      zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
      if (f) {
        zip_fread(f, e.data.data(), st.size);
        zip_fclose(f);
      }
    }
    entries.push_back(std::move(e));
  }
  zip_close(z);
  return entries;
}

inline int Shell(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()); }

/// A file of the FMI schema folder (the environment's TARNWELL_FMI_SCHEMA_DIR, else the one the
/// build found beside the source tree); empty when neither holds it.
inline fs::path FmiSchemaFile(const std::string& relative) {
  std::error_code ec;
  const char* const folders[] = {std::getenv("TARNWELL_FMI_SCHEMA_DIR"), TARNWELL_FMI_SCHEMA_DIR};
  for (const char* folder : folders) {
    if (!folder || !*folder) continue;
    const fs::path file = fs::path(folder) / relative;
    if (fs::is_regular_file(file, ec)) return file;
  }
  return {};
}

inline constexpr const char* kNoFmiSchema =
    "the FMI schemas are not there (../shared/fmi-schemas beside the source tree, or the folder "
    "named by TARNWELL_FMI_SCHEMA_DIR): the model description is not checked against them";

/// xmllint's verdict (0: valid) on a document against an XML schema.
inline int CheckSchema(const fs::path& schema, const fs::path& document) {
  return Shell("xmllint --noout --schema '" + schema.string() + "' '" + document.string() + "'");
}
/// xmllint's verdict (0: every rule holds) on a document against Schematron rules.
inline int CheckSchematron(const fs::path& rules, const fs::path& document) {
  return Shell("xmllint --noout --schematron '" + rules.string() + "' '" + document.string() + "'");
}

}  // namespace fmu_package::checks
