// The study settings text in memory (UTF-16LE bytes) and on disk: round trips, refusals of
// damaged texts, atomic replacement under a crash, and the folders a loaded study keeps.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "study/controller/study_settings_file.h"
#include "fileio/project_settings_text_internal.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Writes the low byte first, so '<' becomes 3C 00. Each wide character gives exactly one unit, so
// characters above FFFF would lose their upper bits; the tests pass plain ASCII.
znq_shared_array<char> Utf16(const std::wstring& text) {
  std::vector<char> bytes;
  for (wchar_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
  }
  return znq_shared_array<char>(bytes);
}

// Widens byte by byte, which is right for ASCII text but not for multi-byte UTF-8.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Gathers values that are easy to lose in a text form: characters XML must escape, a line feed, an
// item with a blank, an empty item, an empty list and a very large number. The second Scenario
// child is empty, so a writer that skipped it would change the child count.
CZNQProjectSettings SampleStudy() {
  CZNQProjectSettings tree;
  tree.SetInt(L"StudyMode", 3);
  tree.SetStringValue(L"Quoted", L"a \"b\" > c & <d>");
  tree.SetStringValue(L"TwoLines", L"first\nsecond");
  tree.SetStringVector(L"Items", {CZNQString(L"with blank"), CZNQString(L"x"), CZNQString(L"")});
  tree.SetStringVector(L"Empty", {});
  tree.SetDoubleVector(L"Reals", {0.1, 1e300, -2.5});
  CZNQProjectSettings child;
  child.SetStringValue(L"Name", L"Scenario 1");
  child.SetStringValue(L"ResultsPath", L"\\Study\\Scenario 1|\\a.sproj|||||");
  tree.SetChildren(L"Scenario", {child, CZNQProjectSettings()});
  return tree;
}

}  // namespace

TEST(StudySettingsBytes, RoundTripKeepsEveryValue) {
  const CZNQProjectSettings tree = SampleStudy();
  znq_shared_array<char> bytes;
  ASSERT_TRUE(WriteSettingsBytes(tree, bytes));
  ASSERT_EQ(bytes.size() % 2, 0u);
  // Guards the two index reads below. A byte-order mark would put FF FE in front of the '<'.
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes[0], '<');  // no byte-order mark
  EXPECT_EQ(bytes[1], '\0');

  CZNQProjectSettings back;
  std::wstring why;
  ASSERT_TRUE(ReadSettingsBytes(bytes, back, why)) << std::string(why.begin(), why.end());
  EXPECT_TRUE(back == tree);
  std::wstring text;
  back.GetString(L"TwoLines", text);
  EXPECT_EQ(text, L"first\nsecond");  // a line feed survives
  std::vector<CZNQString> items;
  ASSERT_TRUE(back.GetStringVector(L"Items", items));
  ASSERT_EQ(items.size(), 3u);  // a blank inside an item does not split it
  EXPECT_EQ(items[0], CZNQString(L"with blank"));
  // items still holds the three entries read above, so finding it empty shows that the getter
  // replaces the contents and does not append.
  ASSERT_TRUE(back.GetStringVector(L"Empty", items));
  EXPECT_TRUE(items.empty());
}

TEST(StudySettingsBytes, CharactersBeyondTheBasicPlaneTravelAsSurrogatePairs) {
  CZNQProjectSettings tree;
  // One character above FFFF needs two UTF-16 units: 1F321 becomes D83C DF21. Where wchar_t has 32
  // bits, the writer must split it and the reader must join it again.
  tree.SetStringValue(L"Name", L"\U0001F321 probe");
  znq_shared_array<char> bytes;
  ASSERT_TRUE(WriteSettingsBytes(tree, bytes));
  CZNQProjectSettings back;
  std::wstring why;
  ASSERT_TRUE(ReadSettingsBytes(bytes, back, why));
  EXPECT_TRUE(back == tree);
}

TEST(StudySettingsBytes, SameLengthUnsharedIsOverwrittenInPlaceSharedGetsNewStorage) {
  CZNQProjectSettings a, b;
  // Both values have four letters, so the two texts have equal length, which is the condition for
  // reusing the storage.
  a.SetStringValue(L"Key", L"aaaa");
  b.SetStringValue(L"Key", L"bbbb");
  znq_shared_array<char> bytes;
  ASSERT_TRUE(WriteSettingsBytes(a, bytes));
  const char* storage = bytes.data();
  ASSERT_TRUE(WriteSettingsBytes(b, bytes));
  EXPECT_EQ(bytes.data(), storage);  // in place

  znq_shared_array<char> holder = bytes;  // shared now
  ASSERT_TRUE(WriteSettingsBytes(a, bytes));
  EXPECT_FALSE(bytes.shares_with(holder));
  CZNQProjectSettings back;
  std::wstring why;
  // Reads the old holder, not bytes: it must still give the second text although the first was
  // written afterwards.
  ASSERT_TRUE(ReadSettingsBytes(holder, back, why));
  EXPECT_TRUE(back == b);  // the other holder still sees its text
}

