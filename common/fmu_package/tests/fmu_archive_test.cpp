// The FMU archive writer and its name rules, read back with libzip.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "common/fmu_package/fmu_archive.h"
#include "common/fmu_package/fmu_checks.h"
#include "platform/files/crash_testing.h"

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

// A save killed with its archive complete but not yet renamed leaves the old file and one
// temporary that the platform can tell from a live save's; the next save removes it and leaves
// the archive alone in its folder, whole.
TEST(FmuArchiveWriter, TheNextSaveRemovesWhatAKilledSaveLeft) {
  TempDir dir;
  const fs::path folder = dir.path / "out";
  fs::create_directories(folder);
  const fs::path target = folder / "x.fmu";
  auto save = [&](const std::string& text) {
    fmu_package::ZipWriter zip(target);
    zip.AddBuffer("modelDescription.xml", text, 1);
    zip.AddFolder("resources");
    zip.Close();
  };
  save("<old/>");
  const int status = platform::files::RunInChildStoppedAt("zip_archive_before_rename", [&] { save("<killed/>"); });
  ASSERT_TRUE(platform::files::StoppedAtCrashPoint(status)) << status;
  EXPECT_EQ(platform::files::TemporariesOf(target).size(), 1u);
  auto entries = fmu_package::checks::ReadZip(target);
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].data, "<old/>");
  save("<new/>");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"x.fmu"});
  entries = fmu_package::checks::ReadZip(target);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].data, "<new/>");
  EXPECT_EQ(fmu_package::checks::Shell("unzip -tq '" + target.string() + "' >/dev/null"), 0);
}

// A file that goes between AddFile and Close fails the close: the old archive stays, and nothing
// is left beside it.
TEST(FmuArchiveWriter, AFailedCloseKeepsTheOldArchive) {
  TempDir dir;
  const fs::path folder = dir.path / "out";
  fs::create_directories(folder);
  const fs::path target = folder / "x.fmu";
  std::ofstream(target) << "previous";
  const fs::path data = dir.path / "data.bin";
  std::ofstream(data) << "payload";
  {
    fmu_package::ZipWriter zip(target);
    zip.AddBuffer("modelDescription.xml", "<a/>");
    zip.AddFile("resources/data.bin", data);
    fs::remove(data);
    EXPECT_THROW(zip.Close(), std::runtime_error);
  }
  std::ifstream in(target);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "previous");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"x.fmu"});
}

// An archive without entries is still an archive, and a destination in no folder is refused
// at once.
TEST(FmuArchiveWriter, EmptyArchivesAndMissingFolders) {
  TempDir dir;
  const fs::path target = dir.path / "empty.fmu";
  {
    fmu_package::ZipWriter zip(target);
    zip.Close();
  }
  EXPECT_TRUE(fs::is_regular_file(target));
  EXPECT_EQ(fs::file_size(target), 22u);  // the end record alone
  EXPECT_TRUE(fmu_package::checks::ReadZip(target).empty());
  EXPECT_THROW(fmu_package::ZipWriter(dir.path / "no" / "such.fmu"), std::runtime_error);
  EXPECT_FALSE(fs::exists(dir.path / "no"));
}

}  // namespace
