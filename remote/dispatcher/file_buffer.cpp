// File buffers for downloads and writers for uploads.
#include "remote/dispatcher/file_buffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <random>

// Wraps file descriptors for both directions of a transfer: a file_buffer tracks the byte range
// still to send, a file_writer collects bytes under a temporary name and renames it to the target.
// Both own the descriptor they are given and close it on failure too, so the caller must not close
// it again.
file_buffer::~file_buffer() {
  if (fd_ >= 0) ::close(fd_);
}

boost::shared_ptr<file_buffer> file_buffer::open_file(const std::string& path) {
  return from_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

boost::shared_ptr<file_buffer> file_buffer::from_fd(int fd) {
  boost::shared_ptr<file_buffer> b(new file_buffer);
  if (fd < 0) return b;
  struct stat st {};
  // A rejected descriptor still yields a non-null buffer, so callers test is_open(), not the
  // pointer.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return b;
  }
  b->fd_ = fd;
  b->end_ = static_cast<std::uint64_t>(st.st_size);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return b;
}

boost::shared_ptr<file_buffer> file_buffer::open_file_part(int fd, std::uint64_t length,
                                                           std::uint64_t offset) {
  boost::shared_ptr<file_buffer> b(new file_buffer);
  if (fd < 0) return b;
  struct stat st {};
  // The offset is checked first so that the subtraction cannot wrap: with size 100, offset 90 and
  // length 20, the last test is 20 <= 10 and fails.
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                  offset <= static_cast<std::uint64_t>(st.st_size) &&
                  length <= static_cast<std::uint64_t>(st.st_size) - offset;
  if (!ok) {
    ::close(fd);
    return b;
  }
  b->fd_ = fd;
  b->position_ = offset;
  b->end_ = offset + length;
  return b;
}

std::int32_t file_buffer::next_chunk() const {
  const std::uint64_t rest = end_ > position_ ? end_ - position_ : 0;
  // The cap keeps the cast within int32: 3 GiB left gives 1 GiB.
  return static_cast<std::int32_t>(rest < 0x40000000ULL ? rest : 0x40000000ULL);
}

file_writer::file_writer(int dirfd, std::string name, std::string display, std::uint64_t expected_size,
                         bool check_space)
    : dirfd_(dirfd), name_(std::move(name)), display_(std::move(display)), expected_(expected_size) {
  if (check_space) {
    struct statvfs vfs {};
    // The product is taken in 128 bits so it cannot overflow; if fstatvfs fails, the check is
    // skipped.
    if (::fstatvfs(dirfd_, &vfs) == 0 &&
        static_cast<unsigned __int128>(vfs.f_bavail) * vfs.f_frsize < expected_size) {
      ::close(dirfd_);
      throw not_enough_space();
    }
  }
  std::random_device rd;
  for (int attempt = 0; attempt < 8 && fd_ < 0; ++attempt) {
    char suffix[20];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(rd()));
    temp_name_ = "." + name_ + ".upload-" + suffix;
    fd_ = ::openat(dirfd_, temp_name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  // The destructor does not run when a constructor throws, so the folder descriptor is closed by
  // hand.
  if (fd_ < 0) {
    ::close(dirfd_);
    throw cant_create_file();
  }
  // An empty upload has no bytes to wait for, so it is completed here.
  if (expected_ == 0) finish();
}

file_writer::~file_writer() {
  // An upload that stopped early keeps what it received, under the target's name.
  if (!completed_ && !failed_ && fd_ >= 0 && !temp_name_.empty()) {
    if (::renameat(dirfd_, temp_name_.c_str(), dirfd_, name_.c_str()) == 0)
      temp_name_.clear();
    else
      discard();
  }
  // A successful rename above has cleared temp_name_, which keeps the partial file from being
  // removed.
  if (!completed_ && !temp_name_.empty()) discard();
  if (fd_ >= 0) ::close(fd_);
  if (dirfd_ >= 0) ::close(dirfd_);
  if (failed_ && folder_cleanup_) folder_cleanup_();
}

bool file_writer::write(const char* data, std::size_t n) {
  if (n > remaining()) n = static_cast<std::size_t>(remaining());
  // Counted before writing, so remaining() reaches zero even after a failure.
  received_ += n;
  if (!failed_) {
    while (n > 0) {
      const ssize_t w = ::write(fd_, data, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        // Disk full or an I/O error: the partial file goes at once.
        failed_ = true;
        discard();
        break;
      }
      data += w;
      n -= static_cast<std::size_t>(w);
    }
  }
  if (!failed_ && received_ == expected_) finish();
  return !failed_;
}

void file_writer::finish() {
  if (failed_ || completed_) return;
  // Data is flushed before the rename, so a completed file's contents are synced before its name
  // appears.
  if (::fdatasync(fd_) != 0 || ::renameat(dirfd_, temp_name_.c_str(), dirfd_, name_.c_str()) != 0) {
    failed_ = true;
    discard();
    return;
  }
  completed_ = true;
}

void file_writer::discard() {
  if (!temp_name_.empty()) ::unlinkat(dirfd_, temp_name_.c_str(), 0);
  // Clearing the name makes a second call do nothing.
  temp_name_.clear();
}