TEST(StudySettingsBytes, RefusalsTable) {
  // Each row fails for a different reason. In the surrogate row the bytes 00 D8 form the high half
  // D800, but the unit after it is the letter a and not a low half. The cut is made on characters
  // before conversion, so that row keeps an even byte count.
  const struct {
    const char* name;
    znq_shared_array<char> bytes;
  } table[] = {
      {"odd length", znq_shared_array<char>(std::vector<char>{'<', 0, '?'})},
      {"unpaired surrogate",
       znq_shared_array<char>(std::vector<char>{'<', 0, 0x00, static_cast<char>(0xD8), 'a', 0})},
      {"cut short",
       Utf16(Wide(SettingsText("<A value=\"1\"/>\n<B index=\"0\">\n<C value=\"2\"/>\n")).substr(0, 120))},
      {"not a settings text", Utf16(L"hello world")},
  };
  for (const auto& row : table) {
    CZNQProjectSettings tree;
    // The tree starts with a value so the test can tell that a refusal empties it. A caller that
    // must keep its present data therefore has to read into a separate tree.
    tree.SetStringValue(L"Before", L"x");
    std::wstring why;
    EXPECT_FALSE(ReadSettingsBytes(row.bytes, tree, why)) << row.name;
    EXPECT_FALSE(why.empty()) << row.name;
    EXPECT_TRUE(tree.m_values.empty() && tree.m_children.empty())
        << row.name;  // nothing half-read is handed on
  }
}

TEST(StudySettingsBytes, EmptyTextGivesAnEmptyTree) {
  CZNQProjectSettings tree;
  std::wstring why;
  // Zero bytes count as success, unlike a text that has content but cannot be parsed.
  EXPECT_TRUE(ReadSettingsBytes(znq_shared_array<char>(), tree, why));
  EXPECT_TRUE(tree == CZNQProjectSettings());
}

TEST(StudySettingsBytes, HandWrittenFormReadsIndexAndSize) {
  // The plain form other writers produce: an index with no earlier children, an empty array.
  const std::string body =
      "<Mode value=\"3\"/>\n<List size=\"0\"> </List>\n<Pair size=\"2\"> 1 2 </Pair>\n"
      "<Child index=\"5\">\n<Name value=\"sixth\"/>\n</Child>\n";
  CZNQProjectSettings tree;
  std::wstring why;
  ASSERT_TRUE(ReadSettingsBytes(Utf16(Wide(SettingsText(body))), tree, why))
      << std::string(why.begin(), why.end());
  std::vector<CZNQProjectSettings> children;
  ASSERT_TRUE(tree.GetChildren(L"Child", children));
  // Index 5 alone makes a list of six: positions 0 to 4 are filled with empty trees and the
  // written child comes last.
  ASSERT_EQ(children.size(), 6u);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(children[i] == CZNQProjectSettings()) << i;
  std::wstring name;
  EXPECT_TRUE(children[5].GetString(L"Name", name));
  EXPECT_EQ(name, L"sixth");
  std::vector<CZNQString> list;
  ASSERT_TRUE(tree.GetStringVector(L"List", list));
  EXPECT_TRUE(list.empty());
  std::vector<double> pair;
  ASSERT_TRUE(tree.GetDoubleVector(L"Pair", pair));
  EXPECT_EQ(pair, (std::vector<double>{1, 2}));
}

class StudySettingsFileTest : public ScratchFolderTest {};

TEST_F(StudySettingsFileTest, ConfigDirAppliesOnlyToTreesReadFromFiles) {
  // The placeholder stands for the folder of the file being read. Bytes in memory have no such
  // folder, so there the text stays as written.
  const std::string body = "<File value=\"${CONFIGDIR}/materials/custom.mat\"/>\n";
  const auto path = Write("study.qjps", SettingsText(body));
  CZNQProjectSettings fromFile;
  std::wstring why;
  ASSERT_TRUE(ReadSettingsTreeFile(fromFile, path, why));
  std::wstring value;
  fromFile.GetString(L"File", value);
  EXPECT_EQ(value, dir.wstring() + L"/materials/custom.mat");

  CZNQProjectSettings fromMemory;
  ASSERT_TRUE(ReadSettingsBytes(Utf16(Wide(SettingsText(body))), fromMemory, why));
  fromMemory.GetString(L"File", value);
  EXPECT_EQ(value, L"${CONFIGDIR}/materials/custom.mat");
}

TEST_F(StudySettingsFileTest, SavedStudyIsWellFormedXml) {
  const auto path = dir / "study.qjps";
  std::wstring why;
  ASSERT_TRUE(WriteSettingsTreeFile(SampleStudy(), path, why));
  const std::string command = "xmllint --noout '" + path.string() + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  CZNQProjectSettings back;
  ASSERT_TRUE(ReadSettingsTreeFile(back, path, why));
  // The sample never had a config folder set, so the one belonging to the file read is cleared
  // before the trees are compared.
  back.SetConfigDir(std::wstring());
  EXPECT_TRUE(back == SampleStudy());
}

