/*
 * Runs the system services against real files, environment variables and loaded libraries. The
 * fixture gives each test an empty folder of its own and removes it afterwards, and paths are
 * built as filesystem paths, then widened for the calls. The library test stands outside the
 * fixture because it needs no folder.
 */
#include "platform/system/system.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/base/text.h"

namespace {

namespace fs = std::filesystem;

class SystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep test processes running at the same time out of each
    // other's folders.
    root_ = fs::temp_directory_path() / ("tw_system_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted earlier run with the same process id may have left.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  std::wstring W(const fs::path& p) const { return platform::FromUtf8(p.string()); }
  fs::path root_;
};

int AFunctionInThisProgram() { return 7; }

TEST_F(SystemTest, ModulePathIsTheAbsoluteFileOfTheCode) {
  const std::wstring self =
      platform::ModulePathOfAddress(reinterpret_cast<const void*>(&AFunctionInThisProgram));
  ASSERT_FALSE(self.empty());
  EXPECT_EQ(fs::path(platform::ToUtf8(self)).filename(), "platform_system_tests");
  EXPECT_TRUE(fs::path(platform::ToUtf8(self)).is_absolute());
  // The address of a function from another module must give that module's file, not the
  // executable.
  const std::wstring base = platform::ModulePathOfAddress(reinterpret_cast<const void*>(&platform::FromUtf8));
  EXPECT_NE(base.find(L"libplatform_base.so"), std::wstring::npos);
  EXPECT_TRUE(platform::ModulePathOfAddress(nullptr).empty());
}

TEST_F(SystemTest, SpecialFoldersFollowTheirOverridesAndAreCreatedOnRequest) {
  // The override is set with a trailing slash and a blank inside; the result must lose the slash
  // and keep the blank.
  const fs::path user = root_ / "user data";
  const fs::path common = root_ / "common" / "data";
  ::setenv("TARNWELL_APPDATA_DIR", (user.string() + "/").c_str(), 1);
  ::setenv("TARNWELL_COMMON_APPDATA_DIR", common.c_str(), 1);
  EXPECT_EQ(platform::GetSpecialFolder(platform::SpecialFolder::kUserAppData, false), W(user));
  // Asking without create returns the path but leaves the disk untouched.
  EXPECT_FALSE(fs::exists(user));
  EXPECT_EQ(platform::GetSpecialFolder(platform::SpecialFolder::kCommonAppData, true), W(common));
  EXPECT_TRUE(fs::is_directory(common));
  ::unsetenv("TARNWELL_APPDATA_DIR");
  ::setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
  // With the override gone, the next variable is used as it stands, with nothing appended.
  EXPECT_EQ(platform::GetSpecialFolder(platform::SpecialFolder::kUserAppData, false), W(root_ / "xdg"));
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("TARNWELL_COMMON_APPDATA_DIR");
}

TEST_F(SystemTest, FolderCreationMakesParentsAndToleratesExistingFolders) {
  const fs::path deep = root_ / "a" / "b c" / "d";
  EXPECT_TRUE(platform::CreateFolderWithParents(W(deep)));
  EXPECT_TRUE(fs::is_directory(deep));
  // Creating an existing folder makes nothing new, yet succeeds, because the result tells whether
  // the folder exists afterwards.
  EXPECT_TRUE(platform::CreateFolderWithParents(W(deep)));
  std::ofstream(root_ / "file") << "x";
  // A regular file cannot be a parent, so creation fails here.
  EXPECT_FALSE(platform::CreateFolderWithParents(W(root_ / "file" / "below")));
  EXPECT_FALSE(platform::CreateFolderWithParents(L""));
}

TEST_F(SystemTest, PatternsMatchOnlyWithStarAndQuestionMark) {
  // Read as a character class, "[p]" would match the single letter p, and the pattern would look
  // for "template" instead of this folder.
  const fs::path dir = root_ / "tem[p]late";
  fs::create_directories(dir);
  std::ofstream(dir / "one.qjp") << "x";
  std::ofstream(dir / ".hidden.dat") << "x";
  const struct {
    std::wstring pattern;
    bool matches;
  } cases[] = {
      {W(dir / "*.qjp"), true},
      {W(dir / "o?e.qjp"), true},
      {W(dir / "*.QJP"), false},
      {W(dir / "*.dat"), true},  // hidden files count, as a directory listing shows them
      {W(dir / "*.txt"), false},
      {W(root_ / "template" / "*.qjp"), false},   // brackets are literal, not a character class
      {W(root_) + L"\\tem[p]late\\*.qjp", true},  // either separator
      {W(root_ / "*" / "one.qjp"), true},
      {L"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::AnyFileMatches(c.pattern), c.matches) << platform::ToUtf8(c.pattern);
}

// A path read from outside (a registry value) may hold a NUL; it names no file, so nothing is
// tested or created at the shorter path before the NUL.
TEST_F(SystemTest, PathsWithAnEmbeddedNulNameNothing) {
  using namespace std::string_literals;
  std::ofstream(root_ / "f") << "x";
  fs::create_directories(root_ / "d");
  std::ofstream(root_ / "d" / "one.qjp") << "x";
  // The s suffix keeps the text after the NUL; a plain literal would append nothing. Cut at the
  // NUL, this path would be the existing file "f" and give 0.
  EXPECT_EQ(platform::WAccess(W(root_ / "f") + L"\0tail"s, 0), -1);
  EXPECT_FALSE(platform::AnyFileMatches(W(root_ / "d") + L"\0tail/*.qjp"s));
  // Even a final NUL counts: without it the pattern would match "one.qjp".
  EXPECT_FALSE(platform::AnyFileMatches(W(root_ / "d") + L"/*.qjp\0"s));
  EXPECT_FALSE(platform::CreateFolderWithParents(W(root_ / "made") + L"\0/below"s));
  EXPECT_FALSE(fs::exists(root_ / "made"));
}

TEST_F(SystemTest, AccessTellsExistenceLikeWaccess) {
  std::ofstream(root_ / "f") << "x";
  EXPECT_EQ(platform::WAccess(W(root_ / "f"), 0), 0);
  // Mode 0 asks for existence alone, so a folder passes as well as a file.
  EXPECT_EQ(platform::WAccess(W(root_), 0), 0);
  EXPECT_EQ(platform::WAccess(W(root_ / "g"), 0), -1);
  EXPECT_EQ(platform::WAccess(L"", 0), -1);
}

TEST(KeepLoaded, ALibraryClosedAfterwardsStaysLoaded) {
  // A glibc library no part of this program links.
  const char* name = "libutil.so.1";
  // RTLD_NOLOAD only looks the library up. Were it loaded already, staying loaded later would
  // prove nothing.
  ASSERT_EQ(dlopen(name, RTLD_LAZY | RTLD_NOLOAD), nullptr) << "the test needs a library not yet loaded";
  void* handle = dlopen(name, RTLD_LAZY);
  ASSERT_NE(handle, nullptr) << dlerror();
  // Must run while the handle is open, as only libraries loaded at that moment are marked.
  platform::KeepLoadedLibrariesResident();
  ASSERT_EQ(dlclose(handle), 0);
  void* again = dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
  EXPECT_NE(again, nullptr) << "unloaded by its last close";
  // A successful lookup takes a reference of its own, given back here.
  if (again) dlclose(again);
}

}  // namespace
