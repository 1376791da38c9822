// The goal editors: the goal-optimisation constraints and target value (committed on OK), and
// the optimisation-parameter bounds and objective (applied at once, undone unless OK).
#include "study/controller/flyouts/flyout_strings.h"
#include "study/controller/flyouts/study_flyouts.h"
#include "study/controller/flyouts/target_value_wizard.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/model/goal.h"
#include "study/model/numeric_parameter.h"

namespace {

/// The goal as the number its fields are in, kept alive with it.
std::shared_ptr<const CNumber> NumberOf(const boost::shared_ptr<CGoal>& goal) {
  // The deleter frees nothing; it holds a copy of the boost pointer instead. The goal therefore
  // lives at least as long as the last std pointer made here, and its real release stays with the
  // boost count.
  return std::shared_ptr<const CNumber>(goal.get(), [goal](const CNumber*) {});
}

// Text id shown in the locked target field while the target is a table or a definition and so has
// no single number to show.
constexpr int kTargetFromWizard = 14032;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Constraints

CEditGoalConstraintsFlyoutDlg::CEditGoalConstraintsFlyoutDlg(CParametricStudyDlg* controller, const wchar_t* title,
                                                             const boost::shared_ptr<CGoal>& goal, int pane)
    : CFlyoutDlg(controller ? &controller->GetFlyoutHost() : nullptr, title, pane, false),
      m_controller(controller),
      m_goal(goal) {
  // The destructor tests the same two pointers, so EndFlyoutEdit runs exactly when BeginFlyoutEdit
  // did, also when a later step of this constructor returns early.
  if (!m_controller || !m_goal) return;
  m_lower.field = std::make_unique<CSpinEdit_AbsoluteParam>(NumberOf(m_goal));
  m_upper.field = std::make_unique<CSpinEdit_AbsoluteParam>(NumberOf(m_goal));
  m_controller->BeginFlyoutEdit();
  IZNQParametricStudyFlyout* pane_ = GetFlyout();
  if (!pane_) return;
  pane_->SetBackgroundColor(1);
  // A row that cannot be made ends the setup before anything is loaded. If a check box is missing,
  // ReadConstraintRow refuses and Apply leaves the goal as it was.
  if (!AddConstraintRow(pane_, 10, 14026, 14089, m_lower)) return;
  if (!AddConstraintRow(pane_, 11, 14027, 14090, m_upper)) return;
  // constraint1 is the lower limit and constraint2 the upper one; Apply writes them back in the
  // same pairing.
  LoadConstraintRow(m_goal->constraint1, m_goal->constraint1On, m_lower);
  LoadConstraintRow(m_goal->constraint2, m_goal->constraint2On, m_upper);
}

CEditGoalConstraintsFlyoutDlg::~CEditGoalConstraintsFlyoutDlg() {
  if (m_controller && m_goal) m_controller->EndFlyoutEdit();
}

bool CEditGoalConstraintsFlyoutDlg::AddConstraintRow(IZNQParametricStudyFlyout* pane, int icon, int textId,
                                                     int tooltipId, Row& row) {
  if (pane->AddCheckBox(row.check) != 0 || !row.check) return false;
  row.check->SetText(FlyoutText(textId).c_str());
  // The handle goes to AddConnection because the handler is disconnected as soon as the last copy
  // of its handle is gone.
  AddConnection(row.check->ConnectClicked([this] { OnCheckChanged(); }));
  return row.field->Create(pane, icon, FlyoutText(tooltipId).c_str());
}

// The value is shown even when the limit is off, so ticking the box brings back the stored number
// rather than a blank field.
void CEditGoalConstraintsFlyoutDlg::LoadConstraintRow(double value, bool enabled, Row& row) {
  row.check->SetCheck(enabled);
  row.field->SetValue(value);
  UpdateRowEnabled(row);
}

// The field can be edited just while its box is ticked. If the check state cannot be read, the
// field keeps the state it had.
void CEditGoalConstraintsFlyoutDlg::UpdateRowEnabled(Row& row) {
  bool checked = false;
  if (row.check && row.field->Control() && row.check->GetCheck(&checked) == 0) row.field->Control()->Enable(checked);
}

void CEditGoalConstraintsFlyoutDlg::OnCheckChanged() {
  // One handler serves both boxes and is not told which was clicked, so both rows are brought up
  // to date.
  UpdateRowEnabled(m_lower);
  UpdateRowEnabled(m_upper);
}

// For an unticked row the field is not parsed and value keeps what the caller put in. With a
// stored limit of 5 and the box off, value stays 5 whatever text the field holds. A ticked row
// fails if its text gives no number.
bool CEditGoalConstraintsFlyoutDlg::ReadConstraintRow(Row& row, double& value, bool& enabled) {
  if (!row.check || !row.field || !row.field->Control()) return false;
  enabled = false;
  if (row.check->GetCheck(&enabled) != 0) return false;
  return !enabled || row.field->GetValue(value);
}

// Reads both rows before writing either, so a refusal leaves the goal untouched; it also leaves
// the message argument unset. With both limits on, 5 and 5 are refused while 7 and 5 pass; with
// one of them off, equal numbers pass too.
bool CEditGoalConstraintsFlyoutDlg::Apply(CZNQString&) {
  if (!m_goal) return false;
  // Start from the stored limits, because ReadConstraintRow leaves the value of a switched-off row
  // alone and it is written back below.
  double lower = m_goal->constraint1, upper = m_goal->constraint2;
  bool lowerOn = false, upperOn = false;
  if (!ReadConstraintRow(m_lower, lower, lowerOn) || !ReadConstraintRow(m_upper, upper, upperOn)) return false;
  // Two equal limits leave nothing to optimise over; a lower above the upper is the user's.
  if (lowerOn && upperOn && lower == upper) return false;
  m_goal->constraint1 = lower;
  m_goal->constraint1On = lowerOn;
  m_goal->constraint2 = upper;
  m_goal->constraint2On = upperOn;
  // Told after the four fields are set, so whoever reacts sees the new limits together.
  m_controller->OnCriterionChanged(m_goal);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Target value

CEditGoalTargetValueFlyoutDlg::CEditGoalTargetValueFlyoutDlg(CParametricStudyDlg* controller, const wchar_t* title,
                                                             const boost::shared_ptr<CGoal>& goal, int pane)
    : CFlyoutDlg(controller ? &controller->GetFlyoutHost() : nullptr, title, pane, false),
      m_controller(controller),
      m_goal(goal) {
  if (!m_controller || !m_goal) return;
  // May be null here; GetTargetParameter can fill it in later, when the wizard asks for a
  // parameter.
  m_parameter = m_goal->targetParameter;
  m_target = std::make_unique<CSpinEdit_AbsoluteParam>(NumberOf(m_goal));
  m_deviation = std::make_unique<CSpinEdit_RelativeParam>(NumberOf(m_goal));
  m_controller->BeginFlyoutEdit();
  IZNQParametricStudyFlyout* pane_ = GetFlyout();
  if (!pane_) return;
  pane_->SetBackgroundColor(1);
  // Apply and the wizard handler test this flag, so a pane whose target field could not be made
  // refuses both.
  m_targetMade = m_target->Create(pane_, 8, FlyoutText(14030).c_str());
  if (!m_targetMade) return;
  if (IZNQParametricStudyFlyoutSpinEdit* field = m_target->Control()) {
    field->ShowFxButton(true);
    AddConnection(field->ConnectFxClicked([this] { OnTargetWizard(); }));
  }
  // m_edited is a working copy that the field and the wizard change. The goal itself is written in
  // Apply, so closing without OK has nothing to undo.
  m_edited.type = m_goal->targetType;
  m_edited.value = m_goal->targetConstant;
  for (const auto& point : m_goal->targetTable) m_edited.table.push_back({point.first, point.second});
  m_edited.text = m_goal->targetText;
  UpdateTargetField();
  m_deviationMade = m_deviation->Create(pane_, 7, FlyoutText(258).c_str());
  if (m_deviationMade) m_deviation->SetValue(m_goal->deviation);
}

CEditGoalTargetValueFlyoutDlg::~CEditGoalTargetValueFlyoutDlg() {
  if (m_controller && m_goal) m_controller->EndFlyoutEdit();
}

// Shows m_edited in one of two ways: a table or definition as a fixed text in a locked field,
// other types as the constant in an open one. The unlocking matters when the wizard turns a table
// back into a constant.
void CEditGoalTargetValueFlyoutDlg::UpdateTargetField() {
  IZNQParametricStudyFlyoutSpinEdit* field = m_target->Control();
  if (!field) return;
  if (m_edited.type == TARGET_TABLE || m_edited.type == TARGET_DEFINITION) {
    field->SetText(FlyoutText(kTargetFromWizard).c_str());
    field->SetLocked(true);
    return;
  }
  m_target->SetValue(m_edited.value);
  field->SetLocked(false);
}

// A table or definition leaves placeholder text in the field, which is not a number to read, so it
// counts as read already. Otherwise the typed number goes into m_edited.value, and false means it
// did not parse.
bool CEditGoalTargetValueFlyoutDlg::ReadTargetField() {
  if (m_edited.type == TARGET_TABLE || m_edited.type == TARGET_DEFINITION) return true;
  return m_target->GetValue(m_edited.value);
}

// Without a stored parameter the choice is made just when there is exactly one real parameter;
// with none or several the result stays null. The pick is kept in m_parameter, where Apply looks
// for it.
boost::shared_ptr<CNumericParameter> CEditGoalTargetValueFlyoutDlg::GetTargetParameter() {
  if (!m_parameter && m_controller) {
    const auto real = m_controller->GetRealParameters();
    if (real.size() == 1) m_parameter = real.front();
  }
  return boost::dynamic_pointer_cast<CNumericParameter>(m_parameter);
}

void CEditGoalTargetValueFlyoutDlg::OnTargetWizard() {
  // Reading the field first puts a constant typed a moment ago into m_edited before the wizard
  // starts from it. Text that does not parse keeps the wizard from opening.
  if (!m_targetMade || !ReadTargetField() || !m_controller) return;
  IZNQParametricStudyUI* view = Host() ? Host()->GetUI() : nullptr;
  if (!view) return;
  // The parameter is passed as a callback, so it is looked up when the wizard asks for it and not
  // before.
  const CTargetValueWizard wizard(m_controller, m_goal, [this] { return GetTargetParameter(); });
  if (wizard.Run(*view, m_edited)) UpdateTargetField();
}

// Checks everything first and writes afterwards: both fields must exist and parse, and a table or
// definition needs a parameter to run over. Until those tests pass the goal is unchanged.
bool CEditGoalTargetValueFlyoutDlg::Apply(CZNQString&) {
  if (!m_targetMade || !m_deviationMade) return false;
  double deviation = 0;
  if (!ReadTargetField() || !m_deviation->GetValue(deviation)) return false;
  const bool overParameter = m_edited.type == TARGET_TABLE || m_edited.type == TARGET_DEFINITION;
  if (overParameter && !m_parameter) return false;
  m_goal->deviation = deviation;
  m_goal->targetType = static_cast<VaristadTargetValueType>(m_edited.type);
  m_goal->targetConstant = m_edited.value;
  // The points are collected in a new array and assigned as a whole, which drops the old ones.
  // Table and text are stored for a constant target as well.
  znq_shared_array<std::pair<double, double>> table;
  for (const auto& point : m_edited.table) table.push_back({point.x, point.y});
  m_goal->targetTable = table;
  m_goal->targetText = m_edited.text;
  // A constant target does not depend on a parameter, so the goal lets go of the one it had.
  m_goal->targetParameter = overParameter ? m_parameter : nullptr;
  m_controller->OnCriterionChanged(m_goal);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Optimisation-parameter bounds

CEditOptimizationParameterBoundsFlyoutDlg::CEditOptimizationParameterBoundsFlyoutDlg(
    CParametricStudyDlg* controller, const wchar_t* title, const boost::shared_ptr<CGoal>& goal)
    : CFlyoutDlg(controller ? &controller->GetFlyoutHost() : nullptr, title, paneOutput, false),
      m_controller(controller),
      m_goal(goal) {
  if (!m_controller || !m_goal) return;
  m_controller->BeginFlyoutEdit();
  IZNQParametricStudyFlyout* pane = GetFlyout();
  if (!pane) return;
  pane->SetBackgroundColor(1);
  if (pane->AddComboBox(m_list) != 0 || !m_list) return;
  znq_shared_array<CZNQString> entries;
  // The order of the entries is a code: the index has bit 1 for the lower bound and bit 2 for the
  // upper, giving none, lower, upper, both for 0 to 3. Apply decodes it, so entries must not be
  // reordered.
  for (int id : {41726, 41723, 41724, 41725}) entries.push_back(FlyoutText(id));
  m_list->SetItems(entries);
  AddConnection(m_list->ConnectSelectionChanged([this] { OnValueChanged(); }));
  auto addEdit = [&](boost::shared_ptr<IZNQParametricStudyFlyoutSpinEdit>& edit, int icon, int tooltip) {
    if (pane->AddSpinEdit(edit) != 0 || !edit) return false;
    edit->SetIcon(icon);
    edit->SetTooltip(FlyoutText(tooltip).c_str());
    // The step handlers capture a plain pointer, since a shared one held inside the control's own
    // handlers could keep the control alive. The member that edit refers to owns the control.
    IZNQParametricStudyFlyoutSpinEdit* raw = edit.get();
    AddConnection(edit->ConnectEditFinished([this] { OnValueChanged(); }));
    AddConnection(edit->ConnectStepUp([this, raw] { OnStep(raw, 1); }));
    AddConnection(edit->ConnectStepDown([this, raw] { OnStep(raw, -1); }));
    return true;
  };
  if (!addEdit(m_lowerEdit, 20, 41723) || !addEdit(m_upperEdit, 21, 41724)) return;
  // The bounds as they were on opening. Edits go into the goal at once, and the destructor puts
  // these back unless OK was pressed.
  m_lower = m_goal->lowerBound;
  m_lowerOn = m_goal->lowerBoundOn;
  m_upper = m_goal->upperBound;
  m_upperOn = m_goal->upperBoundOn;
  CZNQString text;
  // A bound that is off leaves its field blank, which OnStep later takes as 0.
  if (m_lowerOn && m_goal->FormatValue(m_lower, false, text)) m_lowerEdit->SetText(text.c_str());
  if (m_upperOn && m_goal->FormatValue(m_upper, false, text)) m_upperEdit->SetText(text.c_str());
  // Lower alone gives 1, upper alone 2 and both 1 + 2 = 3, matching the order of the entries.
  m_list->SetCurSel((m_lowerOn ? 1 : 0) + (m_upperOn ? 2 : 0));
  m_lowerEdit->Enable(m_lowerOn);
  m_upperEdit->Enable(m_upperOn);
}

CEditOptimizationParameterBoundsFlyoutDlg::~CEditOptimizationParameterBoundsFlyoutDlg() {
  if (!m_controller || !m_goal) return;
  // The snapshot is taken after both edits are made, so without them there are no saved values to
  // restore.
  if (NotApplied() && m_lowerEdit && m_upperEdit) {
    m_goal->lowerBound = m_lower;
    m_goal->lowerBoundOn = m_lowerOn;
    m_goal->upperBound = m_upper;
    m_goal->upperBoundOn = m_upperOn;
    m_goal->constraint1On = m_goal->constraint2On = false;
    m_controller->OnCriterionChanged(m_goal);
  }
  // Comes after the undo, so the restored bounds are reported while the edit is still open.
  m_controller->EndFlyoutEdit();
}

void CEditOptimizationParameterBoundsFlyoutDlg::OnValueChanged() {
  CZNQString scratch;
  // The live path: the result and the message are dropped, and a refusal just leaves the goal as
  // it is.
  Apply(scratch);
}

// Works on the number behind the text: it is parsed by the goal, moved by 1 and formatted again,
// so 2.5 stepped up becomes 3.5 and a blank field becomes 1. If formatting fails, the old text
// stays.
void CEditOptimizationParameterBoundsFlyoutDlg::OnStep(IZNQParametricStudyFlyoutSpinEdit* edit, int step) {
  CZNQString text;
  if (edit->GetText(text) != 0) return;
  if (text.IsEmpty()) text = L"0";
  double value = 0;
  if (m_goal->ParseValue(text.c_str(), value)) {
    CZNQString stepped;
    if (m_goal->FormatValue(value + step, false, stepped)) edit->SetText(stepped.c_str());
  } else {
    // The unreadable text stays for the user to correct. The call below still applies the flyout,
    // which switches this bound off.
    edit->MarkInvalid();
  }
  OnValueChanged();
}

// Takes the wanted bounds from the list index and their numbers from the fields. With index 3, a
// lower text of 10 and an upper one that does not parse, the lower bound is on at 10, the upper is
// off, and the result is still true.
bool CEditOptimizationParameterBoundsFlyoutDlg::Apply(CZNQString&) {
  if (!m_list || !m_lowerEdit || !m_upperEdit) return false;
  int index = 0;
  if (m_list->GetCurSel(index) != 0) return false;
  double lower = 0, upper = 0;
  bool lowerOn = false, upperOn = false;
  // A field that does not parse keeps its bound unset rather than taking a stale number.
  CZNQString text;
  if ((index & 1) && m_lowerEdit->GetText(text) == 0) lowerOn = m_goal->ParseValue(text.c_str(), lower);
  if ((index & 2) && m_upperEdit->GetText(text) == 0) upperOn = m_goal->ParseValue(text.c_str(), upper);
  m_goal->lowerBound = lower;
  m_goal->lowerBoundOn = lowerOn;
  m_goal->upperBound = upper;
  m_goal->upperBoundOn = upperOn;
  // Applying bounds also switches off the goal's two limits, the ones the constraints flyout
  // edits; their numbers are kept.
  m_goal->constraint1On = m_goal->constraint2On = false;
  // Follows the list choice and not whether the text parsed, so a field with bad text stays open
  // for correction.
  m_lowerEdit->Enable((index & 1) != 0);
  m_upperEdit->Enable((index & 2) != 0);
  m_controller->OnCriterionChanged(m_goal);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Optimisation-parameter objective

CEditOptimizationParameterTargetValueFlyoutDlg::CEditOptimizationParameterTargetValueFlyoutDlg(
    CParametricStudyDlg* controller, const wchar_t* title, const boost::shared_ptr<CGoal>& goal)
    : CFlyoutDlg(controller ? &controller->GetFlyoutHost() : nullptr, title, paneOutput, false),
      m_controller(controller),
      m_goal(goal) {
  if (!m_controller || !m_goal) return;
  m_controller->BeginFlyoutEdit();
  IZNQParametricStudyFlyout* pane = GetFlyout();
  if (!pane) return;
  pane->SetBackgroundColor(1);
  if (pane->AddOptimizeProperties(m_control) != 0 || !m_control) return;
  // Saved before the handler is connected, so these are the values from opening, and the
  // destructor can restore them if OK is not pressed.
  m_kind = m_goal->objective;
  m_importance = m_goal->weight;
  m_control->SetMode(m_kind);
  m_control->SetValue(m_importance);
  // Connected after the control is filled, so loading the stored values does not run Apply.
  AddConnection(m_control->ConnectChanged([this] { OnValueChanged(); }));
}

CEditOptimizationParameterTargetValueFlyoutDlg::~CEditOptimizationParameterTargetValueFlyoutDlg() {
  if (!m_controller || !m_goal) return;
  // Without the control nothing was saved or changed, so there is nothing to put back.
  if (NotApplied() && m_control) {
    m_goal->objective = static_cast<VaristadTargetType>(m_kind);
    m_goal->weight = m_importance;
    m_controller->OnCriterionChanged(m_goal);
  }
  m_controller->EndFlyoutEdit();
}

void CEditOptimizationParameterTargetValueFlyoutDlg::OnValueChanged() {
  CZNQString scratch;
  Apply(scratch);
}

// Both readings must succeed before either is stored, so objective and weight change together or
// not at all. This runs for each change of the control as well as on OK.
bool CEditOptimizationParameterTargetValueFlyoutDlg::Apply(CZNQString&) {
  if (!m_control) return false;
  int kind = 0;
  if (m_control->GetMode(kind) != 0) return false;
  double importance = 1.0;
  if (m_control->GetValue(importance) != 0) return false;
  m_goal->objective = static_cast<VaristadTargetType>(kind);
  m_goal->weight = importance;
  m_controller->OnCriterionChanged(m_goal);
  return true;
}
