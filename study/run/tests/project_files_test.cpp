// Scenario project records (stored form, loading below the host folder, refusal of paths
// that lead outside) and the journaled folder backups, including processes killed at each
// named crash point followed by recovery from the journal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include <boost/make_shared.hpp>

#include "platform/base/text.h"
#include "platform/files/crash_testing.h"

#include "run_test_support.h"
#include "fileio/project_settings.h"
#include "study/model/study_context.h"

using namespace run_test;
namespace fs = std::filesystem;

namespace {

// Writes the file, making its folders first.
void WriteWithFolders(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

boost::shared_ptr<CProjectFiles> LoadText(const std::wstring& stored, const std::wstring& host,
                                          const std::wstring& folderName = {}) {
  CZNQProjectSettings node;
  node.SetStringValue(L"ResultsPath", stored.c_str());
  CStudyLoader loader;
  return CProjectFiles::Load(loader, node, host, folderName);
}

TEST(ProjectFilesTest, StoredFormAndLoading) {
  CProjectFiles files;
  files.file1 = L"/a.geom";
  files.file6 = L"/a.sproj";
  EXPECT_EQ(files.StoredText(), L"|/a.geom|||||/a.sproj|");
  EXPECT_FALSE(LoadText(L"/s/p_1|1|2|3|4|5|6", L"/host"));  // no final bar
  EXPECT_FALSE(LoadText(L"", L"/host"));
  EXPECT_FALSE(LoadText(L"/s/p_1|1|2|3|4|5|6|", L""));  // no host project
  auto plain = LoadText(L"/study/p_1|/a|/b|/c|/d|/e|/f|extra", L"/host");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->folder, L"/host/study/p_1");
  EXPECT_EQ(plain->file6, L"/f");
  auto renamed = LoadText(L"\\old\\p_1|||||||", L"/host", L"new");
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->relativeFolder, L"new\\p_1");
  EXPECT_EQ(renamed->folder, L"/host/new/p_1");
  // The host's own form of the folder name: "/" and the study's title.
  for (const wchar_t* hostForm : {L"/new", L"\\new"}) {
    auto leading = LoadText(L"\\old\\p_1|||||||", L"/host", hostForm);
    ASSERT_TRUE(leading) << platform::ToUtf8(hostForm);
    EXPECT_EQ(leading->relativeFolder, L"new\\p_1");
    EXPECT_EQ(leading->folder, L"/host/new/p_1");
  }
  // A nested name keeps the row's folder below it; "." (or a bare separator) is the host
  // folder itself, where such a study keeps its rows.
  const struct {
    const wchar_t* folderName;
    const wchar_t* folder;
  } names[] = {{L"a/b", L"/host/a/b/p_1"}, {L"/a\\b", L"/host/a/b/p_1"}, {L".", L"/host/p_1"},
               {L"/", L"/host/p_1"},     {L"/.", L"/host/p_1"},           {L"//renamed", L"/host/renamed/p_1"}};
  for (const auto& n : names) {
    auto loaded = LoadText(L"\\old\\p_1|||||||", L"/host", n.folderName);
    ASSERT_TRUE(loaded) << platform::ToUtf8(n.folderName);
    EXPECT_EQ(loaded->folder, n.folder) << platform::ToUtf8(n.folderName);
  }
  auto noSeparator = LoadText(L"p_1|||||||", L"/host", L"new");
  ASSERT_TRUE(noSeparator);
  EXPECT_EQ(noSeparator->relativeFolder, L"p_1");
}

