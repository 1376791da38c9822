// The FMU archive writer and its name rules, read back with libzip.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "common/fmu_package/fmu_archive.h"
#include "common/fmu_package/fmu_checks.h"

namespace {

namespace fs = std::filesystem;
using fmu_package::IsSafeStoredName;
using fmu_package::NormaliseEntryName;

struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "fmu-archive-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

TEST(FmuArchiveNames, NormalisedOrRefused) {
  const struct {
    const char* in;
    const char* out;  // null: refused
  } cases[] = {
      {"resources/sub\\r.fld", "resources/sub/r.fld"},
      {"resources/\\a\\b\\r.fld", "resources/a/b/r.fld"},
      {"/abs/x", "abs/x"},
      {"\\\\server\\x", "server/x"},
      {"a//b", "a/b"},
      {"a/../b", nullptr},
      {"..\\x", nullptr},
      {"./x", nullptr},
      {"", nullptr},
      {"///", nullptr},
      {"modelDescription.xml", "modelDescription.xml"},
  };
  for (const auto& c : cases) {
    const auto got = NormaliseEntryName(c.in);
    if (c.out) {
      ASSERT_TRUE(got) << c.in;
      EXPECT_EQ(*got, c.out) << c.in;
    } else {
      EXPECT_FALSE(got) << c.in;
    }
  }
}

TEST(FmuArchiveNames, SafeStoredNames) {
  for (const char* ok : {"a", "a/b", "binaries/", "resources/x.txt", "a..b/c"}) EXPECT_TRUE(IsSafeStoredName(ok)) << ok;
  for (const char* bad : {"", "/etc/passwd", "../x", "a/../../x", "a\\..\\x", "a//b", "./a", "C:/x", "a/."})
    EXPECT_FALSE(IsSafeStoredName(bad)) << bad;
}

TEST(FmuArchiveWriter, WritesEntriesAndLeavesTheOldFileOnFailure) {
  TempDir dir;
  const fs::path target = dir.path / "x.fmu";
  std::ofstream(target) << "previous";
  std::ofstream(dir.path / "data.bin") << "payload";
  {
    fmu_package::ZipWriter zip(target);
    zip.AddBuffer("modelDescription.xml", "<a/>");
    EXPECT_THROW(zip.AddFile("resources/missing", dir.path / "missing"), std::runtime_error);
    // Abandoned: the destination keeps its bytes.
  }
  std::ifstream in(target);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "previous");
  {
    fmu_package::ZipWriter zip(target);
    zip.AddBuffer("modelDescription.xml", "<a/>", 1);
    zip.AddFile("resources\\data.bin", dir.path / "data.bin");
    EXPECT_THROW(zip.AddBuffer("../evil", "x"), std::runtime_error);
    zip.Close();
  }
  const auto entries = fmu_package::checks::ReadZip(target);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "modelDescription.xml");
  EXPECT_EQ(entries[1].name, "resources/data.bin");
  EXPECT_EQ(entries[1].data, "payload");
  EXPECT_EQ(fmu_package::checks::Shell("unzip -tq '" + target.string() + "'"), 0);
}

}  // namespace
