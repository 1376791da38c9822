// Work folders: removed when their object goes and at exit, left alone while their owner
// lives, swept once the owner was killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/crash_testing.h"
#include "platform/files/work_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::files;

class WorkFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("tw_work_" + std::to_string(::getpid()) + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::size_t Count() const {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++n;
    return n;
  }
  // A child makes a work folder, reports its path through a pipe, then ends as `how` says.
  fs::path InChild(int how) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(fds[0]);
      auto folder = WorkFolder::Make("run-", dir_);
      if (!folder) ::_exit(9);
      std::ofstream(folder->path() / "data") << "x";
      const std::string p = folder->path().string();
      (void)!::write(fds[1], p.data(), p.size());
      ::close(fds[1]);
      if (how == 0) std::exit(0);     // exit() with the object alive on the stack
      if (how == 1) ::pause();        // killed by the parent
      ::_exit(0);
    }
    ::close(fds[1]);
    char buf[4096];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    ::close(fds[0]);
    if (how == 1) ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return n > 0 ? fs::path(std::string(buf, static_cast<std::size_t>(n))) : fs::path();
  }
  fs::path dir_;
};

TEST_F(WorkFolderTest, GoesWithItsObjectAndRecordsItsOwner) {
  fs::path made;
  {
    auto folder = WorkFolder::Make("run-", dir_);
    ASSERT_TRUE(folder);
    made = folder->path();
    EXPECT_TRUE(fs::is_directory(made));
    std::ifstream owner(made / std::string(kWorkFolderOwnerFile));
    std::string pid;
    owner >> pid;
    EXPECT_EQ(pid, std::to_string(::getpid()));
    std::ofstream(made / "file") << "content";
    // A live owner's folder survives a sweep.
    EXPECT_EQ(RemoveStaleWorkFolders("run-", dir_), 0u);
    EXPECT_TRUE(fs::exists(made / "file"));
  }
  EXPECT_FALSE(fs::exists(made));
}

TEST_F(WorkFolderTest, ExitRemovesTheFolder) {
  const fs::path made = InChild(0);
  ASSERT_FALSE(made.empty());
  EXPECT_FALSE(fs::exists(made));
}

TEST_F(WorkFolderTest, AKilledOwnersFolderIsSweptAndOnlyItsKind) {
  const fs::path made = InChild(1);
  ASSERT_FALSE(made.empty());
  ASSERT_TRUE(fs::exists(made / "data"));
  // Another kind, and a folder of the same prefix with no owner file but something in it, stay.
  fs::create_directories(dir_ / "other-abc");
  std::ofstream(dir_ / "other-abc" / std::string(kWorkFolderOwnerFile)) << "1\n";
  fs::create_directories(dir_ / "run-noowner");
  std::ofstream(dir_ / "run-noowner" / "kept") << "x";
  EXPECT_EQ(RemoveStaleWorkFolders("other-", dir_ / "missing"), 0u);
  EXPECT_EQ(RemoveStaleWorkFolders("run-", dir_), 1u);
  EXPECT_FALSE(fs::exists(made));
  EXPECT_TRUE(fs::exists(dir_ / "other-abc"));
  EXPECT_TRUE(fs::exists(dir_ / "run-noowner" / "kept"));
}

// A run killed right after making its folder leaves it empty and without an owner file.
TEST_F(WorkFolderTest, AFolderLeftBeforeItsOwnerFileIsSwept) {
  const int status = RunInChildStoppedAt("work_folder_made", [&] { WorkFolder::Make("run-", dir_); });
  ASSERT_TRUE(StoppedAtCrashPoint(status));
  ASSERT_EQ(Count(), 1u);
  // Made while the empty one is there, a live folder survives the same sweep.
  auto live = WorkFolder::Make("run-", dir_);
  ASSERT_TRUE(live);
  EXPECT_EQ(RemoveStaleWorkFolders("run-", dir_), 1u);
  EXPECT_EQ(Count(), 1u);
  EXPECT_TRUE(fs::exists(live->path() / std::string(kWorkFolderOwnerFile)));
}

