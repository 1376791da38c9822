#include "platform/files/work_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "platform/files/crash_point.h"

namespace platform::files {

namespace fs = std::filesystem;

namespace {

// Folders of live objects, removed at exit too: exit() skips the destructors of objects on the
// stack of a function that never returns.
struct LiveFolders {
  std::mutex mutex;
  std::set<std::string> paths;
};

LiveFolders& Live() {
  static LiveFolders* live = [] {
    auto* folders = new LiveFolders;
    std::atexit([] {
      LiveFolders& all = Live();
      std::lock_guard<std::mutex> lock(all.mutex);
      for (const auto& path : all.paths) {
        std::error_code ignored;
        fs::remove_all(path, ignored);
      }
      all.paths.clear();
    });
    return folders;
  }();
  return *live;
}

void Track(const fs::path& path) {
  LiveFolders& live = Live();
  std::lock_guard<std::mutex> lock(live.mutex);
  live.paths.insert(path.string());
}

void Untrack(const fs::path& path) {
  LiveFolders& live = Live();
  std::lock_guard<std::mutex> lock(live.mutex);
  live.paths.erase(path.string());
}

// Everything but the owner file first, by the owner and by a sweeper alike: a kill in the middle
// leaves a folder whose owner file still tells the next sweep that its run is gone.
bool RemoveOwnerFileLast(const fs::path& folder) {
  std::error_code ec;
  const std::string owner(kWorkFolderOwnerFile);
  fs::directory_iterator it(folder, ec), end;
  std::vector<fs::path> contents;
  for (; !ec && it != end; it.increment(ec))
    if (it->path().filename() != owner) contents.push_back(it->path());
  for (const auto& entry : contents) fs::remove_all(entry, ec);
  CrashPoint("work_folder_emptied");
  fs::remove_all(folder, ec);
  return !ec;
}

}  // namespace

fs::path TemporaryFolder() {
  if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') {
    std::error_code ec;
    if (fs::is_directory(tmp, ec)) return fs::path(tmp);
  }
  return fs::path("/tmp");
}

std::optional<WorkFolder> WorkFolder::Make(std::string_view prefix, const fs::path& parent,
                                           std::error_code* error) {
  const fs::path base = parent.empty() ? TemporaryFolder() : parent;
  // A sweeper takes an empty folder that has no owner file yet (a run killed right after making
  // it looks the same), and may take one whose owner file is not locked yet: the folder is only
  // ours once its locked owner file is the one at its name; else a new one is made.
  for (int attempt = 0;; ++attempt) {
    std::string pattern = (base / (std::string(prefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      if (error != nullptr) *error = std::error_code(errno, std::generic_category());
      return std::nullopt;
    }
    CrashPoint("work_folder_made");
    const fs::path folder(pattern);
    // For tests: a sweeper takes the fresh, still empty folder before its owner file is made.
    if (attempt == 0 && FailPoint("work_folder_swept")) ::rmdir(folder.c_str());
    const fs::path owner = folder / std::string(kWorkFolderOwnerFile);
    const int fd = ::open(owner.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    const int opened = errno;
    struct stat held {}, named {};
    const bool ours = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
                      ::stat(owner.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                      held.st_ino == named.st_ino;
    if (!ours) {
      const int failed = fd >= 0 ? errno : opened;
      if (fd >= 0) ::close(fd);
      if (fd >= 0 || opened != ENOENT) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
      }
      if (attempt < 8 && (fd >= 0 || opened == ENOENT)) continue;
      if (error != nullptr) *error = std::error_code(failed, std::generic_category());
      return std::nullopt;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    (void)!::write(fd, pid.data(), pid.size());
    Track(folder);
    return WorkFolder(folder, fd);
  }
}

WorkFolder::WorkFolder(fs::path path, int owner_fd) : path_(std::move(path)), owner_fd_(owner_fd) {}

WorkFolder::WorkFolder(WorkFolder&& other) noexcept
    : path_(std::exchange(other.path_, {})), owner_fd_(std::exchange(other.owner_fd_, -1)) {}

WorkFolder& WorkFolder::operator=(WorkFolder&& other) noexcept {
  if (this != &other) {
    Remove();
    path_ = std::exchange(other.path_, {});
    owner_fd_ = std::exchange(other.owner_fd_, -1);
  }
  return *this;
}

WorkFolder::~WorkFolder() { Remove(); }

bool WorkFolder::Remove() {
  if (path_.empty()) return true;
  const bool gone = RemoveOwnerFileLast(path_);
  // The lock goes last, so no sweeper takes a folder that is still being emptied.
  if (owner_fd_ >= 0) ::close(owner_fd_);
  owner_fd_ = -1;
  Untrack(path_);
  path_.clear();
  return gone;
}

std::size_t RemoveStaleWorkFolders(std::string_view prefix, const fs::path& parent) {
  const fs::path base = parent.empty() ? TemporaryFolder() : parent;
  std::size_t removed = 0;
  std::error_code ec;
  fs::directory_iterator it(base, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    const fs::path owner = it->path() / std::string(kWorkFolderOwnerFile);
    const int fd = ::open(owner.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
      // No owner file: a run killed between making its folder and its owner file, or between
      // removing the owner file and the folder. Only an empty folder goes (rmdir takes nothing
      // else); a run that is just making it sees it go and makes another.
      if (errno == ENOENT && ::rmdir(it->path().c_str()) == 0) ++removed;
      continue;
    }
    struct stat ost {};
    // Only a regular owner file whose lock nobody holds is a dead run's.
    if (::fstat(fd, &ost) == 0 && S_ISREG(ost.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      if (RemoveOwnerFileLast(it->path())) ++removed;
    }
    ::close(fd);
  }
  return removed;
}

}  // namespace platform::files
