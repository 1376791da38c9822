// Projects from scenarios: a new host project for a scenario row, in a configuration with the
// scenario's geometry, its calculation folder carried over (the files renamed to the new
// project's stem) and the scenario's values applied. File-system failures are reported.
#include "platform/base/text.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/controller/study_folder.h"
#include "study/controller/study_runner.h"

namespace fs = std::filesystem;

// Wide form of a path through UTF-8 (a path's own wide form depends on the locale and fails
// for characters outside ASCII).
static std::wstring Wide(const std::filesystem::path& p) { return platform::WidePath(p); }

std::wstring GetFileStem(const std::wstring& path) {
  const auto slash = path.find_last_of(L"\\/");
  const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind(L'.');
  return dot == std::wstring::npos ? name : name.substr(0, dot);
}

bool IsStemSeparator(wchar_t c) { return c == L'.' || c == L'_'; }

void CopyFolderTree(const fs::path& source, const fs::path& destination, const std::set<std::wstring>& names,
                    std::vector<std::wstring>& problems) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(source, ec))) return;
  if (!fs::exists(destination, ec)) {
    fs::create_directories(destination, ec);
    if (ec) {
      problems.push_back(L"cannot create " + Wide(destination) + L": " + platform::FromUtf8(ec.message()));
      return;
    }
  }
  for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path from = it->path();
    const fs::path to = destination / from.filename();
    const auto status = fs::symlink_status(from, ec);
    if (fs::is_symlink(status)) continue;  // links are not followed out of the folder
    if (fs::is_directory(status)) {
      CopyFolderTree(from, to, names, problems);
      std::error_code e;
      if (!names.empty() && fs::is_empty(to, e)) fs::remove(to, e);
    } else if (fs::is_regular_file(status) && (names.empty() || names.count(Wide(from.filename())))) {
      std::error_code e;
      if (fs::exists(to, e)) continue;  // what is there already is kept
      fs::copy_file(from, to, e);
      if (e) problems.push_back(L"cannot copy " + Wide(from) + L": " + platform::FromUtf8(e.message()));
    }
  }
  if (ec) problems.push_back(L"cannot list " + Wide(source) + L": " + platform::FromUtf8(ec.message()));
}

bool CStudyRunner::CreateProjectFromScenario(int row, std::vector<std::wstring>* problemsOut) {
  std::vector<std::wstring> problems;
  struct Report {
    std::vector<std::wstring>& problems;
    std::vector<std::wstring>* out;
    ~Report() {
      if (out) out->insert(out->end(), problems.begin(), problems.end());
    }
  } report{problems, problemsOut};
  const auto host = HostProject();
  const auto document = m_study.GetHostDocument();
  const auto scenario = m_study.GetScenarioTable().GetScenario(row);
  if (!host || !document || !scenario) return false;

  const CZNQString name = MakeScenarioName(static_cast<unsigned>(row + 1), {}, false, m_study.GetStudyMode());
  const auto configuration = host->GetConfiguration();
  auto project = document->NewProject(name.str(), configuration ? configuration->GetName() : L"");
  if (!project) {
    problems.push_back(L"the product core made no project: " + host->GetLastError());
    return false;
  }

  if (scenario->projectFiles) {
    const auto made = CProjectFiles::Create(nullptr, project);
    if (made) {
      const fs::path oldFolder = platform::ToUtf8(scenario->projectFiles->folder);
      const fs::path newFolder = platform::ToUtf8(made->folder);
      CopyFolderTree(oldFolder, newFolder, {}, problems);
      std::error_code ec;
      const fs::path brp = newFolder / "brp_files";
      if (fs::is_directory(fs::symlink_status(brp, ec))) {
        for (fs::directory_iterator it(brp, ec), end; !ec && it != end; it.increment(ec)) {
          std::error_code e;
          fs::rename(it->path(), newFolder / it->path().filename(), e);
          if (e)
            problems.push_back(L"cannot move " + Wide(it->path()) + L": " + platform::FromUtf8(e.message()));
        }
        fs::remove(brp, ec);
      }
      const std::wstring oldStem = GetFileStem(scenario->projectFiles->file1);
      const std::wstring newStem = GetFileStem(made->file1);
      if (!oldStem.empty() && oldStem != newStem) {
        std::vector<fs::path> renames;
        for (fs::directory_iterator it(newFolder, ec), end; !ec && it != end; it.increment(ec)) {
          const std::wstring file = Wide(it->path().filename());
          if (it->is_regular_file() && file.size() > oldStem.size() &&
              file.compare(0, oldStem.size(), oldStem) == 0 && IsStemSeparator(file[oldStem.size()]))
            renames.push_back(it->path());
        }
        for (const auto& from : renames) {
          const std::wstring file = Wide(from.filename());
          std::error_code e;
          fs::rename(from, newFolder / platform::PathFromWide(newStem + file.substr(oldStem.size())), e);
          if (e) problems.push_back(L"cannot rename " + Wide(from) + L": " + platform::FromUtf8(e.message()));
        }
      }
    }
  }
  // The new project takes the scenario's values; a refusal means no usable project was made.
  if (!SendScenarioParametersToProject(scenario, project)) {
    problems.push_back(L"the new project refused the scenario's values: " + project->GetLastError());
    return false;
  }
  return problems.empty();
}
