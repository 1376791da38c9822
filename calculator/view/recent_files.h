// The calculator's recent-file list: the four sheets opened or saved last, newest first, kept
// in the user's profile ("Software\Tarnwell\<program>\Recent File List", "File1".."File4") and
// shown at the end of the File menu.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace numaro {

class RecentFileList {
 public:
  static constexpr std::size_t kSize = 4;
  /// The first menu command of the list; entry i has command kFirstCommand + i.
  static constexpr unsigned kFirstCommand = 57616;

  /// The list of a program's profile; nothing is read until Load.
  explicit RecentFileList(std::wstring program);
  /// Reads the list from the profile (missing entries are skipped).
  void Load();
  /// Puts a file first (taking out an older entry of the same file) and writes the list.
  void Add(const std::filesystem::path& file);
  /// Takes a file out (one that can no longer be read) and writes the list.
  void Remove(const std::filesystem::path& file);
  const std::vector<std::filesystem::path>& Files() const { return files_; }
  /// The menu text of entry i: "&1 name" with the file's name (its folder in the tip is not
  /// needed: the status bar is not used for it).
  std::wstring MenuText(std::size_t i) const;

 private:
  void Save() const;
  std::wstring key_;
  std::vector<std::filesystem::path> files_;
};

}  // namespace numaro
