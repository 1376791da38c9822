// Paths below the results folder, masks.
#include "remote/dispatcher/file_paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cwctype>
#include <vector>

#include "platform/base/text.h"

std::optional<std::string> normalize_request_path(const std::wstring& text) {
  if (text.find(L'\0') != std::wstring::npos) return std::nullopt;
  if (!text.empty() && (text[0] == L'/' || text[0] == L'\\')) return std::nullopt;
  if (text.size() >= 2 && text[1] == L':') return std::nullopt;
  std::string out;
  std::wstring element;
  auto flush = [&]() -> bool {
    if (element.empty() || element == L".") {
      element.clear();
      return true;
    }
    if (element == L"..") return false;
    if (element.find(L':') != std::wstring::npos) return false;  // drive or stream names
    if (!out.empty()) out += '/';
    out += platform::ToUtf8(element);
    element.clear();
    return true;
  };
  for (wchar_t c : text) {
    if (c == L'/' || c == L'\\') {
      if (!flush()) return std::nullopt;
    } else {
      element.push_back(c);
    }
  }
  if (!flush()) return std::nullopt;
  return out;
}

int open_beneath(int root_fd, const std::string& rel, int flags, int mode) {
  open_how how{};
  how.flags = static_cast<unsigned long long>(flags | O_CLOEXEC);
  how.mode = static_cast<unsigned long long>((flags & O_CREAT) ? mode : 0);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const char* path = rel.empty() ? "." : rel.c_str();
  for (;;) {
    const long fd = ::syscall(SYS_openat2, root_fd, path, &how, sizeof how);
    if (fd < 0 && errno == EAGAIN) continue;
    return static_cast<int>(fd);
  }
}

int create_parent_beneath(int root_fd, const std::string& rel, std::string& name) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= rel.size()) {
    const auto slash = rel.find('/', start);
    const auto end = slash == std::string::npos ? rel.size() : slash;
    parts.push_back(rel.substr(start, end - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (parts.empty() || parts.back().empty()) return -1;
  name = parts.back();
  parts.pop_back();
  int dir = ::openat(root_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const auto& p : parts) {
    if (dir < 0) return -1;
    if (::mkdirat(dir, p.c_str(), 0755) != 0 && errno != EEXIST) {
      ::close(dir);
      return -1;
    }
    const int next = ::openat(dir, p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(dir);
    dir = next;
  }
  return dir;
}

namespace {
bool remove_contents(int dir) {
  DIR* d = ::fdopendir(::dup(dir));
  if (!d) return false;
  std::vector<std::pair<std::string, bool>> entries;
  while (dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    struct stat st {};
    if (::fstatat(dir, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    entries.emplace_back(n, S_ISDIR(st.st_mode));
  }
  ::closedir(d);
  bool ok = true;
  for (const auto& [n, is_dir] : entries) {
    if (is_dir) {
      const int sub = ::openat(dir, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) {
        ok = remove_contents(sub) && ok;
        ::close(sub);
      }
      ok = ::unlinkat(dir, n.c_str(), AT_REMOVEDIR) == 0 && ok;
    } else {
      ok = ::unlinkat(dir, n.c_str(), 0) == 0 && ok;
    }
  }
  return ok;
}
}  // namespace

bool remove_tree_beneath(int root_fd, const std::string& rel) {
  if (rel.empty()) return false;
  const auto slash = rel.rfind('/');
  const std::string parent = slash == std::string::npos ? "" : rel.substr(0, slash);
  const std::string name = slash == std::string::npos ? rel : rel.substr(slash + 1);
  const int pdir = open_beneath(root_fd, parent, O_RDONLY | O_DIRECTORY);
  if (pdir < 0) return errno == ENOENT;
  struct stat st {};
  if (::fstatat(pdir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    ::close(pdir);
    return true;
  }
  if (S_ISDIR(st.st_mode)) {
    const int dir = ::openat(pdir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir >= 0) {
      remove_contents(dir);
      ::close(dir);
    }
    ::unlinkat(pdir, name.c_str(), AT_REMOVEDIR);
  } else {
    ::unlinkat(pdir, name.c_str(), 0);
  }
  const bool gone = ::fstatat(pdir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0;
  ::close(pdir);
  return gone;
}

bool valid_mask(const std::wstring& mask) {
  if (mask.size() > 256 || mask.find(L'\0') != std::wstring::npos) return false;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] != L'[') continue;
    std::size_t j = i + 1;
    if (j < mask.size() && (mask[j] == L'!' || mask[j] == L'^')) ++j;
    if (j < mask.size() && mask[j] == L']') ++j;
    while (j < mask.size() && mask[j] != L']') ++j;
    if (j >= mask.size()) return false;
    i = j;
  }
  return true;
}

namespace {
wchar_t fold(wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); }

// Matches the set starting at mask[i] == '[' against c; advances i past the set.
bool match_set(const std::wstring& mask, std::size_t& i, wchar_t c) {
  std::size_t j = i + 1;
  bool negate = false;
  if (j < mask.size() && (mask[j] == L'!' || mask[j] == L'^')) {
    negate = true;
    ++j;
  }
  bool hit = false;
  bool first = true;
  while (j < mask.size() && (mask[j] != L']' || first)) {
    first = false;
    wchar_t lo = fold(mask[j]);
    wchar_t hi = lo;
    if (j + 2 < mask.size() && mask[j + 1] == L'-' && mask[j + 2] != L']') {
      hi = fold(mask[j + 2]);
      j += 2;
    }
    if (c >= lo && c <= hi) hit = true;
    ++j;
  }
  i = j + 1;
  return hit != negate;
}
}  // namespace

bool glob_match(const std::wstring& mask, const std::wstring& name) {
  // Greedy match with one back-track point at the last '*': linear in practice, at most
  // mask × name steps.
  std::size_t m = 0, n = 0, star_m = std::wstring::npos, star_n = 0;
  while (n < name.size()) {
    const wchar_t c = fold(name[n]);
    if (m < mask.size() && mask[m] == L'*') {
      star_m = ++m;
      star_n = n;
      continue;
    }
    if (m < mask.size()) {
      std::size_t next = m + 1;
      bool ok = false;
      if (mask[m] == L'?') {
        ok = true;
      } else if (mask[m] == L'[') {
        next = m;
        ok = match_set(mask, next, c);
      } else {
        ok = fold(mask[m]) == c;
      }
      if (ok) {
        m = next;
        ++n;
        continue;
      }
    }
    if (star_m == std::wstring::npos) return false;
    m = star_m;
    n = ++star_n;
  }
  while (m < mask.size() && mask[m] == L'*') ++m;
  return m == mask.size();
}

bool is_upload_temp(const std::string& name) {
  return name.size() > 1 && name[0] == '.' && name.find(".upload-") != std::string::npos;
}
