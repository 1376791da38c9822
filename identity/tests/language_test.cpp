/*
 * Checks how a language setting is reduced to a language name and how resource, help and manual
 * paths follow from it. The fixture provides two layouts: an installed one backed by real folders,
 * and a build tree that is only text. Language reading and manual lookup depend on what exists on
 * disk, so they use the installed tree, while the other local paths are compared as plain strings.
 * Online addresses are built from a base address, the language and the book, without a layout.
 */
#include "identity/internal/language.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/base/text.h"

namespace {

namespace fs = std::filesystem;
using namespace pathora::internal;

class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("tw_language_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "opt" / "Tarnwell" / "bin");
    // Only japanese and german get folders. English has none, so the tests also show that the
    // default language is returned without its folder being there.
    fs::create_directories(root_ / "opt" / "Tarnwell" / "lang" / "japanese");
    fs::create_directories(root_ / "opt" / "Tarnwell" / "lang" / "german" / "Doc");
    installed_ = LayoutFor(W(root_ / "opt" / "Tarnwell" / "bin"), false);
    // This path need not exist; the layout is derived from the text alone.
    build_tree_ = LayoutFor(L"/dev/halvex/2026/bin", false);
  }
  void TearDown() override { fs::remove_all(root_); }
  static std::wstring W(const fs::path& p) { return platform::FromUtf8(p.string()); }

  fs::path root_;
  InstallLayout installed_, build_tree_;
};

TEST_F(LanguageTest, LanguageIsTheLastComponentWhenItsFolderExists) {
  // Trailing separators are dropped before the last component is taken, so
  // "C:\Apps\Tarnwell\lang\japanese\" gives japanese, and the folders before it do not matter. "."
  // and ".." do exist as folders, so an existence check alone would let them through; they must
  // give english. The explicit length of 11 keeps the NUL and the two characters after "japanese"
  // in the string.
  const struct {
    std::wstring lang_dir;
    std::wstring language;
  } cases[] = {
      {L"japanese", L"japanese"},
      {L"german", L"german"},
      {L"french", L"english"},  // no such folder
      {L"", L"english"},
      {L"\\", L"english"},
      {L"/", L"english"},
      {L"C:\\Apps\\Tarnwell\\lang\\japanese", L"japanese"},
      {L"C:\\Apps\\Tarnwell\\lang\\japanese\\", L"japanese"},
      {L"/opt/other/lang/german/", L"german"},
      {L"..", L"english"},
      {L"japanese\\..", L"english"},
      {L".", L"english"},
      {std::wstring(L"japanese\0zz", 11), L"english"},  // not a folder name, though "japanese" is one
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadLanguageFolder(c.lang_dir, installed_.language_folder), c.language) << c.lang_dir.c_str();
}

TEST_F(LanguageTest, LanguagePathsDependOnTheLayout) {
  // In a build tree, platform-dependent files come from the shared 64 folder and
  // platform-independent ones from the source folder.
  EXPECT_EQ(PlatformDependentModulePath(build_tree_, L"english", L"x.txt"),
            L"/dev/halvex/64/lang/english/x.txt");
  EXPECT_EQ(PlatformIndependentModulePath(build_tree_, L"english", L"x.txt"),
            L"/dev/halvex/source/L_A_N_G/english/x.txt");
  // Build-tree images share one pics folder, so the language has no effect on the path.
  EXPECT_EQ(ImagePath(build_tree_, L"german", L"p.png"), L"/dev/halvex/source/L_A_N_G/pics/p.png");
  EXPECT_EQ(CadHostResourceFolder(build_tree_, L"german"), L"/dev/halvex/Kadmill/lang/german");

  const InstallLayout opt = LayoutFor(L"/opt/Tarnwell/bin", false);
  // Once installed, modules, texts and images all come from the same language folder.
  EXPECT_EQ(PlatformDependentModulePath(opt, L"german", L"r.so"), L"/opt/Tarnwell/lang/german/r.so");
  EXPECT_EQ(PlatformIndependentModulePath(opt, L"german", L"x.txt"), L"/opt/Tarnwell/lang/german/x.txt");
  EXPECT_EQ(ImagePath(opt, L"german", L"p.png"), L"/opt/Tarnwell/lang/german/p.png");
  EXPECT_EQ(CadHostResourceFolder(opt, L"german"), L"/opt/Tarnwell/Kadmill/lang/german");
}

TEST_F(LanguageTest, ApiHelpIsTheCompiledFileBelow1100AndTheEnglishIndexFrom1100) {
  const InstallLayout opt = LayoutFor(L"/opt/Tarnwell/bin", false);
  EXPECT_EQ(ApiHelpPath(opt, L"german", 1002), L"/opt/Tarnwell/lang/german/CQJAPI.chm");
  // From 1100 the language is ignored: german is asked for and the english index is returned.
  EXPECT_EQ(ApiHelpPath(opt, L"german", 1100), L"/opt/Tarnwell/lang/english/apihelp/html/index.html");
  EXPECT_EQ(ApiHelpPath(build_tree_, L"german", 1002), L"/dev/halvex/source/L_A_N_G/english/Docs/CQJAPI.chm");
  // A number far above 1100 behaves like 1100, so the switch is a threshold and not a match on one
  // value.
  EXPECT_EQ(ApiHelpPath(build_tree_, L"german", 4000),
            L"/dev/halvex/source/L_A_N_G/english/Docs/apihelp/html/index.html");
}

