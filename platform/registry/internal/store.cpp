#include "platform/registry/internal/store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/base/product_log.h"
#include "platform/files/atomic_file.h"
#include "platform/registry/registry.h"

namespace platform::registry_internal {

namespace {

namespace fs = std::filesystem;

// A store larger than this is not a store we wrote.
constexpr std::uint64_t kMaxStoreBytes = 256ull << 20;

}  // namespace

FileStore::Signature FileStore::SignatureOf(const struct stat& st) {
  Signature sig;
  sig.exists = true;
  sig.dev = st.st_dev;
  sig.ino = st.st_ino;
  sig.size = static_cast<std::uint64_t>(st.st_size);
  sig.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  sig.ctime_ns = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return sig;
}

FileStore& FileStore::Instance() {
  static FileStore* store = new FileStore();  // never destroyed: handles may be used during exit
  return *store;
}

long FileStore::Refresh(const std::string& dir) {
  const std::string path = dir + "/" + kRegistryStoreFile;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) return ERROR_CANTREAD;
    if (!loaded_ || loaded_->exists) {
      tree_ = Tree();
      corrupt_ = false;
    }
    loaded_ = Signature{};
    return ERROR_SUCCESS;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return ERROR_CANTREAD;
  }
  const Signature sig = SignatureOf(st);
  if (loaded_ && *loaded_ == sig) {
    ::close(fd);
    return ERROR_SUCCESS;
  }
  std::string text;
  bool read_ok = sig.size <= kMaxStoreBytes;
  if (read_ok) {
    text.resize(sig.size);
    std::size_t got = 0;
    while (got < text.size()) {
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    text.resize(got);
  }
  ::close(fd);
  std::string why = "store too large";
  std::optional<Tree> parsed;
  if (read_ok) parsed = Parse(text, &why);
  if (parsed) {
    tree_ = std::move(*parsed);
    corrupt_ = false;
  } else {
    // An unreadable store reads as empty; it is set aside, not overwritten, at the next write.
    if (!corrupt_)
      WriteProductLog(kLogProblem,
                      "registry store " + path + " is damaged (" + why + "); reading it as empty");
    tree_ = Tree();
    corrupt_ = true;
  }
  loaded_ = sig;
  return ERROR_SUCCESS;
}

long FileStore::Save(const std::string& dir) {
  const std::string path = dir + "/" + kRegistryStoreFile;
  std::error_code ec;
  if (corrupt_) {
    std::string aside = path + ".damaged-" + std::to_string(::time(nullptr));
    for (int n = 1; fs::exists(aside, ec) && n < 1000; ++n)
      aside = path + ".damaged-" + std::to_string(::time(nullptr)) + "-" + std::to_string(n);
    if (::rename(path.c_str(), aside.c_str()) == 0)
      WriteProductLog(kLogProblem, "damaged registry store kept as " + aside);
    corrupt_ = false;
  }
  const std::string text = Serialize(tree_);
  // What could not be read back is not written.
  if (text.size() > kMaxStoreBytes) return ERROR_CANTWRITE;
  files::ReplaceOptions options;
  options.mode = 0600;
  options.points = {"mid_write", "before_rename", "after_rename"};
  options.fail_rename = "rename";
  if (!files::ReplaceFileAtomically(path, text, options)) return ERROR_CANTWRITE;
  // The tree in memory is what the file now holds (writers replace it only under the lock we
  // hold): its signature is taken without reading it back.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    loaded_.reset();
    return Refresh(dir);
  }
  const Signature sig = SignatureOf(st);
  loaded_ = sig;
  return ERROR_SUCCESS;
}

long FileStore::Read(const std::function<long(const Tree&)>& fn) {
  std::lock_guard lock(mutex_);
  if (batch_depth_ == 0) {
    const std::string dir = RegistryFolder();
    if (dir != dir_) {
      dir_ = dir;
      loaded_.reset();
    }
    if (const long rc = Refresh(dir); rc != ERROR_SUCCESS) return rc;
  }
  return fn(tree_);
}

long FileStore::LockFile(const std::string& dir, int* fd) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  const std::string lock_path = dir + "/store.lock";
  *fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (*fd < 0) return ERROR_CANTWRITE;
  while (::flock(*fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(*fd);
      *fd = -1;
      return ERROR_CANTWRITE;
    }
  }
  return ERROR_SUCCESS;
}

long FileStore::Write(const std::function<long(Tree&, bool* changed)>& fn) {
  std::lock_guard lock(mutex_);
  if (batch_depth_ > 0) {
    // Inside a batch the tree was read under the lock the batch holds; the disk comes at its end.
    if (batch_rc_ != ERROR_SUCCESS) return batch_rc_;
    bool changed = false;
    const long rc = fn(tree_, &changed);
    if (rc == ERROR_SUCCESS && changed) batch_changed_ = true;
    return rc;
  }
  const std::string dir = RegistryFolder();
  if (dir != dir_) {
    dir_ = dir;
    loaded_.reset();
  }
  int lock_fd = -1;
  if (LockFile(dir, &lock_fd) != ERROR_SUCCESS) return ERROR_CANTWRITE;
  // Always re-read under the lock: another process may have replaced the file since our last look.
  loaded_.reset();
  long rc = Refresh(dir);
  if (rc == ERROR_SUCCESS) {
    bool changed = false;
    rc = fn(tree_, &changed);
    if (rc == ERROR_SUCCESS && changed) {
      rc = Save(dir);
      if (rc != ERROR_SUCCESS) {
        // The change never reached the disk: forget it.
        loaded_.reset();
        Refresh(dir);
      }
    }
  }
  ::close(lock_fd);  // releases the lock
  return rc;
}

void FileStore::BeginBatch() {
  mutex_.lock();  // held until the matching EndBatch
  if (batch_depth_++ > 0) return;
  const std::string dir = RegistryFolder();
  if (dir != dir_) dir_ = dir;
  batch_changed_ = false;
  batch_rc_ = LockFile(dir_, &batch_lock_fd_);
  if (batch_rc_ == ERROR_SUCCESS) {
    loaded_.reset();
    batch_rc_ = Refresh(dir_);
  }
}

long FileStore::EndBatch() {
  long rc = ERROR_SUCCESS;
  if (--batch_depth_ == 0) {
    rc = batch_rc_;
    if (rc == ERROR_SUCCESS && batch_changed_) {
      rc = Save(dir_);
      if (rc != ERROR_SUCCESS) {
        loaded_.reset();
        Refresh(dir_);
      }
    } else if (rc != ERROR_SUCCESS && batch_changed_) {
      loaded_.reset();
      Refresh(dir_);
    }
    if (batch_lock_fd_ >= 0) ::close(batch_lock_fd_);
    batch_lock_fd_ = -1;
    batch_changed_ = false;
    batch_rc_ = ERROR_SUCCESS;
  }
  mutex_.unlock();
  return rc;
}

}  // namespace platform::registry_internal
