// The panel commands whose work lies in files and in other parts of the study: saving and
// opening the study settings, the task file, the scenario-table workbook, the experiment
// export, the response-surface viewer, saving the compared results, marking the calibration
// parameter, and the add flyouts of compare features and cell summaries.
#include <cmath>
#include <filesystem>
#include <fstream>

#include <boost/make_shared.hpp>

#include "platform/base/message_box.h"
#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/core/core_interfaces.h"
#include "study/controller/controller_strings.h"
#include "study/controller/file_choice.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/controller/study_folder.h"
#include "study/controller/study_runner.h"
#include "study/controller/workbook_writer.h"
#include "study/model/group.h"
#include "study/model/module_strings.h"
#include "study/rsm/experiment_xml.h"

using namespace controller_strings;
namespace fs = std::filesystem;

namespace {

constexpr int kTitleAddSummary = 14010;
constexpr int kTitleAddCompareFeature = 16006;

}  // namespace

// Gives the folder that the file dialogs propose. The manager's full path is tried first and the
// document's own path second; with no document or no path the result is empty, and callers then
// propose a bare file name. A path "/work/a/model" that is a folder is returned as it is, a file
// "/work/a/part.x" gives "/work/a", and a bare "part.x" gives ".".
std::wstring CParametricStudyDlg::GetHostDocumentFolder() const {
  if (!m_hostDocument) return {};
  std::wstring full;
  if (auto manager = m_hostDocument->Manager()) full = manager->FullPath();
  if (full.empty()) full = m_hostDocument->GetPath();
  if (full.empty()) return {};
  const fs::path path = platform::PathFromWide(full);
  // A document is a folder here; its full path names the folder itself.
  std::error_code ec;
  // The error_code form does not throw: a path that cannot be examined counts as not being a
  // folder and falls through to its parent.
  if (fs::is_directory(path, ec)) return platform::WidePath(path);
  return path.has_parent_path() ? platform::WidePath(path.parent_path()) : std::wstring(L".");
}

// Returns true only when the settings were written. A cancelled dialog gives false without a
// message and leaves settingsFilePath unchanged; a failed write gives false after a box with the
// reason.
bool CParametricStudyDlg::SaveSettingsAs() {
  std::wstring name = settingsFilePath;
  if (name.empty()) {
    const std::wstring folder = GetHostDocumentFolder();
    // The slash is added only behind a known folder. Without one the proposal is the bare default
    // name, which would otherwise become a path in the root folder.
    name = (folder.empty() ? std::wstring() : folder + L"/") + ControllerText(kDefaultStudyFileName).str();
  }
  const auto chosen = ChooseFile({true, L"*.qjps", name, ControllerText(kStudyFileFilter).str(), true});
  if (!chosen) return false;
  // Remembered before the write, so after a failed save the next dialog still proposes this path.
  settingsFilePath = *chosen;
  std::wstring why;
  if (SaveSettingsToFile(*chosen, why)) return true;
  Ask(CZNQString(ControllerText(kStudyFileNotSaved).str() + L"\n" + why), mboErrorIcon);
  return false;
}

// Nothing is opened while a run is going on, since the rows being calculated belong to the current
// study. The proposal is the last settings file, or else the default name beside the host
// document.
void CParametricStudyDlg::OpenStudyCommand() {
  if (IsRunning()) return;
  std::wstring name = settingsFilePath;
  if (name.empty() && m_hostDocument) {
    const std::wstring folder = GetHostDocumentFolder();
    name = (folder.empty() ? std::wstring() : folder + L"/") + ControllerText(kDefaultStudyFileName).str();
  }
  const auto chosen = ChooseFile({false, L"*.qjps", name, ControllerText(kStudyFileFilter).str(), false});
  if (!chosen) return;
  settingsFilePath = *chosen;
  OpenStudyFile(*chosen);
}

// The proposed path is task.xml inside the study folder, so without a study folder the command
// ends before a dialog appears.
void CParametricStudyDlg::SaveTaskFileCommand() {
  std::wstring why;
  const auto folder = m_runner->StudyFolder(why);
  if (!folder) return;
  const auto chosen = ChooseFile(
      {true, L"*.xml", platform::WidePath(*folder / "task.xml"), ControllerText(kTaskFileFilter).str(), true});
  if (chosen) WriteTaskFile(*chosen);
}

