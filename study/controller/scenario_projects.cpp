// Projects from scenarios: a new host project for a scenario row, in a configuration with the
// scenario's geometry, its calculation folder carried over (the files renamed to the new
// project's stem) and the scenario's values applied. File-system failures are reported.
#include <cmath>
#include <optional>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/core/product_functions.h"
#include "study/controller/controller_strings.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/controller/study_folder.h"
#include "study/controller/study_runner.h"
#include "study/controller/validation_checks.h"
#include "study/model/module_strings.h"

namespace core = platform::core;

namespace fs = std::filesystem;

// The dot is sought in the last path component only, so a dot in a folder name does no harm:
// "a.b\plate" gives "plate". Only the last extension goes: "plate.v2.xml" gives "plate.v2". Both
// slash kinds count as separators.
std::wstring GetFileStem(const std::wstring& path) {
  const auto slash = path.find_last_of(L"\\/");
  const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind(L'.');
  return dot == std::wstring::npos ? name : name.substr(0, dot);
}

// The character that must follow a stem for a file to belong to it; without this test stem "3"
// would also claim "30.xml".
bool IsStemSeparator(wchar_t c) { return c == L'.' || c == L'_'; }

// Copies recursively and without overwriting. An empty names set means every regular file;
// otherwise only files with a listed name are taken, at any depth. A failure is added to problems
// and the walk goes on where it can, so the caller must look at problems to learn whether the copy
// is complete. A source that is missing, or is itself a link, is no problem and copies nothing.
void CopyFolderTree(const fs::path& source, const fs::path& destination, const std::set<std::wstring>& names,
                    std::vector<std::wstring>& problems) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(source, ec))) return;
  if (!fs::exists(destination, ec)) {
    fs::create_directories(destination, ec);
    if (ec) {
      problems.push_back(L"cannot create " + platform::WidePath(destination) + L": " +
                         platform::FromUtf8(ec.message()));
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
      // A separate error code for each entry: ec steers the loop, and a single failed copy must
      // not end it.
      std::error_code e;
      // With a name filter a subfolder may end up without files; such an empty folder is taken
      // away again. An unfiltered copy keeps empty folders.
      if (!names.empty() && fs::is_empty(to, e)) fs::remove(to, e);
    } else if (fs::is_regular_file(status) &&
               (names.empty() || names.count(platform::WidePath(from.filename())))) {
      std::error_code e;
      if (fs::exists(to, e)) continue;  // what is there already is kept
      fs::copy_file(from, to, e);
      if (e)
        problems.push_back(L"cannot copy " + platform::WidePath(from) + L": " +
                           platform::FromUtf8(e.message()));
    }
  }
  // Reached with an error only when the folder could not be opened or read on; entries seen before
  // that have been handled.
  if (ec)
    problems.push_back(L"cannot list " + platform::WidePath(source) + L": " +
                       platform::FromUtf8(ec.message()));
}

namespace {
// Study-mode dependent messages of the command.
constexpr int kNoSelectionDoE = 32339, kNoSelection = 41515;
constexpr int kOneDiffersDoE = 32440, kManyDifferDoE = 32441, kOneDiffers = 41704, kManyDiffer = 41705;
constexpr int kOneDiffersV2DoE = 32442, kManyDifferV2DoE = 32443, kOneDiffersV2 = 41728,
              kManyDifferV2 = 41729;
// The machine epsilon of double, used as an absolute bound. Neighbouring doubles from 2 upwards
// lie further apart than this, so there only equal values pass as the same.
constexpr double kModelTolerance = 2.220446049250313e-16;

}  // namespace

