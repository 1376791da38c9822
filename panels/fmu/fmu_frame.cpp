// The FMU panel's frame, toolbar and commands.
#include "panels/fmu/fmu_frame.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "common/services/help_strings.h"
#include "panels/flyout/grid_controls.h"
#include "panels/fmu/fmu_feature_binding.h"
#include "panels/fmu/fmu_project_export.h"
#include "panels/fmu/fmu_strings.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/study/study_splitter.h"
#include "platform/base/message_box.h"
#include "platform/base/text.h"
#include "platform/edb/edb.h"
#include "platform/mfc/commdlg.h"
#include "platform/units/units_converter.h"

namespace fmu_panel {
namespace {

// Returns the folder of the running executable without a trailing slash, so /opt/app/bin/prog
// gives /opt/app/bin. An empty string means the link could not be read. The frame's constructor
// keeps the result in commonBinDir, which ExportFmu hands to ExportProjectFmu.
std::wstring ProgramFolder() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  // readlink writes no terminating null, so the string has to be built from the returned length.
  std::string path(buffer, static_cast<std::size_t>(n));
  return platform::FromUtf8(path.substr(0, path.rfind('/')));
}

}  // namespace

// ---- toolbar

const std::vector<int>& FMUImportToolbar::Commands() {
  // UpdateCommandUI looks ids up in this list, so a button added in InitButtons needs its id here
  // too; otherwise the locked state does not reach it.
  static const std::vector<int> commands{kCmdImport, kCmdParameters, kCmdGoals, kCmdRemoveLinks, kCmdRunOptions,
                                         kCmdSaveAsFmu};
  return commands;
}

void FMUImportToolbar::InitButtons(const bool& withSystemButtons) {
  if (withSystemButtons) {
    AddButton(kCmdImport, 0, L"IDB_A_FMU_IMPORT", nullptr);
    AddButton(kCmdParameters, 0, L"IDB_A_LHSV", nullptr);
    AddButton(kCmdGoals, 0, L"IDB_A_RHSV", nullptr);
    AddButton(kCmdRemoveLinks, 0, L"IDB_DB_REMOVE", nullptr);
    AddButton(0, 1, nullptr, nullptr);
    AddButton(kCmdRunOptions, 0, L"IDB_DB_CCO", nullptr);
    AddButton(kCmdSaveAsFmu, 0, L"IDB_PM_SAVE_SETTINGS", nullptr);
    // Each button shows its picture; one whose picture cannot be found shows its name instead
    // (AddButton).
  }
  UpdateButtons();
  CMVToolBarEx::InitButtons(withSystemButtons);
}

// Tips live in the panel's text table at kTipOffset plus the command id. A command without a text
// there falls back to the base class.
BOOL FMUImportToolbar::GetButtonText(UINT id, mfc::CString& text) {
  const std::wstring tip = FmuText(kTipOffset + static_cast<int>(id));
  if (tip.empty()) return CMVToolBarEx::GetButtonText(id, text);
  text = tip.c_str();
  return TRUE;
}

void FMUImportToolbar::SetMode(int mode) {
  mode_ = mode;
  UpdateButtons();
}

void FMUImportToolbar::UpdateButtons() {
  // SetMode may run before the toolbar window exists. The mode is stored first and InitButtons
  // calls this method again, so nothing is lost by returning here.
  if (!m_hWnd) return;
  SendMessage(TB_ENABLEBUTTON, kCmdRunOptions, mode_ != 0);
  SendMessage(TB_ENABLEBUTTON, kCmdSaveAsFmu, mode_ != 0);
  SendMessage(TB_ENABLEBUTTON, kCmdImport, mode_ != 1);
}

void FMUImportToolbar::UpdateCommandUI(mfc::CCmdUI* ui) {
  if (!ui) return;
  const auto& own = Commands();
  // Ids that are not the panel's own are left untouched, so this handler neither enables nor
  // disables commands it does not know.
  if (std::find(own.begin(), own.end(), static_cast<int>(ui->m_nID)) == own.end()) return;
  ui->Enable(!locked_);
}

// Holds a view mode for the lifetime of the object: the constructor enters it, the destructor
// leaves the same one. Without a service both do nothing. The body tests the member because the
// parameter has already been moved from.
ViewModeScope::ViewModeScope(boost::shared_ptr<IZNQViewModeService> s, int m) : service(std::move(s)), mode(m) {
  if (service) service->EnterMode(mode);
}
ViewModeScope::~ViewModeScope() {
  if (service) service->LeaveMode(mode);
}