TEST(ProjectFilesTest, PathsFromTheStudyFileStayBelowTheHostFolder) {
  TempDir dir;
  const fs::path host = dir.path() / "host";
  fs::create_directories(host / "study");
  fs::create_directories(dir.path() / "outside");
  fs::create_directory_symlink(dir.path() / "outside", host / "study" / "link");
  const std::wstring h = host.wstring();
  struct Case {
    std::wstring stored, folderName;
    bool loads;
  };
  for (const Case& c :
       {Case{L"/study/p|||||||", L"", true}, Case{L"/study/../../outside|||||||", L"", false},
        Case{L"..\\outside|||||||", L"", false}, Case{L"C:\\x|||||||", L"", false},
        Case{L"//server/share|||||||", L"", false}, Case{L"/study/link/p|||||||", L"", false},
        Case{L"/study/p|/../../etc/passwd||||||", L"", false}, Case{L"/study/p|||||||", L"..", false},
        Case{L"/study/p|||||||", L"renamed", true}, Case{L"/study/p|||||||", L"/renamed", true},
        Case{L"/study/p|||||||", L"/..", false}, Case{L"/study/p|||||||", L"../x", false}}) {
    SCOPED_TRACE(platform::ToUtf8(c.stored + L" " + c.folderName));
    EXPECT_EQ(static_cast<bool>(LoadText(c.stored, h, c.folderName)), c.loads);
  }
}

TEST(FolderBackupsTest, MoveAsideTwiceRestoreAndDiscard) {
  TempDir dir;
  const fs::path study = dir.path() / "study";
  WriteWithFolders(study / "p1" / "f.txt", "first");
  CFolderBackups backups(study);
  ASSERT_TRUE(backups.BackUpScenarioFolder((study / "p1").wstring()));
  EXPECT_FALSE(fs::exists(study / "p1"));
  const auto backup = backups.BackupOf(study / "p1");
  ASSERT_TRUE(backup);
  const std::string name = backup->filename().string();
  EXPECT_EQ(name.size(), 19u);
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (i % 5 == 4)
      EXPECT_EQ(name[i], '-');
    else
      EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(name[i])) &&
                  !std::isupper(static_cast<unsigned char>(name[i])));
  }
  EXPECT_TRUE(fs::exists(backups.JournalPath()));
  WriteWithFolders(study / "p1" / "f.txt", "second");
  ASSERT_TRUE(backups.BackUpScenarioFolder((study / "p1").wstring()));
  EXPECT_EQ(backups.Count(), 1u);
  ASSERT_TRUE(backups.RestoreBackedUpFiles());
  EXPECT_EQ(ReadFile(study / "p1" / "f.txt"), "first");
  EXPECT_FALSE(fs::exists(backups.JournalPath()));
  // Only the study folder and the journal remain beside the restored folder.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(study)) ++entries;
  EXPECT_EQ(entries, 1);

  ASSERT_TRUE(backups.BackUpScenarioFolder((study / "p1").wstring()));
  ASSERT_TRUE(backups.DiscardBackups());
  EXPECT_TRUE(fs::is_empty(study));
}

TEST(FolderBackupsTest, BackupsArePerStudyAndConfined) {
  TempDir dir;
  WriteWithFolders(dir.path() / "a" / "p" / "x", "a");
  WriteWithFolders(dir.path() / "b" / "p" / "x", "b");
  WriteWithFolders(dir.path() / "secret" / "x", "keep");
  fs::create_directory_symlink(dir.path() / "secret", dir.path() / "a" / "link");
  CFolderBackups a(dir.path() / "a"), b(dir.path() / "b");
  EXPECT_FALSE(a.BackUpScenarioFolder((dir.path() / "b" / "p").wstring()));
  EXPECT_FALSE(a.BackUpScenarioFolder((dir.path() / "a" / ".." / "secret").wstring()));
  EXPECT_FALSE(a.BackUpScenarioFolder((dir.path() / "a" / "link").wstring()));
  EXPECT_FALSE(a.BackUpScenarioFolder((dir.path() / "a").wstring()));
  EXPECT_FALSE(a.BackUpScenarioFolder(L"relative/p"));
  EXPECT_TRUE(fs::exists(dir.path() / "secret" / "x"));
  EXPECT_TRUE(fs::exists(dir.path() / "b" / "p"));
  ASSERT_TRUE(a.BackUpScenarioFolder((dir.path() / "a" / "p").wstring()));
  ASSERT_TRUE(b.BackUpScenarioFolder((dir.path() / "b" / "p").wstring()));
  ASSERT_TRUE(a.DiscardBackups());
  EXPECT_EQ(b.Count(), 1u);
  ASSERT_TRUE(b.RestoreBackedUpFiles());
  EXPECT_EQ(ReadFile(dir.path() / "b" / "p" / "x"), "b");
  EXPECT_FALSE(fs::exists(dir.path() / "a" / "p"));
}

