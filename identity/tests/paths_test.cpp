/*
 * Checks the text rules behind the folder paths: joining, going up, ending in a separator,
 * recognising a build tree and deriving the install layout. The tests compare strings only and
 * create nothing on disk. Both kinds of separator are understood in the input, and a separator
 * that has to be added is a forward slash.
 */
#include "identity/internal/paths.h"

#include <gtest/gtest.h>

namespace {

using namespace pathora::internal;

TEST(PathRules, JoinPutsExactlyOneSeparatorBetweenParts) {
  // If both parts bring a separator, the left one stays: "/opt/x/" and "\lang" give "/opt/x/lang".
  // An empty part adds no separator, so joining "" and "b" does not turn a relative name into an
  // absolute one.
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
  // The number says how many separators to go back from the right, after a trailing one is
  // ignored. "/src/halvex/2026/bin" by 2 passes the one before bin and is cut at the one before
  // 2026, leaving "/src/halvex". If there are too few, the path comes back whole.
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

TEST(PathRules, AppendBackslashOnlyWhenMissing) {
  // Despite the name, a forward slash is added, while an existing backslash is accepted as it is.
  EXPECT_EQ(AppendBackslash(L"/a"), L"/a/");
  EXPECT_EQ(AppendBackslash(L"/a/"), L"/a/");
  EXPECT_EQ(AppendBackslash(L"/a\\"), L"/a\\");
  // An empty path must stay empty; with a slash added it would mean the root folder.
  EXPECT_EQ(AppendBackslash(L""), L"");
}

TEST(PathRules, BuildTreesAreRecognisedWithEitherSeparatorInAnyCase) {
  // The accepted rows end in halvex/2026/bin, halvex/win_b64_common/bin or
  // halvex/win_b64/code/bin. The rejected ones are near misses: win_b64 without code, a year of
  // three digits, and halvex run together with the year instead of being a folder of its own.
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

TEST(PathRules, LayoutDerivesFromTheModuleFolder) {
  // The values are given by position, in the same order as the comparisons at the end of the test.
  // The folder fields end in a slash but manuals_base does not: a manuals folder is the base, the
  // language and the suffix, such as /opt/Tarnwell/lang, /german and /Doc.
  const InstallLayout installed{L"/opt/Tarnwell/",
                                L"/opt/Tarnwell/bin/",
                                L"/opt/Tarnwell/bin/",
                                L"/opt/Tarnwell/lang/",
                                L"/opt/Tarnwell/lang",
                                L"/Doc",
                                false};
  InstallLayout installed_alternate = installed;
  // Alternate documentation changes nothing but this suffix, so the manuals then lie directly in
  // the language folder.
  installed_alternate.manuals_suffix = L"";
  // A build tree keeps its shared folders under 64/ and its manuals beside the tree.
  const InstallLayout build_tree{L"/dev/halvex/",
                                 L"/dev/halvex/2026/bin/",
                                 L"/dev/halvex/64/bin/",
                                 L"/dev/halvex/64/lang/",
                                 L"/dev/R.PELT/Manuals",
                                 L"",
                                 true};
  // A module that cannot be identified gives a rootless layout.
  const InstallLayout unknown{L"", L"", L"", L"/lang/", L"/lang", L"/Doc", false};
  // The build tree is expected to be the same with and without alternate documentation, since its
  // suffix is empty already.
  const struct {
    std::wstring module_folder;
    bool alternate_documentation;
    InstallLayout layout;
  } cases[] = {
      {L"/opt/Tarnwell/bin", false, installed},
      {L"/opt/Tarnwell/bin", true, installed_alternate},
      {L"/dev/halvex/2026/bin", false, build_tree},
      {L"/dev/halvex/2026/bin", true, build_tree},
      {L"", false, unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "module folder '" << c.module_folder.c_str() << "', alternate "
                                    << c.alternate_documentation);
    const InstallLayout layout = LayoutFor(c.module_folder, c.alternate_documentation);
    // The fields are compared one by one so that a failure names the field that differs.
    EXPECT_EQ(layout.root, c.layout.root);
    EXPECT_EQ(layout.bin, c.layout.bin);
    EXPECT_EQ(layout.common_bin, c.layout.common_bin);
    EXPECT_EQ(layout.language_folder, c.layout.language_folder);
    EXPECT_EQ(layout.manuals_base, c.layout.manuals_base);
    EXPECT_EQ(layout.manuals_suffix, c.layout.manuals_suffix);
    EXPECT_EQ(layout.build_tree, c.layout.build_tree);
  }
}

}  // namespace
