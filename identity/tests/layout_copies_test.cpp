// Copies of the library placed in installed and build-tree layouts: each copy finds its own
// folder, decides its language once and builds every path from there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "identity/tests/pathora_loader.h"
#include "identity/tests/registry_fixture.h"

namespace {

namespace fs = std::filesystem;
using pathora_test::LoadedPathora;

// Ordinals of the exports used below.
enum : int {
  // Each number must agree with the library's own table. The loader casts whatever it finds to the
  // requested signature, so a wrong number would call another function with the wrong arguments or
  // result type.
  kGetCurrentLanguage = 6,
  kGetQJDir = 11,
  kGetQJBinDir = 12,
  kPlatformDependentModule = 14,
  kSetResDir = 41,
  kApiHelp = 42,
  kCadHostResources = 44,
  kImage = 49,
  kPlatformIndependentModule = 50,
  kChemicalTableFolder = 52,
  kQJBinCommonDir = 53,
  kMonitorLayouts = 56,
  kExternalCache = 58,
  kManual = 66,
  kOnlineManual = 69,
  kUserEngDB = 70,
  kTemplate = 71,
};

// Adds redirected data folders and a fixed online help base to the registry fixture. Tests load
// their own copies of the library because a copy settles its language once and keeps it, so one
// copy cannot serve several language settings.
class LayoutCopies : public pathora_test::RegistryFixture {
 protected:
  void SetUp() override {
    // The base goes first, since root_ belongs to it and the paths below are built from it.
    RegistryFixture::SetUp();
    ::setenv("TARNWELL_APPDATA_DIR", (root_ / "appdata").c_str(), 1);
    ::setenv("TARNWELL_COMMON_APPDATA_DIR", (root_ / "programdata").c_str(), 1);
    ::setenv("TARNWELL_ONLINE_HELP_BASE", "https://help.example/base/", 1);
  }
  void TearDown() override {
    ::unsetenv("TARNWELL_APPDATA_DIR");
    ::unsetenv("TARNWELL_COMMON_APPDATA_DIR");
    ::unsetenv("TARNWELL_ONLINE_HELP_BASE");
    // The base is torn down last, in the reverse order of SetUp.
    RegistryFixture::TearDown();
  }
  std::wstring W(const fs::path& p) const { return platform::FromUtf8(p.string()); }
  static void Touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
  }
};

TEST_F(LayoutCopies, InstalledProductFindsItsFoldersLanguageAndManuals) {
  const fs::path product = root_ / "opt" / "Tarnwell";
  // The language folder has to exist before the first call that needs a language, otherwise this
  // copy would settle on english for good.
  fs::create_directories(product / "lang" / "german" / "Doc");
  SetProductString(HKEY_CURRENT_USER, L"LangDir", L"german");
  const LoadedPathora lib = LoadedPathora::CopyInto(product / "bin");
  // Without a handle the lookup yields null functions and the calls below would jump through them,
  // so the test has to stop here.
  ASSERT_NE(lib.handle(), nullptr);
  const std::wstring p = W(product);

  EXPECT_EQ(lib.Path(kGetQJDir), p + L"/");
  EXPECT_EQ(lib.Path(kGetQJBinDir), p + L"/bin/");
  // In an installed product the common bin folder is the product's own bin; the build tree test
  // expects two different folders.
  EXPECT_EQ(lib.Path(kQJBinCommonDir), p + L"/bin/");
  EXPECT_EQ(lib.Text(kGetCurrentLanguage), L"german");
  EXPECT_EQ(lib.Path(kPlatformDependentModule, L"res.so"), p + L"/lang/german/res.so");
  EXPECT_EQ(lib.Path(kPlatformIndependentModule, L"x.txt"), p + L"/lang/german/x.txt");
  EXPECT_EQ(lib.Path(kImage, L"logo.png"), p + L"/lang/german/logo.png");
  EXPECT_EQ(lib.Path(kCadHostResources), p + L"/Kadmill/lang/german");
  EXPECT_EQ(lib.Path(kApiHelp), p + L"/lang/german/CQJAPI.chm");

  EXPECT_EQ(lib.Path(kManual, L"UserGuide_HTML"), p + L"/lang/german/Doc/UG_HTML");
  // The disk is consulted on each manual request: once the long book folder appears, the same
  // loaded copy stops answering with UG_HTML.
  fs::create_directories(product / "lang" / "german" / "Doc" / "UserGuide_HTML");
  EXPECT_EQ(lib.Path(kManual, L"UserGuide_HTML"), p + L"/lang/german/Doc/UserGuide_HTML");
  EXPECT_EQ(lib.Path(kManual, L"a.pdf"), p + L"/lang/german/Doc/a.pdf");
  // The export returns a null BSTR for a name with nothing before the extension, which the loader
  // shows as "<null>".
  EXPECT_EQ(lib.Path(kManual, L".pdf"), L"<null>");
  EXPECT_EQ(lib.Path(kOnlineManual, L"UserGuide_HTML"),
            L"https://help.example/base/2026/english/UserGuide_HTML");
  EXPECT_EQ(lib.Path(kOnlineManual, L"Tutorial_HTML"),
            L"https://help.example/base/2026/german/Tutorial_HTML");

  // A new language reaches later processes (here: a later copy), not the running one.
  lib.Import<void(const wchar_t*)>(kSetResDir)(L"japanese");
  // With the folder present, japanese would now be a valid choice, so the german answer below can
  // only come from the language settled earlier.
  fs::create_directories(product / "lang" / "japanese");
  EXPECT_EQ(lib.Text(kGetCurrentLanguage), L"german");
  const LoadedPathora later = LoadedPathora::CopyInto(root_ / "later" / "Tarnwell" / "bin");
  // This folder is made after the copy was loaded and before its first call. The language is
  // therefore settled on first use and not while loading.
  fs::create_directories(root_ / "later" / "Tarnwell" / "lang" / "japanese");
  EXPECT_EQ(later.Text(kGetCurrentLanguage), L"japanese");
  EXPECT_EQ(later.Path(kOnlineManual, L"UserGuide_HTML"),
            L"https://help.example/base/2026/japanese/UserGuide_HTML");
}

