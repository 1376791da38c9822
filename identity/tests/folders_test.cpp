/*
 * Checks which folders are used for product data, templates and the engineering database, against
 * real folders on disk. Each test gets its own root under the temporary directory, and two
 * environment variables point the user and common data folders into it, so results depend on what
 * the test itself creates. The template and engineering database tests pass the common folder as a
 * callable, which lets them see whether it was asked for at all. Expected folders end in a
 * separator, and a forward slash is added where the input has none.
 */
#include "identity/internal/folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/base/text.h"

namespace {

namespace fs = std::filesystem;
using namespace pathora::internal;

class FoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs and neighbouring tests out of each
    // other's folders.
    root_ = fs::temp_directory_path() / ("tw_folders_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run with the same process id could already hold projects or data
    // folders and satisfy the checks by accident.
    fs::remove_all(root_);
    fs::create_directories(root_);
    ::setenv("TARNWELL_APPDATA_DIR", (root_ / "user").c_str(), 1);
    ::setenv("TARNWELL_COMMON_APPDATA_DIR", (root_ / "common").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TARNWELL_APPDATA_DIR");
    ::unsetenv("TARNWELL_COMMON_APPDATA_DIR");
    fs::remove_all(root_);
  }
  static std::wstring W(const fs::path& p) { return platform::FromUtf8(p.string()); }
  // The parent folders come first because an ofstream does not create them and would fail without
  // a word.
  static void Touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
  }
  fs::path root_;
};

TEST_F(FoldersTest, ProductFolderJoinsCompanyAndProductAndIsCreated) {
  // The number picks the company folder: 1002 gives "PELTAR Applications" and 1100 gives "VELTRA",
  // while the product folder stays "Tarnwell 2026".
  const std::wstring common = GetProductAppDataFolder(platform::SpecialFolder::kCommonAppData, 1002);
  EXPECT_EQ(common, W(root_ / "common" / "PELTAR Applications" / "Tarnwell 2026") + L"/");
  // Nothing in the test made this folder, so asking for the path must have created it.
  EXPECT_TRUE(fs::is_directory(root_ / "common" / "PELTAR Applications" / "Tarnwell 2026"));
  EXPECT_EQ(GetProductAppDataFolder(platform::SpecialFolder::kUserAppData, 1100),
            W(root_ / "user" / "VELTRA" / "Tarnwell 2026") + L"/");
}

TEST_F(FoldersTest, TemplateFolderTakesTheFirstPlaceHoldingAProject) {
  const fs::path configured = root_ / "mine";
  const fs::path common = root_ / "shared";
  const fs::path install = root_ / "install";
  // Both folders exist but hold no project, so mere existence must not be enough to be chosen.
  fs::create_directories(configured);
  fs::create_directories(common / "template");
  int common_asked = 0;
  auto common_folder = [&] {
    ++common_asked;
    return W(common) + L"/";
  };
  const std::wstring fallback = W(common / "template") + L"/";

  // With no .qjp file anywhere, the common template folder is the answer of last resort.
  EXPECT_EQ(TemplateFolder(W(configured), common_folder, W(install) + L"/"), fallback);
  // Projects are added from the lowest priority to the highest: installation, then common, then
  // configured. Each addition must therefore change the answer.
  Touch(install / "template" / "b.qjp");
  EXPECT_EQ(TemplateFolder(W(configured), common_folder, W(install) + L"/"), W(install / "template") + L"/");
  Touch(common / "template" / "a.qjp");
  EXPECT_EQ(TemplateFolder(W(configured), common_folder, W(install) + L"/"), fallback);
  // The earlier calls have already counted, so the count restarts here; staying at 0 shows that a
  // configured folder with a project is accepted without asking for the common one.
  common_asked = 0;
  Touch(configured / "c.qjp");
  EXPECT_EQ(TemplateFolder(W(configured), common_folder, W(install) + L"/"), W(configured) + L"/");
  EXPECT_EQ(TemplateFolder(W(configured) + L"/", common_folder, L""), W(configured) + L"/");
  EXPECT_EQ(common_asked, 0);
  // Another kind of file does not make a template folder.
  fs::remove(configured / "c.qjp");
  Touch(configured / "c.txt");
  EXPECT_EQ(TemplateFolder(W(configured), common_folder, L""), fallback);
}

// The configured folder comes from the registry: only the file-name part is a pattern, so
// wildcards or brackets in the folder name are literal characters and never walk the file system.
TEST_F(FoldersTest, TemplateFolderTakesTheConfiguredFolderLiterally) {
  Touch(root_ / "a" / "b" / "one.qjp");
  // On this file system * and brackets are legal in names, so these folders really exist and must
  // be found under exactly that spelling.
  Touch(root_ / "st*r" / "two.qjp");
  Touch(root_ / "l[i]t" / "three.qjp");
  Touch(root_ / "common" / "template" / "c.qjp");
  const fs::path common = root_ / "common";
  auto common_folder = [&] { return W(common) + L"/"; };
  const std::wstring fallback = W(common / "template") + L"/";
  const struct {
    std::wstring configured;
    std::wstring expected;
  } cases[] = {
      {W(root_ / "*"), fallback},
      {W(root_ / "*" / "*"), fallback},
      {W(root_) + L"/?", fallback},
      {W(root_ / "a" / "?"), fallback},
      {W(root_ / "a") + L"\\b", W(root_ / "a") + L"\\b/"},  // either separator
      {W(root_ / "st*r"), W(root_ / "st*r") + L"/"},
      {W(root_ / "l[i]t"), W(root_ / "l[i]t") + L"/"},
      {W(root_ / "missing"), fallback},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TemplateFolder(c.configured, common_folder, L""), c.expected) << platform::ToUtf8(c.configured);
  // The common and installation folders are taken literally too.
  Touch(root_ / "inst" / "template" / "d.qjp");
  EXPECT_EQ(TemplateFolder(
                L"", [&] { return W(root_) + L"/?/"; }, W(root_ / "inst") + L"/"),
            W(root_ / "inst") + L"/template/");
  EXPECT_EQ(TemplateFolder(
                L"", [&] { return W(root_ / "empty") + L"/"; }, W(root_) + L"/*/"),
            W(root_ / "empty") + L"/template/");
}

TEST_F(FoldersTest, UserEngineeringDatabaseIsTheConfiguredFolderElseTheCommonOne) {
  // The callable creates the common folder as a side effect, so whether that folder exists tells
  // whether the callable ran.
  auto common = [&] { return GetProductAppDataFolder(platform::SpecialFolder::kCommonAppData, 1002); };
  EXPECT_EQ(UserEngDbFolder(L"/srv/engdb", common), L"/srv/engdb/");
  EXPECT_EQ(UserEngDbFolder(L"/srv/engdb/", common), L"/srv/engdb/");
  EXPECT_FALSE(fs::exists(root_ / "common"));  // a configured folder asks nothing else
  EXPECT_EQ(UserEngDbFolder(L"", common),
            W(root_ / "common" / "PELTAR Applications" / "Tarnwell 2026") + L"/");
  EXPECT_TRUE(fs::is_directory(root_ / "common" / "PELTAR Applications" / "Tarnwell 2026"));
}

}  // namespace
