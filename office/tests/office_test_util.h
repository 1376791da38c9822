// Shared pieces of the office tests: a private folder, running a reader program, and checking
// that every XML part of a package (and of the packages inside it) is well-formed.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "office/package_manager.h"

namespace office_test {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "office_test_XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

/// Whether the text holds the line.
inline bool Has(const std::string& out, const std::string& line) { return out.find(line) != std::string::npos; }

/// Output and exit status of a shell command.
inline int Run(const std::string& command, std::string& out) {
  out.clear();
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  return ::pclose(pipe);
}

inline fs::path Script(const std::string& name) { return fs::path(TARNWELL_TEST_DATA_DIR) / name; }

/// Runs one of the reader scripts beside the tests with the system's Python.
inline std::string Read(const std::string& script, const std::vector<std::string>& args) {
  std::string command = "/usr/bin/python3 " + Script(script).string();
  for (const auto& a : args) command += " '" + a + "'";
  std::string out;
  const int status = Run(command, out);
  EXPECT_EQ(status, 0) << out;
  return out;
}

/// Every .xml and .rels part of the package, and of the packages it embeds, through xmllint.
inline void ExpectWellFormed(const fs::path& file) {
  tabulon::CPackage package;
  std::wstring why;
  ASSERT_TRUE(package.Load(file, why)) << file;
  TempDir dir;
  std::vector<std::pair<std::string, tabulon::CPackage>> queue;
  std::string command = "xmllint --noout";
  int n = 0;
  std::function<void(const tabulon::CPackage&, const std::string&)> walk = [&](const tabulon::CPackage& p,
                                                                             const std::string& prefix) {
    for (const auto& name : p.PartNames()) {
      const std::string* bytes = p.Part(name);
      if (name.size() > 5 && name.substr(name.size() - 5) == ".xlsx") {
        tabulon::CPackage inner;
        std::wstring innerWhy;
        ASSERT_TRUE(inner.LoadBytes(*bytes, innerWhy)) << name;
        walk(inner, prefix + name + "!");
        continue;
      }
      const fs::path out = dir / (std::to_string(n++) + ".xml");
      std::ofstream(out, std::ios::binary) << *bytes;
      command += " '" + out.string() + "'";
    }
  };
  walk(package, "");
  std::string out;
  EXPECT_EQ(Run(command, out), 0) << file << ":\n" << out;
}

}  // namespace office_test

#include <zip.h>

#include <pugixml.hpp>

namespace office_test {

/// One entry of a zip file read straight through libzip, with its compression method.
struct ZipEntry {
  bool found = false;
  std::string bytes;
  int method = -1;
};
inline ZipEntry ReadZipEntry(const fs::path& file, const std::string& name) {
  ZipEntry entry;
  int error = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_RDONLY, &error);
  if (!zip) return entry;
  zip_stat_t st;
  if (zip_stat(zip, name.c_str(), 0, &st) == 0) {
    entry.method = st.comp_method;
    entry.bytes.resize(st.size);
    if (zip_file_t* f = zip_fopen(zip, name.c_str(), 0)) {
      entry.found = zip_fread(f, entry.bytes.data(), st.size) == static_cast<zip_int64_t>(st.size);
      zip_fclose(f);
    }
  }
  zip_close(zip);
  return entry;
}
/// The names of a zip file's entries, in the archive's order.
inline std::vector<std::string> ZipNames(const fs::path& file) {
  std::vector<std::string> names;
  int error = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_RDONLY, &error);
  if (!zip) return names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) names.push_back(zip_get_name(zip, i, 0));
  zip_close(zip);
  return names;
}
/// A part of a package, parsed.
inline bool LoadPart(const fs::path& file, const std::string& name, pugi::xml_document& doc) {
  const ZipEntry entry = ReadZipEntry(file, name);
  return entry.found && doc.load_buffer(entry.bytes.data(), entry.bytes.size(), pugi::parse_default | pugi::parse_declaration);
}
/// A part of a package, parsed; a failure to find or parse it is a test failure.
inline pugi::xml_document ParsedPart(const fs::path& file, const std::string& name) {
  pugi::xml_document doc;
  EXPECT_TRUE(LoadPart(file, name, doc)) << name;
  return doc;
}
/// The names of an element's child elements, in order, joined by spaces.
inline std::string ChildNames(pugi::xml_node node) {
  std::string names;
  for (auto child : node.children())
    if (child.type() == pugi::node_element) names += (names.empty() ? "" : " ") + std::string(child.name());
  return names;
}
/// An element's attributes as name=value, in order, joined by spaces.
inline std::string Attributes(pugi::xml_node node) {
  std::string text;
  for (auto a : node.attributes()) text += (text.empty() ? "" : " ") + std::string(a.name()) + "=" + a.value();
  return text;
}

}  // namespace office_test