// Asks once for the whole selection when geometry differs from the model, then makes the projects
// row by row in the order of the selection.
void CStudyRunner::CreateScenarioProjects() {
  std::vector<int> rows;
  IZNQParametricStudyUI* view = m_study.GetUI();
  varistad::IZNQParametricStudyScenarioTable* tableView = view ? view->GetScenarioTable() : nullptr;
  if (tableView) tableView->GetSelectedScenarios(rows);
  const VaristadMode mode = m_study.GetStudyMode();
  const bool doe = mode == modeDesignOfExperiments || mode == modeCalibration;
  // There is no return after the message: with no rows the count below is 0 and the loop has
  // nothing to do, so the command ends by itself.
  if (rows.empty()) {
    const bool doeText = doe || mode == modeCharacterization;
    m_study.ShowMessageBox(
        doeText ? ControllerTextOr(kNoSelectionDoE, L"Select the experiments to make projects of.").c_str()
                : ControllerTextOr(kNoSelection, L"Select the scenarios to make projects of.").c_str(),
        16);
  }
  const bool variant2 = ReadProductVariant() == 2;
  const int differing = CountScenariosDifferingFromModel(znq_shared_array<int>(rows.begin(), rows.end()));
  // The count stops at 2, so it can only tell "one" from "several" and must not be shown as a
  // number.
  if (differing != 0) {
    int id = 0;
    const wchar_t* fallback = differing == 1
                                  ? L"The selected scenario's geometry differs from the model. Go on?"
                                  : L"The selected scenarios' geometry differs from the model. Go on?";
    if (variant2)
      id = doe ? (differing == 1 ? kOneDiffersV2DoE : kManyDifferV2DoE)
               : (differing == 1 ? kOneDiffersV2 : kManyDifferV2);
    else
      id = doe ? (differing == 1 ? kOneDiffersDoE : kManyDifferDoE)
               : (differing == 1 ? kOneDiffers : kManyDiffer);
    // Any answer but 1 ends the command before the first project is made.
    if (m_study.ShowMessageBox(ControllerTextOr(id, fallback).c_str(), 4) != 1) return;
  }
  for (const int row : rows) {
    std::vector<std::wstring> problems;
    const bool made = CreateProjectFromScenario(row, &problems);
    for (const auto& problem : problems)
      platform::WriteProductLog(made ? 1 : 2, L"CParametricStudyDlg::CreateProjectFromScenario: " + problem);
    // The first row that fails ends the command. A file that could not be copied or renamed is
    // enough for that, since CreateProjectFromScenario then answers false as well.
    if (!made) break;
  }
}

// Answers 0, 1 or 2, where 2 means two or more. The model's values are read once per column of
// target kind 1 and then compared with every row; a dimension the host cannot give a value for is
// left out of the comparison. Without a host project nothing can be compared and the answer is 0.
int CStudyRunner::CountScenariosDifferingFromModel(const znq_shared_array<int>& rows) {
  CScenarioTable& table = m_study.GetScenarioTable();
  const auto host = HostProject();
  if (!host) return 0;
  std::vector<std::pair<int, double>> model;
  for (int c = 0; c < table.GetParameterCount(); ++c) {
    const auto parameter = table.GetParameter(c);
    if (!parameter || TargetKindOf(*parameter) != 1) continue;
    double value = 0;
    if (host->GetModelValue(FeatureTextOf(*parameter).str(), parameter->Name.str(), value))
      model.emplace_back(c, value);
  }
  int count = 0;
  for (const int row : rows) {
    const auto scenario = table.GetScenario(row);
    if (!scenario) continue;
    for (const auto& [column, value] : model) {
      const auto numeric =
          boost::dynamic_pointer_cast<CNumericParamValue>(scenario->GetParameterValue(column));
      // A value that is not numeric counts as not differing.
      if (!numeric || std::fabs(numeric->GetDouble() - value) <= kModelTolerance) continue;
      // The break below leaves the column loop, so a row with several differing dimensions counts
      // once. The second differing row settles the answer and the remaining rows are not looked
      // at.
      if (++count == 2) return 2;
      break;
    }
  }
  return count;
}

// Asks the product on each call, unlike IsProductVariant2. The answer is 8 when the product
// functions are absent or refuse.
int CStudyRunner::ReadProductVariant() const {
  if (productVariantOverride) return *productVariantOverride;
  int variant = 8;
  auto* functions = core::GetProductDependentFunctionsInterface();
  if (!functions || !functions->GetProductVariant(variant)) return 8;
  return variant;
}

