/*
 * Hashes the leading part of a file on disk by reading it in blocks of at most 1 MiB into one
 * running SHA-256.
 */
#include "wire/copy_hashing.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace remote_results_copier::internal {
namespace fs = std::filesystem;

std::string hash_file(const fs::path& p, std::uint64_t length) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  sha256 h;
  // Sized to the file, and not cleared first: a small file costs no large buffer.
  const std::size_t size = static_cast<std::size_t>(std::clamp<std::uint64_t>(length, 1, 1 << 20));
  std::unique_ptr<char[]> buf(new char[size]);
  std::uint64_t left = length;
  while (left > 0) {
    const ssize_t got = ::read(fd, buf.get(), static_cast<std::size_t>(std::min<std::uint64_t>(left, size)));
    // A file shorter than `length` ends here too, so a digest is never given for a partial read. A
    // `length` of 0 skips the loop and gives the digest of no bytes.
    if (got <= 0) {
      ::close(fd);
      return {};
    }
    h.add(buf.get(), static_cast<std::size_t>(got));
    left -= static_cast<std::uint64_t>(got);
  }
  ::close(fd);
  return h.done();
}

}  // namespace remote_results_copier::internal