// Tells its caller apart three ends: kCancelled when no file was chosen, kDone when the workbook
// was written, kFailed otherwise. The folder of the last export is proposed only while it still
// exists; after that the host document's folder takes its place.
long CParametricStudyDlg::ExportScenarioTable() {
  std::wstring folder;
  std::error_code ec;
  if (!exportFolder.empty() && fs::is_directory(platform::PathFromWide(exportFolder), ec))
    folder = exportFolder;
  else
    folder = GetHostDocumentFolder();
  const std::wstring name = exportName.empty() ? ControllerText(kDefaultTitle).str() : exportName;
  const auto chosen = ChooseFile({true, L"*.xlsx", (folder.empty() ? name : folder + L"/" + name),
                                  ControllerText(kWorkbookFilter).str(), true});
  if (!chosen) return study_result::kCancelled;
  const fs::path path = platform::PathFromWide(*chosen);
  // Folder and name are kept separately for the next proposal, the name without its extension:
  // "/out/run.xlsx" is remembered as "/out" and "run" and proposed again as "/out/run".
  exportFolder = platform::WidePath(path.parent_path());
  exportName = platform::WidePath(path.stem());
  return WriteScenarioWorkbook(path) ? study_result::kDone : study_result::kFailed;
}

// On failure the reason is logged, the user gets the message box of OnExcelError, and why receives
// the reason if the caller passed it. A goal whose fit error is absent or not finite still gets an
// empty entry, because the errors are matched to the goals by position.
bool CParametricStudyDlg::WriteScenarioWorkbook(const fs::path& path, std::wstring* why) {
  WorkbookLayoutOptions layout;
  layout.hideNonOptimal = m_table.IsParetoOnly();
  // The fits' errors, one per goal, stand beside the goal rows.
  for (const auto& error : m_runner->RsmErrors())
    layout.fitErrors.push_back(error && std::isfinite(*error) ? std::optional<double>(*error) : std::nullopt);
  CXlsxWorkbookWriter writer;
  std::wstring failure;
  const bool written = writer.Write(LayOutScenarioTable(m_table, m_mode, layout), path, failure);
  if (!written) {
    platform::WriteProductLog(1, L"The scenario table was not exported: " + failure);
    if (why) *why = failure;
    // The any holds a null HWND, so OnExcelError finds the type it looks for and shows the box
    // without an owner window.
    OnExcelError(kExcelError, boost::any(HWND{}));
  }
  return written;
}

// Reacts to kExcelError alone. The box takes its caption from the product's functions, so without
// them no box is shown.
void CParametricStudyDlg::OnExcelError(int code, const boost::any& parent) {
  if (code != kExcelError) return;
  auto* product = platform::core::GetProductDependentFunctionsInterface();
  if (!product) return;
  // The pointer form of any_cast gives null for another content type, where the reference form
  // would throw.
  const HWND* owner = boost::any_cast<HWND>(&parent);
  platform::ShowMessageBox({owner ? *owner : nullptr, ControllerText(kWorkbookNotWritten).str(),
                            product->ProductName(), MB_ICONWARNING});
}

// Fills data with the generator, the project and the usable runs. It returns true only if at least
// one run was used, none was unusable and data reports itself complete. On false, problem holds
// the text for the user and data may already be partly filled, so it must not be written.
bool CParametricStudyDlg::CollectExperiments(ExperimentData& data, std::wstring& problem) {
  CZNQString name, version, project;
  GetGeneratorInfo(name, version, project);
  data.SetGenerator(name.str(), version.str());
  data.SetProject(project.str());
  if (m_table.GetScenarioCount() == 0) {
    problem = ControllerText(kNoExperimentResults).str();
    return false;
  }
  int used = 0, unusable = 0;
  for (int row = 0; row < m_table.GetScenarioCount(); ++row) {
    const ScenarioPtr scenario = m_table.GetScenario(row);
    if (!scenario) continue;
    if (!scenario->armResults && scenario->projectFiles) {
      boost::shared_ptr<MorVANT::Data> results;
      ReadProjectResults(CZNQString(scenario->projectFiles->GetResultsXmlPath(false)), results);
      // Kept for the compare session and later exports.
      if (results) scenario->SetArmResults(results);
    }
    // A row without results is passed over; results of fewer than two arms (none included) are
    // unusable.
    if (!scenario->armResults) continue;
    // Rows with 2, 1 and 0 arms give used = 1 and unusable = 2, while a row without results
    // changes neither count.
    if (scenario->armResults->arms.size() >= 2) {
      data.AddRun(scenario->armResults);
      ++used;
    } else {
      ++unusable;
    }
  }
  // One unusable row refuses the whole set, even beside good ones. The text depends on the counts:
  // some used gives the "do not fit" text, only unusable ones add a second line to it, and no
  // results at all gives the text for missing results.
  if (used > 0 && unusable == 0 && data.IsComplete()) return true;
  if (used > 0)
    problem = ControllerText(kExperimentsDoNotFit).str();
  else if (unusable > 0)
    problem = ControllerText(kExperimentsDoNotFit).str() + L"\n" + ControllerText(kNoUsableExperiment).str();
  else
    problem = ControllerText(kNoExperimentResults).str();
  return false;
}

