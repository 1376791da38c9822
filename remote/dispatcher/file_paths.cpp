// Paths below the results folder, masks.
#include "remote/dispatcher/file_paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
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

int create_parent_beneath(int root_fd, const std::string& rel, std::string& name,
                          std::vector<std::string>* created) {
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
  std::string so_far;
  for (const auto& p : parts) {
    if (dir < 0) return -1;
    so_far += (so_far.empty() ? "" : "/") + p;
    if (::mkdirat(dir, p.c_str(), 0755) == 0) {
      if (created) created->push_back(so_far);
    } else if (errno != EEXIST) {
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
// Empties the folder `top` (which stays open and is not closed here) holding at most three
// descriptors whatever the depth: the walk goes down into one folder at a time and back up
// through "..", checking on the way up that it returns to the folder it came from (a folder
// moved meanwhile ends the walk instead of leading it elsewhere). Entries that cannot be
// removed are passed over. True when the folder is empty at the end.
bool remove_contents(int top) {
  struct level {
    dev_t dev;
    ino_t ino;
    std::string name;                  // its name in its parent
    std::vector<std::string> skipped;  // entries of this folder that could not be removed
  };
  struct stat st {};
  if (::fstat(top, &st) != 0) return false;
  std::vector<level> path{{st.st_dev, st.st_ino, {}, {}}};
  int cur = ::dup(top);
  if (cur < 0) return false;
  bool ok = true;
  for (;;) {
    level& here = path.back();
    DIR* d = ::fdopendir(::dup(cur));
    if (!d) {
      ok = false;
      break;
    }
    ::rewinddir(d);
    std::string sub;
    while (dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      bool skip = false;
      for (const auto& k : here.skipped) skip = skip || k == n;
      if (skip) continue;
      struct stat es {};
      if (::fstatat(cur, n.c_str(), &es, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (!S_ISDIR(es.st_mode)) {
        if (::unlinkat(cur, n.c_str(), 0) != 0 && errno != ENOENT) here.skipped.push_back(n);
        continue;
      }
      if (::unlinkat(cur, n.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) continue;
      sub = n;
      break;
    }
    ::closedir(d);
    if (!sub.empty()) {
      const int next = ::openat(cur, sub.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      struct stat ns {};
      if (next < 0 || ::fstat(next, &ns) != 0) {
        if (next >= 0) ::close(next);
        here.skipped.push_back(sub);
        continue;
      }
      ::close(cur);
      cur = next;
      path.push_back({ns.st_dev, ns.st_ino, sub, {}});
      continue;
    }
    // This folder is done: back up to its parent, which removes it on its next pass.
    const bool clean = here.skipped.empty();
    if (path.size() == 1) {
      ok = clean;
      break;
    }
    const std::string child = here.name;
    const int up = ::openat(cur, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat us {};
    path.pop_back();
    if (up < 0 || ::fstat(up, &us) != 0 || us.st_dev != path.back().dev || us.st_ino != path.back().ino) {
      if (up >= 0) ::close(up);
      ok = false;
      break;
    }
    ::close(cur);
    cur = up;
    // A child that keeps what it could not remove is passed over by its parent from now on.
    if (!clean) path.back().skipped.push_back(child);
  }
  ::close(cur);
  return ok;
}
}  // namespace

void remove_created_beneath(int root_fd, const std::vector<std::string>& created) {
  for (auto it = created.rbegin(); it != created.rend(); ++it) {
    const auto slash = it->rfind('/');
    const std::string parent = slash == std::string::npos ? "" : it->substr(0, slash);
    const std::string name = slash == std::string::npos ? *it : it->substr(slash + 1);
    const int pdir = open_beneath(root_fd, parent, O_RDONLY | O_DIRECTORY);
    if (pdir < 0) return;
    // Only an empty folder goes: one that another upload has filled meanwhile stays.
    ::unlinkat(pdir, name.c_str(), AT_REMOVEDIR);
    ::close(pdir);
  }
}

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

bool is_upload_temp(const std::string& name) {
  return name.size() > 1 && name[0] == '.' && name.find(".upload-") != std::string::npos;
}