// ---- frame

FMUImportFrame::FMUImportFrame() : commonBinDir(ProgramFolder()) { CreateFeatData(featureSignal_, featData_); }

FMUImportFrame::~FMUImportFrame() {
  // Both steps run here, in the destructor body, while the members are still alive: CloseFlyout
  // needs the splitter, the flyout dialog and the button connections.
  viewMode_.reset();
  CloseFlyout();
}

// The result may be empty, either because the frame has no owner or because neither source
// provides a project.
boost::shared_ptr<IZNQGUIProject> FMUImportFrame::Project() const {
  if (!Owner()) return {};
  if (auto project = Owner()->GetGUIProject()) return project;
  // A host without a view service hands the project with its host object.
  return QueryZNQInterface<IZNQGUIProject>(Owner()->GetInitializeData().hostObject);
}

// Collects the services the frame works with, then builds the window contents. The owner, the FMU
// feature and the project's FMU import are mandatory, and they are checked before the base class
// creates anything, so a refusal leaves no half-built client. Filling the grid waits for
// UpdateContent.
BOOL FMUImportFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  if (!Owner()) return FALSE;
  fmuFeature_ = QueryZNQInterface<IZNQUIFMU>(Owner()->GetInitializeData().hostObject);
  if (!fmuFeature_) return FALSE;
  const auto project = Project();
  model_.fmuImport = project ? project->GetFMUImport() : boost::shared_ptr<IZNQUIFMUImport>();
  if (!model_.fmuImport) return FALSE;
  // Null when the owner's toolbar is of another type; LoadFromProject tests the pointer before
  // using it.
  toolbar_ = dynamic_cast<FMUImportToolbar*>(Owner()->GetPanels().toolbar.get());
  // A project without engineering data of its own (the stand-in host's) is served by the
  // platform's engineering database.
  auto data = QueryZNQInterface<EDB::IUIEngineeringData>(project);
  if (!data) data = EDB::EngineeringDataInstance();
  model_.unitsConverter = MakeUnitsConverter(data);
  model_.showMessage = [this](int id) { Message(id, kStyleExclamation | kStyleTaskModal); };
  const BOOL ok = CMVFrame::OnCreateClient(cs, context);
  splitter_ = std::make_unique<ParametricStudy::Splitter>();
  splitter_->CreatePanes(this, true, false);
  featData_->Attach(QueryZNQInterface<IZNQUIFeature>(fmuFeature_), project, true);
  // The old scope must go first. make_unique builds the new object before the assignment destroys
  // the old one, so without this reset the new mode would be entered before the previous one was
  // left.
  viewMode_.reset();
  viewMode_ = std::make_unique<ViewModeScope>(project ? project->GetViewModes() : nullptr,
                                              IsExportFeature() ? 115 : 114);
  return ok;
}

// Walks from the engineering data to its unit table and connects that table to the converter
// through callbacks. An empty pointer comes back if a step finds nothing or the initialisation
// returns a nonzero code.
boost::shared_ptr<IZNQUIUnitsConverterExt> FMUImportFrame::MakeUnitsConverter(
    const boost::shared_ptr<EDB::IUIEngineeringData>& data) {
  const auto database = data ? data->GetDataBase() : nullptr;
  const auto list = database ? database->GetItemList(EDB::kind_units) : nullptr;
  const auto component = list ? list->FindItem(EDB::unit_table_key) : nullptr;
  if (!component) return {};
  boost::shared_ptr<EDB::IUIUnitDB> table;
  // The request carries the address of the local pointer, and Cast fills it in. The pointer
  // staying null is the sign that the component offers no unit table.
  boost::any request(&table);
  component->Cast(request);
  if (!table) return {};
  auto converter = ZNQUNITSCONV::Instance();
  if (!converter) return {};
  EDB::UnitTableOperations operations;
  // The callbacks capture the table by value, so the shared pointer keeps it alive for as long as
  // a callback exists, well after this function has returned.
  operations.displayUnit = [table](QJUnitsEnum kind, CZNQString& unit) { return table->GetDisplayUnit(kind, unit); };
  operations.digits = [table](QJUnitsEnum kind, int& digits) { return table->GetDigits(kind, digits); };
  operations.kinds = [table](std::vector<QJUnitsEnum>& kinds) { return table->GetKinds(kinds); };
  operations.factor = [table](QJUnitsEnum kind, double& factor) { return table->GetFactor(kind, factor); };
  operations.offset = [table](QJUnitsEnum kind, double& offset) { return table->GetOffset(kind, offset); };
  if (EDB::InitialiseUnitsConverter(*converter, operations) != 0) return {};
  return converter;
}