TEST_F(StudySettingsFileTest, KillDuringSaveKeepsTheOldFile) {
  const auto path = dir / "study.qjps";
  CZNQProjectSettings old;
  old.SetStringValue(L"Version", L"old");
  std::wstring why;
  ASSERT_TRUE(WriteSettingsTreeFile(old, path, why));
  const std::string before = Read(path);

  // The save runs in a child process because the crash point ends the process that reaches it,
  // which would otherwise be the test runner.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The variable is set in the child alone, so later saves in the parent are not stopped. If the
  // save returns, _exit leaves at once, without running the rest of the test or the fixture's
  // cleanup a second time.
  if (child == 0) {
    ::setenv("TARNWELL_CRASH_POINT", "settings_before_rename", 1);
    std::wstring childWhy;
    WriteSettingsTreeFile(SampleStudy(), path, childWhy);
    ::_exit(0);  // the crash point did not stop the save
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit code has a meaning only if the child exited normally and was not killed by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  // Tells a stop at the crash point from a save that ran through, which would end with 0.
  EXPECT_EQ(WEXITSTATUS(status), settings_internal::kCrashPointExitCode);
  // The new text must not have touched the target before the rename, so the old file is still
  // identical byte for byte and can be read.
  EXPECT_EQ(Read(path), before);
  CZNQProjectSettings back;
  ASSERT_TRUE(ReadSettingsTreeFile(back, path, why));
  std::wstring version;
  back.GetString(L"Version", version);
  EXPECT_EQ(version, L"old");
}

TEST_F(StudySettingsFileTest, DamagedOrMissingFileIsRefusedWithAReason) {
  std::wstring why;
  CZNQProjectSettings tree;
  // A missing file and a damaged one give different reasons, and the tests look for a phrase from
  // each.
  EXPECT_FALSE(ReadSettingsTreeFile(tree, dir / "none.qjps", why));
  EXPECT_NE(why.find(L"cannot be opened"), std::wstring::npos);

  // The B element is never closed, and the cut at 90 characters can only shorten the text further.
  const auto damaged =
      Write("damaged.qjps", SettingsText("<A value=\"1\"/>\n<B index=\"0\">\n").substr(0, 90));
  why.clear();
  EXPECT_FALSE(ReadSettingsTreeFile(tree, damaged, why));
  EXPECT_NE(why.find(L"damaged"), std::wstring::npos);
  EXPECT_TRUE(tree.m_values.empty() && tree.m_children.empty());
}

TEST_F(StudySettingsFileTest, UnwritableTargetFailsAndSaysWhy) {
  fs::create_directories(dir / "ro");
  // Without write permission on the folder no file can be created in it, whatever the rights of
  // the file itself.
  fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  std::wstring why;
  // Root ignores these permission bits and the save would succeed, so the check is left out for
  // that user.
  if (::geteuid() != 0) {
    EXPECT_FALSE(WriteSettingsTreeFile(SampleStudy(), dir / "ro" / "study.qjps", why));
    EXPECT_FALSE(why.empty());
  }
  // Write permission is restored for every user, so the scratch folder can be removed afterwards.
  fs::permissions(dir / "ro", fs::perms::owner_all);
}

// The folder is the part of ResultsPath before the first bar, with forward slashes and no slash at
// either end: \Study\Scenario 1|... becomes Study/Scenario 1. Scenarios nested under Table count
// too, and an empty folder part adds nothing.
TEST(StudyLoadFolders, ReferencedFoldersAreKeptOnReset) {
  CZNQProjectSettings tree;
  CZNQProjectSettings a, b, c;
  a.SetStringValue(L"ResultsPath", L"\\Study\\Scenario 1|\\p.sproj|||||");
  b.SetStringValue(L"ResultsPath", L"/Study/Scenario 3/|/p.sproj|||||");
  c.SetStringValue(L"ResultsPath", L"|||||||");
  CZNQProjectSettings nested;
  nested.SetChildren(L"Scenario", {b, c});
  tree.SetChildren(L"Scenario", {a});
  tree.SetChildren(L"Table", {nested});
  const auto referenced = ReferencedScenarioFolders(tree);
  EXPECT_EQ(referenced, (std::set<std::wstring>{L"Study/Scenario 1", L"Study/Scenario 3"}));

  const std::vector<std::wstring> current = {L"\\Study\\Scenario 1", L"\\Study\\Scenario 2", L"",
                                             L"Study/Scenario 3"};
  // Current paths are normalised the same way before the lookup, so rows 0 and 3 match in spite of
  // their different slashes. Row 1 is not referenced and row 2 has no folder, so neither is kept.
  EXPECT_EQ(RowsToKeepOnLoad(current, referenced), (std::set<int>{0, 3}));
}