bool CStudyRunner::IsProductVariant2() const {
  if (productVariantOverride) return *productVariantOverride == 2;
  // Shared by all runners for the life of the process. Only an answer the product really gave is
  // kept: a failed query returns false and is tried again at the next call. The override is tested
  // first and never enters the cache.
  static std::optional<bool> known;
  if (!known) {
    int variant = 0;
    auto* functions = core::GetProductDependentFunctionsInterface();
    if (!functions || !functions->GetProductVariant(variant)) return false;
    known = variant == 2;
  }
  return *known;
}

bool CStudyRunner::HasGeometryParameters() const {
  for (int c = 0; c < m_study.GetScenarioTable().GetParameterCount(); ++c)
    if (IsGeometryParameter(c)) return true;
  return false;
}

// The number counts from 1, so the scenario is at row number - 1. A null result without a new
// problem means that the document, the host or the configuration was missing;
// CreateProjectFromScenario then adds a general message.
std::shared_ptr<core::IZNQGUIProject> CStudyRunner::MakeProjectInConfiguration(
    const std::shared_ptr<core::IZNQConfiguration>& configuration, int number,
    std::vector<std::wstring>& problems) {
  const auto document = m_study.GetHostDocument();
  const auto host = HostProject();
  if (!document || !configuration || !host) return nullptr;
  const std::wstring configurationName = configuration->GetName();
  // Only the items of this configuration are collected, so the name is made unique within it, not
  // within the document.
  std::set<CZNQString> names;
  for (const auto& item : document->ConfigurationItems(*configuration))
    if (item) names.insert(CZNQString(item->GetName()));
  const auto scenario = m_study.GetScenarioTable().GetScenario(number - 1);
  const bool designPoint = scenario && scenario->externalPoint;
  const CZNQString name =
      MakeScenarioName(static_cast<unsigned>(number), names, designPoint, m_study.GetStudyMode());
  const auto paths = host->GetPathObject();
  std::shared_ptr<core::IZNQGUIProject> project;
  {
    const CModelChangeScope change(m_study.GetApp().get());
    project = document->NewProject(host, name.str(), configurationName, paths ? paths->GetFolder() : L"",
                                   false, false);
  }
  if (!project) problems.push_back(L"the product core made no project: " + host->GetLastError());
  return project;
}

// Makes the project and its configuration in one step and hands back both. The project can come
// back while configuration is null, when the new configuration is not found by name; the caller
// must test both, as CreateProjectFromScenario does.
std::shared_ptr<core::IZNQGUIProject> CStudyRunner::MakeProjectInNewConfiguration(
    int number, bool uniqueAmongItems, std::shared_ptr<core::IZNQConfiguration>& configuration,
    std::vector<std::wstring>& problems) {
  const auto document = m_study.GetHostDocument();
  const auto host = HostProject();
  if (!document || !host) return nullptr;
  // Compared without regard to case, so a name that differs from an existing configuration only in
  // case counts as taken.
  std::set<CZNQString, NoCaseLess> configurations;
  for (const auto& c : document->ConfigurationNames()) configurations.insert(CZNQString(c));
  const CZNQString configurationName = MakeGeometryVariationName(1, configurations);
  std::set<CZNQString> names;
  // Without uniqueAmongItems the set stays empty and existing item names have no influence on the
  // project's name.
  if (uniqueAmongItems)
    for (const auto& item : m_study.GetHostItemNames()) names.insert(item);
  const auto scenario = m_study.GetScenarioTable().GetScenario(number - 1);
  const bool designPoint = scenario && scenario->externalPoint;
  const CZNQString name =
      MakeScenarioName(static_cast<unsigned>(number), names, designPoint, m_study.GetStudyMode());
  const auto paths = host->GetPathObject();
  // The new configuration is looked up inside the same model change that made it.
  const CModelChangeScope change(m_study.GetApp().get());
  auto project = document->NewProject(host, name.str(), configurationName.str(),
                                      paths ? paths->GetFolder() : L"", host->NewConfigurationFlag(), false);
  if (!project) {
    problems.push_back(L"the product core made no project in " + configurationName.str() + L": " +
                       host->GetLastError());
    return nullptr;
  }
  const auto manager = document->Manager();
  configuration = manager ? manager->ConfigurationByName(configurationName.str()) : nullptr;
  if (!configuration) problems.push_back(L"the product core has no configuration " + configurationName.str());
  return project;
}