TEST_F(LanguageTest, ShortBookNamesReplaceOnlyAKnownPrefix) {
  // The known prefix includes _HTML and is matched in any case; whatever follows it is kept.
  // "userguide_html\index.htm" becomes "UG_HTML\index.htm", while "UserGuide" alone stays as it
  // is.
  const struct {
    std::wstring name, short_name;
  } cases[] = {
      {L"UserGuide_HTML", L"UG_HTML"},
      {L"userguide_html\\index.htm", L"UG_HTML\\index.htm"},
      {L"TechnicalReference_HTML/a.htm", L"TR_HTML/a.htm"},
      {L"Tutorial_HTML", L"T_HTML"},
      {L"VALIDATIONS_HTML", L"V_HTML"},
      {L"UserGuide", L"UserGuide"},
      {L"Guide.pdf", L"Guide.pdf"},
      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortHelpBookName(c.name), c.short_name) << c.name.c_str();
}

TEST_F(LanguageTest, ManualsUseTheLanguageFolderAndFallBackToShortBookNames) {
  const std::wstring doc = W(root_ / "opt" / "Tarnwell" / "lang" / "german" / "Doc");
  // A name with nothing before its extension gives no path at all.
  EXPECT_FALSE(ManualPath(installed_, L"german", L".pdf", 1002, false));
  // The file a.pdf does not exist, yet its path is returned: a missing manual is not reported
  // here.
  EXPECT_EQ(ManualPath(installed_, L"german", L"a.pdf", 1002, false), doc + L"/a.pdf");
  // The last argument puts QW before the extension, which also comes out in lower case.
  EXPECT_EQ(ManualPath(installed_, L"german", L"Guide.PDF", 1002, true), doc + L"/GuideQW.pdf");
  // The long book name while it is missing, then itself once it exists.
  EXPECT_EQ(ManualPath(installed_, L"german", L"UserGuide_HTML", 1002, false), doc + L"/UG_HTML");
  // At 1100 the long name is kept although its folder is still missing, so the short names serve
  // only the lower number.
  EXPECT_EQ(ManualPath(installed_, L"german", L"UserGuide_HTML", 1100, false), doc + L"/UserGuide_HTML");
  fs::create_directories(root_ / "opt" / "Tarnwell" / "lang" / "german" / "Doc" / "UserGuide_HTML");
  EXPECT_EQ(ManualPath(installed_, L"german", L"UserGuide_HTML", 1002, false), doc + L"/UserGuide_HTML");
  // The build-tree manuals folder has no Doc level, and since the long book name is not found
  // there, the short one is used.
  EXPECT_EQ(ManualPath(build_tree_, L"english", L"Tutorial_HTML", 1002, false),
            L"/dev/R.PELT/Manuals/english/T_HTML");
}

TEST_F(LanguageTest, OnlineAddressesUseTheLowerCaseLanguageAndEnglishGuidesWhereNeeded) {
  const std::wstring base = L"https://help.example/";
  // The German user guide is sent to the english one, whereas the German tutorial and the Japanese
  // guide keep their own language.
  EXPECT_EQ(OnlineManualAddress(base, L"German", L"UserGuide_HTML"), base + L"2026/english/UserGuide_HTML");
  EXPECT_EQ(OnlineManualAddress(base, L"German", L"Tutorial_HTML"), base + L"2026/german/Tutorial_HTML");
  EXPECT_EQ(OnlineManualAddress(base, L"Japanese", L"UserGuide_HTML"),
            base + L"2026/japanese/UserGuide_HTML");
  EXPECT_EQ(OnlineManualAddress(base, L"korean", L"x/UserGuide_HTML/y"),
            base + L"2026/korean/x/UserGuide_HTML/y");
  // Unlike the short book names, this rule is case-sensitive: the lower-case spelling is not taken
  // for the user guide, so german stays.
  EXPECT_EQ(OnlineManualAddress(base, L"german", L"userguide_html"), base + L"2026/german/userguide_html");

  ::setenv("TARNWELL_ONLINE_HELP_BASE", "https://docs.example/help", 1);
  // A missing final slash is added, because the year is appended directly to the base.
  EXPECT_EQ(OnlineHelpBase(), L"https://docs.example/help/");
  ::unsetenv("TARNWELL_ONLINE_HELP_BASE");
  // Without the variable only the form of the built-in address is checked; rfind with position 0
  // can match at the very start only.
  const std::wstring fallback = OnlineHelpBase();
  EXPECT_EQ(fallback.rfind(L"https://", 0), 0u);
  EXPECT_EQ(fallback.back(), L'/');
}

}  // namespace