// Decides between the two ways the panel works: the project exported as an FMU, or an FMU imported
// into the project. A feature without the general feature interface counts as an import.
bool FMUImportFrame::IsExportFeature() {
  const auto feature = QueryZNQInterface<IZNQUIFeature>(fmuFeature_);
  return feature && feature->GetKind() == kExportFeatureKind;
}

bool FMUImportFrame::Locked() { return fmuFeature_ && fmuFeature_->IsLocked(); }

// Returns the id of the button pressed, which OnCommand compares with IDYES before it replaces an
// FMU.
int FMUImportFrame::Message(int textId, UINT style) {
  return ::MessageBoxW(m_hWnd, FmuText(textId).c_str(), PrjNameEx().c_str(), style);
}

void FMUImportFrame::UpdateContent() {
  if (initialised_) return;
  // Set before the work starts, so a nested call during initialisation returns at once. It also
  // means that an attempt that stops early is not repeated.
  initialised_ = true;
  InitializeContent();
}

// Builds the links grid in the left pane, prepares the right pane for flyouts, and loads the
// project last. The handlers, the headers and the header entry of rowTargets_ are in place before
// LoadFromProject fills the rows. Without both panes it stops before loading.
void FMUImportFrame::InitializeContent() {
  CMVFrameEx* left = splitter_ ? splitter_->GetLeftPane() : nullptr;
  if (!left || !grid_.Create(left)) return;
  left->SetResizeCallback([this](bool) {
    if (grid_.grid) grid_.grid->UpdateWallPaper();
  });
  grid_.grid->Show(SW_SHOW);
  CMVFrameEx* right = splitter_->GetRightPane();
  if (!right) return;
  flyoutHost_ = right;
  // Keeps an open flyout as large as its pane. The callback outlives single flyouts, so it checks
  // that one exists and has a window.
  right->SetResizeCallback([this](bool) {
    if (flyout_ && flyout_->m_hWnd && flyoutHost_) {
      RECT r{};
      flyoutHost_->GetClientRect(&r);
      flyout_->MoveWindow(0, 0, r.right, r.bottom, TRUE);
      flyout_->LayoutFlyout(true);
    }
  });
  ShowFlyoutPane(false);
  auto& g = *grid_.grid;
  g.Setup(1, 2, 1, 1, true, false);
  g.SetKeyDownHandler([this](short& key, short, bool&) {
    if (key == 46 && !Locked()) RemoveSelectedLinks();
  });
  g.SetBeforeEditHandler([this](int r, int c, bool& cancel) { OnLinksGridBeforeEdit(r, c, cancel); });
  g.SetValidateEditHandler([this](int r, int c, bool& cancel) { OnLinksGridValidateEdit(r, c, cancel); });
  g.SetAfterEditHandler([this](int r, int c) { OnLinksGridAfterEdit(r, c); });
  g.SetEditable(2);
  g.SetExtendLastCol(true);
  g.SetTextMatrix(0, 0, FmuText(kTextTargetHeader).c_str());
  g.SetTextMatrix(0, 1, FmuText(kTextSourceHeader).c_str());
  // Entry 0 stands for the header row and stays empty, so that an index into rowTargets_ equals
  // the grid row number.
  rowTargets_.assign(1, std::wstring());
  LoadFromProject();
  FitColumns();
}

