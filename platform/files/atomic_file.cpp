#include "platform/files/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "platform/files/crash_point.h"

namespace platform::files {

namespace {

namespace fs = std::filesystem;

// A unique temporary is "." + the target's name + ".tmp-" + this many letters or digits.
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kRandomLength = 6;
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Names taken by another save, or removed by a cleaner before this save could lock them.
constexpr int kNameAttempts = 64;

std::error_code LastError() { return {errno, std::generic_category()}; }

// True when `name` in the folder `dir_fd` is the file open as `fd` (not a file put in its place).
bool IsSameFile(int fd, int dir_fd, const char* name) {
  struct stat open_file {}, named {};
  return ::fstat(fd, &open_file) == 0 && ::fstatat(dir_fd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

std::string RandomLetters() {
  // One engine a thread, seeded from the system's entropy at its first use and again in a
  // forked child (whose process id differs), so that a child never repeats its parent's
  // names; opening the entropy source for every name would cost more than the save.
  thread_local std::mt19937_64 engine;
  thread_local pid_t seeded_in = 0;
  if (const pid_t me = ::getpid(); seeded_in != me) {
    std::random_device source;
    std::seed_seq seed{source(), source(), source(), source(), static_cast<unsigned>(me)};
    engine.seed(seed);
    seeded_in = me;
  }
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::string letters(kRandomLength, ' ');
  for (char& c : letters) c = kAlphabet[pick(engine)];
  return letters;
}

// The temporary file of one replacement, removed unless it was renamed into place. A unique
// temporary is locked (flock) from its creation until it is renamed or removed: the lock is
// how a cleaner tells a save in progress from one that was killed.
class Temporary {
 public:
  Temporary(fs::path target, const ReplaceOptions& options) : target_(std::move(target)), options_(options) {
    folder_ = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  }
  ~Temporary() {
    if (fd_ < 0) return;
    if (!renamed_) ::unlink(path_.c_str());
    ::close(fd_);
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  bool Create(std::error_code& error) {
    if (!options_.fixed_temporary.empty()) {
      path_ = folder_ / options_.fixed_temporary;
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, options_.mode);
      if (fd_ < 0) error = LastError();
      return fd_ >= 0 && KeepMode(error);
    }
    const int dir_fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) {
      error = LastError();
      return false;
    }
    for (int attempt = 0; attempt < kNameAttempts && fd_ < 0; ++attempt) {
      std::string name = ".";
      name += target_.filename().string();
      name += kTemporaryMark;
      name += RandomLetters();
      const int fd = ::openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                              options_.mode);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        error = LastError();
        break;
      }
      // Held by a cleaner that found the file unlocked an instant after it was made: the
      // cleaner removes it. Without locks on this file system the file stays unlocked and no
      // cleaner ever removes it.
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        continue;
      }
      // Removed by such a cleaner before the lock was taken.
      if (!IsSameFile(fd, dir_fd, name.c_str())) {
        ::close(fd);
        continue;
      }
      fd_ = fd;
      path_ = folder_ / name;
    }
    ::close(dir_fd);
    if (fd_ < 0) {
      if (!error) error = std::make_error_code(std::errc::file_exists);
      return false;
    }
    return KeepMode(error);
  }

  int fd() const { return fd_; }
  const fs::path& path() const { return path_; }

  // Flushes the temporary and renames it over the target.
  bool Commit(std::error_code& error) {
    if (options_.sync && ::fsync(fd_) != 0) {
      error = LastError();
      return false;
    }
    if (options_.fixed_temporary.empty() && !IsSameFile(fd_, AT_FDCWD, path_.c_str())) {
      // A writer through the path put another file in its place, which no lock covers.
      error = std::make_error_code(std::errc::device_or_resource_busy);
      return false;
    }
    // A late write error shows at a close; closing a duplicate learns of it while the
    // descriptor that holds the lock stays open until the name is gone.
    const int probe = ::dup(fd_);
    if (probe < 0 || ::close(probe) != 0) {
      error = LastError();
      return false;
    }
    CrashPoint(options_.points.before_rename);
    if (FailPoint(options_.fail_rename)) {
      error = std::make_error_code(std::errc::io_error);
      return false;
    }
    if (::rename(path_.c_str(), target_.c_str()) != 0) {
      error = LastError();
      return false;
    }
    renamed_ = true;
    CrashPoint(options_.points.after_rename);
    if (options_.sync) SyncFolder(folder_);
    return true;
  }

