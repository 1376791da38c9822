#include "identity/internal/paths.h"

#include <gtest/gtest.h>

namespace {

using namespace pathora::internal;

TEST(PathRules, JoinPutsExactlyOneSeparatorBetweenParts) {
  const struct {
    std::wstring a, b, joined;
  } cases[] = {
      {L"a\\", L"\\b", L"a\\b"}, {L"a", L"b", L"a/b"},   {L"a/", L"b", L"a/b"},
      {L"a", L"/b", L"a/b"},     {L"a/", L"/b", L"a/b"}, {L"", L"b", L"b"},
      {L"a", L"", L"a"},         {L"", L"", L""},        {L"/opt/x/", L"\\lang", L"/opt/x/lang"},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinPath(c.a, c.b), c.joined) << c.a.c_str() << " + " << c.b.c_str();
}

TEST(PathRules, ParentPathIgnoresTheTrailingSeparatorAndTheFirstCharacter) {
  const struct {
    std::wstring path;
    int n;
    std::wstring parent;
  } cases[] = {
      {L"/x/y/", 1, L"/x"},
      {L"C:\\x\\y\\", 1, L"C:\\x"},
      {L"/opt/Tarnwell/bin", 1, L"/opt/Tarnwell"},
      {L"/src/halvex/2026/bin", 2, L"/src/halvex"},
      {L"/a", 1, L"/a"},      // the leading separator is never counted
      {L"ab", 1, L"ab"},      // shorter than three characters
      {L"/a/b", 2, L"/a/b"},  // fewer separators than asked
      {L"a\\b/c", 2, L"a"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParentPath(c.path, c.n), c.parent) << c.path.c_str() << " by " << c.n;
}

TEST(PathRules, AppendSeparatorOnlyWhenMissing) {
  EXPECT_EQ(AppendSeparator(L"/a"), L"/a/");
  EXPECT_EQ(AppendSeparator(L"/a/"), L"/a/");
  EXPECT_EQ(AppendSeparator(L"/a\\"), L"/a\\");
  EXPECT_EQ(AppendSeparator(L""), L"");
}

TEST(PathRules, BuildTreesAreRecognisedWithEitherSeparatorInAnyCase) {
  const struct {
    std::wstring folder;
    bool build_tree;
  } cases[] = {
      {L"/src/halvex/2026/bin", true},
      {L"D:\\dev\\halvex\\2026\\bin", true},
      {L"D:\\w\\HALVEX\\win_b64_common\\bin", true},
      {L"/w/HALVEX/win_b64/code/bin", true},
      {L"/w/Halvex\\2026/BIN", true},
      {L"D:\\w\\HALVEX\\win_b64\\bin", false},
      {L"D:\\w\\HALVEX\\202\\bin", false},
      {L"/opt/Tarnwell/bin", false},
      {L"/src/halvex2026/bin", false},
      {L"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsBuildTree(c.folder), c.build_tree) << c.folder.c_str();
}

TEST(PathRules, InstalledLayoutDerivesFromTheBinFolder) {
  const InstallLayout layout = LayoutFor(L"/opt/Tarnwell/bin", false);
  EXPECT_FALSE(layout.build_tree);
  EXPECT_EQ(layout.root, L"/opt/Tarnwell/");
  EXPECT_EQ(layout.bin, L"/opt/Tarnwell/bin/");
  EXPECT_EQ(layout.common_bin, L"/opt/Tarnwell/bin/");
  EXPECT_EQ(layout.language_folder, L"/opt/Tarnwell/lang/");
  EXPECT_EQ(layout.manuals_base, L"/opt/Tarnwell/lang");
  EXPECT_EQ(layout.manuals_suffix, L"/Doc");
  EXPECT_EQ(LayoutFor(L"/opt/Tarnwell/bin", true).manuals_suffix, L"");
}

TEST(PathRules, BuildTreeLayoutReachesTheSharedFoldersAndTheManuals) {
  for (bool alternate : {false, true}) {
    const InstallLayout layout = LayoutFor(L"/dev/halvex/2026/bin", alternate);
    EXPECT_TRUE(layout.build_tree);
    EXPECT_EQ(layout.root, L"/dev/halvex/");
    EXPECT_EQ(layout.bin, L"/dev/halvex/2026/bin/");
    EXPECT_EQ(layout.common_bin, L"/dev/halvex/64/bin/");
    EXPECT_EQ(layout.language_folder, L"/dev/halvex/64/lang/");
    EXPECT_EQ(layout.manuals_base, L"/dev/R.PELT/Manuals");
    EXPECT_EQ(layout.manuals_suffix, L"");
  }
}

TEST(PathRules, AnUnknownModuleFolderGivesARootlessLayout) {
  const InstallLayout layout = LayoutFor(L"", false);
  EXPECT_EQ(layout.root, L"");
  EXPECT_EQ(layout.bin, L"");
  EXPECT_EQ(layout.common_bin, L"");
  EXPECT_EQ(layout.language_folder, L"/lang/");
}

}  // namespace