// Fills the model from the host and shows the result. An export feature takes its links under the
// product FMU's name and its counts from the feature. An import feature reads the project's FMU
// files again and marks the one that belongs to this feature. The catalogues are rebuilt
// afterwards, before the links grid is refreshed.
void FMUImportFrame::LoadFromProject() {
  const auto project = Project();
  std::wstring missing;
  const bool locked = Locked();
  if (IsExportFeature()) {
    model_.currentLinkName = model_.productFmu.linkName;
    model_.LoadLinks(model_.fmuImport->GetRelations(model_.currentLinkName));
    model_.ResizeProductFmu(fmuFeature_->GetTargetCount(), fmuFeature_->GetSourceCount());
  } else {
    model_.currentLinkName = fmuFeature_->GetLinkName().str();
    model_.LoadLinks(model_.fmuImport->GetRelations(model_.currentLinkName));
    const std::wstring own = fmuFeature_->GetFeatureName().str();
    if (project)
      for (const auto& item : project->GetFeatureItems(true, 241)) {
        const auto fmu = QueryZNQInterface<IZNQUIFMUImport>(item);
        // Locked FMUs of other features are skipped while this one is unlocked; a locked feature
        // takes them in as well.
        if (!fmu || (!locked && fmu->IsLocked())) continue;
        const std::wstring path = fmu->GetFmuPath(project).str();
        const bool mine = fmu->GetFeatureName().str() == own;
        // The error code overload does not throw when the path cannot be examined; such a path
        // counts as not existing. Only this feature's own missing file is reported, the others are
        // passed over silently.
        std::error_code ec;
        if (std::filesystem::exists(platform::PathFromWide(path), ec))
          ImportFmu(model_, path, mine, fmu);
        else if (mine)
          missing += L"\n" + path;
      }
  }
  model_.RebuildVariableCatalogues();
  // Project entries are numbered after the FMU variables: with 3 targets and 2 sources the number
  // handed to the first fill is 5. The variable catalogues must therefore be rebuilt before this
  // line.
  int number = static_cast<int>(model_.targetVariables.size() + model_.sourceVariables.size());
  model_.FillProjectCatalogue(model_.projectParameters, model_.fmuImport->GetParameterEntries(locked, fmuFeature_->GetFeatureName()), number);
  model_.FillProjectCatalogue(model_.projectGoals, model_.fmuImport->GetGoalEntries(locked), number);
  if (toolbar_) {
    toolbar_->SetMode(IsExportFeature() ? 0 : 1);
    toolbar_->SetLocked(locked);
  }
  const std::wstring unresolved = RefreshLinksGrid();
  // Missing files and unresolved links share one message box. A line break separates the two parts
  // only when both are present.
  std::wstring text;
  if (!missing.empty()) text = FmuText(kTextMissingFiles) + missing;
  if (!unresolved.empty()) text += (text.empty() ? L"" : L"\n") + FmuText(kTextUnresolved) + unresolved;
  if (!text.empty()) ::MessageBoxW(m_hWnd, text.c_str(), PrjNameEx().c_str(), kStyleExclamation | kStyleTaskModal);
}

// The flyout gets its width before the grid columns are fitted, because the columns depend on what
// the flyout leaves over.
void FMUImportFrame::ShowFlyoutPane(bool show) {
  if (!splitter_) return;
  splitter_->ShowRightPane(show);
  if (show) FitFlyoutPane();
  FitColumnsToGrid();
}
int FMUImportFrame::GetFlyoutPaneWidth() { return splitter_ ? splitter_->GetRightPaneWidth() : 0; }
void FMUImportFrame::SetFlyoutPaneWidth(int width) {
  // The wish is remembered even while the pane is hidden; FitFlyoutPane then returns early and
  // applies it at the next showing. Zero or less means the default width.
  flyoutWidth_ = width;
  FitFlyoutPane();
  FitColumnsToGrid();
}

namespace {
// The links grid's least width beside a flyout: enough to tell its rows apart, while the flyout,
// where the user works, keeps room for both its columns.
constexpr int kLeastGridWidth = 90;
}  // namespace

// Gives the flyout the width asked for, limited by the room beside the grid. Taking a bar of 4
// pixels as an example, a client width of 400 leaves 400 - 4 - 90 = 306, so a request of 360
// becomes 306. At a width of 150 that sum is only 56, so half the pane, 75, is the limit instead.
void FMUImportFrame::FitFlyoutPane() {
  if (!splitter_ || !splitter_->m_hWnd || !splitter_->IsRightPaneShown()) return;
  // The frame has given the splitter its size already; the flyout column took all the change.
  RECT r{};
  splitter_->GetClientRect(&r);
  const int asked = flyoutWidth_ > 0 ? flyoutWidth_ : ParametricStudy::FlyoutPaneWidth();
  // In a narrow pane the flyout gives up width so that the grid beside it keeps its least
  // width (a half of the pane at the very least).
  const int room = std::max(r.right / 2, r.right - mfc::CSplitterWnd::kBarSize - kLeastGridWidth);
  const int width = std::max(0, std::min(asked, room));
  // An unchanged width is not set again, which spares the splitter a needless layout.
  if (GetFlyoutPaneWidth() != width) splitter_->SetRightPaneWidth(width);
}