TEST_F(LayoutCopies, BuildTreeCopyUsesTheSharedAndSourceFolders) {
  const fs::path tree = root_ / "src" / "halvex";
  SetProductString(HKEY_CURRENT_USER, L"LangDir", L"japanese");  // no such folder in the tree
  // The ending halvex/2026/bin marks a build tree, whose root lies two levels above the module
  // folder.
  const LoadedPathora lib = LoadedPathora::CopyInto(tree / "2026" / "bin");
  ASSERT_NE(lib.handle(), nullptr);
  const std::wstring t = W(tree);

  EXPECT_EQ(lib.Path(kGetQJDir), t + L"/");
  EXPECT_EQ(lib.Path(kGetQJBinDir), t + L"/2026/bin/");
  EXPECT_EQ(lib.Path(kQJBinCommonDir), t + L"/64/bin/");
  // The tree has no language folders at all, not even english, and english is still the answer.
  EXPECT_EQ(lib.Text(kGetCurrentLanguage), L"english");
  EXPECT_EQ(lib.Path(kPlatformIndependentModule, L"x.txt"), t + L"/source/L_A_N_G/english/x.txt");
  EXPECT_EQ(lib.Path(kPlatformDependentModule, L"x.txt"), t + L"/64/lang/english/x.txt");
  EXPECT_EQ(lib.Path(kImage, L"logo.png"), t + L"/source/L_A_N_G/pics/logo.png");
  EXPECT_EQ(lib.Path(kApiHelp), t + L"/source/L_A_N_G/english/Docs/CQJAPI.chm");
  // The manuals lie beside the tree and not inside it, hence the parent folder src in the expected
  // path.
  EXPECT_EQ(lib.Path(kManual, L"Tutorial_HTML"), W(root_ / "src") + L"/R.PELT/Manuals/english/T_HTML");
}

// A host may load the library by a relative path and change its current folder before the
// first call: the library still reports the folders it was loaded from.
TEST_F(LayoutCopies, CopyLoadedByARelativePathKeepsItsFoldersAfterTheCurrentFolderChanges) {
  const fs::path product = root_ / "relative" / "Tarnwell";
  fs::create_directories(product / "bin");
  // The file is copied by hand because CopyInto would also load it, and by the full path it was
  // given.
  fs::copy_file(pathora_test::BuiltLibrary(), product / "bin" / "libPathora.so");
  // The current folder belongs to the whole process, so it has to be put back for the tests that
  // follow.
  const fs::path before = fs::current_path();
  fs::current_path(root_ / "relative");
  const LoadedPathora lib(fs::path("Tarnwell") / "bin" / "libPathora.so");
  // The folder changes between loading and the first call. If the relative name were resolved only
  // now, it would point to Tarnwell/bin directly under root_, which does not exist.
  fs::current_path(root_);
  // The expected folder has its symbolic links resolved, so a linked temporary directory does not
  // cause a mismatch.
  const std::wstring p = W(fs::canonical(product));
  EXPECT_EQ(lib.Path(kGetQJDir), p + L"/");
  EXPECT_EQ(lib.Path(kGetQJBinDir), p + L"/bin/");
  fs::current_path(before);
}

