#include "standin/solver/safe_files.h"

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

bool IsBelow(const fs::path& path, const fs::path& root) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return false;
  const fs::path r = fs::weakly_canonical(fs::absolute(root, ec), ec);
  if (ec || r.empty()) return false;
  auto pi = p.begin();
  for (auto ri = r.begin(); ri != r.end(); ++ri, ++pi) {
    if (ri->empty()) continue;  // a trailing separator of the root
    if (pi == p.end() || *pi != *ri) return false;
  }
  return true;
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