// Closes the current flyout, then creates an empty one and fits it to the shown pane; the caller
// adds the control and buttons. When it returns false, the unfinished dialog may still sit in
// flyout_, so callers must run CloseFlyout, as the four Show methods do.
bool FMUImportFrame::OpenFlyout() {
  CloseFlyout();
  flyout_ = std::make_shared<ParametricStudy::Flyout::Dialog>(this, this);
  if (!flyoutHost_ || !flyout_->Create(flyoutHost_)) return false;
  ShowFlyoutPane(true);
  // The pane is fetched again after showing, and the size is read from that pane, not from the
  // hidden one.
  flyoutHost_ = splitter_->GetRightPane();
  if (!flyoutHost_) return false;
  RECT r{};
  flyoutHost_->GetClientRect(&r);
  flyout_->MoveWindow(0, 0, r.right, r.bottom, TRUE);
  return true;
}

// Takes the flyout down from the outside in: the pane is hidden, the button connections and
// controls are released, then the window is destroyed. Calling it with no flyout open is harmless
// and returns true, so failure paths can call it freely.
bool FMUImportFrame::CloseFlyout() {
  if (!flyout_) return true;
  ShowFlyoutPane(false);
  buttonConnections_.clear();
  exportParameters_.reset();
  runOptions_.reset();
  selector_.reset();
  if (flyout_->m_hWnd) flyout_->DestroyWindow();
  flyout_.reset();
  return true;
}

bool FMUImportFrame::ShowHelp() {
  services::HelpTopic{19002, "hlp_fmu"}.Show();
  return true;
}

// Runs the panel's own action first and then passes the command on to the base class, except where
// a case returns early.
void FMUImportFrame::OnCommand(int id) {
  switch (id) {
    case kCmdSaveAsFmu: SaveAsFmuCommand(); break;
    case kCmdRunOptions: ShowRunOptions(); break;
    case kCmdClose:
      featData_->Release(Project());
      break;
    case kCmdOK:
      ApplyToHost();
      // The base class receives the close command in place of OK. The qualified call bypasses the
      // kCmdClose case above, so featData_ is not released here after ApplyToHost has committed
      // the selection.
      CMVFrame::OnCommand(kCmdClose);
      return;
    case kCmdRemoveLinks: RemoveSelectedLinks(); break;
    case kCmdGoals: ShowGoalSelection(); break;
    case kCmdImport:
      if (IsExportFeature()) {
        // For an export feature the import button opens the output and input counts instead of a
        // file dialog. Otherwise a question comes first if an FMU is already linked, and declining
        // it ends the command without the base class seeing it.
        ShowExportParameters();
      } else if (!model_.currentLinkName.empty() &&
                 Message(kTextReplaceFmu, MB_YESNO | MB_ICONQUESTION | kStyleTaskModal) != IDYES) {
        return;
      } else {
        ImportCommand();
      }
      break;
    case kCmdParameters: ShowParameterSelection(); break;
    default: break;
  }
  CMVFrame::OnCommand(id);
}

void FMUImportFrame::ImportCommand() {
  mfc::CFileDialog dialog(TRUE, L"fmu", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, FmuText(kTextFmuFilter).c_str());
  if (dialog.DoModal() != IDOK) return;
  const std::wstring path = dialog.GetPathName().GetString();
  // The new FMU is imported first; the old one and its links go only when it succeeds.
  const auto records = model_.importedFmus;
  const auto targets = model_.targetVariables;
  const auto sources = model_.sourceVariables;
  const auto links = model_.links;
  const std::wstring previous = model_.currentLinkName;
  // The removal changes the model before the new file has been read. The copies taken above are
  // what makes this step reversible.
  model_.RemoveImportedFmu(previous);
  const std::wstring link = ImportFmu(model_, path, true, nullptr);
  // An empty link name means the import failed. The records, both variable catalogues, the links
  // and the current name are put back together, since links refer to variables by keys built from
  // the link name.
  if (link.empty()) {
    model_.importedFmus = records;
    model_.targetVariables = targets;
    model_.sourceVariables = sources;
    model_.links = links;
    model_.currentLinkName = previous;
  } else {
    model_.currentLinkName = link;
  }
  RefreshLinksGrid();
}

void FMUImportFrame::SaveAsFmuCommand() {
  mfc::CFileDialog dialog(FALSE, L"fmu", nullptr, OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                          FmuText(kTextFmuFilter).c_str());
  if (dialog.DoModal() != IDOK) return;
  ExportFmu(dialog.GetPathName().GetString());
}