TEST_F(LayoutCopies, LanguageSettingIsReducedToAnExistingLanguageFolder) {
  // A null machine entry is stored as an empty text. The user value wins when it has text, and the
  // last component of the chosen value must name one of the two folders made below; otherwise the
  // result is english.
  const struct {
    const wchar_t* user;
    const wchar_t* machine;
    const wchar_t* language;
  } cases[] = {
      {L"japanese", nullptr, L"japanese"},
      {L"/elsewhere/lang/korean/", nullptr, L"korean"},
      {L"C:\\Apps\\lang\\japanese", nullptr, L"japanese"},
      {L"\\", nullptr, L"english"},
      {L"", L"korean", L"korean"},  // an empty user value falls back to the machine's
      {L"french", nullptr, L"english"},
      {L"..", nullptr, L"english"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.user));
    // A folder for each case gives each one a separate library file with no language settled yet.
    const fs::path product = root_ / ("copy" + std::to_string(n++)) / "Tarnwell";
    fs::create_directories(product / "lang" / "japanese");
    fs::create_directories(product / "lang" / "korean");
    SetProductString(HKEY_CURRENT_USER, L"LangDir", c.user);
    // The value is written on every pass, so "korean" from the fifth row does not remain for the
    // rows after it.
    SetProductString(HKEY_LOCAL_MACHINE, L"LangDir", c.machine ? c.machine : L"");
    const LoadedPathora lib = LoadedPathora::CopyInto(product / "bin");
    EXPECT_EQ(lib.Text(kGetCurrentLanguage), c.language);
  }
}

TEST_F(LayoutCopies, DataFoldersAreCreatedWhereTheRulesSay) {
  const fs::path product = root_ / "opt" / "Tarnwell";
  const LoadedPathora lib = LoadedPathora::CopyInto(product / "bin");
  const fs::path user = root_ / "appdata" / "PELTAR Applications" / "Tarnwell 2026";
  const fs::path common = root_ / "programdata" / "PELTAR Applications" / "Tarnwell 2026";

  EXPECT_EQ(lib.Path(kChemicalTableFolder), W(common) + L"/");
  EXPECT_TRUE(fs::is_directory(common));
  EXPECT_EQ(lib.Path(kMonitorLayouts), W(user / "Monitor Layouts") + L"/");
  EXPECT_EQ(lib.Path(kExternalCache), W(user / "External DB Cache") + L"/");
  EXPECT_TRUE(fs::is_directory(user / "External DB Cache"));
  // Removing the folder shows that it is made again on a later call and not just on the first.
  fs::remove_all(user / "Monitor Layouts");
  EXPECT_EQ(lib.Path(kMonitorLayouts), W(user / "Monitor Layouts") + L"/");
  EXPECT_TRUE(fs::is_directory(user / "Monitor Layouts"));

  // Engineering database: the configured folder as configured, else the common folder.
  EXPECT_EQ(lib.Path(kUserEngDB), W(common) + L"/");
  // This setting is read anew for each call, unlike the language: the copy that has just returned
  // the common folder now returns the configured one.
  SetProductString(HKEY_CURRENT_USER, L"PathForUserEngDB", W(root_ / "engdb"));
  EXPECT_EQ(lib.Path(kUserEngDB), W(root_ / "engdb") + L"/");
  // A configured folder is returned as it is and not created, in contrast to the default data
  // folders.
  EXPECT_FALSE(fs::exists(root_ / "engdb"));

  // Templates: a configured folder without projects gives way to the common template folder.
  EXPECT_EQ(lib.Path(kTemplate), W(common / "template") + L"/");
  // The template setting is stored for the machine only, and it is used because the user has no
  // value of that name.
  SetProductString(HKEY_LOCAL_MACHINE, L"PathForTemplate", W(root_ / "tpl"));
  fs::create_directories(root_ / "tpl");
  // The configured folder exists but is empty, and so far only the installation has a project. The
  // two files added after this each bring a place of higher priority into play.
  Touch(product / "template" / "install.qjp");
  EXPECT_EQ(lib.Path(kTemplate), W(product / "template") + L"/");
  Touch(common / "template" / "shared.qjp");
  EXPECT_EQ(lib.Path(kTemplate), W(common / "template") + L"/");
  Touch(root_ / "tpl" / "mine.qjp");
  EXPECT_EQ(lib.Path(kTemplate), W(root_ / "tpl") + L"/");
}

}  // namespace