// The owner file goes last: a removal stopped part way still leaves a folder the sweep knows.
TEST_F(WorkFolderTest, ARemovalStoppedPartWayLeavesAFolderTheSweepTakes) {
  fs::path made;
  const int status = RunInChildStoppedAt("work_folder_emptied", [&] {
    auto folder = WorkFolder::Make("run-", dir_);
    if (!folder) ::_exit(9);
    fs::create_directories(folder->path() / "deep" / "er");
    std::ofstream(folder->path() / "deep" / "er" / "file") << "x";
    folder->Remove();
  });
  ASSERT_TRUE(StoppedAtCrashPoint(status));
  std::vector<fs::path> left;
  for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_FALSE(fs::exists(left[0] / "deep"));
  EXPECT_TRUE(fs::exists(left[0] / std::string(kWorkFolderOwnerFile)));
  EXPECT_EQ(RemoveStaleWorkFolders("run-", dir_), 1u);
  EXPECT_EQ(Count(), 0u);
}

// A sweep stopped part way, too: the next sweep still knows the dead run's folder.
TEST_F(WorkFolderTest, ASweepStoppedPartWayLeavesAFolderTheNextSweepTakes) {
  const fs::path made = InChild(1);
  ASSERT_FALSE(made.empty());
  for (int i = 0; i < 20; ++i) std::ofstream(made / ("file" + std::to_string(i))) << "x";
  const int status = RunInChildStoppedAt("work_folder_emptied", [&] { RemoveStaleWorkFolders("run-", dir_); });
  ASSERT_TRUE(StoppedAtCrashPoint(status));
  ASSERT_TRUE(fs::exists(made / std::string(kWorkFolderOwnerFile)));
  EXPECT_EQ(RemoveStaleWorkFolders("run-", dir_), 1u);
  EXPECT_EQ(Count(), 0u);
}

// A sweep that takes the fresh folder before its owner file is there: another one is made.
TEST_F(WorkFolderTest, AFolderASweepTakesAtOnceIsMadeAgain) {
  ::setenv("TARNWELL_FAIL_POINT", "work_folder_swept", 1);
  std::error_code error;
  auto folder = WorkFolder::Make("run-", dir_, &error);
  ::unsetenv("TARNWELL_FAIL_POINT");
  ASSERT_TRUE(folder) << error.message();
  EXPECT_TRUE(fs::exists(folder->path() / std::string(kWorkFolderOwnerFile)));
  EXPECT_EQ(Count(), 1u);
}

// A folder named just the prefix is none of the work folders (their names go on after it):
// a sweep leaves it, though its owner file is not held.
TEST_F(WorkFolderTest, AFolderNamedJustThePrefixIsNotSwept) {
  fs::create_directories(dir_ / "run-");
  std::ofstream(dir_ / "run-" / std::string(kWorkFolderOwnerFile)) << "1\n";
  std::ofstream(dir_ / "run-" / "kept") << "x";
  EXPECT_EQ(RemoveStaleWorkFolders("run-", dir_), 0u);
  EXPECT_TRUE(fs::exists(dir_ / "run-" / "kept"));
}

// $TMPDIR names the temporary folder only when it is a folder; otherwise it is "/tmp".
TEST_F(WorkFolderTest, TheTemporaryFolderIsTmpdirWhenItIsAFolder) {
  const char* was = std::getenv("TMPDIR");
  const std::string kept = was ? was : "";
  std::ofstream(dir_ / "a-file") << "x";
  const struct {
    std::string tmpdir;
    fs::path folder;
  } table[] = {{dir_.string(), dir_}, {(dir_ / "a-file").string(), "/tmp"}, {(dir_ / "missing").string(), "/tmp"},
               {"", "/tmp"}};
  for (const auto& row : table) {
    ::setenv("TMPDIR", row.tmpdir.c_str(), 1);
    EXPECT_EQ(TemporaryFolder(), row.folder) << row.tmpdir;
  }
  ::unsetenv("TMPDIR");
  EXPECT_EQ(TemporaryFolder(), fs::path("/tmp"));
  if (was) ::setenv("TMPDIR", kept.c_str(), 1);
}

TEST_F(WorkFolderTest, AFolderThatCannotBeMadeSaysWhy) {
  std::error_code error;
  EXPECT_FALSE(WorkFolder::Make("run-", dir_ / "missing" / "deeper", &error));
  EXPECT_TRUE(error);
  EXPECT_EQ(Count(), 0u);
}

}  // namespace