// Writes the project as an FMU to the given path. It returns false if the feature has no export
// interface, otherwise the result of the export.
bool FMUImportFrame::ExportFmu(const std::wstring& path) {
  const auto exporter = QueryZNQInterface<IZNQUIFMUExport>(fmuFeature_);
  if (!exporter) return false;
  // Pending edits go to the host first, so that the export does not run on older data. For a
  // locked feature this call does nothing.
  ApplyToHost();
  // The replacement handler stays installed after the export. It differs from the one set in
  // OnCreateClient only for the two export messages, which get a warning icon.
  model_.showMessage = [this](int id) {
    Message(id, (id == kTextProjectCheck || id == kTextExportFailed ? MB_ICONWARNING : kStyleExclamation) | kStyleTaskModal);
  };
  return ExportProjectFmu(model_, *exporter, Project(), path, commonBinDir);
}

// Commits the model to the host: the links, then the FMU data, then the feature selection. A
// locked feature is left unchanged.
void FMUImportFrame::ApplyToHost() {
  if (Locked()) return;
  RefreshLinksGrid();
  const auto project = Project();
  // Links are stored under the link name, so without a name there is nothing to store them under.
  // The FMU data is sent in either case.
  if (!model_.currentLinkName.empty()) model_.fmuImport->SetRelations(model_.currentLinkName, model_.links.ToRelations());
  fmuFeature_->SetFmuData(model_.HostData(), project);
  bool changed = false;
  // The panel hands no entities: the feature's selection is committed empty.
  featData_->SetSelection(QueryZNQInterface<IZNQUIFeature>(fmuFeature_), project, znq_shared_array<FeatureEntity>(), changed);
}

// ---- flyouts

void FMUImportFrame::ShowExportParameters() {
  if (!OpenFlyout()) return CloseFlyout(), void();
  if (AddFMUExportParameters(*flyout_, exportParameters_) != 0) return CloseFlyout(), void();
  flyout_->SetTitle(FmuText(kTextExportParametersTitle).c_str());
  flyout_->AddButton(2, L"IDB_A_CANCEL", nullptr, 1);
  flyout_->AddButton(1, L"IDB_DB_OK", nullptr, 1);
  buttonConnections_.push_back(flyout_->ConnectButtonClicked(2, [this] { CloseFlyout(); }));
  buttonConnections_.push_back(flyout_->ConnectButtonClicked(1, [this] { CloseFlyout(); }));
  flyout_->LayoutFlyout(true);
  const auto [targetsInUse, sourcesInUse] = model_.ProductEndsInUse();
  exportParameters_->SetValues(static_cast<int>(model_.productFmu.targets.size()),
                               static_cast<int>(model_.productFmu.sources.size()), targetsInUse, sourcesInUse);
  // Connected after SetValues, so filling in the starting counts cannot resize the product FMU.
  // From here on an accepted edit changes the model at once.
  exportParameters_->SetChangeHandler([this](int t, int s) {
    model_.ResizeProductFmu(t, s);
    return true;
  });
}

// Shows the run options as the exporter holds them. Edits stay in the control until OK reads them
// back; Cancel closes the flyout without writing.
void FMUImportFrame::ShowRunOptions() {
  const auto exporter = QueryZNQInterface<IZNQUIFMUExport>(fmuFeature_);
  if (!exporter) return;
  if (!OpenFlyout() || AddFMURunOptions(*flyout_, runOptions_) != 0) {
    CloseFlyout();
    return;
  }
  flyout_->SetTitle(FmuText(kTextRunOptionsTitle).c_str());
  flyout_->AddButton(2, L"IDB_A_CANCEL", nullptr, 1);
  flyout_->AddButton(1, L"IDB_DB_OK", nullptr, 1);
  buttonConnections_.push_back(flyout_->ConnectButtonClicked(2, [this] { CloseFlyout(); }));
  // The exporter is captured by value, which keeps it alive until the connection is dropped. The
  // options must be read before CloseFlyout, which releases the control.
  buttonConnections_.push_back(flyout_->ConnectButtonClicked(1, [this, exporter] {
    if (runOptions_)
      exporter->SetRunOptions(Project(), runOptions_->get_choice_index(), runOptions_->get_thread_count(),
                              runOptions_->get_exclude_results(), runOptions_->get_second_choice_index(),
                              runOptions_->get_add_model());
    CloseFlyout();
  }));
  fmu_run_settings settings;
  exporter->GetRunOptions(settings, Project());
  runOptions_->set_options(settings);
  flyout_->LayoutFlyout(true);
}

