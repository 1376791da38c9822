// The add flyouts of goals, summary items and compare features, the computers flyout and the
// study options of the optimisation modes.
#include <algorithm>

#include "study/controller/compare_session.h"
#include "study/controller/flyouts/flyout_strings.h"
#include "study/controller/flyouts/study_flyouts.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/model/goal.h"
#include "study/model/group.h"

namespace {

constexpr int kAddGoalStatusText = 240;
constexpr int kAddSummaryStatusText = 238;
constexpr int kAddCompareStatusText = 271;
constexpr int kNoComputerLeft = 32312;
constexpr int kOptionsInvalid = 14067;
constexpr int kOptionsCountField = 14065;
constexpr int kOptionsCoresField = 14066;

using SelectorFeature = IZNQParametricStudyFlyoutCompareFeatureSelector::Feature;
using SelectorGroup = IZNQParametricStudyFlyoutCompareFeatureSelector::Features;

/// Resource string 14067 with the field's name put in for its first %s (or appended).
CZNQString InvalidOptionText(int fieldId) {
  std::wstring text = FlyoutText(kOptionsInvalid).str();
  const std::wstring field = FlyoutText(fieldId).str();
  const auto at = text.find(L"%s");
  if (at == std::wstring::npos)
    text += L" " + field;
  else
    text.replace(at, 2, field);
  return CZNQString(text.c_str());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Goals

CAddGoalFlyoutDlg::CAddGoalFlyoutDlg(CParametricStudyDlg* controller, const wchar_t* title,
                                     const std::vector<boost::shared_ptr<CGoal>>& candidates, bool several,
                                     int target)
    : CFlyoutDlg(controller ? &controller->GetFlyoutHost() : nullptr, title, target, false),
      m_controller(controller),
      m_several(several),
      m_target(target) {
  if (!m_controller) return;
  m_controller->BeginFlyoutEdit();
  m_controller->LockAddGoal();
  m_controller->SetStatusText(FlyoutText(kAddGoalStatusText).c_str());
  if (IZNQParametricStudyFlyout* pane = GetFlyout()) pane->AddGoalSelector(m_selector);
  if (!m_selector) return;
  FillSelector(candidates);
  if (!m_several) m_selector->ShowAllRow(false);
  AddConnection(m_selector->ConnectGoalClicked([this](int row) { OnCheckChanged(row); }));
}

CAddGoalFlyoutDlg::~CAddGoalFlyoutDlg() {
  if (!m_controller) return;
  m_controller->EndFlyoutEdit();
  m_controller->UnlockAddGoal();
  m_controller->OnRunFinished();
}

void CAddGoalFlyoutDlg::FillSelector(const std::vector<boost::shared_ptr<CGoal>>& candidates) {
  for (const auto& goal : candidates) {
    if (!goal) continue;
    if (m_selector->AddGoal(goal->GetName().c_str()) == 0) m_goals.push_back(goal);
  }
}

void CAddGoalFlyoutDlg::OnCheckChanged(int row) {
  if (!m_selector || m_several) return;
  bool checked = false;
  if (m_selector->IsGoalChecked(row, checked) != 0 || !checked) return;
  for (int other = 0; other < static_cast<int>(m_goals.size()); ++other)
    if (other != row) m_selector->SetGoalChecked(other, false);
}

bool CAddGoalFlyoutDlg::Apply(CZNQString&) {
  if (!m_selector || m_goals.empty()) return false;
  std::vector<boost::shared_ptr<CGoal>> chosen;
  for (int row = 0; row < static_cast<int>(m_goals.size()); ++row) {
    bool checked = false;
    if (m_selector->IsGoalChecked(row, checked) == 0 && checked) chosen.push_back(m_goals[row]);
  }
  if (chosen.empty()) return false;
  if (m_target == paneCriteria)
    m_controller->SetCriterionGoal(chosen);
  else
    m_controller->AddGoals(chosen);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Summary items

CAddSummaryFlyoutDlg::CAddSummaryFlyoutDlg(CParametricStudyDlg* controller, const wchar_t* title,
                                           const std::vector<boost::shared_ptr<CResultSummaryItem>>& candidates)
    : CFlyoutDlg(controller ? &controller->GetFlyoutHost() : nullptr, title, paneOutput, false),
      m_controller(controller) {
  if (!m_controller) return;
  m_controller->BeginFlyoutEdit();
  m_controller->LockAddCompareFeature();
  m_controller->SetStatusText(FlyoutText(kAddSummaryStatusText).c_str());
  if (IZNQParametricStudyFlyout* pane = GetFlyout()) pane->AddCompareFeatureSelector(m_selector);
  if (!m_selector) return;
  std::vector<boost::shared_ptr<CResultSummaryItem>> ordered;
  for (const auto& item : candidates)
    if (item) ordered.push_back(item);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a->GetType() < b->GetType(); });
  znq_shared_array<SelectorGroup> groups;
  SelectorGroup current;
  for (const auto& item : ordered) {
    if (item->GetType() != current.name) {
      if (current.features.size() > 0) groups.push_back(current);
      current = SelectorGroup{};
      current.name = item->GetType();
    }
    current.features.push_back(SelectorFeature{item->GetName(), false});
    m_items.push_back(item);
  }
  if (current.features.size() > 0) groups.push_back(current);
  m_selector->SetFeatures(groups);
}

CAddSummaryFlyoutDlg::~CAddSummaryFlyoutDlg() {
  if (!m_controller) return;
  m_controller->EndFlyoutEdit();
  m_controller->UnlockAddCompareFeature();
  m_controller->OnRunFinished();
}

bool CAddSummaryFlyoutDlg::Apply(CZNQString&) {
  if (!m_selector || m_items.empty()) return false;
  std::vector<boost::shared_ptr<CResultSummaryItem>> chosen;
  for (const auto& item : m_items) {
    bool checked = false;
    if (m_selector->IsFeatureChecked(item->GetName().c_str(), checked) == 0 && checked) chosen.push_back(item);
  }
  if (chosen.empty()) return false;
  m_controller->AddSummaryItems(chosen);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Compare features

int GetCompareFeatureCaptionId(int kind) {
  switch (kind) {
    case 19: return 47615;
    case 17: return 2187;
    case 1: return 15099;
    case 2: return 12404;
    case 18: return 16935;
    case 14: return 16601;
    case 4: return 15041;
    case 5: return 15046;
    case 6: return 15042;
    case 20: return 16621;
    case 7: return 15049;
    case 8: return 15045;
    case 9: return 15043;
    case 10: return 15044;
    case 11: return 15048;
    case 12: return 15047;
    case 15: return 23002;
    case 16: return 17201;
    default: return 15040;  // cut plots, and any kind the list does not name
  }
}

const std::vector<int>& CompareFeatureKindsShown() {
  static const std::vector<int> kinds = {19, 17, 1, 2, 18, 14, 3, 4, 5, 6, 20, 7, 8, 9, 10, 11, 12, 15, 16};
  return kinds;
}

CAddCompareFeatureFlyoutDlg::CAddCompareFeatureFlyoutDlg(CParametricStudyDlg* controller, const wchar_t* title,
                                                         const boost::shared_ptr<IZNQCompareSession>& session)
    : CFlyoutDlg(controller ? &controller->GetFlyoutHost() : nullptr, title, paneOutput, false),
      m_controller(controller),
      m_session(session) {
  if (!m_controller) return;
  m_controller->BeginFlyoutEdit();
  m_controller->LockAddCompareFeature();
  m_controller->SetStatusText(FlyoutText(kAddCompareStatusText).c_str());
  if (IZNQParametricStudyFlyout* pane = GetFlyout()) pane->AddCompareFeatureSelector(m_selector);
  if (!m_selector || !m_session) return;
  znq_shared_array<SelectorGroup> groups;
  for (const int kind : CompareFeatureKindsShown()) {
    SelectorGroup group;
    for (const auto& feature : m_session->GetFeatures(kind)) {
      if (!feature || feature->IsIncluded()) continue;
      m_offered.push_back(feature);
      group.features.push_back(SelectorFeature{CZNQString(feature->GetDisplayName().c_str()), false});
    }
    if (group.features.size() == 0) continue;
    group.name = FlyoutText(GetCompareFeatureCaptionId(kind));
    if (group.features.size() == 1 && group.features[0].name == group.name)
      group.features = znq_shared_array<SelectorFeature>();
    groups.push_back(group);
  }
  m_selector->SetFeatures(groups);
}

CAddCompareFeatureFlyoutDlg::~CAddCompareFeatureFlyoutDlg() {
  if (!m_controller) return;
  m_controller->EndFlyoutEdit();
  m_controller->UnlockAddCompareFeature();
  m_controller->OnRunFinished();
}

bool CAddCompareFeatureFlyoutDlg::Apply(CZNQString&) {
  if (m_selector)
    for (const auto& feature : m_offered) {
      bool checked = false;
      if (m_selector->IsFeatureChecked(feature->GetDisplayName().c_str(), checked) == 0)
        feature->SetIncluded(checked);
    }
  m_controller->UpdateCompareFeatureRows();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Computers

CAddComputerFlyoutDlg::CAddComputerFlyoutDlg(CParametricStudyDlg* controller, const wchar_t* title,
                                             const znq_shared_array<VaristadComputer>& computers)
    : CFlyoutDlg(controller ? &controller->GetFlyoutHost() : nullptr, title, paneScenarios, false),
      m_controller(controller) {
  if (!m_controller) return;
  if (IZNQParametricStudyFlyout* pane = GetFlyout()) {
    pane->ShowButton(flyout_button::kCancel, true);
    pane->ShowButton(flyout_button::kOk, true);
    pane->SetBackgroundColor(1);
    pane->AddComputerList(m_list);
  }
  if (IZNQParametricStudyUI* view = m_controller->GetUI()) view->SetButtonState(btnComputers, false);
  if (!m_list) return;
  m_list->SetPort(GetStandAloneSolverPort());
  m_list->SetConnectionTester(
      [controller](const CZNQString& host, int port, VaristadComputer& out) {
        return controller->TestComputerConnection(host, port, out);
      });
  m_list->SetComputers(computers);
}

CAddComputerFlyoutDlg::~CAddComputerFlyoutDlg() {
  if (!m_controller) return;
  if (IZNQParametricStudyUI* view = m_controller->GetUI()) view->SetButtonState(btnComputers, true);
}

bool CAddComputerFlyoutDlg::Apply(CZNQString& message) {
  if (!m_list) return false;
  znq_shared_array<VaristadComputer> computers;
  if (m_list->GetComputers(computers) != 0 || computers.size() == 0) {
    message = FlyoutText(kNoComputerLeft);
    return false;
  }
  m_controller->SetComputers(computers);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Study options

StudyOptionsRecord StudyOptionsOf(CParametricStudyDlg& controller) {
  const StudyRunOptions& run = controller.GetStudyOptions().RunOptions;
  const CParametricStudyDlg::RunOptionsExtra& extra = controller.GetRunOptionsExtra();
  StudyOptionsRecord record;
  record.Recalculate = run.Recalculate;
  record.TakePreviousResults = run.TakePreviousResults;
  record.SaveProject = run.SaveProject;
  record.CloseMonitor = run.CloseMonitor;
  record.UseComputer = run.UseComputer;
  record.Computer = run.Computer;
  record.UseCPULimit = run.CPULimit.has_value();
  record.CPULimit = run.CPULimit.value_or(0);
  // The saved study options win once they hold a count; the run's own fields otherwise.
  const StudyOptions& saved = controller.GetStudyOptions();
  record.MaxIterations = saved.MaxIterations > 0 ? saved.MaxIterations : extra.count;
  record.OptimizationMethod = saved.MaxIterations > 0 ? saved.OptimizationMethod : extra.engineMode;
  record.ParetoCount = saved.MaxIterations > 0 ? saved.ParetoCount : extra.engineCount;
  record.SaveOnlyFinalProject = saved.MaxIterations > 0 ? saved.SaveOnlyFinalProject : extra.keepResults;
  return record;
}

void ApplyStudyOptions(CParametricStudyDlg& controller, const StudyOptionsRecord& record) {
  StudyOptions options = controller.GetStudyOptions();
  StudyRunOptions& run = options.RunOptions;
  run.Recalculate = record.Recalculate;
  run.TakePreviousResults = record.TakePreviousResults;
  run.SaveProject = record.SaveProject;
  run.CloseMonitor = record.CloseMonitor;
  run.UseComputer = record.UseComputer;
  run.Computer = record.Computer;
  if (record.UseCPULimit)
    run.CPULimit = record.CPULimit;
  else
    run.CPULimit.reset();
  options.MaxIterations = record.MaxIterations;
  options.OptimizationMethod = record.OptimizationMethod;
  options.ParetoCount = record.ParetoCount;
  options.SaveOnlyFinalProject = record.SaveOnlyFinalProject;
  CParametricStudyDlg::RunOptionsExtra& extra = controller.GetRunOptionsExtra();
  extra.count = record.MaxIterations;
  extra.engineMode = record.OptimizationMethod;
  extra.engineCount = record.ParetoCount;
  extra.keepResults = record.SaveOnlyFinalProject;
  // The controller takes them as a whole and tells a running run.
  controller.SetStudyOptions(options);
}

CEditStudyOptionsFlyoutDlg::CEditStudyOptionsFlyoutDlg(CParametricStudyDlg* controller, const wchar_t* title,
                                                       const znq_shared_array<VaristadComputer>& computers,
                                                       const StudyOptionsRecord& options)
    : CFlyoutDlg(controller ? &controller->GetFlyoutHost() : nullptr, title, paneScenarios, true),
      m_controller(controller) {
  if (!m_controller) return;
  if (IZNQParametricStudyUI* view = m_controller->GetUI())
    view->SetButtonState(static_cast<VaristadButton>(flyout_ids::kOptionsLockedButton), false);
  if (IZNQParametricStudyFlyout* pane = GetFlyout()) {
    pane->SetBackgroundColor(1);
    pane->AddStudyOptions(m_options, m_controller->GetStudyMode());
    pane->ShowButton(flyout_button::kCancel, false);
    pane->ShowButton(flyout_button::kOk, false);
  }
  if (!m_options) return;
  m_options->SetOptions(computers, options);
  AddConnection(m_options->ConnectChanged([this] { OnValueChanged(); }));
}

CEditStudyOptionsFlyoutDlg::~CEditStudyOptionsFlyoutDlg() {
  if (m_controller)
    if (IZNQParametricStudyUI* view = m_controller->GetUI())
      view->SetButtonState(static_cast<VaristadButton>(flyout_ids::kOptionsLockedButton), true);
  m_options.reset();
}

void CEditStudyOptionsFlyoutDlg::OnValueChanged() {
  CZNQString scratch;
  Apply(scratch);
}

void CEditStudyOptionsFlyoutDlg::EnableOptions(bool enable) {
  if (m_options) m_options->Enable(enable);
}

bool CEditStudyOptionsFlyoutDlg::Apply(CZNQString&) {
  if (!m_options) return false;
  StudyOptionsRecord record;
  bool valid = false;
  if (m_options->GetOptions(record, valid) != 0 || !valid) return false;
  if (record.MaxIterations <= 0) {
    m_controller->ShowMessageBox(InvalidOptionText(kOptionsCountField).c_str(), 0);
    return false;
  }
  if (record.CPULimit < 0) {
    m_controller->ShowMessageBox(InvalidOptionText(kOptionsCoresField).c_str(), 0);
    return false;
  }
  ApplyStudyOptions(*m_controller, record);
  return true;
}
