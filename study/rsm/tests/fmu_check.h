// Helpers of the tests that check an exported FMU: the package read back with libzip and
// unpacked, shell commands (gcc, xmllint, nm), the viewer core's values of a model text and the
// callbacks a model instance takes.
#pragma once

#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "study/rsm/tests/test_support.h"
#include "viewer/core/compact_model.h"

namespace rsm_test::fmu_check {

namespace fs = std::filesystem;

struct Entry {
  std::string name;
  std::string data;
};

inline std::vector<Entry> ReadZip(const fs::path& path) {
  std::vector<Entry> entries;
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
  if (!z) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, i, 0, &st);
    Entry e{st.name, std::string(st.size, '\0')};
    if (st.size) {
      zip_file_t* f = zip_fopen_index(z, i, 0);
      zip_fread(f, e.data.data(), st.size);
      zip_fclose(f);
    }
    entries.push_back(std::move(e));
  }
  zip_close(z);
  return entries;
}

inline void Extract(const std::vector<Entry>& entries, const fs::path& to) {
  for (const auto& e : entries) {
    if (e.name.back() == '/') {
      fs::create_directories(to / e.name);
    } else {
      fs::create_directories((to / e.name).parent_path());
      std::ofstream(to / e.name, std::ios::binary) << e.data;
    }
  }
}

inline int Shell(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()); }

// A response name as the viewer keys it: without leading and trailing blanks.
inline std::string ViewerName(const std::string& name) {
  const auto first = name.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

// The viewer's value of every response of a model text at the given design values.
inline std::map<std::string, double> ViewerValues(const std::string& text, const std::vector<double>& x) {
  ScratchDir dir;
  std::ofstream(dir.path / "m.dat") << text;
  plenaro::CompactModel model;
  std::map<std::string, double> out;
  if (!model.load((dir.path / "m.dat").wstring()) || model.designParameters().size() != x.size()) return out;
  for (std::size_t j = 0; j < x.size(); ++j) model.designParameters()[j]->setValue(x[j]);
  for (auto* r : model.responseParameters()) out[r->name().toStdString()] = r->value();
  return out;
}

inline void Logger(void*, const char*, int, const char*, const char*, ...) {}

struct Callbacks {
  void (*logger)(void*, const char*, int, const char*, const char*, ...);
  void* (*allocateMemory)(size_t, size_t);
  void (*freeMemory)(void*);
};

}  // namespace rsm_test::fmu_check