// Turns a flat list with depths into a tree and rebuilds the matching catalogue. parents[d] holds
// the node under which entries of depth d are added. For depths 0, 1, 1, 0 and node ids 1 to 4,
// the second and third entries go under node 1; the fourth shortens the list to one element and
// returns to the root, 0.
void FMUImportFrame::FillSelector(const znq_shared_array<ProjectEntry>& entries, bool parameters) {
  ProjectCatalogue& catalogue = parameters ? model_.projectParameters : model_.projectGoals;
  catalogue.clear();
  const std::vector<bool> visible = parameters ? model_.MarkUnlinkedEntries(entries) : std::vector<bool>(entries.size(), true);
  std::vector<std::uint32_t> parents{0};
  std::uint32_t last = 0;
  int previousDepth = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ProjectEntry& e = entries[i];
    const int d = std::max(0, e.depth);
    if (d > previousDepth && parents.size() > static_cast<std::size_t>(d)) parents[static_cast<std::size_t>(d)] = last;
    // Growing fills the new levels with the last node, so an entry that skips a level still lands
    // under its predecessor. Shrinking forgets the parents of deeper levels, so they cannot be
    // reused under a later branch.
    parents.resize(static_cast<std::size_t>(d) + 1, last);
    previousDepth = d;
    std::uint32_t id = 0;
    if (visible[i]) selector_->AddItem(e.name.c_str(), parents[static_cast<std::size_t>(d)], id);
    last = id;
    // Entries that are not shown are catalogued too, if selectable, with node id 0.
    if (e.selectable) catalogue.insert(CatalogueEntry{e, e.key, static_cast<std::int32_t>(id)});
  }
  selector_->RequestLayout();
  selector_->RestoreExpandState();
}

// Offers the project's goals and, for an import feature, the outputs of the imported FMUs. An
// import feature keeps the flyout open while links are made with the link button; an export
// feature applies its choice on OK.
void FMUImportFrame::ShowGoalSelection() {
  if (!OpenFlyout() || flyout_->AddParamSelector(selector_, 1) != 0) {
    CloseFlyout();
    return;
  }
  flyout_->SetTitle(FmuText(kTextGoalSelectionTitle).c_str());
  const bool exporting = IsExportFeature();
  if (exporting) {
    flyout_->AddButton(2, L"IDB_A_CANCEL", nullptr, 1);
    flyout_->AddButton(1, L"IDB_DB_OK", nullptr, 1);
    buttonConnections_.push_back(flyout_->ConnectButtonClicked(2, [this] { CloseFlyout(); }));
    buttonConnections_.push_back(flyout_->ConnectButtonClicked(1, [this] {
      ApplyGoalSelection();
      CloseFlyout();
    }));
  } else {
    flyout_->AddButton(1, L"IDB_DB_OK", nullptr, 1);
    flyout_->AddButton(41926, L"IDB_DB_LINK_PARAMETERS", FmuText(kTextLinkButton).c_str(), 0);
    buttonConnections_.push_back(flyout_->ConnectButtonClicked(1, [this] { CloseFlyout(); }));
    buttonConnections_.push_back(flyout_->ConnectButtonClicked(41926, [this] { LinkSelectedSource(); }));
  }
  FillSelector(model_.fmuImport->GetGoalEntries(Locked()), false);
  // Rebuilt along with the tree because node ids belong to this selector. For an export feature
  // the FMU variables are catalogued but not shown, so their node id is 0.
  model_.sourceVariables.clear();
  for (const auto& record : model_.importedFmus) {
    std::uint32_t group = 0;
    if (!exporting) selector_->AddItem(record.displayName.c_str(), 0, group);
    for (const auto& v : record.sources) {
      std::uint32_t id = 0;
      const std::wstring text = GetVariableDisplayText(record, v);
      if (!exporting) selector_->AddItem(text.c_str(), group, id);
      model_.sourceVariables.insert({GetVariableKey(record.linkName, v.valueReference), text,
                                     static_cast<std::int32_t>(id), v.baseUnit, v.type});
    }
  }
  selector_->RequestLayout();
  RefreshLinksGrid();
  if (auto* s = dynamic_cast<ParametricStudy::Flyout::ParamSelector*>(selector_.get()); s && s->Grid())
    s->Grid()->SetColHidden(1, !exporting);
  selectionKind_ = 1;
  flyout_->LayoutFlyout(true);
}

