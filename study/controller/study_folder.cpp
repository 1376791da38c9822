// Study folder, host document folder and scenario naming.
#include "study/controller/study_folder.h"
#include "platform/base/text.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "study/controller/controller_strings.h"
#include "study/model/module_strings.h"
#include "study/run/project_files.h"

namespace fs = std::filesystem;

namespace {

CZNQString Format(const wchar_t* pattern, const CZNQString& label, long long n, long long k = -1) {
  wchar_t buffer[64];
  if (k < 0)
    std::swprintf(buffer, 64, pattern, n);
  else
    std::swprintf(buffer, 64, pattern, n, k);
  return CZNQString(label.c_str()) + CZNQString(buffer);
}

// A label text loaded once per process; a table without the id gives our own default.
const CZNQString& Label(int id, const wchar_t* fallback) {
  struct Entry {
    int id;
    CZNQString text;
  };
  static Entry cache[3] = {{controller_strings::kDesignPointLabelId, {}},
                           {controller_strings::kExperimentLabelId, {}},
                           {controller_strings::kScenarioLabelId, {}}};
  static bool loaded = false;
  if (!loaded) {
    for (Entry& e : cache) e.text = LoadModuleString(e.id);
    loaded = true;
  }
  for (Entry& e : cache)
    if (e.id == id) {
      if (e.text.IsEmpty()) e.text = fallback;
      return e.text;
    }
  static const CZNQString empty;
  return empty;
}

// Makes sure a folder exists (one level; parents are not made).
bool EnsureFolder(const fs::path& folder, std::wstring& error) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  if (::mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST) {
    if (fs::is_directory(folder, ec)) return true;
  }
  const int saved = errno;
  error = L"cannot create the folder " + platform::WidePath(folder) + L": " +
          platform::FromUtf8(std::strerror(saved));
  return false;
}

}  // namespace

CZNQString MakeGeometryVariationName(int first, const std::set<CZNQString, NoCaseLess>& names) {
  for (long long n = first;; ++n) {
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%ls_%lld", L"Geometry_Variation", n);
    const CZNQString candidate(buffer);
    const auto it = names.lower_bound(candidate);
    if (it == names.end() || it->CompareNoCase(candidate) != 0) return candidate;
  }
}

CZNQString MakeScenarioName(unsigned number, const std::set<CZNQString>& names, bool designPoint,
                            VaristadMode mode) {
  const CZNQString& label =
      designPoint ? Label(controller_strings::kDesignPointLabelId, L"Design point")
      : (mode == modeDesignOfExperiments || mode == modeCharacterization || mode == modeCalibration)
          ? Label(controller_strings::kExperimentLabelId, L"Experiment")
          : Label(controller_strings::kScenarioLabelId, L"Scenario");
  CZNQString candidate = Format(L" %lld", label, number);
  for (long long k = 1; names.count(candidate) != 0; ++k)
    candidate = Format(L" %lld (%lld)", label, number, k);
  return candidate;
}

CZNQString HostDocumentFolderOf(const CZNQString& documentPath) {
  const std::wstring path = documentPath.c_str();
  if (path.empty()) return {};
  const std::size_t cut = path.find_last_of(L"\\/");
  if (cut == std::wstring::npos) return CZNQString(L".");
  return CZNQString(path.substr(0, cut).c_str());
}

std::optional<fs::path> ConfineToStudyFolder(const fs::path& studyFolder, const std::wstring& relative) {
  if (relative.empty() || relative.front() == L'/' || relative.front() == L'\\') {
    // A leading separator is the stored form of a relative name ("\Scenario 1"); an absolute
    // path is told apart by what follows the separators.
    std::wstring rest = relative;
    while (!rest.empty() && (rest.front() == L'/' || rest.front() == L'\\')) rest.erase(0, 1);
    if (rest.empty() || relative.rfind(L"//", 0) == 0 || relative.rfind(L"\\\\", 0) == 0) return std::nullopt;
    return ConfineToStudyFolder(studyFolder, rest);
  }
  if (!IsConfinedRelative(relative)) return std::nullopt;
  std::wstring slashed = relative;
  for (wchar_t& c : slashed)
    if (c == L'\\') c = L'/';
  return ConfineBelow(studyFolder, studyFolder / platform::PathFromWide(slashed));
}

CStudyFolder::CStudyFolder(ProjectFolderSource projectFolder, SubFolderSource subFolder)
    : m_projectFolder(std::move(projectFolder)), m_subFolder(std::move(subFolder)) {}

CZNQString CStudyFolder::GetStudySubFolder(const std::wstring& projectFolder) {
  if (m_cachedSubFolder.IsEmpty() && m_subFolder) {
    if (const auto text = m_subFolder(projectFolder)) m_cachedSubFolder = text->c_str();
  }
  return m_cachedSubFolder;
}

void CStudyFolder::SetStudySubFolder(const CZNQString& text) {
  if (!text.IsEmpty()) m_cachedSubFolder = text;
}

bool CStudyFolder::GetStudyFolder(CZNQString& out) {
  m_error.clear();
  const auto project = m_projectFolder ? m_projectFolder() : std::nullopt;
  if (!project || project->empty()) {
    m_error = L"no host project folder";
    return false;
  }
  out = project->c_str();
  const fs::path projectPath = platform::PathFromWide(*project);
  if (!EnsureFolder(projectPath, m_error)) return false;
  const CZNQString sub = GetStudySubFolder(*project);
  // The sub-folder text is appended to the project folder: with or without a leading
  // separator it names a folder below it, "." the project folder itself. It comes from
  // outside: a ".." part would lead out, and a link made on the way shows below.
  const auto parts = StudyFolderNameParts(sub.c_str());
  std::wstring rest;
  for (const auto& part : parts) {
    if (part == L"..") {
      m_error = L"the study sub-folder \"" + std::wstring(sub.c_str()) + L"\" leads outside the project folder";
      return false;
    }
    rest += (rest.empty() ? L"" : L"/") + part;
  }
  if (rest.empty()) return true;
  const fs::path folder = projectPath / platform::PathFromWide(rest);
  if (!ConfineBelow(projectPath, folder)) {
    m_error = L"the study sub-folder \"" + std::wstring(sub.c_str()) + L"\" leads outside the project folder";
    return false;
  }
  if (!EnsureFolder(folder, m_error)) return false;
  // The folder now exists: a link made on the way would show here.
  if (!ConfineBelow(projectPath, folder)) {
    m_error = L"the study folder leads outside the project folder";
    return false;
  }
  std::wstring joined = *project;
  if (joined.back() != L'/' && joined.back() != L'\\') joined += L'/';
  out = (joined + rest).c_str();
  return true;
}

std::wstring ProjectFilePath(const CProjectFiles& files, ProjectFile which, bool relative) {
  switch (which) {
    case ProjectFile::Folder:
      return files.GetFolderPath(relative);
    case ProjectFile::BrpFolder:
      return files.GetBrpFolderPath(relative);
    case ProjectFile::ResultsXml:
      return files.GetResultsXmlPath(relative);
    case ProjectFile::SupportConfig:
      return files.GetSupportConfigPath(relative);
    case ProjectFile::Kind24:
      return files.GetKind24FilePath(relative);
    case ProjectFile::Kind12:
      return files.GetKind12FilePath(relative);
  }
  return files.GetFolderPath(relative);
}
