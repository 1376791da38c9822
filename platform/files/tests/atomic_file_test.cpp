// Whole-file replacement: the content and the permission bits a save gives, saves stopped at
// each crash point (the old file stays whole, the next save clears what was left), a save in
// progress in another process that a cleaner must leave alone, and failures that leave
// nothing behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "platform/files/atomic_file.h"
#include "platform/files/crash_point.h"
#include "platform/files/crash_testing.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::files;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("tw_files_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    ::unsetenv("TARNWELL_CRASH_POINT");
    ::unsetenv("TARNWELL_FAIL_POINT");
    fs::remove_all(dir_);
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  static mode_t Mode(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
  // Everything in the folder but the names given.
  std::vector<std::string> Others(std::initializer_list<std::string> known) const {
    std::vector<std::string> others;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
    }
    return others;
  }
  fs::path dir_;
};

TEST_F(AtomicFileTest, ReplacesTheWholeFileAndLeavesNothingBeside) {
  const fs::path target = dir_ / "doc.qjc";
  Write(target, std::string(100000, 'o'));
  std::error_code error = std::make_error_code(std::errc::io_error);
  ASSERT_TRUE(ReplaceFileAtomically(target, "new", {}, &error));
  EXPECT_FALSE(error);
  EXPECT_EQ(Read(target), "new");
  ASSERT_TRUE(ReplaceFileWith(target, [](const fs::path& temporary) {
    std::ofstream(temporary, std::ios::binary | std::ios::trunc) << "through the path";
    return true;
  }));
  EXPECT_EQ(Read(target), "through the path");
  ASSERT_TRUE(ReplaceFileAtomically(target, ""));
  EXPECT_EQ(Read(target), "");
  EXPECT_TRUE(Others({"doc.qjc"}).empty());
}

// A copy longer than one read goes in whole by a rename: a link at the target is replaced, not
// written through; a source that cannot be read leaves the target as it was.
TEST_F(AtomicFileTest, CopiesGoInWholeAndReplaceALinkAtTheTarget) {
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>('a' + i % 26);
  Write(dir_ / "source", bytes);
  Write(dir_ / "outside", "outside");
  fs::create_symlink(dir_ / "outside", dir_ / "copy");
  std::error_code error;
  ASSERT_TRUE(CopyFileAtomically(dir_ / "source", dir_ / "copy", {}, &error)) << error.message();
  EXPECT_FALSE(fs::is_symlink(dir_ / "copy"));
  EXPECT_EQ(Read(dir_ / "copy"), bytes);
  EXPECT_EQ(Read(dir_ / "outside"), "outside");
  EXPECT_FALSE(CopyFileAtomically(dir_ / "missing", dir_ / "copy", {}, &error));
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
  EXPECT_EQ(Read(dir_ / "copy"), bytes);
  EXPECT_TRUE(Others({"source", "outside", "copy"}).empty());
}

// A file written as it goes starts as a new empty file at its name: a link there is replaced
// (the file it names stays), an older file too; what is written shows at once.
TEST_F(AtomicFileTest, AFreshFileReplacesALinkAndGrowsInPlace) {
  Write(dir_ / "outside", "outside");
  fs::create_symlink(dir_ / "outside", dir_ / "report");
  std::error_code error;
  int fd = OpenFreshFile(dir_ / "report", {}, &error);
  ASSERT_GE(fd, 0) << error.message();
  EXPECT_FALSE(fs::is_symlink(dir_ / "report"));
  ASSERT_TRUE(WriteAll(fd, "first"));
  EXPECT_EQ(Read(dir_ / "report"), "first");
  ::close(fd);
  EXPECT_EQ(Read(dir_ / "outside"), "outside");
  fd = OpenFreshFile(dir_ / "report");
  ASSERT_GE(fd, 0);
  EXPECT_EQ(Read(dir_ / "report"), "");
  ::close(fd);
  EXPECT_EQ(OpenFreshFile(dir_ / "missing" / "report", {}, &error), -1);
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
  EXPECT_TRUE(Others({"outside", "report"}).empty());
}