// Offers the project parameters and, for an import feature, the FMU inputs that have no link yet.
// Linked targets are left out of the tree so that they cannot be picked a second time.
void FMUImportFrame::ShowParameterSelection() {
  if (!OpenFlyout() || flyout_->AddParamSelector(selector_, 0) != 0) {
    CloseFlyout();
    return;
  }
  flyout_->SetTitle(FmuText(kTextParameterSelectionTitle).c_str());
  flyout_->AddButton(2, L"IDB_A_CANCEL", nullptr, 1);
  flyout_->AddButton(1, L"IDB_DB_OK", nullptr, 1);
  buttonConnections_.push_back(flyout_->ConnectButtonClicked(2, [this] { CloseFlyout(); }));
  buttonConnections_.push_back(flyout_->ConnectButtonClicked(1, [this] {
    if (selectionKind_ == 0) ApplyParameterSelection();
    CloseFlyout();
  }));
  FillSelector(model_.fmuImport->GetParameterEntries(Locked(), fmuFeature_->GetFeatureName()), true);
  const bool exporting = IsExportFeature();
  model_.targetVariables.clear();
  for (const auto& record : model_.importedFmus) {
    std::uint32_t group = 0;
    const bool anyFree = std::any_of(record.targets.begin(), record.targets.end(), [&](const FmuVariable& v) {
      return !model_.links.HasTarget(GetVariableKey(record.linkName, v.valueReference));
    });
    // The FMU's heading is added only if at least one of its inputs is free, which avoids a
    // heading with nothing below it.
    if (!exporting && anyFree) selector_->AddItem(record.displayName.c_str(), 0, group);
    for (const auto& v : record.targets) {
      const std::wstring key = GetVariableKey(record.linkName, v.valueReference);
      const std::wstring text = GetVariableDisplayText(record, v);
      std::uint32_t id = 0;
      if (!model_.links.HasTarget(key) && !exporting) selector_->AddItem(text.c_str(), group, id);
      // Linked inputs stay in the catalogue although the tree omits them; their node id is 0.
      model_.targetVariables.insert({key, text, static_cast<std::int32_t>(id), v.baseUnit, v.type});
    }
  }
  selector_->RequestLayout();
  RefreshLinksGrid();
  selectionKind_ = 0;
  if (auto* s = dynamic_cast<ParametricStudy::Flyout::ParamSelector*>(selector_.get()); s && s->Grid())
    s->Grid()->SetColHidden(1, false);
  flyout_->LayoutFlyout(true);
}

void FMUImportFrame::RemoveSelectedLinks() {
  if (!grid_.grid || !grid_.grid->GetGrid()) return;
  znq_shared_array<int> picked;
  const int count = grid_.grid->GetSelectedRows(picked, false);
  std::vector<int> rows;
  for (int i = 0; i < count; ++i) rows.push_back(picked[static_cast<std::size_t>(i)]);
  // From the bottom up, whatever order the selection was made in: every index stays valid.
  std::sort(rows.rbegin(), rows.rend());
  // Sorting in descending order puts duplicates side by side. A selection of 2, 5, 2 becomes 5, 2,
  // 2 and then 5, 2; a repeated 2 would otherwise delete the row that had just moved up.
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (int row : rows) {
    // Row 0 is the header and must not be removed.
    if (row < 1 || row >= static_cast<int>(rowTargets_.size())) continue;
    // A copy is needed, because the entry is erased before the target is used to delete the link.
    const std::wstring target = rowTargets_[static_cast<std::size_t>(row)];
    grid_.grid->RemoveItem(row);
    // The grid and rowTargets_ must shrink together, otherwise later rows would point at the wrong
    // targets.
    rowTargets_.erase(rowTargets_.begin() + row);
    if (!target.empty()) model_.links.EraseTarget(target);
  }
}

// Registers the builder that supplies the toolbar and the frame. A host object without the FMU
// interface leaves the build record untouched, so no FMU panel is added for it.
void RegisterFmuTabrixEntry() {
  tabrix::RegisterPanelEntry(kFmuTabrixEntry, [](tabrix::PanelBuild& b) {
    if (!QueryZNQInterface<IZNQUIFMU>(b.data.hostObject)) return;
    b.record.toolbar.reset(new FMUImportToolbar);
    b.record.frames.push_back(new FMUImportFrame);
    b.fraction = 0.6;
  });
}

// Registering an empty builder under the same key replaces the one set above.
void UnregisterFmuTabrixEntry() { tabrix::RegisterPanelEntry(kFmuTabrixEntry, {}); }

}  // namespace fmu_panel
