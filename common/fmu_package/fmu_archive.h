// Writing FMU archives with libzip, and the rule for names inside them. The archive is written
// to a temporary file beside the destination and renamed over it only when complete, so a
// failed or abandoned archive leaves the destination as it was.
#pragma once

#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

typedef struct zip zip_t;

namespace fmu_package {

/// An archive name as stored: "\" becomes "/", leading separators go, empty components go;
/// none (refused) when a component is "..", when a component is "." or when nothing is left.
std::optional<std::string> NormaliseEntryName(const std::string& name);

/// Whether a stored name may be unpacked as it is: relative, "/"-separated, no "." or ".."
/// component, no empty component except a trailing "/" of a folder entry, no NUL or drive colon.
bool IsSafeStoredName(const std::string& name);

class ZipWriter {
 public:
  /// Starts an archive for destination; nothing is written there before Close.
  /// Throws std::runtime_error when libzip cannot start it.
  explicit ZipWriter(const std::filesystem::path& destination);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Each throws std::runtime_error on failure; names pass through NormaliseEntryName.
  void AddFolder(const std::string& name);
  /// Streams the file's bytes into the archive when it is closed; `level` is the deflate level
  /// (0: libzip's default).
  void AddFile(const std::string& name, const std::filesystem::path& file, int level = 0);
  void AddBuffer(const std::string& name, std::string bytes, int level = 0);
  /// Gives the entries added from now on this modification time instead of their files' or the
  /// present one, so that archives of the same content are the same bytes.
  void SetModificationTime(std::time_t time) { mtime_ = time; }
  /// Writes the archive into a temporary beside the destination, flushes it and renames it over
  /// the destination (platform/files: a later save removes what a killed one left).
  void Close();
  int Entries() const { return entries_; }

 private:
  [[noreturn]] void Fail(const std::string& what);
  std::string Stored(const std::string& name);
  void SetLevel(long long index, int level);
  void SetTime(long long index);
  struct Output;
  std::unique_ptr<Output> output_;
  zip_t* zip_ = nullptr;
  int entries_ = 0;
  std::optional<std::time_t> mtime_;
};

}  // namespace fmu_package
