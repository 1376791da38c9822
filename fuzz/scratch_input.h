// A fuzz input written to a private temporary file for readers that take a file name, and a
// private temporary folder for targets that make, move or delete files; both are removed when
// the object goes, so no run leaves files behind and nothing outside them is touched.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/base/text.h"

class ScratchInput {
 public:
  /// Writes `size` bytes to a fresh file named from `stem`; `ok()` tells whether it exists.
  ScratchInput(const char* stem, const uint8_t* data, size_t size) {
    std::string path = (std::filesystem::temp_directory_path() / (std::string(stem) + "_XXXXXX")).string();
    const int fd = mkstemp(path.data());
    if (fd < 0) return;
    size_t written = 0;
    while (written < size) {
      const ssize_t n = write(fd, data + written, size - written);
      if (n <= 0) break;
      written += static_cast<size_t>(n);
    }
    close(fd);
    path_ = path;
  }
  ~ScratchInput() {
    if (!path_.empty()) std::remove(path_.c_str());
  }
  ScratchInput(const ScratchInput&) = delete;
  ScratchInput& operator=(const ScratchInput&) = delete;

  bool ok() const { return !path_.empty(); }
  /// The file's name as the wide text the readers take (the temporary folder may have any name).
  std::wstring wide_name() const { return platform::WidePath(path_); }

 private:
  std::string path_;
};

class ScratchFolder {
 public:
  /// Makes a fresh folder named from `stem` below the temporary folder; `ok()` tells whether it exists.
  explicit ScratchFolder(const char* stem) {
    std::string path = (std::filesystem::temp_directory_path() / (std::string(stem) + "_XXXXXX")).string();
    if (mkdtemp(path.data()) != nullptr) path_ = path;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};
