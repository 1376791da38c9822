// Where a scenario's own project lies (its folder and the six files the host names for it),
// how that record is stored in the study, and the per-study backups of removed scenario
// folders: moved aside under a unique name, journaled on disk, then discarded or restored.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

class CStudyLoader;
class CStudySaver;
class CZNQProjectSettings;
namespace platform::core {
class IZNQGUIProject;
}

/// A scenario project's folder and files; folder + fileK is the full path of file K.
class CProjectFiles {
 public:
  std::wstring folder;
  std::wstring relativeFolder;
  std::wstring file1, file2, file3, file4, file5, file6;

  /// The record of scenarioProject; empty without a project or its path description.
  static boost::shared_ptr<CProjectFiles> Create(
      const std::shared_ptr<platform::core::IZNQGUIProject>& baseProject,
      const std::shared_ptr<platform::core::IZNQGUIProject>& scenarioProject);
  /// Writes "ResultsPath" (seven fields, each ended by "|"); always true.
  bool Save(CStudySaver& saver, CZNQProjectSettings& node) const;
  /// The stored record resolved below hostFolder (the host project's folder), the scenario
  /// folder renamed below the study's folder name when one is given; empty when absent,
  /// malformed, without a host folder, or when a stored path would lead outside hostFolder.
  static boost::shared_ptr<CProjectFiles> Load(CStudyLoader& loader, const CZNQProjectSettings& node,
                                               const std::wstring& hostFolder,
                                               const std::wstring& studyFolderName = {});
  /// The stored text of the record.
  std::wstring StoredText() const;

  /// The standard places of the project folder: the folder (the empty text when relative)
  /// followed by nothing, "/brp_files", "/project_results.xml", "/support_config.txt", or the
  /// project file of kind 24 or 12 as the host named it. The relative form starts with a
  /// separator.
  std::wstring GetFolderPath(bool relative) const;
  std::wstring GetBrpFolderPath(bool relative) const;
  std::wstring GetResultsXmlPath(bool relative) const;
  std::wstring GetSupportConfigPath(bool relative) const;
  std::wstring GetKind24FilePath(bool relative) const;
  std::wstring GetKind12FilePath(bool relative) const;
};

/// True when text is a relative path (either separator) with no empty-drive, absolute or ".."
/// part, so that joining it below a folder stays below that folder. A leading separator is
/// allowed (the stored form keeps it).
bool IsConfinedRelative(const std::wstring& text);
/// The parts of a study's folder name between separators (either), without empty and "."
/// parts: "/NAME" (the stored form), "NAME" and "NAME/" give NAME; "." and "" give none (the
/// project folder itself). A ".." part is kept, for the caller to refuse.
std::vector<std::wstring> StudyFolderNameParts(const std::wstring& name);
/// The canonical form of path when it lies strictly below root (after resolving every
/// symlink of both); empty otherwise.
std::optional<std::filesystem::path> ConfineBelow(const std::filesystem::path& root,
                                                  const std::filesystem::path& path);

/// Removed scenario folders of one study, kept until the removal is committed or undone.
/// Every change is journaled in the study folder before it is made, so that after a crash
/// Recover() restores or discards what was moved aside; nothing is deleted before what
/// replaces it is in place.
class CFolderBackups {
 public:
  /// Backups of the study whose folder is studyFolder (the journal lives there).
  explicit CFolderBackups(std::filesystem::path studyFolder);

  /// Moves path (a folder or file strictly below the study folder) aside to a unique sibling
  /// name. When path was moved aside before and exists again, its new content is moved aside
  /// too and dropped on discard or restore. False, with nothing moved, on any refusal or error.
  bool BackUpScenarioFolder(const std::wstring& path);
  /// Deletes every backup for good and forgets them; false when some could not be deleted
  /// (those stay journaled).
  bool DiscardBackups();
  /// Moves every backup back to its place; content found at the place is moved aside first and
  /// deleted only once the backup is back. A vanished backup leaves the place untouched.
  bool RestoreBackedUpFiles();
  /// Finishes what a journal left by an earlier process describes: restore (true) or discard.
  bool Recover(bool restore);

  /// Number of paths currently backed up.
  std::size_t Count() const;
  /// The backup path of a moved path, when it has one.
  std::optional<std::filesystem::path> BackupOf(const std::filesystem::path& path) const;
  const std::filesystem::path& JournalPath() const { return m_journal; }

  /// The journal's file name in the study folder.
  static constexpr const char* kJournalName = ".scenario-backups.journal";

 private:
  struct Entry {
    std::filesystem::path path;    // the moved place
    std::filesystem::path backup;  // where its content waits
    bool primary = true;           // false: later content of the same place, dropped on restore
    std::filesystem::path aside;   // during a restore: what was at the place, until the backup is back
  };
  bool WriteJournal() const;
  bool ReadJournal();
  bool RestoreEntry(Entry& entry);
  std::filesystem::path UniqueSibling(const std::filesystem::path& path) const;

  std::filesystem::path m_root;
  std::filesystem::path m_journal;
  std::vector<Entry> m_entries;
};