std::shared_ptr<core::IZNQGUIProject> CStudyRunner::MakeProjectInNewConfigurationVariant(
    int row, std::shared_ptr<core::IZNQConfiguration>& configuration, std::vector<std::wstring>& problems) {
  return MakeProjectInNewConfiguration(row + 1, true, configuration, problems);
}

// Chooses the configuration in a fixed order: product variant 2 always gets a new one; otherwise
// one already held by a row with the same geometry is reused; otherwise the host's own serves when
// no parameter changes geometry; only then is a new one made. If rows 0 and 2 share a geometry,
// row 0 may create the configuration and row 2 then finds it.
std::shared_ptr<core::IZNQGUIProject> CStudyRunner::MakeScenarioProject(
    int row, std::shared_ptr<core::IZNQConfiguration>& configuration, std::vector<std::wstring>& problems) {
  // Cleared first, so an early return cannot leave the caller with a configuration from before the
  // call.
  configuration.reset();
  CScenarioTable& table = m_study.GetScenarioTable();
  if (IsProductVariant2()) return MakeProjectInNewConfigurationVariant(row, configuration, problems);
  const auto host = HostProject();
  const auto scenario = table.GetScenario(row);
  if (!host || !scenario) return nullptr;
  // A configuration that already carries the same geometry is reused.
  for (int r = 0; r < table.GetScenarioCount(); ++r) {
    // The row itself is not skipped: a configuration it got from an earlier project is a candidate
    // too.
    const auto other = table.GetScenario(r);
    if (!other || !other->configuration || !SameGeometry(scenario, other)) continue;
    // The cast is not checked at run time. It holds as long as scenario->configuration is only
    // ever given an IZNQConfiguration, as CreateProjectFromScenario does.
    configuration = std::static_pointer_cast<core::IZNQConfiguration>(other->configuration);
    return MakeProjectInConfiguration(configuration, row + 1, problems);
  }
  if (!HasGeometryParameters()) {
    configuration = host->GetConfiguration();
    return MakeProjectInConfiguration(configuration, row + 1, problems);
  }
  return MakeProjectInNewConfiguration(row + 1, false, configuration, problems);
}