TEST_F(AtomicFileTest, PermissionBitsLinksAndFixedTemporaries) {
  const mode_t mask = ::umask(022);
  struct Case {
    const char* what;
    ReplaceOptions options;
    mode_t before;  // 0: no file before
    mode_t after;
  };
  ReplaceOptions keep;
  keep.keep_mode = true;
  ReplaceOptions owner_only;
  owner_only.mode = 0600;
  ReplaceOptions fixed;
  fixed.fixed_temporary = "doc.tmp";
  fixed.mode = 0644;
  const Case cases[] = {
      {"a new file", {}, 0, 0644},
      {"the mode given, not the old file's", {}, 0600, 0644},
      {"the old file's mode kept", keep, 0640, 0640},
      {"nothing to keep", keep, 0, 0644},
      {"a private file", owner_only, 0644, 0600},
      {"a fixed temporary", fixed, 0, 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path target = dir_ / "doc";
    fs::remove(target);
    if (c.before != 0) {
      Write(target, "old");
      ::chmod(target.c_str(), c.before);
    }
    ASSERT_TRUE(ReplaceFileAtomically(target, "new", c.options));
    EXPECT_EQ(Read(target), "new");
    EXPECT_EQ(Mode(target), c.after);
    EXPECT_TRUE(Others({"doc"}).empty());
  }
  ::umask(mask);

  // Through a link: the file it names is replaced and the link stays; without the option the
  // link itself is replaced.
  Write(dir_ / "real", "old");
  fs::create_symlink("real", dir_ / "link");
  ReplaceOptions follow;
  follow.follow_link = true;
  ASSERT_TRUE(ReplaceFileAtomically(dir_ / "link", "through", follow));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
  EXPECT_EQ(Read(dir_ / "real"), "through");
  ASSERT_TRUE(ReplaceFileAtomically(dir_ / "link", "over"));
  EXPECT_FALSE(fs::is_symlink(dir_ / "link"));
  EXPECT_EQ(Read(dir_ / "real"), "through");
}

// Stopped at each point, the target is the old file or the whole new one, never a mix; what
// the stopped save left is removed by the next save, which succeeds.
TEST_F(AtomicFileTest, SaveStoppedAtEachCrashPoint) {
  const std::string old_text(300000, 'o');
  const std::string new_text(300000, 'n');
  ReplaceOptions options;
  options.points = {"files_mid_write", "files_before_rename", "files_after_rename"};
  struct Case {
    const char* point;
    bool through_path;
    const std::string* expected;
    std::size_t left;  // temporaries the stopped save left
  };
  const Case cases[] = {
      {"files_mid_write", false, &old_text, 1},     {"files_before_rename", false, &old_text, 1},
      {"files_before_rename", true, &old_text, 1},  {"files_after_rename", false, &new_text, 0},
      {"files_after_rename", true, &new_text, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.point) + (c.through_path ? " through the path" : ""));
    const fs::path target = dir_ / "results.csv";
    ASSERT_TRUE(ReplaceFileAtomically(target, old_text));
    const int status = RunInChildStoppedAt(c.point, [&] {
      if (c.through_path)
        ReplaceFileWith(
            target,
            [&](const fs::path& temporary) {
              std::ofstream(temporary, std::ios::binary) << new_text;
              return true;
            },
            options);
      else
        ReplaceFileAtomically(target, new_text, options);
    });
    ASSERT_TRUE(StoppedAtCrashPoint(status)) << "status " << status;
    EXPECT_EQ(Read(target), *c.expected);
    const auto left = TemporariesOf(target);
    ASSERT_EQ(left.size(), c.left);
    if (c.left > 0 && std::string(c.point) == "files_mid_write") {
      EXPECT_EQ(fs::file_size(left[0]), new_text.size() / 2);
    }
    ASSERT_TRUE(ReplaceFileAtomically(target, "next"));
    EXPECT_EQ(Read(target), "next");
    EXPECT_TRUE(TemporariesOf(target).empty());
    EXPECT_TRUE(Others({"results.csv"}).empty());
  }
}

