// The experiment-count flyouts of the scenario tab: design of experiments and calibration, and
// characterization with its surfaces and export.
#include <cstdio>

#include "study/controller/file_choice.h"
#include "study/controller/flyouts/flyout_strings.h"
#include "study/controller/flyouts/study_flyouts.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/run/rsm_lists.h"
#include "study/run/scenario_table.h"
#include "study/rsm/adapters/study_tables.h"
#include "study/rsm/text_helpers.h"
#include "study/rsm/zor_optimization.h"

namespace {

// The largest count that starts without a question: 200 goes ahead, 201 asks first.
constexpr int kQuestionLimit = 200;
constexpr int kYesNo = 4;

/// Resource string 14067 with the field's name for its first %s.
CZNQString InvalidCountText() {
  // Replaces the placeholder as plain text, so a wording without %s still works: the field name is
  // then added at the end. With a field called Runs, "The value of '%s' is not valid." becomes
  // "The value of 'Runs' is not valid."
  std::wstring text = FlyoutText(options_text::kInvalidValue).str();
  const std::wstring field = FlyoutText(options_text::kExperimentsField).str();
  const auto at = text.find(L"%s");
  if (at == std::wstring::npos)
    text += L" " + field;
  else
    text.replace(at, 2, field);
  return CZNQString(text.c_str());
}

/// The count committed in a control: 0 (count stored) or false after resetting the field to 1
/// with the message; false without a message for text that is no count.
template <class Control>
bool ApplyExperimentCount(CParametricStudyDlg& controller, Control* control) {
  // No control means nothing to commit, which must not count as a refusal.
  if (!control) return true;
  int count = 0;
  bool valid = false;
  if (control->GetCount(&count, &valid) != 0 || !valid) return false;
  if (count > 0) {
    controller.SetExperimentCount(count);
    return true;
  }
  // Reached for 0 or a negative number. The field is corrected before the message appears, and
  // this call itself passes no count to the controller.
  const int one = 1;
  control->SetCount(&one);
  controller.ShowMessageBox(InvalidCountText().c_str(), 0);
  return false;
}

/// The run's count when the control holds a usable one and the user agrees to a large one.
template <class Control>
bool ReadyToGenerate(CParametricStudyDlg& controller, Control* control, bool askThroughEvents) {
  // Checks the count without storing it, which is left to ApplyExperimentCount. Cheap tests come
  // first, and the question is asked just when nothing else stands in the way.
  if (!control) return false;
  int count = 0;
  bool valid = false;
  if (control->GetCount(&count, &valid) != 0 || !valid || count <= 0) return false;
  if (controller.CheckEmptyRanges()) return false;
  if (count > kQuestionLimit) {
    const CZNQString question = FlyoutText(options_text::kManyExperiments);
    // The same question goes out by one of two controller calls: characterization runs use
    // ShowMessage, experiment runs ShowMessageBox. An answer other than yes cancels the run.
    const int answer = askThroughEvents
                           ? static_cast<int>(controller.ShowMessage(question.c_str(), static_cast<ZNQMessageBoxOptions_e>(kYesNo)))
                           : controller.ShowMessageBox(question.c_str(), kYesNo);
    if (answer != mbrYes) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Experiments

CEditExperimentsOptionsFlyoutDlg::CEditExperimentsOptionsFlyoutDlg(CParametricStudyDlg* controller,
                                                                   const wchar_t* title, const int* count,
                                                                   std::function<void()> onGenerated)
    : CFlyoutDlg(controller ? &controller->GetFlyoutHost() : nullptr, title, paneScenarios, true),
      m_controller(controller),
      m_onGenerated(std::move(onGenerated)) {
  if (!m_controller) return;
  if (IZNQParametricStudyFlyout* pane = GetFlyout()) {
    pane->SetBackgroundColor(1);
    pane->AddExperimentsOptions(m_control, m_controller->GetStudyMode());
    // OK and Cancel are hidden because the count is committed on each change and the work is
    // started from buttons in the control.
    pane->ShowButton(flyout_button::kCancel, false);
    pane->ShowButton(flyout_button::kOk, false);
  }
  if (!m_control) return;
  // Filled before the handlers are connected, so showing the initial count does not commit it
  // again.
  m_control->SetCount(count);
  AddConnection(m_control->ConnectChanged([this] { OnValueChanged(); }));
  // The click reports back through a reference: OnRun sets it to tell the control whether
  // generation really started.
  AddConnection(m_control->ConnectDesignClicked([this](bool& started) { OnRun(started); }));
  AddConnection(m_control->ConnectOptimizeClicked([this](bool& handled) { OnOptimize(handled); }));
}

CEditExperimentsOptionsFlyoutDlg::~CEditExperimentsOptionsFlyoutDlg() {
  // The callback is cleared before the control is released, so a run handler arriving during the
  // release would find nothing to call.
  m_onGenerated = nullptr;
  m_control.reset();
}

bool CEditExperimentsOptionsFlyoutDlg::Apply(CZNQString&) {
  return m_controller ? ApplyExperimentCount(*m_controller, m_control.get()) : true;
}

void CEditExperimentsOptionsFlyoutDlg::OnValueChanged() {
  CZNQString scratch;
  Apply(scratch);
}

void CEditExperimentsOptionsFlyoutDlg::OnRun(bool& started) {
  // Set first, so the early returns below report that nothing was started.
  started = false;
  if (!ReadyToGenerate(*m_controller, m_control.get(), false)) return;
  if (!m_controller->GenerateExperiments()) return;
  started = true;
  // Runs last, after started is written and the experiments exist, so nothing of this object is
  // needed once the callback has returned.
  if (m_onGenerated) m_onGenerated();
}

void CEditExperimentsOptionsFlyoutDlg::OnOptimize(bool& handled) {
  // Written before the call because neither this object nor its members may be used afterwards.
  handled = true;
  // This flyout is destroyed inside the call.
  m_controller->ShowObjectiveFunctionFromOptions();
}

// ---------------------------------------------------------------------------------------------
// Characterization

CEditCharacterizationOptionsFlyoutDlg::CEditCharacterizationOptionsFlyoutDlg(CParametricStudyDlg* controller,
                                                                             const wchar_t* title,
                                                                             const int* count,
                                                                             std::function<void()> onGenerated)
    : CFlyoutDlg(controller ? &controller->GetFlyoutHost() : nullptr, title, paneScenarios, true),
      m_controller(controller),
      m_onGenerated(std::move(onGenerated)) {
  if (!m_controller) return;
  if (IZNQParametricStudyFlyout* pane = GetFlyout()) {
    pane->SetBackgroundColor(1);
    pane->AddCharacterizationOptions(m_control, m_controller->GetStudyMode());
    pane->ShowButton(flyout_button::kCancel, false);
    pane->ShowButton(flyout_button::kOk, false);
  }
  if (!m_control) return;
  m_control->SetCount(count);
  AddConnection(m_control->ConnectChanged([this] { OnValueChanged(); }));
  AddConnection(m_control->ConnectDesignClicked([this](bool& started) { OnRun(started); }));
  // These two clicks carry no result back; their handlers tell the user themselves when something
  // prevents the work.
  AddConnection(m_control->ConnectCharacterizeClicked([this] { OnBuildSurfaces(); }));
  AddConnection(m_control->ConnectExportClicked([this] { OnExport(); }));
}

CEditCharacterizationOptionsFlyoutDlg::~CEditCharacterizationOptionsFlyoutDlg() {
  m_onGenerated = nullptr;
  m_control.reset();
}

bool CEditCharacterizationOptionsFlyoutDlg::Apply(CZNQString&) {
  return m_controller ? ApplyExperimentCount(*m_controller, m_control.get()) : true;
}

void CEditCharacterizationOptionsFlyoutDlg::OnValueChanged() {
  CZNQString scratch;
  Apply(scratch);
}

// Takes the same path as the experiments flyout, with a preparation step between the checks and
// the generation.
void CEditCharacterizationOptionsFlyoutDlg::OnRun(bool& started) {
  started = false;
  if (!ReadyToGenerate(*m_controller, m_control.get(), true)) return;
  int code = 0;
  // A code other than 0 stops here, before any experiments are generated, and started stays false.
  m_controller->PrepareCharacterization(code);
  if (code != 0) return;
  if (!m_controller->GenerateExperiments()) return;
  started = true;
  if (m_onGenerated) m_onGenerated();
}

// Surfaces need an idle study, solved scenarios throughout, and more scenarios than inputs. With 4
// inputs, 10 solved of 10 pass, while 9 of 10 and 4 of 4 are refused. An empty table is refused
// too, since 0 is not greater than 0.
bool CEditCharacterizationOptionsFlyoutDlg::CanBuildSurfaces() {
  if (m_controller->IsRunning()) {
    m_controller->ShowMessage(FlyoutText(options_text::kRunning).c_str(), static_cast<ZNQMessageBoxOptions_e>(0));
    return false;
  }
  CScenarioTable& table = m_controller->GetScenarioTable();
  const int total = table.GetScenarioCount();
  int solved = 0;
  // A null scenario is not counted as solved but is part of the total, so it blocks the build.
  for (int i = 0; i < total; ++i)
    if (const auto scenario = table.GetScenario(i); scenario && scenario->status == kSolved) ++solved;
  rsm::CRsmParameterList::Indices kind1, kind3;
  table.GetRsmParameters().GetKind1And3Indices(kind1, kind3);
  // The inputs are the parameters of kinds 1 and 3 together.
  const int inputs = static_cast<int>(kind1.size() + kind3.size());
  if (solved == total && total > inputs) return true;
  std::wstring text = FlyoutText(options_text::kNotSolved).str();
  wchar_t formatted[512];
  // Solved goes in first and total second, as the text expects. One message covers both refusals,
  // so it may read 4 of 4 when there are just too few scenarios.
  std::swprintf(formatted, 512, text.c_str(), solved, total);
  m_controller->ShowMessage(formatted, static_cast<ZNQMessageBoxOptions_e>(0));
  return false;
}

void CEditCharacterizationOptionsFlyoutDlg::OnBuildSurfaces() {
  if (CanBuildSurfaces()) m_controller->BuildCharacterizationSurfaces();
}

void CEditCharacterizationOptionsFlyoutDlg::OnExport() {
  const auto& surface = m_controller->GetScenarioTable().GetResponseSurface();
  // An empty error list is taken as the sign that no surfaces have been built, and the file dialog
  // is then not opened.
  if (surface.errors.empty()) {
    m_controller->ShowMessage(FlyoutText(options_text::kNoSurfaces).c_str(), static_cast<ZNQMessageBoxOptions_e>(0));
    return;
  }
  const auto path = ChooseExportFile();
  // No chosen path ends the export without a message.
  if (!path) return;
  m_controller->ExportCharacterizedComponent(*path);
}

std::optional<std::wstring> CEditCharacterizationOptionsFlyoutDlg::ChooseExportFile() {
  FileChoice choice;
  choice.save = true;
  choice.defaultExtension = L"*.veynarm";
  // The filter comes from the text table, so a reworded entry must keep its layout of name, bar,
  // pattern and closing bars.
  choice.filter = FlyoutText(options_text::kExportFilter).str();
  choice.promptOverwrite = true;
  return ChooseFile(choice);
}

// ---------------------------------------------------------------------------------------------
// Objective function

CCreateObjectiveFunctionFlyoutDlg::CCreateObjectiveFunctionFlyoutDlg(
    CParametricStudyDlg* controller, const wchar_t* title, const std::shared_ptr<objective_and_constraints>& objective)
    : CFlyoutDlg(controller ? &controller->GetFlyoutHost() : nullptr, title, paneScenarios, false),
      m_controller(controller),
      m_objective(objective) {
  if (!m_controller) return;
  // Read once on opening; the control and the later optimisation both work with this mode.
  m_mode = m_controller->GetStudyMode();
  if (IZNQParametricStudyFlyout* pane = GetFlyout()) {
    // Shown explicitly because the experiments and characterization flyouts hide OK on this same
    // pane.
    pane->ShowButton(flyout_button::kOk, true);
    pane->SetBackgroundColor(1);
    // The control edits the study's record itself: the pane's pointer shares its life.
    const std::shared_ptr<objective_and_constraints> kept = m_objective;
    // The responses are the study's goals, in the order of the record's weights.
    if (kept) {
      // Rebuilt on each opening so the names follow the current goals. Without the clear, 3 goals
      // opened twice would give 6 names and no longer line up with the weights.
      kept->names.clear();
      CScenarioTable& table = m_controller->GetScenarioTable();
      for (int g = 0; g < table.GetGoalCount(); ++g) kept->names.push_back(table.GetGoal(g)->GetName().str());
    }
    // Turns the std pointer into a boost one without a second owner: the deleter frees nothing and
    // its captured copy keeps the record alive.
    const boost::shared_ptr<objective_and_constraints> shared(kept.get(), [kept](objective_and_constraints*) {});
    pane->AddObjectiveFunction(m_control, kept ? shared : boost::shared_ptr<objective_and_constraints>(), m_mode);
  }
  if (!m_control) return;
  AddConnection(m_control->ConnectChanged([this] { OnOptimize(); }));
}

// Fits the models, stores their errors, optimises and reports, in that order, inside the control's
// change handler.
void CCreateObjectiveFunctionFlyoutDlg::OnOptimize() {
  rsm::ZorOptimizer* optimizer = m_controller->PrepareRsmOptimizer(true);
  if (!optimizer) return;  // it said why
  const rsm::MessageHandler handler = [this](const std::wstring& text, int style) {
    m_controller->ShowMessageBox(text.c_str(), style);
  };
  std::wstring noModelFile;
  const std::vector<double> errors = optimizer->CreateBestRsm(noModelFile);
  // No errors means no model was made: the result is reported and the function leaves before
  // storing errors or optimising.
  if (errors.empty()) {
    rsm::ReportRsmResult(6, handler);
    return;
  }
  // Stored before the optimisation, so the errors of the fitted models are kept whatever result it
  // reports.
  m_controller->StoreRsmErrors(errors);
  rsm::adapters::StudyTableAdapter columns(m_controller->GetScenarioTable());
  // The last argument is false in calibration mode and true in the others. The adapter gives the
  // optimiser access to the study's scenario table.
  rsm::ReportRsmResult(optimizer->OptimizeRsm(columns, m_mode != modeCalibration), handler);
  // Sent whatever the optimisation returned, since the stored errors have changed in either case.
  m_controller->NotifyResultsChanged();
}
