// The FMU unpacker on libzip.
#include "panels/fmu/fmu_unpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/fmu_package/fmu_archive.h"

namespace fmu_panel {
namespace {

namespace fs = std::filesystem;

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Makes each folder of the relative path below root, refusing to pass through anything but a
// folder made here (a link or file in the way fails).
bool MakeFolders(int rootFd, const std::string& relative, std::string& error) {
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = relative.find('/', start);
    if (slash == std::string::npos) return true;
    const std::string prefix = relative.substr(0, slash);
    if (::mkdirat(rootFd, prefix.c_str(), 0700) != 0 && errno != EEXIST) {
      error = "cannot make the folder " + prefix + ": " + std::strerror(errno);
      return false;
    }
    struct stat st {};
    if (::fstatat(rootFd, prefix.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) {
      error = "the entry " + prefix + " is not a folder";
      return false;
    }
    start = slash + 1;
  }
}

// A stored entry that is a symbolic link or any other special file (Unix attributes). Many
// packers store permission bits alone, without a file type: such an entry is a regular file.
bool IsSpecialEntry(zip_t* z, zip_uint64_t index) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(z, index, 0, &opsys, &attributes) != 0) return false;
  if (opsys != ZIP_OPSYS_UNIX) return false;
  const mode_t type = static_cast<mode_t>(attributes >> 16) & S_IFMT;
  return type != 0 && type != S_IFREG && type != S_IFDIR;
}

}  // namespace

bool UnpackFmu(const fs::path& archive, const fs::path& folder, std::string& error, const UnpackLimits& limits) {
  int code = 0;
  std::unique_ptr<zip_t, ZipCloser> z(zip_open(archive.c_str(), ZIP_RDONLY, &code));
  if (!z) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    error = std::string("the archive cannot be read: ") + zip_error_strerror(&e);
    zip_error_fini(&e);
    return false;
  }
  const zip_int64_t count = zip_get_num_entries(z.get(), 0);
  if (count <= 0) {
    error = "the archive holds nothing";
    return false;
  }
  if (static_cast<std::uint64_t>(count) > limits.maxEntries) {
    error = "the archive holds too many entries";
    return false;
  }
  // Every name is checked before anything is written.
  std::vector<std::string> names;
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
      error = "an entry cannot be read";
      return false;
    }
    const std::string name(st.name);
    if (!fmu_package::IsSafeStoredName(name)) {
      error = "the entry '" + name + "' would leave the folder";
      return false;
    }
    if (IsSpecialEntry(z.get(), static_cast<zip_uint64_t>(i))) {
      error = "the entry '" + name + "' is a link or special file";
      return false;
    }
    if (st.valid & ZIP_STAT_SIZE) total += st.size;
    if (total > limits.maxTotalBytes) {
      error = "the archive unpacks to too many bytes";
      return false;
    }
    names.push_back(name);
  }
  const int rootFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (rootFd < 0) {
    error = "the folder cannot be opened";
    return false;
  }
  std::uint64_t written = 0;
  bool ok = true;
  std::vector<char> buffer(1 << 16);
  for (zip_int64_t i = 0; ok && i < count; ++i) {
    const std::string& name = names[static_cast<std::size_t>(i)];
    if (!MakeFolders(rootFd, name, error)) {
      ok = false;
      break;
    }
    if (name.back() == '/') continue;  // a folder entry: made above
    std::unique_ptr<zip_file_t, FileCloser> in(zip_fopen_index(z.get(), static_cast<zip_uint64_t>(i), 0));
    if (!in) {
      error = "the entry '" + name + "' cannot be read: " + zip_strerror(z.get());
      ok = false;
      break;
    }
    // A name stored twice, or a file where a folder was made, is refused by O_EXCL.
    const int out = ::openat(rootFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
      error = "the entry '" + name + "' cannot be written: " + std::strerror(errno);
      ok = false;
      break;
    }
    while (true) {
      const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
      if (n < 0) {
        error = "the entry '" + name + "' is damaged";
        ok = false;
        break;
      }
      if (n == 0) break;
      written += static_cast<std::uint64_t>(n);
      if (written > limits.maxTotalBytes) {
        error = "the archive unpacks to too many bytes";
        ok = false;
        break;
      }
      if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) {
        error = "the entry '" + name + "' cannot be written";
        ok = false;
        break;
      }
    }
    ::close(out);
  }
  ::close(rootFd);
  return ok;
}

fs::path MakePrivateFolder(const std::string& stem) {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  // Only safe characters of the stem name the folder; mkdtemp makes it unique and private.
  std::string clean;
  for (char c : stem)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') clean += c;
  if (clean.size() > 40) clean.resize(40);
  std::string pattern = (base / ("fmu-" + clean + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) return {};
  return fs::path(pattern);
}

void RemovePrivateFolder(const fs::path& folder) {
  if (folder.empty()) return;
  std::error_code ec;
  // remove_all does not follow symbolic links; it removes them.
  fs::remove_all(folder, ec);
}

}  // namespace fmu_panel
