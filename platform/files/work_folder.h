// A run's private work folder below the temporary folder: made with its owner recorded, removed
// on every way out of the process that the process lives through (the object's end, exit, an
// exception), and, after a kill, by the next run that sweeps the stale folders of its kind.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace platform::files {

/// The folder temporary work goes to: $TMPDIR when it names a folder, else /tmp.
std::filesystem::path TemporaryFolder();

/// A folder "<prefix>XXXXXX" of its own below a parent folder. Its owner file stays locked
/// while the object lives, so another process can tell a live run's folder from a dead one's.
class WorkFolder {
 public:
  /// Makes the folder below `parent` (the temporary folder when empty); nothing on failure,
  /// with `error` (when given) saying why.
  static std::optional<WorkFolder> Make(std::string_view prefix,
                                        const std::filesystem::path& parent = {},
                                        std::error_code* error = nullptr);
  WorkFolder(WorkFolder&& other) noexcept;
  WorkFolder& operator=(WorkFolder&& other) noexcept;
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  /// Removes the folder and everything in it.
  ~WorkFolder();

  const std::filesystem::path& path() const { return path_; }
  /// Removes the folder now (also what the destructor does); true when it is gone.
  bool Remove();

 private:
  WorkFolder(std::filesystem::path path, int owner_fd);
  std::filesystem::path path_;
  int owner_fd_ = -1;
};

/// The file inside a work folder that records its owner (the process id, as text).
inline constexpr std::string_view kWorkFolderOwnerFile = ".owner";

/// Removes the folders "<prefix>*" below `parent` (the temporary folder when empty) whose
/// owner is gone: their owner file exists and no process holds its lock. Folders of live runs,
/// and folders without an owner file, stay. Returns how many were removed.
std::size_t RemoveStaleWorkFolders(std::string_view prefix, const std::filesystem::path& parent = {});

}  // namespace platform::files
