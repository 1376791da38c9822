// The libzip writer of FMU archives.
#include "common/fmu_package/fmu_archive.h"

#include <unistd.h>
#include <zip.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace fmu_package {

std::optional<std::string> NormaliseEntryName(const std::string& name) {
  std::string out;
  std::string part;
  auto flush = [&]() -> bool {
    if (part.empty()) return true;
    if (part == ".." || part == ".") return false;
    if (!out.empty()) out += '/';
    out += part;
    part.clear();
    return true;
  };
  for (char c : name) {
    if (c == '\0') return std::nullopt;
    if (c == '/' || c == '\\') {
      if (!flush()) return std::nullopt;
    } else {
      part += c;
    }
  }
  if (!flush() || out.empty()) return std::nullopt;
  return out;
}

bool IsSafeStoredName(const std::string& name) {
  if (name.empty() || name.front() == '/') return false;
  std::size_t start = 0;
  while (start < name.size()) {
    const std::size_t end = name.find('/', start);
    const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const bool last = end == std::string::npos || end + 1 == name.size();
    if (part.empty() || part == "." || part == "..") return false;
    if (part.find('\\') != std::string::npos || part.find(':') != std::string::npos ||
        part.find('\0') != std::string::npos)
      return false;
    if (last) break;
    start = end + 1;
  }
  return true;
}

ZipWriter::ZipWriter(const std::filesystem::path& destination) {
  int error = 0;
  zip_ = zip_open(destination.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip_) {
    zip_error_t e;
    zip_error_init_with_code(&e, error);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    throw std::runtime_error("cannot create " + destination.string() + ": " + text);
  }
}

ZipWriter::~ZipWriter() {
  // Discarding leaves the destination as it was: libzip writes it only when closing.
  if (zip_) zip_discard(zip_);
}

std::string ZipWriter::Stored(const std::string& name) {
  const auto stored = NormaliseEntryName(name);
  if (!stored) throw std::runtime_error("the archive name '" + name + "' is refused");
  return *stored;
}

void ZipWriter::SetLevel(long long index, int level) {
  if (level > 0 && zip_set_file_compression(zip_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                            static_cast<zip_uint32_t>(level)) < 0)
    Fail("cannot set the compression");
}

void ZipWriter::SetTime(long long index) {
  if (mtime_ && zip_file_set_mtime(zip_, static_cast<zip_uint64_t>(index), *mtime_, 0) < 0)
    Fail("cannot set the modification time");
}

void ZipWriter::AddFolder(const std::string& name) {
  const std::string stored = Stored(name);
  const zip_int64_t index = zip_dir_add(zip_, stored.c_str(), ZIP_FL_ENC_UTF_8);
  if (index < 0) Fail("cannot add the folder " + stored);
  SetTime(index);
  ++entries_;
}

void ZipWriter::AddFile(const std::string& name, const std::filesystem::path& file, int level) {
  const std::string stored = Stored(name);
  // libzip reads the file only when closing: a file that cannot be opened now is refused now.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec) || ::access(file.c_str(), R_OK) != 0)
    throw std::runtime_error("cannot read " + file.string());
  zip_source_t* source = zip_source_file(zip_, file.c_str(), 0, -1);
  if (!source) Fail("cannot read " + file.string());
  const zip_int64_t index = zip_file_add(zip_, stored.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (index < 0) {
    zip_source_free(source);
    Fail("cannot add " + stored);
  }
  SetLevel(index, level);
  SetTime(index);
  ++entries_;
}

void ZipWriter::AddBuffer(const std::string& name, std::string bytes, int level) {
  const std::string stored = Stored(name);
  // libzip reads the bytes when closing: it gets its own copy, freed by the source.
  char* copy = static_cast<char*>(std::malloc(bytes.size() ? bytes.size() : 1));
  if (!copy) Fail("out of memory for " + stored);
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  zip_source_t* source = zip_source_buffer(zip_, copy, bytes.size(), 1);
  if (!source) {
    std::free(copy);
    Fail("cannot add " + stored);
  }
  const zip_int64_t index = zip_file_add(zip_, stored.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (index < 0) {
    zip_source_free(source);
    Fail("cannot add " + stored);
  }
  SetLevel(index, level);
  SetTime(index);
  ++entries_;
}

void ZipWriter::Close() {
  if (zip_close(zip_) < 0) Fail("cannot write the archive");
  zip_ = nullptr;
}

void ZipWriter::Fail(const std::string& what) { throw std::runtime_error(what + ": " + zip_strerror(zip_)); }

}  // namespace fmu_package