// A cleaner removes only unlocked temporaries of its own target in its own naming, so it
// leaves alone a save that another process is still writing, and anything else that looks
// alike; the two saves both succeed, the later rename wins.
TEST_F(AtomicFileTest, TwoProcessesSavingAtOnce) {
  const fs::path target = dir_ / "book.xlsx";
  Write(target, "old");
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool ok = ReplaceFileWith(target, [&](const fs::path& temporary) {
      std::ofstream out(temporary, std::ios::binary);
      out << "child's first half, ";
      out.flush();
      char c = 1;
      if (::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) return false;
      out << "second half";
      return static_cast<bool>(out.flush());
    });
    ::_exit(ok ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  const auto in_use = TemporariesOf(target);
  ASSERT_EQ(in_use.size(), 1u);

  // Look-alikes that are not a killed save of this target.
  fs::create_directory(dir_ / ".book.xlsx.tmp-Dirctr");
  Write(dir_ / ".book.xlsx.tmp-Short", "");
  Write(dir_ / ".book.xlsx.tmp-Longer1", "");
  Write(dir_ / ".book.xlsx.tmp-Bad!ch", "");
  Write(dir_ / "book.xlsx.tmp-NoDots", "");
  Write(dir_ / ".other.xlsx.tmp-AbCdEf", "");
  fs::create_symlink("book.xlsx", dir_ / ".book.xlsx.tmp-Linked");
  // A killed save's, which goes.
  Write(dir_ / ".book.xlsx.tmp-Killed", "half");

  EXPECT_EQ(RemoveStaleTemporaries(target), 1u);
  EXPECT_FALSE(fs::exists(dir_ / ".book.xlsx.tmp-Killed"));
  EXPECT_TRUE(fs::exists(in_use[0]));
  ASSERT_TRUE(ReplaceFileAtomically(target, "parent"));
  EXPECT_EQ(Read(target), "parent");
  EXPECT_TRUE(fs::exists(in_use[0]));

  ASSERT_EQ(::write(go[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Read(target), "child's first half, second half");
  EXPECT_FALSE(fs::exists(in_use[0]));
  const std::vector<std::string> alike{".book.xlsx.tmp-Bad!ch", ".book.xlsx.tmp-Dirctr", ".book.xlsx.tmp-Linked",
                                       ".book.xlsx.tmp-Longer1", ".book.xlsx.tmp-Short", ".other.xlsx.tmp-AbCdEf",
                                       "book.xlsx.tmp-NoDots"};
  auto others = Others({"book.xlsx"});
  std::sort(others.begin(), others.end());
  EXPECT_EQ(others, alike);
  for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
}

// A forked child draws temporary names of its own, not the ones its parent draws next: a
// save in each at once must not meet on one name, whatever the parent saved before the fork.
TEST_F(AtomicFileTest, AForkedChildDrawsOtherNamesThanItsParent) {
  const fs::path target = dir_ / "table.csv";
  // The names that the saves use, without the part of the target's name.
  auto next_names = [&](int count) {
    std::string letters;
    for (int i = 0; i < count; ++i)
      EXPECT_TRUE(ReplaceFileWith(target, [&](const fs::path& temporary) {
        letters += temporary.filename().string().substr(std::string(".table.csv.tmp-").size());
        std::ofstream(temporary) << "x";
        return true;
      }));
    return letters;
  };
  next_names(1);  // the parent has drawn before the fork
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string letters = next_names(4);
    const bool sent = ::write(pipe_fds[1], letters.data(), letters.size()) == static_cast<ssize_t>(letters.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string from_child(64, '\0');
  const ssize_t n = ::read(pipe_fds[0], from_child.data(), from_child.size());
  ::close(pipe_fds[0]);
  ASSERT_EQ(n, 24);
  from_child.resize(24);
  EXPECT_NE(next_names(4), from_child);
}

TEST_F(AtomicFileTest, NamesOfTemporaries) {
  struct Case {
    const char* target;
    const char* name;
    bool temporary;
  } cases[] = {
      {"a.qjc", ".a.qjc.tmp-x1Y2z3", true},  {"a.qjc", ".a.qjc.tmp-x1Y2z", false},
      {"a.qjc", ".a.qjc.tmp-x1Y2z34", false}, {"a.qjc", ".a.qjc.tmp-x1-2z3", false},
      {"a.qjc", "a.qjc.tmp-x1Y2z3", false},   {"a.qjc", ".b.qjc.tmp-x1Y2z3", false},
      {"a.qjc", ".a.qjc.tmp_x1Y2z3", false},  {"", "..tmp-x1Y2z3", false},
      {"a.qjc", "a.qjc", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTemporaryOf(c.target, c.name), c.temporary) << c.target << " " << c.name;
}

TEST_F(AtomicFileTest, FailuresLeaveTheOldFileAndNoTemporary) {
  const fs::path target = dir_ / "doc";
  Write(target, "old");
  // Right after each failure, before another save could sweep what it left.
  const auto nothing_left = [&](const char* what) {
    EXPECT_TRUE(Others({"doc"}).empty()) << what;
    EXPECT_EQ(Read(target), "old") << what;
  };
  std::error_code error;
  EXPECT_FALSE(ReplaceFileAtomically(dir_ / "missing" / "doc", "x", {}, &error));
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
  nothing_left("a missing folder");
  EXPECT_FALSE(ReplaceFileWith(target, [](const fs::path&) { return false; }, {}, &error));
  EXPECT_TRUE(error);
  nothing_left("a writer that fails");
  EXPECT_THROW(ReplaceFileWith(target, [](const fs::path&) -> bool { throw std::runtime_error("no"); }),
               std::runtime_error);
  nothing_left("a writer that throws");
  // A writer that puts another file in the temporary's place is refused.
  EXPECT_FALSE(ReplaceFileWith(target, [](const fs::path& temporary) {
    fs::remove(temporary);
    std::ofstream(temporary) << "another file";
    return true;
  }));
  ::setenv("TARNWELL_FAIL_POINT", "files_rename", 1);
  ReplaceOptions failing;
  failing.fail_rename = "files_rename";
  failing.remove_stale = false;
  EXPECT_FALSE(ReplaceFileAtomically(target, "x", failing, &error));
  EXPECT_EQ(error, std::errc::io_error);
  nothing_left("a rename that fails");
  ::unsetenv("TARNWELL_FAIL_POINT");
  ReplaceOptions fixed;
  fixed.fixed_temporary = "doc.tmp";
  fs::create_directory(dir_ / "doc.tmp");
  EXPECT_FALSE(ReplaceFileAtomically(target, "x", fixed));
  fs::remove(dir_ / "doc.tmp");
  fs::create_symlink(target, dir_ / "doc.tmp");
  EXPECT_FALSE(ReplaceFileAtomically(target, "x", fixed));
  fs::remove(dir_ / "doc.tmp");
  EXPECT_FALSE(ReplaceFileAtomically(dir_, "x"));
  EXPECT_EQ(Read(target), "old");
  EXPECT_TRUE(Others({"doc"}).empty());
}

// The write check that says why a save failed leaves nothing when it is killed mid-way: its
// file has no name, or (where the file system gives no unnamed file) the next check removes
// the named one a killed check left, but not one a check in progress holds, nor other files.
TEST_F(AtomicFileTest, AWriteCheckStoppedByAKillLeavesNothingBehind) {
  const fs::path target = dir_ / "out.rom";
  EXPECT_EQ(WhyFileCannotBeWritten(target), "");
  EXPECT_EQ(WhyFileCannotBeWritten(dir_), std::strerror(EISDIR));
  EXPECT_EQ(WhyFileCannotBeWritten(dir_ / "no-folder" / "out.rom"), std::strerror(ENOENT));
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "named");
    if (!unnamed) ::setenv("TARNWELL_FAIL_POINT", "files_unnamed_write_check", 1);
    ASSERT_TRUE(StoppedAtCrashPoint(RunInChildStoppedAt("files_write_check", [&] { WhyFileCannotBeWritten(target); })));
    const auto left = Others({});
    ASSERT_EQ(left.size(), unnamed ? 0u : 1u);
    if (!unnamed) {
      EXPECT_EQ(left[0].rfind(".write-check-", 0), 0u) << left[0];
    }
    EXPECT_EQ(WhyFileCannotBeWritten(target), "");
    EXPECT_TRUE(Others({}).empty());
  }
  // A named check another save is making (its file locked) stays, and so do look-alikes.
  ::setenv("TARNWELL_FAIL_POINT", "files_unnamed_write_check", 1);
  Write(dir_ / ".write-check-Held00", "");
  Write(dir_ / ".write-check-long-name", "");
  Write(dir_ / ".write-check-Left00", "");
  const int held = ::open((dir_ / ".write-check-Held00").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  EXPECT_EQ(WhyFileCannotBeWritten(target), "");
  ::close(held);
  auto left = Others({});
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".write-check-Held00", ".write-check-long-name"}));
}

TEST_F(AtomicFileTest, CrashAndFailPointsFollowTheEnvironment) {
  EXPECT_TRUE(StoppedAtCrashPoint(RunInChildStoppedAt("here", [] { CrashPoint("here"); })));
  const int status = RunInChildStoppedAt("elsewhere", [] {
    CrashPoint("here");
    CrashPoint(nullptr);
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(FailPoint("rename"));
  ::setenv("TARNWELL_FAIL_POINT", "rename", 1);
  EXPECT_TRUE(FailPoint("rename"));
  EXPECT_FALSE(FailPoint("other"));
  EXPECT_FALSE(FailPoint(nullptr));
}

}  // namespace