TEST(FolderBackupsTest, VanishedBackupLeavesThePlaceAlone) {
  TempDir dir;
  const fs::path study = dir.path() / "study";
  WriteWithFolders(study / "p" / "x", "old");
  CFolderBackups backups(study);
  ASSERT_TRUE(backups.BackUpScenarioFolder((study / "p").wstring()));
  fs::remove_all(*backups.BackupOf(study / "p"));
  WriteWithFolders(study / "p" / "x", "new");
  EXPECT_TRUE(backups.RestoreBackedUpFiles());
  EXPECT_EQ(ReadFile(study / "p" / "x"), "new");
}

// Runs step in a child process that is stopped at the named crash point.
void RunKilledAt(const char* point, const std::function<void()>& step) {
  const int status = platform::files::RunInChildStoppedAt(point, step);
  ASSERT_TRUE(platform::files::StoppedAtCrashPoint(status)) << point << " was not reached";
}

TEST(FolderBackupsTest, CrashBetweenStepsIsRecoveredFromTheJournal) {
  struct Case {
    const char* point;
    bool moveAsideFirst;   // the crash happens during the restore or the discard
    bool restore;          // how the recovery finishes
    const char* expected;  // content at the place after recovery; empty: nothing there
  };
  for (const Case& c :
       {Case{"backup_after_journal", false, true, "old"}, Case{"backup_after_journal", false, false, "old"},
        Case{"backup_after_move", false, true, "old"}, Case{"backup_after_move", false, false, ""},
        Case{"restore_after_aside", true, true, "old"}, Case{"restore_after_move_back", true, true, "old"},
        Case{"restore_after_aside", true, false, "old"}, Case{"discard_after_delete", true, false, ""},
        Case{"discard_after_delete", true, true, ""}}) {
    SCOPED_TRACE(std::string(c.point) + (c.restore ? " restore" : " discard"));
    TempDir dir;
    const fs::path study = dir.path() / "study";
    WriteWithFolders(study / "p" / "x", "old");
    std::string during = "backup";
    if (c.moveAsideFirst) {
      CFolderBackups first(study);
      ASSERT_TRUE(first.BackUpScenarioFolder((study / "p").wstring()));
      WriteWithFolders(study / "p" / "x", "recreated");  // found at the place when restoring
    }
    const bool crashInRestore = std::string(c.point).rfind("restore", 0) == 0;
    const bool crashInDiscard = std::string(c.point).rfind("discard", 0) == 0;
    RunKilledAt(c.point, [&] {
      CFolderBackups backups(study);
      if (crashInRestore)
        backups.RestoreBackedUpFiles();
      else if (crashInDiscard)
        backups.DiscardBackups();
      else
        backups.BackUpScenarioFolder((study / "p").wstring());
    });
    CFolderBackups recovered(study);
    EXPECT_TRUE(recovered.Recover(c.restore));
    EXPECT_FALSE(fs::exists(recovered.JournalPath()));
    if (*c.expected)
      EXPECT_EQ(ReadFile(study / "p" / "x"), c.expected);
    else
      EXPECT_FALSE(fs::exists(study / "p" / "x") && ReadFile(study / "p" / "x") == "old");
    // No stray unique-named folder is left behind.
    for (const auto& e : fs::directory_iterator(study)) EXPECT_EQ(e.path().filename(), "p");
  }
}

}  // namespace