 private:
  bool KeepMode(std::error_code& error) {
    struct stat old {};
    if (!options_.keep_mode || ::stat(target_.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return true;
    if (::fchmod(fd_, old.st_mode & 07777) == 0) return true;
    error = LastError();
    return false;
  }

  fs::path target_;
  fs::path folder_;
  const ReplaceOptions& options_;
  fs::path path_;
  int fd_ = -1;
  bool renamed_ = false;
};

// The file a replacement renames over: `target`, or with follow_link the file its link names.
bool Resolve(const fs::path& target, const ReplaceOptions& options, fs::path& file, std::error_code& error) {
  file = target;
  if (options.follow_link) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
      file = fs::weakly_canonical(target, ec);
      if (ec) {
        error = ec;
        return false;
      }
    }
  }
  if (file.filename().empty()) {
    error = std::make_error_code(std::errc::is_a_directory);
    return false;
  }
  if (options.require_writable && ::access(file.c_str(), F_OK) == 0 && ::access(file.c_str(), W_OK) != 0) {
    error = LastError();
    return false;
  }
  return true;
}

bool Replace(const fs::path& target, const ReplaceOptions& options, std::error_code* error,
             const std::function<bool(Temporary&, std::error_code&)>& fill) {
  std::error_code ec;
  fs::path file;
  bool ok = Resolve(target, options, file, ec);
  if (ok) {
    if (options.remove_stale) RemoveStaleTemporaries(file);
    Temporary temporary(file, options);
    ok = temporary.Create(ec) && fill(temporary, ec) && temporary.Commit(ec);
  }
  if (error) *error = ok ? std::error_code() : ec;
  return ok;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool ReplaceFileAtomically(const fs::path& target, std::string_view bytes, const ReplaceOptions& options,
                           std::error_code* error) {
  return Replace(target, options, error, [&](Temporary& temporary, std::error_code& ec) {
    if (CrashPointArmed(options.points.mid_write)) {
      WriteAll(temporary.fd(), bytes.substr(0, bytes.size() / 2));
      StopAtCrashPoint();
    }
    if (WriteAll(temporary.fd(), bytes)) return true;
    ec = LastError();
    return false;
  });
}

bool ReplaceFileWith(const fs::path& target, const std::function<bool(const fs::path& temporary)>& write,
                     const ReplaceOptions& options, std::error_code* error) {
  return Replace(target, options, error, [&](Temporary& temporary, std::error_code& ec) {
    if (write(temporary.path())) return true;
    ec = std::make_error_code(std::errc::io_error);
    return false;
  });
}

bool CopyFileAtomically(const fs::path& source, const fs::path& target, const ReplaceOptions& options,
                        std::error_code* error) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    if (error) *error = LastError();
    return false;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{in};
  return Replace(target, options, error, [&](Temporary& temporary, std::error_code& ec) {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(in, buffer, sizeof buffer);
      if (n == 0) return true;
      if (n < 0) {
        if (errno == EINTR) continue;
        ec = LastError();
        return false;
      }
      if (!WriteAll(temporary.fd(), std::string_view(buffer, static_cast<std::size_t>(n)))) {
        ec = LastError();
        return false;
      }
    }
  });
}

int OpenFreshFile(const fs::path& target, const ReplaceOptions& options, std::error_code* error) {
  int kept = -1;
  const bool ok = Replace(target, options, error, [&](Temporary& temporary, std::error_code& ec) {
    kept = ::fcntl(temporary.fd(), F_DUPFD_CLOEXEC, 0);
    if (kept >= 0) return true;
    ec = LastError();
    return false;
  });
  if (!ok) {
    if (kept >= 0) ::close(kept);
    return -1;
  }
  // The lock marked a temporary in use; the file has its own name now.
  ::flock(kept, LOCK_UN);
  return kept;
}