// The experiments are collected before the dialog, so the user learns of a problem before choosing
// a file.
void CParametricStudyDlg::ExportExperiments() {
  ExperimentData data;
  std::wstring problem;
  if (!CollectExperiments(data, problem)) {
    ShowMessageBox(problem.c_str(), mboOk);
    return;
  }
  std::wstring name = experimentFilePath;
  if (name.empty() && m_hostDocument) name = GetHostDocumentFolder() + L"/" + ControllerText(kDefaultExperimentFile).str();
  const auto chosen = ChooseFile({true, L"*.xml", name, ControllerText(kExperimentFilter).str(), true});
  if (!chosen) return;
  experimentFilePath = *chosen;
  WriteExperimentFile(data, platform::PathFromWide(*chosen));
}

// An existing file is replaced, and binary mode keeps the line ends as WriteExperimentXml writes
// them.
bool CParametricStudyDlg::WriteExperimentFile(const ExperimentData& data, const fs::path& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  WriteExperimentXml(data, out);
  // Buffered bytes reach the file here, so a write error such as a full disk shows in the stream
  // state that is returned.
  out.flush();
  return static_cast<bool>(out);
}

void CParametricStudyDlg::ShowResponseSurface() {
  std::wstring why;
  if (!m_runner->ShowResponseSurface(why) && !why.empty())
    platform::WriteProductLog(1, L"The response surface is not shown: " + why);
}

void CParametricStudyDlg::SaveAllResults() {
  // The command never makes the session: only one the study already holds saves.
  if (m_compareSession) m_compareSession->SaveAllResultsToFolder(0);
}

// Looks at the first selected row only. If its Type is not 504, or nothing is selected, the
// command changes nothing.
void CParametricStudyDlg::MarkCalibrationParameter() {
  IZNQParametricStudyParamList* list = m_view->GetParamList();
  if (!list) return;
  znq_shared_array<int> rows;
  if (list->GetSelectedParameters(rows) != 0 || rows.empty()) return;
  const auto parameter = m_definition.GetParameter(rows[0]);
  if (parameter && parameter->Type == 504) m_definition.MarkParameter(parameter);
}

void CParametricStudyDlg::OnAddCompareFeature() {
  if (!m_view) return;
  // A session already made is brought up to date first, so the flyout offers what the host
  // project has now.
  if (m_compareSession)
    RefreshCompareSession();
  else if (!GetCompareSession())
    return;
  // Read after both branches, because either of them may have made or replaced the session.
  const auto session = m_compareSession;
  if (!session) return;
  bool allIncluded = true;
  for (int kind = IZNQCompareSession::kFirstKind; kind <= IZNQCompareSession::kLastKind; ++kind) {
    // The goals kind does not count here: a goals feature that is not included does not open the
    // flyout by itself.
    if (kind == IZNQCompareSession::kGoalsFeature) continue;
    for (const auto& feature : session->GetFeatures(kind))
      if (feature && !feature->IsIncluded()) {
        allIncluded = false;
        // Leaves the inner loop only. Later kinds are still walked, but nothing sets the flag back
        // to true.
        break;
      }
  }
  if (allIncluded) {
    ShowMessageBox(ControllerText(kNothingToAdd).c_str(), mboOk);
    return;
  }
  FlyoutRequest request;
  request.command = btnAddCompareFeatures;
  request.titleId = kTitleAddCompareFeature;
  request.pane = paneOutput;
  request.compareSession = session;
  OpenFlyout(request);
}

// Offers the cell counts whose tags the study does not hold yet. With "fluid_cells" already in the
// study, the flyout lists "solid_cells" and "total_cells"; with all three present a message
// replaces the flyout.
void CParametricStudyDlg::AddSummaryItemsCommand() {
  struct Candidate {
    const wchar_t* tag;
    int nameId;
    const wchar_t* fallback;
  };
  // In text order of the tags.
  static const Candidate candidates[] = {{L"fluid_cells", 16988, L"Fluid cells"},
                                         {L"solid_cells", 16989, L"Solid cells"},
                                         {L"total_cells", 16987, L"Total cells"}};
  const CZNQString typeText = [] {
    CZNQString text = LoadModuleString(11027);
    return text.IsEmpty() ? CZNQString(L"Mesh") : text;
  }();
  FlyoutRequest request;
  request.command = btnAddCellSummary;
  request.titleId = kTitleAddSummary;
  request.pane = paneOutput;
  for (const auto& c : candidates) {
    bool present = false;
    for (const auto& item : m_definition.SummaryItems())
      if (item && item->GetTag() == CZNQString(c.tag)) present = true;
    if (present) continue;
    CZNQString name = LoadModuleString(c.nameId);
    if (name.IsEmpty()) name = c.fallback;
    // The item is created for the flyout's list. This command does not add it to m_definition.
    request.summaryCandidates.push_back(CResultSummaryItem::Create(name, typeText, CZNQString(c.tag)));
  }
  if (request.summaryCandidates.empty()) {
    ShowMessageBox(ControllerText(kNothingToAdd).c_str(), mboOk);
    return;
  }
  OpenFlyout(request);
}
