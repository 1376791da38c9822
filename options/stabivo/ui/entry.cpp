// The options dialog's entry.
#include "options/stabivo/ui/entry.h"

#include <map>

#include "options/record/convergence_options.h"
#include "options/stabivo/core_data.h"
#include "options/stabivo/option_rows.h"
#include "options/stabivo/texts.h"
#include "options/stabivo/ui/guard.h"
#include "options/stabivo/ui/options_dlg.h"
#include "options/tree_dialogs/tree_dialogs.h"
#include "platform/base/message_box.h"
#include "platform/core/calculation_control.h"

namespace stabivo {

// Carries a project's calculation-control options through the dialog and back. The session's
// constructor publishes the project, its store and the mode in the shared SCoreData, loads the
// stored bytes into a record, spreads the record over a dialog container and connects the grid
// controller to it. Finish goes the opposite way, from container to record to store, and belongs
// after the dialog was closed with OK. Since SCoreData is shared and the destructor empties its
// project and store, sessions must not overlap. RunConvOptionsDlgModal shows the order: construct,
// warn, run, finish.
struct OptionsSession::Impl {
  std::shared_ptr<platform::core::IZNQGUIProject> project;
  bool restricted = false;
  std::shared_ptr<znq_tree_dialogs::IZNQ_DlgDataContainer> container;
  SConvergenceOptions record;
  std::map<int, std::shared_ptr<platform::core::IZNQDependency>> dependencies;
  std::unique_ptr<COptionGridController> controller;
  std::unique_ptr<Dlg> dialog;
  // The project holds options that could not be read or shown: the dialog shows the defaults,
  // and OK replaces the stored options only when the user agrees.
  bool storedUnreadable = false;
};

namespace {

std::wstring UnreadableOptionsText() {
  return L"The calculation-control options stored in the project could not be read.";
}

int AskUser(const std::wstring& text, UINT style) {
  platform::MessageBoxRequest r;
  // The owner is looked up at each call, so the box belongs to whichever window is active at that
  // moment.
  r.owner = platform::GetActiveWindow();
  r.text = text;
  r.caption = BuildProductCaption();
  r.style = style;
  return platform::ShowMessageBox(r);
}

}  // namespace

OptionsSession::OptionsSession(const std::shared_ptr<platform::core::IZNQGUIProject>& project, bool restricted,
                               const CADWindowIntegrationSpecifics& placement)
    : impl_(std::make_unique<Impl>()) {
  // The project is used below without a test, so it must not be null; RunConvOptionsDlgModal
  // checks it beforehand.
  Impl& m = *impl_;
  m.project = project;
  m.restricted = restricted;
  SCoreData& core = *SCoreData::Instance();
  core.project = project;
  core.restrictedMode = restricted;
  core.store = project->GetCalculationControl();
  auto analysis = project->GetAnalysis();
  // A default analysis stands in for a missing one, which lets the rest of the constructor call it
  // without further tests.
  if (!analysis) analysis = std::make_shared<platform::core::IZNQAnalysis>();
  core.analysisByte = analysis->GetByteValue(0);

  // The notification address, the project's own or else the stored default, is written before
  // the dialog opens, whether the user then confirms or cancels.
  if (core.store)
    if (auto n = core.store->GetNotification()) {
      // The project's own address wins. The settings are asked only when it is empty, and nothing
      // is written if they give none.
      std::wstring address;
      n->GetMailAddress(address);
      if (address.empty())
        if (auto s = project->GetSettingsService())
          if (!s->ReadString(L"ToDefault", L"\\Results\\Mail", address)) address.clear();
      if (!address.empty()) n->SetMailAddress(address.c_str());
    }

  m.container = znq_tree_dialogs::CreateDlgContainer();
  m.container->SetUnitsConverter(project->GetOptionsUnitsConverter());
  znq_tree_dialogs::BuildDialog(0, m.container);

  std::vector<char> bytes;
  // Two separate results, because a project without stored options gets the defaults silently,
  // while bytes that are there but can't be read also set storedUnreadable.
  const bool stored = core.store && core.store->LoadOptions(bytes);
  const bool read = stored && LoadConvergenceOptions(bytes.data(), bytes.size(), m.record);
  if (!read) {
    // Starts from a new record, since a failed load may have filled part of the old one.
    m.record = SConvergenceOptions{};
    m.record.ResetNumerics(false, 3, analysis->IsCompressible(), analysis->TestK());  // a project without options
  }
  m.storedUnreadable = stored && !read;
  if (!WriteOptionsToContainer(m.container, m.record)) {
    // Takes the value of stored and not simply true: when nothing was stored, OK replaces nothing
    // and has no need to ask.
    m.storedUnreadable = stored;
    m.record = SConvergenceOptions{};
    m.record.ResetNumerics(false, 3, analysis->IsCompressible(), analysis->TestK());
    WriteOptionsToContainer(m.container, m.record);
  }

  m.container->BeginVisibilityPass();
  ApplyRowVisibility(m.container, core);
  RemovePhysicalTimeUnit(m.container, *analysis);
  // Items 46 and 67 hold the two dependency flags as 0 or 1. Finish reads them back and counts
  // only 1 as on.
  m.container->SetItemInt(46, analysis->GetFirstDependencyFlag() ? 1 : 0);
  m.container->SetItemInt(67, analysis->GetSecondDependencyFlag() ? 1 : 0);
  ApplyGroupCollapseStates(m.container, core, false);
  // A dependency the analysis doesn't have still gets an entry with a null pointer, so whoever
  // reads the map has to test the pointer, as EditDependency and Finish do.
  for (int id : {1077, 1138}) m.dependencies[id] = analysis->GetDependency(id);

  m.dialog = std::make_unique<Dlg>(placement, nullptr);
  m.controller = std::make_unique<COptionGridController>(placement);
  // The dialog gets a plain pointer to the controller. Impl declares the dialog after the
  // controller, so the dialog is destroyed first and the pointer stays valid for its whole life;
  // keep that order.
  m.dialog->m_controller = m.controller.get();
  m.controller->SetDescription(m.container);
  m.controller->SetDependencies(m.dependencies);
  m.controller->cellEditor().SetGoalNames(m.record.goals);
  m.controller->SetResetFunction(OptionsReset(m.record, m.container));
  // The check captures the container's shared pointer and not the session, so it keeps the
  // container alive by itself.
  m.controller->SetCloseCheck([container = m.container](const auto&, mfc::CWnd*) { return ValidateOptionsOnOk(container); });
  auto calculation = project->GetCalculation();
  m.controller->SetConditions({{L"new_calculation", calculation && calculation->IsNewCalculation()},
                               {L"compressible", analysis->IsCompressible()}});
}

OptionsSession::~OptionsSession() {
  SCoreData& core = *SCoreData::Instance();
  // SCoreData outlives the session; without these resets it would go on holding the project and
  // its store.
  core.store.reset();
  core.project.reset();
}

Dlg& OptionsSession::dialog() { return *impl_->dialog; }
bool OptionsSession::StoredOptionsUnreadable() const { return impl_->storedUnreadable; }
COptionGridController& OptionsSession::controller() { return *impl_->controller; }

bool OptionsSession::Finish() {
  Impl& m = *impl_;
  SCoreData& core = *SCoreData::Instance();
  // Asked before anything is written, so any answer but Yes leaves the project's options as they
  // were. Without a store there is nothing to replace and no question.
  if (m.storedUnreadable && core.store &&
      AskUser(UnreadableOptionsText() + L"\n\nReplace them with the options shown?", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return false;
  if (!ReadOptionsFromContainer(m.container, m.record)) {
    ReportUiError(L"OK", L"the options could not be read back; nothing was written");
    return false;
  }
  SaveGroupCollapseStates(m.container, core);
  // An item that can't be read leaves its 0 and so counts as off.
  int first = 0, second = 0;
  m.container->GetItemInt(46, first);
  m.container->GetItemInt(67, second);
  // The record may still hold the parameters it was loaded with; without emptying them, the loop
  // would append the current ones after the old.
  m.record.excelParams = {};
  for (const auto& [id, dependency] : m.dependencies) {
    if (!dependency) continue;
    ExcelParameter p;
    COptionCellEditor::ReadDependency(*dependency, p);
    // ReadDependency leaves this member to its caller. Id 1077 goes with the first flag and 1138
    // with the second: first 1 and second 0 enable 1077 alone. The map is sorted, so 1077 is also
    // stored first.
    p.enabled = id == 1077 ? first == 1 : second == 1;
    m.record.excelParams.push_back(p);
  }
  if (auto analysis = m.project->GetAnalysis()) {
    analysis->SetFirstDependencyFlag(first == 1);
    analysis->SetSecondDependencyFlag(second == 1);
    for (int id : {1077, 1138})
      if (m.dependencies[id]) analysis->SetDependency(id, m.dependencies[id]);
  }
  if (core.store) {
    if (!core.store->SaveOptions(OptionsToBytes(m.record))) {
      ReportUiError(L"OK", L"the options could not be stored in the project");
      return false;
    }
    // The project is handed the store only once saving has succeeded.
    m.project->SetCalculationControl(core.store, true);
  }
  if (m.restricted)
    if (auto c = m.project->GetCalculation()) c->Update(true, 0);
  // Also reached when the project has no store; the analysis has then been updated, but no options
  // were saved.
  return true;
}

bool RunConvOptionsDlgModal(const std::shared_ptr<platform::core::IZNQGUIProject>& project, bool restrictedMode,
                            const CADWindowIntegrationSpecifics& placement) {
  if (!project) return false;
  OptionsSession session(project, restrictedMode, placement);
  if (session.StoredOptionsUnreadable())
    AskUser(UnreadableOptionsText() + L" The dialog shows the defaults; OK asks before it replaces them.",
            MB_OK | MB_ICONWARNING);
  // Leaving the dialog in any way but OK skips Finish, and the session's destructor still clears
  // SCoreData.
  if (session.dialog().DoModal() != IDOK) return false;
  return session.Finish();
}

}  // namespace stabivo