bool IsTemporaryOf(std::string_view target_name, std::string_view name) {
  if (target_name.empty() || name.size() != 1 + target_name.size() + kTemporaryMark.size() + kRandomLength)
    return false;
  if (name[0] != '.' || name.substr(1, target_name.size()) != target_name) return false;
  name.remove_prefix(1 + target_name.size());
  if (name.substr(0, kTemporaryMark.size()) != kTemporaryMark) return false;
  name.remove_prefix(kTemporaryMark.size());
  return name.find_first_not_of(kAlphabet) == std::string_view::npos;
}

namespace {

// Removes the regular files of `folder` whose names `matches` takes that no process holds
// locked (their writer was killed or failed); returns how many.
std::size_t RemoveUnlocked(const fs::path& folder, const std::function<bool(std::string_view name)>& matches) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  const int dir_fd = ::dirfd(dir);
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(dir))
    if (matches(entry->d_name)) candidates.emplace_back(entry->d_name);
  std::size_t removed = 0;
  for (const std::string& name : candidates) {
    // Non-blocking: a FIFO under such a name must not hold the save up.
    int fd = ::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
      fd = ::openat(dir_fd, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    // Only an unlocked regular file is a killed save's; it is removed while this lock keeps a
    // new save from taking it, and only if the name still names the file that was locked.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        IsSameFile(fd, dir_fd, name.c_str()) && ::unlinkat(dir_fd, name.c_str(), 0) == 0)
      ++removed;
    ::close(fd);
  }
  ::closedir(dir);
  return removed;
}

// The named file of a write check: this prefix and six letters or digits (mkstemp's).
constexpr std::string_view kWriteCheckPrefix = ".write-check-";

bool IsWriteCheck(std::string_view name) {
  return name.size() == kWriteCheckPrefix.size() + kRandomLength && name.substr(0, kWriteCheckPrefix.size()) == kWriteCheckPrefix &&
         name.substr(kWriteCheckPrefix.size()).find_first_not_of(kAlphabet) == std::string_view::npos;
}

}  // namespace

std::size_t RemoveStaleTemporaries(const fs::path& target) {
  const std::string target_name = target.filename().string();
  if (target_name.empty()) return 0;
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  return RemoveUnlocked(folder, [&](std::string_view name) { return IsTemporaryOf(target_name, name); });
}

std::string WhyFileCannotBeWritten(const fs::path& target) {
  std::error_code ec;
  if (fs::is_directory(target, ec)) return std::strerror(EISDIR);
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  if (!fs::is_directory(folder, ec)) return std::strerror(ENOENT);
  // An unnamed file where the file system makes one, so that a kill at any moment of the check
  // leaves nothing in the folder. Else a named one, locked while the check runs, and the
  // named checks a kill left there are removed first.
  const bool unnamed_refused = FailPoint("files_unnamed_write_check");
  int fd = unnamed_refused ? -1 : ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  std::string named;
  if (unnamed_refused || (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))) {
    RemoveUnlocked(folder, IsWriteCheck);
    named = (folder / (std::string(kWriteCheckPrefix) + "XXXXXX")).string();
    fd = ::mkostemp(named.data(), O_CLOEXEC);
    if (fd >= 0) ::flock(fd, LOCK_EX);
  }
  if (fd < 0) return std::strerror(errno);
  // A page of data and a flush: a full disk refuses the data, not the empty name.
  const std::string page(4096, '\0');
  int failed = 0;
  if (!WriteAll(fd, page) || ::fsync(fd) != 0) failed = errno;
  CrashPoint("files_write_check");
  // The named file goes while it is still locked: no other check takes it for a killed one's.
  if (!named.empty()) ::unlink(named.c_str());
  if (::close(fd) != 0 && failed == 0) failed = errno;
  return failed ? std::strerror(failed) : std::string();
}

}  // namespace platform::files
