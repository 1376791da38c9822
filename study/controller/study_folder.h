// The study folder next to the host project, the host document's folder, and the names of
// new scenario projects and geometry variations. Every path that comes from the host or from
// a loaded study is confined to the study folder before anything is created or deleted.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "platform/znq/znq_string.h"
#include "study/controller/study_types.h"

/// Orders texts without regard to case.
struct NoCaseLess {
  bool operator()(const CZNQString& a, const CZNQString& b) const { return a.CompareNoCase(b) < 0; }
};

/// The first "Geometry_Variation_<n>" (n = first, first + 1, ...) not in names, compared
/// without regard to case.
CZNQString MakeGeometryVariationName(int first, const std::set<CZNQString, NoCaseLess>& names);

/// "<label> <n>", or "<label> <n> (<k>)" with the first k from 1 that is free; names are
/// compared with case. The label is the design-point text, else the experiment text in
/// study modes 3 to 5, else the scenario text.
CZNQString MakeScenarioName(unsigned number, const std::set<CZNQString>& names, bool designPoint,
                            VaristadMode mode);

/// The text before the last separator ("\" or "/") of a document path; "." when there is none;
/// empty for an empty path.
CZNQString HostDocumentFolderOf(const CZNQString& documentPath);

/// A path below a study folder, refused unless it stays there: no absolute or drive path, no
/// "..", and no symbolic link on the way that leads outside. Gives the canonical path.
std::optional<std::filesystem::path> ConfineToStudyFolder(const std::filesystem::path& studyFolder,
                                                          const std::wstring& relative);

class CProjectFiles;

/// The standard places of a scenario project folder.
enum class ProjectFile { Folder, BrpFolder, ResultsXml, SupportConfig, Kind24, Kind12 };

/// The path of one standard place: the project folder (empty text when relative) followed by
/// nothing, "/brp_files", "/project_results.xml", "/support_config.txt", or the project file of
/// kind 24 or 12 as the host named it. The relative form starts with a separator.
std::wstring ProjectFilePath(const CProjectFiles& files, ProjectFile which, bool relative);

/// Finds and creates the study folder: the host project's folder followed by the sub-folder
/// text the host's external object gives once. The sub-folder is asked until it gives a text
/// and then kept; a loaded study may bring it instead.
class CStudyFolder {
 public:
  /// The host project's folder; nothing when no host project or path object is held.
  using ProjectFolderSource = std::function<std::optional<std::wstring>()>;
  /// The external object's sub-folder text for a project folder; nothing when the object is
  /// absent or expired.
  using SubFolderSource = std::function<std::optional<std::wstring>(const std::wstring& projectFolder)>;

  CStudyFolder(ProjectFolderSource projectFolder, SubFolderSource subFolder);

  /// The study folder, created one level at a time when missing. False (with the reason in
  /// LastError) when there is no project folder, a folder cannot be found nor created, or the
  /// sub-folder text would leave the project folder; `out` keeps the project folder then.
  bool GetStudyFolder(CZNQString& out);
  /// The cached sub-folder text, asked from the external object while it is empty.
  CZNQString GetStudySubFolder(const std::wstring& projectFolder);
  /// The sub-folder a loaded study brings (kept only when not empty).
  void SetStudySubFolder(const CZNQString& text);
  /// Why the last GetStudyFolder failed.
  const std::wstring& LastError() const { return m_error; }

 private:
  ProjectFolderSource m_projectFolder;
  SubFolderSource m_subFolder;
  CZNQString m_cachedSubFolder;
  std::wstring m_error;
};
