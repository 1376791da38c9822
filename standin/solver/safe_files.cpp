#include "standin/solver/safe_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/files/atomic_file.h"

namespace fs = std::filesystem;

namespace standin {

bool IsSafeName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
  return true;
}

namespace {

// The file open as `fd` named by the kernel through /proc: one call where resolving a path
// part by part takes a readlink for each part. Empty when /proc cannot tell.
fs::path KernelName(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  std::string name(4096, '\0');
  const ssize_t n = ::readlink(link, name.data(), name.size());
  // A file the kernel marks as gone is named by no path.
  if (n <= 0 || static_cast<std::size_t>(n) >= name.size() || name[0] != '/') return {};
  name.resize(static_cast<std::size_t>(n));
  if (name.size() >= 10 && name.compare(name.size() - 10, 10, " (deleted)") == 0) return {};
  return fs::path(std::move(name));
}

}  // namespace

fs::path CanonicalForm(const fs::path& path, std::error_code& ec) {
  const fs::path absolute = fs::absolute(path, ec);
  if (ec) return {};
  // The longest existing leading part is opened, the kernel following its links and ".."
  // as a walk would; the missing rest holds no link and is folded by its text.
  fs::path existing = absolute, tail;
  for (;;) {
    const int fd = ::open(existing.c_str(), O_PATH | O_CLOEXEC);
    if (fd >= 0) {
      const fs::path resolved = KernelName(fd);
      ::close(fd);
      if (resolved.empty()) break;
      return tail.empty() ? resolved : (resolved / tail).lexically_normal();
    }
    if ((errno != ENOENT && errno != ENOTDIR) || !existing.has_relative_path()) break;
    if (!existing.filename().empty()) tail = tail.empty() ? existing.filename() : existing.filename() / tail;
    existing = existing.parent_path();
  }
  return fs::weakly_canonical(absolute, ec);
}

bool IsBelowCanonical(const fs::path& p, const fs::path& r) {
  if (r.empty()) return false;
  auto pi = p.begin();
  for (auto ri = r.begin(); ri != r.end(); ++ri, ++pi) {
    if (ri->empty()) continue;  // a trailing separator of the root
    if (pi == p.end() || *pi != *ri) return false;
  }
  return true;
}

bool IsBelow(const fs::path& path, const fs::path& root) {
  std::error_code ec;
  const fs::path p = CanonicalForm(path, ec);
  if (ec) return false;
  const fs::path r = CanonicalForm(root, ec);
  if (ec || r.empty()) return false;
  return IsBelowCanonical(p, r);
}

namespace {

// The stand-in's files protect their readers, not against a power cut: its solver writes
// many, and a flush of each would only slow the runs down.
platform::files::ReplaceOptions StandinFiles() {
  platform::files::ReplaceOptions options;
  options.sync = false;
  return options;
}

}  // namespace

bool WriteFileAtomic(const fs::path& path, std::string_view bytes) {
  return platform::files::ReplaceFileAtomically(path, bytes, StandinFiles());
}

bool WriteViaTemporary(const fs::path& path, const std::function<bool(const fs::path&)>& write) {
  try {
    return platform::files::ReplaceFileWith(path, write, StandinFiles());
  } catch (...) {
    return false;
  }
}

bool ReadWholeFile(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // A failed read (a /proc file of a process that has just ended, a folder) throws from the
  // stream buffer: that is a file that cannot be read, not an error of the caller.
  try {
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    out.clear();
    return false;
  }
  return !in.bad();
}

}  // namespace standin