// The steps depend on each other: the dimensions are noted, the project made, the files copied and
// renamed, the project reloaded, and only then are the values sent and the results taken up. True
// means that all of it went without a problem; false can also mean that the project exists but
// some files did not follow.
bool CStudyRunner::CreateProjectFromScenario(int row, std::vector<std::wstring>* problemsOut) {
  std::vector<std::wstring> problems;
  // Hands the problems to the caller from the destructor, so every return path reports them. It
  // must be declared after problems, which it refers to, so that it is destroyed first. The
  // caller's list is added to, not replaced.
  struct Report {
    std::vector<std::wstring>& problems;
    std::vector<std::wstring>* out;
    ~Report() {
      if (out) out->insert(out->end(), problems.begin(), problems.end());
    }
  } report{problems, problemsOut};
  // Keeps m_creatingProject true for the length of the call and clears it on every return. The
  // flag is not counted, so a nested call would clear it for the outer one.
  struct Creating {
    bool& flag;
    explicit Creating(bool& f) : flag(f) { flag = true; }
    ~Creating() { flag = false; }
  } creating{m_creatingProject};
  const auto host = HostProject();
  const auto document = m_study.GetHostDocument();
  CScenarioTable& table = m_study.GetScenarioTable();
  const auto scenario = table.GetScenario(row);
  if (!host || !document || !scenario) return false;

  // The model's own dimensions are readied before a configuration is made from it.
  std::optional<std::wstring> documentStem;
  for (int c = 0; c < table.GetParameterCount(); ++c) {
    const auto parameter = table.GetParameter(c);
    if (!parameter || TargetKindOf(*parameter) != 1) continue;
    const CZNQString owner = FeatureTextOf(*parameter);
    // The stem is worked out once, at the first parameter that names an owner. The test below may
    // dereference it because an empty owner ends the condition earlier.
    if (!owner.IsEmpty() && !documentStem) documentStem = GetFileStem(document->GetPath());
    // Only dimensions without an owner, or owned by the document itself, are noted: for a document
    // "plate.prt" the owner "PLATE" matches, another part's name does not.
    if (owner.IsEmpty() || owner.CompareNoCase(CZNQString(*documentStem)) == 0)
      document->NoteDimension(parameter->Name.str());
  }

  std::shared_ptr<core::IZNQConfiguration> configuration;
  auto project = MakeScenarioProject(row, configuration, problems);
  if (!project || !configuration) {
    if (problems.empty()) problems.push_back(L"no configuration or project could be made for the row");
    return false;
  }
  // Stored before the files are copied, so a later row with the same geometry finds this
  // configuration even when the copy runs into problems.
  scenario->configuration = configuration;

  if (scenario->projectFiles) {
    const auto made = CProjectFiles::Create(nullptr, project);
    if (made) {
      const fs::path oldFolder = platform::ToUtf8(scenario->projectFiles->folder);
      const fs::path newFolder = platform::ToUtf8(made->folder);
      CopyFolderTree(oldFolder, newFolder, {}, problems);
      std::error_code ec;
      // The content of brp_files moves up into the project folder before the stems are changed, so
      // the moved files take part in the renaming.
      const fs::path brp = newFolder / "brp_files";
      if (fs::is_directory(fs::symlink_status(brp, ec))) {
        for (fs::directory_iterator it(brp, ec), end; !ec && it != end; it.increment(ec)) {
          std::error_code e;
          fs::rename(it->path(), newFolder / it->path().filename(), e);
          if (e)
            problems.push_back(L"cannot move " + platform::WidePath(it->path()) + L": " +
                               platform::FromUtf8(e.message()));
        }
        // Removes the folder only when it is empty; a file that could not be moved stays in it and
        // is not lost.
        fs::remove(brp, ec);
      }
      const std::wstring oldStem = GetFileStem(scenario->projectFiles->file1);
      const std::wstring newStem = GetFileStem(made->file1);
      // An empty old stem would match the start of every name, and equal stems need no renaming.
      if (!oldStem.empty() && oldStem != newStem) {
        // The files are gathered first and renamed afterwards, since a listing may show a file
        // again under its new name. With old stem "1" and new stem "1_2", the renamed "1_2.xml"
        // would match the old stem once more.
        std::vector<fs::path> renames;
        for (fs::directory_iterator it(newFolder, ec), end; !ec && it != end; it.increment(ec)) {
          const std::wstring file = platform::WidePath(it->path().filename());
          // The size test comes first because the character after the stem is read. With stem "3",
          // "3.xml" and "3_a.txt" match, while "30.xml" and a file named just "3" do not.
          if (it->is_regular_file() && file.size() > oldStem.size() &&
              file.compare(0, oldStem.size(), oldStem) == 0 && IsStemSeparator(file[oldStem.size()]))
            renames.push_back(it->path());
        }
        for (const auto& from : renames) {
          const std::wstring file = platform::WidePath(from.filename());
          std::error_code e;
          // Only the stem is exchanged and the rest is kept: from "3" to "7", "3_a.txt" becomes
          // "7_a.txt".
          fs::rename(from, newFolder / platform::PathFromWide(newStem + file.substr(oldStem.size())), e);
          if (e)
            problems.push_back(L"cannot rename " + platform::WidePath(from) + L": " +
                               platform::FromUtf8(e.message()));
        }
      }
    }
    if (made) {
      // The new project reads the files it was given.
      const CModelChangeScope change(m_study.GetApp().get());
      project->Reload();
    }
  }
  // The new project takes the scenario's values; a refusal means no usable project was made.
  if (!SendScenarioParametersToProject(scenario, project)) {
    problems.push_back(L"the new project refused the scenario's values: " + project->GetLastError());
    return false;
  }
  // Comes last, when the copied files have been reloaded and the values are in the project.
  if (scenario->HasResults()) {
    if (const auto setup = project->GetSetup()) setup->TakeUpResults();
  }
  // A file problem noted on the way turns the answer to false although the project was made and
  // holds the values.
  return problems.empty();
}
