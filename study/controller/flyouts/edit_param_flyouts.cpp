/*
 * Builds the flyouts that edit the variation of a numeric parameter, the materials of a material
 * parameter or the values of a group. InstallEditFlyoutMakers registers the factories; the base
 * constructor opens an edit on the controller, and the chosen editor then creates its fields in
 * the pane and fills them from the model. Apply reads the fields back, and most editors try the
 * new settings on a clone before they touch the real object. The base destructor closes the edit,
 * after the derived editor and its fields are gone.
 */
#include "study/controller/flyouts/edit_param_flyouts.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <functional>
#include <optional>
#include <utility>

#include <boost/pointer_cast.hpp>

#include "study/controller/flyouts/flyout_strings.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/model/complex_parameter.h"
#include "study/model/edit_flyouts.h"
#include "study/model/material.h"
#include "study/model/material_parameter.h"
#include "study/model/numeric_parameter.h"
#include "study/model/variation.h"

namespace {

// A button that VariationKindButtons returns needs a row here, because the base constructor uses
// the row found for it without a null test.
struct KindButtonRow {
  int kind;
  VaristadButton button;
  int icon;
  int tooltip;
};

// Kind, its button, the button's icon and tooltip.
constexpr KindButtonRow kKindButtonRows[] = {
    {vtDiscrete, btnVariationDiscrete, 15, 7058},
    {vtMinMaxStep, btnVariationMinMaxStep, 17, 7060},
    {vtMinMaxN, btnVariationMinMaxN, 16, 7059},
    {vtStepOut, btnVariationStepOut, 18, 7061},
    {vtMinMax, btnVariationMinMax, 19, 7097},
    {vtConst, btnVariationConst, 15, 45149},
    {vtVANTORMinMax, btnVariationVANTORMinMax, 24, 7059},
};

const KindButtonRow* KindRowOfButton(VaristadButton button) {
  for (const auto& row : kKindButtonRows)
    if (row.button == button) return &row;
  return nullptr;
}

template <class Variation>
boost::shared_ptr<Variation> VariationOf(const boost::shared_ptr<CVariation>& variation) {
  // Gives null when the variation is of another kind; the editors then create no fields and their
  // Apply changes nothing.
  return boost::dynamic_pointer_cast<Variation>(variation);
}

// Gives the editor constructors one function signature, so that they fit the table indexed by
// kind. The editor is returned as a raw pointer that this function neither keeps nor deletes.
template <class Flyout>
CEditParamFlyoutDlg* MakeKindFlyout(CParametricStudyDlg* controller, const boost::shared_ptr<CParameter>& parameter,
                                    const boost::shared_ptr<CVariation>& variation) {
  return new Flyout(controller, parameter, variation);
}

// The leading number of a row, as the C library's "%lg" scan reads it; 0 without one.
double LeadingNumberOfRow(const CZNQString& text) {
  double value = 0;
  // Reads "10 mm" as 10 and ignores what follows the number; a row that starts with other text
  // counts as 0 and sorts among the zeros.
  if (std::swscanf(text.c_str(), L"%lg", &value) != 1) return 0;
  return value;
}

}  // namespace

// The order of each list is the order in which the base constructor adds the buttons. A mode not
// named here gets an empty list, hence a toolbar without kind buttons.
std::vector<VaristadButton> VariationKindButtons(VaristadMode mode) {
  switch (mode) {
    case modeWhatIf:
      return {btnVariationDiscrete, btnVariationMinMaxN, btnVariationMinMaxStep, btnVariationStepOut};
    case modeGoalOptimization:
      return {btnVariationMinMax};
    case modeExternalOptimizer:
    case modeDesignOfExperiments:
    case modeCharacterization:
      return {btnVariationMinMax, btnVariationDiscrete};
    case modeCalibration:
      return {btnVariationMinMax, btnVariationConst};
    case modeVANTOR:
      return {btnVariationDiscrete, btnVariationVANTORMinMax};
    default:
      return {};
  }
}

int VariationKindOfButton(VaristadButton button) {
  const KindButtonRow* row = KindRowOfButton(button);
  return row ? row->kind : -1;
}

// Makes the editors reachable by kind. A further kind needs an entry here, a row in
// kKindButtonRows and a place in VariationKindButtons for the modes that offer it.
void InstallEditFlyoutMakers() {
  EditFlyoutMakers makers;
  makers.variation[vtDiscrete] = &MakeKindFlyout<CEdit_Discrete_ParamFlyoutDlg>;
  makers.variation[vtMinMaxStep] = &MakeKindFlyout<CEdit_MinMaxStep_ParamFlyoutDlg>;
  makers.variation[vtMinMaxN] = &MakeKindFlyout<CEdit_MinMaxN_ParamFlyoutDlg>;
  makers.variation[vtStepOut] = &MakeKindFlyout<CEdit_StepOut_ParamFlyoutDlg>;
  makers.variation[vtMinMax] = &MakeKindFlyout<CEdit_MinMax_ParamFlyoutDlg>;
  makers.variation[vtConst] = &MakeKindFlyout<CEditConstParamFlyoutDlg>;
  makers.variation[vtVANTORMinMax] = &MakeKindFlyout<CEditVANTORMinMaxParamFlyoutDlg>;
  makers.material = [](CParametricStudyDlg* controller,
                       const boost::shared_ptr<CMaterialParameter>& parameter) -> CEditParamFlyoutDlg* {
    return new CEditMaterialFlyoutDlg(controller, parameter);
  };
  makers.group = [](CParametricStudyDlg* controller,
                    const boost::shared_ptr<CComplexParameter>& group) -> CEditParamFlyoutDlg* {
    return new CEditComplexParamFlyoutDlg(controller, group);
  };
  SetEditFlyoutMakers(makers);
}

// ---------------------------------------------------------------------------------------------
// The base

CEditParamFlyoutDlg::CEditParamFlyoutDlg(CParametricStudyDlg* controller, boost::shared_ptr<CParameter> parameter,
                                         const wchar_t* title)
    : CFlyoutDlg(controller ? &controller->GetFlyoutHost() : nullptr,
                 title ? title : parameter ? parameter->Name.c_str() : L"", paneInput, false),
      m_controller(controller),
      m_parameter(std::move(parameter)) {
  // The base initializer has read the title from the argument before the move emptied it, as bases
  // are initialized before members. From here on only m_parameter may be used.
  if (!m_controller) return;
  m_controller->BeginFlyoutEdit();
  m_controller->BeginParameterEdit(m_parameter);
  // Materials and groups have no variation kinds: no kind toolbar and no editing status.
  if (!Numeric()) return;
  m_controller->SetStatusText(FlyoutText(edit_flyout_text::kEditingStatus).c_str());
  IZNQParametricStudyFlyout* pane = GetFlyout();
  if (!pane || pane->CreateToolbar(m_toolbar) != 0 || !m_toolbar) {
    // An editor can work without a toolbar, so the derived constructors test Toolbar() before they
    // mark a button.
    m_toolbar.reset();
    return;
  }
  for (VaristadButton button : VariationKindButtons(m_controller->GetStudyMode())) {
    const KindButtonRow* row = KindRowOfButton(button);
    m_toolbar->AddButton(row->icon, button, FlyoutText(row->tooltip).c_str(), 2, false);
  }
  // Through the virtual call, so that an editor's own buttons reach its override.
  m_toolbarConnection = m_toolbar->ConnectButtonClicked([this](VaristadButton button) { OnToolbarButton(button); });
}

// Runs after the derived destructor, so an editor's field bindings are already destroyed when the
// parameter they point into is released. Numeric() looks at m_parameter, which is why its reset
// comes last.
CEditParamFlyoutDlg::~CEditParamFlyoutDlg() {
  if (m_controller) {
    if (IZNQParametricStudyFlyout* pane = GetFlyout(); pane && m_toolbar) pane->RemoveToolbar();
    m_controller->FinishParameterEdit(NotApplied() == 0);
    m_controller->EndFlyoutEdit();
    if (Numeric()) m_controller->OnRunFinished();  // the status text the editor replaced
  }
  m_toolbarConnection.reset();
  m_toolbar.reset();
  m_parameter.reset();
}

// Returns 0 with a copy of the variation and its kind, or 3 when there is no parameter or Apply
// refuses. The copy is taken after Apply, so it reflects what Apply left in the parameter; the
// refusal text is dropped with scratch.
long CEditParamFlyoutDlg::TakeVariation(boost::shared_ptr<CVariation>& variation, int& kind) {
  if (!m_parameter) return 3;
  CZNQString scratch;
  if (!Apply(scratch)) return 3;
  variation = m_parameter->CloneVariation();
  kind = m_parameter->GetVariationKind();
  return 0;
}

void CEditParamFlyoutDlg::OnToolbarButton(VaristadButton button) {
  if (m_controller) m_controller->OnButton(button);
}

// Null without a parameter and for one that is not numeric; the base class uses this to decide
// whether the kind toolbar and the status text apply.
CNumericParameter* CEditParamFlyoutDlg::Numeric() const {
  return dynamic_cast<CNumericParameter*>(m_parameter.get());
}

std::shared_ptr<const CNumber> CEditParamFlyoutDlg::Number() const {
  // The returned pointer has an empty owner: it neither counts references nor deletes the
  // parameter when the last copy goes.
  const CNumber* number = Numeric();
  // The flyout holds the parameter for as long as its bindings live.
  return number ? std::shared_ptr<const CNumber>(std::shared_ptr<const CNumber>(), number) : nullptr;
}

// Tests each value the copy generates against the parameter and stops at the first refused one.
// message is written only on refusal, and a parameter that is not numeric passes untested.
bool CEditParamFlyoutDlg::CheckGeneratedValues(CVariation& copy, CZNQString& message) const {
  const CNumericParameter* numeric = Numeric();
  if (!numeric) return true;
  for (double value : copy.GetValues()) {
    if (!numeric->CheckValue(value)) {
      message = FlyoutText(edit_flyout_text::kValueRefused);
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Numeric-field editors

namespace {

// Creates the bindings in order; false at the first the pane refuses.
struct EditFieldPlan {
  CSpinEditBindingBase* binding;
  int icon;
  int tooltip;
};

// A refusal skips the remaining fields. The calling constructor then returns without filling in
// values, and ReadEditField later makes Apply fail for a field without a control.
bool CreateEditFields(IZNQParametricStudyFlyout* pane, std::initializer_list<EditFieldPlan> fields) {
  for (const auto& field : fields)
    if (!field.binding->Create(pane, field.icon, FlyoutText(field.tooltip).c_str())) return false;
  return true;
}

// Reads a field that may be missing (a pane that refused it).
template <class Binding, class T>
bool ReadEditField(const std::unique_ptr<Binding>& binding, T& value) {
  return binding && binding->Control() && binding->GetValue(value);
}

// The shared steps of Apply: the setter on a checked copy, then on the variation itself.
template <class Variation, class Setter>
bool ApplyToCheckedCopy(const boost::shared_ptr<Variation>& variation, CZNQString& message, Setter set,
                        const std::function<bool(CVariation&, CZNQString&)>& check) {
  if (!variation) return false;
  // set runs twice, here on a clone and at the end on the variation itself. If the clone refuses
  // the settings or check refuses a value, the function returns with the real variation unchanged.
  // The setter therefore has to give the same result on a second call.
  const auto copy = boost::dynamic_pointer_cast<Variation>(variation->Clone());
  if (!copy || !set(*copy)) return false;
  if (!check(*copy, message)) return false;
  return set(*variation);
}

}  // namespace

// Captures this, so it works only inside member functions. The discrete editor calls
// CheckGeneratedValues directly, and the VANTOR editor brings a check of its own.
#define TARNWELL_EDIT_CHECK [this](CVariation& copy, CZNQString& text) { return CheckGeneratedValues(copy, text); }

// The binding is constructed first and gets its control in CreateEditFields; only then can the
// value from the variation be written to it. The other field editors below follow the same steps
// with more fields.
CEditConstParamFlyoutDlg::CEditConstParamFlyoutDlg(CParametricStudyDlg* controller,
                                                   const boost::shared_ptr<CParameter>& parameter,
                                                   const boost::shared_ptr<CVariation>& variation)
    : CEditParamFlyoutDlg(controller, parameter), m_variation(VariationOf<CVariationConst>(variation)) {
  m_value = std::make_unique<CSpinEdit_AbsoluteParam>(Number());
  IZNQParametricStudyFlyout* pane = GetFlyout();
  if (!pane || !m_variation) return;
  pane->SetBackgroundColor(1);
  if (!CreateEditFields(pane, {{m_value.get(), 9, 5095}})) return;
  double value = 0;
  m_variation->GetValue(value);
  m_value->SetValue(value);
  if (Toolbar()) Toolbar()->SetButtonChecked(btnVariationConst, true);
}

bool CEditConstParamFlyoutDlg::Apply(CZNQString& message) {
  double value = 0;
  if (!ReadEditField(m_value, value)) return false;
  return ApplyToCheckedCopy(
      m_variation, message, [&](CVariationConst& v) { return v.SetValue(value); }, TARNWELL_EDIT_CHECK);
}

CEdit_MinMax_ParamFlyoutDlg::CEdit_MinMax_ParamFlyoutDlg(CParametricStudyDlg* controller,
                                                         const boost::shared_ptr<CParameter>& parameter,
                                                         const boost::shared_ptr<CVariation>& variation)
    : CEditParamFlyoutDlg(controller, parameter), m_variation(VariationOf<CVariationMinMax>(variation)) {
  m_min = std::make_unique<CSpinEdit_AbsoluteParam>(Number());
  m_max = std::make_unique<CSpinEdit_AbsoluteParam>(Number());
  IZNQParametricStudyFlyout* pane = GetFlyout();
  if (!pane || !m_variation) return;
  pane->SetBackgroundColor(1);
  pane->SetHint(5);
  if (!CreateEditFields(pane, {{m_min.get(), 0, 146}, {m_max.get(), 1, 147}})) return;
  double min = 0, max = 0;
  m_variation->GetSettings(min, max);
  m_min->SetValue(min);
  m_max->SetValue(max);
  if (Toolbar()) Toolbar()->SetButtonChecked(btnVariationMinMax, true);
}

bool CEdit_MinMax_ParamFlyoutDlg::Apply(CZNQString& message) {
  double min = 0, max = 0;
  if (!ReadEditField(m_min, min) || !ReadEditField(m_max, max)) return false;
  return ApplyToCheckedCopy(
      m_variation, message, [&](CVariationMinMax& v) { return v.SetSettings(min, max, message); },
      TARNWELL_EDIT_CHECK);
}

CEdit_MinMaxStep_ParamFlyoutDlg::CEdit_MinMaxStep_ParamFlyoutDlg(CParametricStudyDlg* controller,
                                                                 const boost::shared_ptr<CParameter>& parameter,
                                                                 const boost::shared_ptr<CVariation>& variation)
    : CEditParamFlyoutDlg(controller, parameter), m_variation(VariationOf<CVariationMinMaxStep>(variation)) {
  m_min = std::make_unique<CSpinEdit_AbsoluteParam>(Number());
  m_max = std::make_unique<CSpinEdit_AbsoluteParam>(Number());
  // The step is a distance between two values, not a value, so it gets the relative binding while
  // both ends get the absolute one.
  m_step = std::make_unique<CSpinEdit_RelativeParam>(Number());
  IZNQParametricStudyFlyout* pane = GetFlyout();
  if (!pane || !m_variation) return;
  pane->SetBackgroundColor(1);
  pane->SetHint(2);
  if (!CreateEditFields(pane, {{m_min.get(), 0, 146}, {m_max.get(), 1, 147}, {m_step.get(), 3, 245}})) return;
  double min = 0, max = 0, step = 0;
  m_variation->GetSettings(min, max, step);
  m_min->SetValue(min);
  m_max->SetValue(max);
  m_step->SetValue(step);
  if (Toolbar()) Toolbar()->SetButtonChecked(btnVariationMinMaxStep, true);
}

bool CEdit_MinMaxStep_ParamFlyoutDlg::Apply(CZNQString& message) {
  double min = 0, max = 0, step = 0;
  if (!ReadEditField(m_min, min) || !ReadEditField(m_max, max) || !ReadEditField(m_step, step)) return false;
  return ApplyToCheckedCopy(
      m_variation, message, [&](CVariationMinMaxStep& v) { return v.SetSettings(min, max, step, message); },
      TARNWELL_EDIT_CHECK);
}

CEdit_MinMaxN_ParamFlyoutDlg::CEdit_MinMaxN_ParamFlyoutDlg(CParametricStudyDlg* controller,
                                                           const boost::shared_ptr<CParameter>& parameter,
                                                           const boost::shared_ptr<CVariation>& variation)
    : CEditParamFlyoutDlg(controller, parameter), m_variation(VariationOf<CVariationMinMaxN>(variation)) {
  m_min = std::make_unique<CSpinEdit_AbsoluteParam>(Number());
  m_max = std::make_unique<CSpinEdit_AbsoluteParam>(Number());
  // The number of values is a plain count and not a value of the parameter, so this binding is
  // built without Number().
  m_n = std::make_unique<CSpinEdit_IntegerParam>();
  IZNQParametricStudyFlyout* pane = GetFlyout();
  if (!pane || !m_variation) return;
  pane->SetBackgroundColor(1);
  pane->SetHint(3);
  if (!CreateEditFields(pane, {{m_min.get(), 0, 146}, {m_max.get(), 1, 147}, {m_n.get(), 2, 246}})) return;
  double min = 0, max = 0;
  int n = 0;
  m_variation->GetSettings(min, max, n);
  m_min->SetValue(min);
  m_max->SetValue(max);
  m_n->SetValue(n);
  if (Toolbar()) Toolbar()->SetButtonChecked(btnVariationMinMaxN, true);
}

bool CEdit_MinMaxN_ParamFlyoutDlg::Apply(CZNQString& message) {
  // Cleared first, because any text left in message after a successful apply is shown as a warning
  // below.
  message = L"";
  double min = 0, max = 0;
  int n = 0;
  if (!ReadEditField(m_min, min) || !ReadEditField(m_max, max) || !ReadEditField(m_n, n)) return false;
  if (!ApplyToCheckedCopy(
          m_variation, message, [&](CVariationMinMaxN& v) { return v.SetSettings(min, max, n, message); },
          TARNWELL_EDIT_CHECK))
    return false;
  // A warning that came with success (a single value) is shown now; the flyout still closes.
  if (!message.IsEmpty()) {
    // Shown here and then cleared, so the caller does not receive a text together with success.
    if (Controller()) Controller()->ShowMessageBox(message.c_str(), 0);
    message = L"";
  }
  return true;
}

CEdit_StepOut_ParamFlyoutDlg::CEdit_StepOut_ParamFlyoutDlg(CParametricStudyDlg* controller,
                                                           const boost::shared_ptr<CParameter>& parameter,
                                                           const boost::shared_ptr<CVariation>& variation)
    : CEditParamFlyoutDlg(controller, parameter), m_variation(VariationOf<CVariationStepOut>(variation)) {
  m_centre = std::make_unique<CSpinEdit_AbsoluteParam>(Number());
  // below and above are counts on either side of the centre and use integer bindings; only the
  // centre and the step are tied to the parameter.
  m_below = std::make_unique<CSpinEdit_IntegerParam>();
  m_above = std::make_unique<CSpinEdit_IntegerParam>();
  m_step = std::make_unique<CSpinEdit_RelativeParam>(Number());
  IZNQParametricStudyFlyout* pane = GetFlyout();
  if (!pane || !m_variation) return;
  pane->SetBackgroundColor(1);
  pane->SetHint(4);
  if (!CreateEditFields(pane, {{m_centre.get(), 9, 247},
                               {m_below.get(), 5, 250},
                               {m_above.get(), 4, 249},
                               {m_step.get(), 3, 245}}))
    return;
  double centre = 0, step = 0;
  int below = 0, above = 0;
  m_variation->GetSettings(centre, below, above, step);
  m_centre->SetValue(centre);
  m_below->SetValue(below);
  m_above->SetValue(above);
  m_step->SetValue(step);
  if (Toolbar()) Toolbar()->SetButtonChecked(btnVariationStepOut, true);
}

bool CEdit_StepOut_ParamFlyoutDlg::Apply(CZNQString& message) {
  double centre = 0, step = 0;
  int below = 0, above = 0;
  if (!ReadEditField(m_centre, centre) || !ReadEditField(m_below, below) || !ReadEditField(m_above, above) ||
      !ReadEditField(m_step, step))
    return false;
  return ApplyToCheckedCopy(
      m_variation, message,
      [&](CVariationStepOut& v) { return v.SetSettings(centre, below, above, step, message); },
      TARNWELL_EDIT_CHECK);
}

CEditVANTORMinMaxParamFlyoutDlg::CEditVANTORMinMaxParamFlyoutDlg(CParametricStudyDlg* controller,
                                                                 const boost::shared_ptr<CParameter>& parameter,
                                                                 const boost::shared_ptr<CVariation>& variation)
    : CEditParamFlyoutDlg(controller, parameter), m_variation(VariationOf<CVariationVANTORMinMax>(variation)) {
  // The number of values and the step describe the same spacing, so a finished edit of one
  // recomputes the other through StepFromNumber or NumberFromStep. Only the number is stored in
  // the variation.
  m_min = std::make_unique<CSpinEdit_AbsoluteParam>(Number());
  m_max = std::make_unique<CSpinEdit_AbsoluteParam>(Number());
  m_baseline = std::make_unique<CSpinEdit_AbsoluteParam>(Number());
  m_n = std::make_unique<CSpinEdit_IntegerParam>();
  m_step = std::make_unique<CSpinEdit_RelativeParam>(Number());
  IZNQParametricStudyFlyout* pane = GetFlyout();
  if (!pane || !m_variation) return;
  pane->SetBackgroundColor(1);
  pane->SetHint(6);
  if (!CreateEditFields(pane, {{m_min.get(), 0, 146},
                               {m_max.get(), 1, 147},
                               {m_baseline.get(), 9, 247},
                               {m_n.get(), 2, 246},
                               {m_step.get(), 3, 245}}))
    return;
  // Connected after each field's own handler, which rewrites or marks the text first.
  for (auto* field : {static_cast<CSpinEditBindingBase*>(m_n.get()), static_cast<CSpinEditBindingBase*>(m_min.get()),
                      static_cast<CSpinEditBindingBase*>(m_max.get())})
    m_syncConnections.push_back(field->Control()->ConnectEditFinished([this] { StepFromNumber(); }));
  m_syncConnections.push_back(m_step->Control()->ConnectEditFinished([this] { NumberFromStep(); }));
  double min = 0, max = 0, baseline = 0;
  int n = 0;
  m_variation->GetSettings(min, max, baseline, n);
  m_min->SetValue(min);
  m_max->SetValue(max);
  m_baseline->SetValue(baseline);
  m_n->SetValue(n);
  // The step is not among the stored settings and is derived: n values span n - 1 intervals, so 0
  // to 10 with n = 5 gives 2.5. One value has no interval, hence 0 instead of a division by zero.
  m_step->SetValue(n > 1 ? (max - min) / (n - 1) : 0.0);
  if (Toolbar()) Toolbar()->SetButtonChecked(btnVariationVANTORMinMax, true);
}

// Writes both fields together so that they agree. At least two intervals are kept, so the number
// does not fall below 3: with 0 to 10, one interval becomes two, giving number 3 and step 5.
void CEditVANTORMinMaxParamFlyoutDlg::WriteNumberAndStep(double min, double max, int intervals) {
  if (intervals < 2) intervals = 2;
  m_n->SetValue(intervals + 1);
  m_step->SetValue((max - min) / intervals);
}

// Also runs after an edit of the minimum or maximum, keeping a number of 3 or more and adapting
// the step: 0 to 20 with number 5 gives step 5. If a field cannot be read, nothing is rewritten.
void CEditVANTORMinMaxParamFlyoutDlg::StepFromNumber() {
  double min = 0, max = 0;
  int n = 0;
  if (!m_min->GetValue(min) || !m_max->GetValue(max) || !m_n->GetValue(n)) return;
  WriteNumberAndStep(min, max, n - 1);
}

void CEditVANTORMinMaxParamFlyoutDlg::NumberFromStep() {
  double min = 0, max = 0, step = 0;
  if (!m_min->GetValue(min) || !m_max->GetValue(max) || !m_step->GetValue(step)) return;
  int intervals = 2;
  int n = 0;
  if (step > 0) {
    // Rounds to the nearest whole number of intervals: 0 to 10 with step 3 gives floor(3.33 + 0.5)
    // = 3, so the fields end up with number 4 and step 3.33.
    const double count = std::floor((max - min) / step + 0.5);
    // A step tiny against the range would overflow the count: keep it to what the engine takes.
    intervals = count > kMaxVariationValues ? kMaxVariationValues : static_cast<int>(count);
  } else if (m_n->GetValue(n)) {
    // A step that is zero or negative gives no spacing, so the number field decides instead; if
    // that cannot be read either, the two intervals set above remain.
    intervals = n - 1;
  }
  WriteNumberAndStep(min, max, intervals);
}

bool CEditVANTORMinMaxParamFlyoutDlg::Apply(CZNQString& message) {
  double min = 0, max = 0, baseline = 0;
  int n = 0;
  // The step field is not read, because SetSettings takes the number; an edited step counts only
  // through what NumberFromStep made of it.
  if (!ReadEditField(m_min, min) || !ReadEditField(m_max, max) || !ReadEditField(m_baseline, baseline) ||
      !ReadEditField(m_n, n))
    return false;
  // Only the minimum, maximum and baseline are values of the parameter; the number of values
  // the copy also generates is a count, and judged by the parameter's limits it would refuse
  // every parameter whose upper limit lies below it.
  const CNumericParameter* numeric = Numeric();
  return ApplyToCheckedCopy(
      m_variation, message,
      [&](CVariationVANTORMinMax& v) { return v.SetSettings(min, max, baseline, n, message); },
      [&](CVariation&, CZNQString& text) {
        for (double value : {min, max, baseline})
          if (numeric && !numeric->CheckValue(value)) {
            text = FlyoutText(edit_flyout_text::kValueRefused);
            return false;
          }
        return true;
      });
}

#undef TARNWELL_EDIT_CHECK

// ---------------------------------------------------------------------------------------------
// The discrete list

CEdit_Discrete_ParamFlyoutDlg::CEdit_Discrete_ParamFlyoutDlg(CParametricStudyDlg* controller,
                                                             const boost::shared_ptr<CParameter>& parameter,
                                                             const boost::shared_ptr<CVariation>& variation)
    : CEditParamFlyoutDlg(controller, parameter), m_variation(VariationOf<CVariationDiscrete>(variation)) {
  IZNQParametricStudyFlyout* pane = GetFlyout();
  if (!pane || !m_variation) return;
  pane->SetBackgroundColor(1);
  pane->SetHint(1);
  // Without a list the editor stays empty, and Apply reports success with nothing changed.
  if (pane->AddListEdit(m_list) != 0) m_list.reset();
  if (!m_list) return;
  if (Toolbar()) {
    Toolbar()->AddButton(14, btnSortValues, FlyoutText(edit_flyout_text::kSortTooltip).c_str(), 1, true);
    Toolbar()->SetButtonChecked(btnVariationDiscrete, true);
  }
  // The validator captures this, so the destructor has to take it off the list before the editor
  // is gone.
  m_list->SetValidator([this](bool report, CZNQString& text) { return OnValidateItem(report, text); });
  znq_shared_array<CZNQString> rows;
  const CNumericParameter* numeric = Numeric();
  for (double value : m_variation->GetValues()) {
    CZNQString text;
    if (numeric && numeric->FormatValue(value, true, text)) rows.push_back(text);
  }
  m_list->SetValues(rows);
}

CEdit_Discrete_ParamFlyoutDlg::~CEdit_Discrete_ParamFlyoutDlg() {
  if (m_list) m_list->SetValidator({});
  m_list.reset();
  m_variation.reset();
}

void CEdit_Discrete_ParamFlyoutDlg::OnToolbarButton(VaristadButton button) {
  if (button == btnSortValues)
    SortValues();
  else
    CEditParamFlyoutDlg::OnToolbarButton(button);
}

// Accepts a text that parses and passes the parameter's check, and rewrites it in the form
// FormatValue gives. If formatting fails, the typed text is kept and still accepted. The limits
// are shown only when report is set, so the same test can also run silently.
bool CEdit_Discrete_ParamFlyoutDlg::OnValidateItem(bool report, CZNQString& text) {
  const CNumericParameter* numeric = Numeric();
  if (!numeric) return false;
  double value = 0;
  if (numeric->ParseValue(text.c_str(), value) && numeric->CheckValue(value)) {
    CZNQString formatted;
    if (numeric->FormatValue(value, true, formatted)) text = formatted;
    return true;
  }
  if (report) {
    const CZNQString limits = numeric->GetLimitsText();
    if (!limits.IsEmpty() && Controller()) Controller()->ShowMessageBox(limits.c_str(), 16);
  }
  return false;
}

// Sorts the rows as text with their leading number as key, so "2 mm" comes before "10 mm", which a
// plain text comparison would reverse. Rows with the same number keep their order.
void CEdit_Discrete_ParamFlyoutDlg::SortValues() {
  if (!m_list) return;
  znq_shared_array<CZNQString> rows;
  if (m_list->GetValues(rows) != 0 || rows.empty()) return;
  std::vector<CZNQString> sorted(rows.begin(), rows.end());
  std::stable_sort(sorted.begin(), sorted.end(), [](const CZNQString& a, const CZNQString& b) {
    return LeadingNumberOfRow(a) < LeadingNumberOfRow(b);
  });
  znq_shared_array<CZNQString> out;
  for (auto& row : sorted) out.push_back(row);
  m_list->SetValues(out);
}

bool CEdit_Discrete_ParamFlyoutDlg::Apply(CZNQString& message) {
  if (!m_list) return true;
  znq_shared_array<CZNQString> rows;
  if (m_list->GetValues(rows) != 0) return false;
  // An emptied list is refused with a message, while a list that was never created counts as
  // nothing to do.
  if (rows.empty()) {
    message = FlyoutText(edit_flyout_text::kNoValues);
    return false;
  }
  const CNumericParameter* numeric = Numeric();
  if (!numeric || !m_variation) return false;
  znq_shared_array<double> values;
  for (const auto& row : rows) {
    double value = 0;
    if (numeric->ParseValue(row.c_str(), value)) values.push_back(value);
  }
  // The same order as in ApplyToCheckedCopy: clone, set, check, and only then the real variation,
  // which a refused value leaves unchanged.
  const auto copy = boost::dynamic_pointer_cast<CVariationDiscrete>(m_variation->Clone());
  if (!copy || !copy->SetValues(values)) return false;
  if (!CheckGeneratedValues(*copy, message)) return false;
  return m_variation->SetValues(values);
}

// ---------------------------------------------------------------------------------------------
// Materials and groups

bool CMaterialTree::Insert(int item, const boost::shared_ptr<CMaterial>& material) {
  // items finds the tree item of a material, and materials the way back. The first item of a
  // material is kept: a repeat returns false before the second map is written, so the maps stay in
  // step.
  if (!material || !items.emplace(material.get(), item).second) return false;
  materials[item] = material;
  return true;
}

boost::shared_ptr<CMaterial> CMaterialTree::MaterialOf(int item) const {
  const auto found = materials.find(item);
  // materials holds weak references, so the result is null for a group item, an unknown item and a
  // material that no longer exists.
  return found == materials.end() ? nullptr : found->second.lock();
}

CZNQString MaterialGroupDisplayName(const CZNQString& name) {
  // Both texts are read once, on the first call, and kept for the life of the program; a later
  // change of the text source would not show here.
  static const std::wstring builtIn = FlyoutText(edit_flyout_text::kBuiltInFolder).str();
  static const std::wstring user = FlyoutText(edit_flyout_text::kUserFolder).str();
  std::wstring text = name.str();
  const auto replaceAll = [&text](const std::wstring& from, const std::wstring& to) {
    // The search resumes behind the inserted text. If it started over, a replacement that itself
    // contains the searched words would be found again without end.
    for (std::size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  };
  replaceAll(L"QJ Defined", builtIn);
  replaceAll(L"User Defined", user);
  return CZNQString(text.c_str());
}

// Walks depth first: at each level the subgroups with their content come before the level's own
// materials, and a subgroup's item becomes the parent for the level below. A refused item returns
// false through the levels above and ends the filling, while the materials inserted so far stay in
// tree.
bool FillMaterialTree(const boost::shared_ptr<CMaterialGroup>& group, int parent, int category,
                      IZNQParametricStudyFlyoutMaterialSelector& selector, CMaterialTree& tree) {
  if (!group) return true;
  for (const auto& sub : group->GetSubGroups(category)) {
    if (!sub) continue;
    int item = 0;
    if (selector.AddItem(MaterialGroupDisplayName(sub->Name).c_str(), parent, item) != 0) return false;
    if (!FillMaterialTree(sub, item, category, selector, tree)) return false;
  }
  for (const auto& material : group->GetMaterials()) {
    if (!material) continue;
    int item = 0;
    if (selector.AddItem(material->Name.c_str(), parent, item) != 0) return false;
    tree.Insert(item, material);
  }
  return true;
}

// Appends to items the tree item of each material, in the parameter's order. Materials missing
// from the tree are added under one extra group: with A known as item 7 and X and Y unknown, the
// group is created at X and used again at Y.
bool SelectParameterMaterials(const boost::shared_ptr<CMaterialParameter>& parameter,
                              IZNQParametricStudyFlyoutMaterialSelector* selector, CMaterialTree& tree,
                              znq_shared_array<int>& items) {
  if (!parameter || !selector) return false;
  const auto& held = parameter->GetMaterials();
  const std::vector<boost::shared_ptr<CMaterial>> materials(held.begin(), held.end());
  std::optional<int> extraGroup;
  for (const auto& material : materials) {
    if (!material) continue;
    const auto known = tree.items.find(material.get());
    if (known != tree.items.end()) {
      items.push_back(known->second);
      continue;
    }
    if (!extraGroup) {
      int group = 0;
      if (selector->AddItem(FlyoutText(edit_flyout_text::kMissingMaterials).c_str(), 0, group) != 0) continue;
      extraGroup = group;
    }
    int item = 0;
    if (selector->AddItem(material->Name.c_str(), *extraGroup, item) != 0) continue;
    // Recorded like the database materials, so MaterialOf can resolve the item in Apply and a
    // later call finds it instead of adding it twice.
    tree.Insert(item, material);
    items.push_back(item);
  }
  return true;
}

// If several materials share the name, the lowest item wins. Returns -1 when no living material in
// the tree has it.
int FindMaterialItem(const CMaterialTree& tree, const CZNQString& name) {
  for (const auto& [item, material] : tree.materials)  // ascending item order
    if (const auto m = material.lock(); m && m->Name == name) return item;
  return -1;
}

CEditMaterialFlyoutDlg::CEditMaterialFlyoutDlg(CParametricStudyDlg* controller,
                                               const boost::shared_ptr<CMaterialParameter>& parameter)
    : CEditParamFlyoutDlg(controller, parameter), m_material(parameter) {
  IZNQParametricStudyFlyout* pane = GetFlyout();
  if (!pane || !m_material) return;
  pane->SetBackgroundColor(1);
  if (pane->AddMaterialSelector(m_selector, 1) != 0) m_selector.reset();
  if (!m_selector) return;
  // A refused item stops the filling; what is there is still preselected.
  FillMaterialTree(m_material->GetMaterialDatabase(), 0, m_material->Type, *m_selector, m_tree);
  znq_shared_array<int> items;
  SelectParameterMaterials(m_material, m_selector.get(), m_tree, items);
  m_selector->SetChosenMaterials(items);
}

bool CEditMaterialFlyoutDlg::Apply(CZNQString& message) {
  if (!m_selector || !m_material) return false;
  znq_shared_array<int> selected;
  if (m_selector->GetChosenMaterials(selected) != 0 || selected.empty()) {
    message = FlyoutText(edit_flyout_text::kNoValues);
    return false;
  }
  CMaterialParameter::MaterialList materials;
  // Group items have no entry in m_tree and drop out here, so choosing a folder alone leaves the
  // list empty and is refused below.
  for (int item : selected)
    if (auto material = m_tree.MaterialOf(item)) materials.push_back(material);
  if (materials.empty()) return false;  // only groups were selected
  m_material->SetMaterials(materials);
  return true;
}

CEditComplexParamFlyoutDlg::CEditComplexParamFlyoutDlg(CParametricStudyDlg* controller,
                                                       const boost::shared_ptr<CComplexParameter>& group)
    : CEditParamFlyoutDlg(controller, group, FlyoutText(edit_flyout_text::kGroupTitle).c_str()), m_group(group) {
  if (!m_group) return;
  // The request for a table is read once and cleared, so the next editor of this group starts in
  // the default form unless it is set again.
  m_tableForm = m_group->editAsTable;
  m_group->editAsTable = false;
  boost::shared_ptr<CMaterialGroup> database;
  const bool hasMaterials = m_group->FindMaterialMember(database);
  // The shared list takes numbers only and materials are picked cell by cell, so one material
  // member forces the table.
  if (hasMaterials) m_tableForm = true;
  IZNQParametricStudyFlyout* pane = GetFlyout();
  if (!pane) return;
  pane->SetBackgroundColor(1);
  pane->SetHint(1);
  const int members = m_group->GetParameterCount();
  const int values = m_group->GetValueCount();
  // Uniform members share one list: it shows the values of member 0, and ApplyList writes its rows
  // back to the members.
  if (m_group->HasUniformMembers() && !m_tableForm) {
    const auto first = boost::dynamic_pointer_cast<CNumericParameter>(m_group->GetParameter(0));
    if (!first) return;
    if (pane->AddListEdit(m_list) != 0) m_list.reset();
    if (!m_list) return;
    znq_shared_array<CZNQString> rows;
    for (const auto& value : first->GetValues()) {
      const auto number = boost::dynamic_pointer_cast<CNumericParamValue>(value);
      CZNQString text;
      if (number && first->FormatValue(number->GetDouble(), true, text)) rows.push_back(text);
    }
    m_list->SetValidator([this](bool report, CZNQString& text) { return ValidateValue(report, text, 0); });
    m_list->SetValues(rows);
    return;
  }
  if (pane->AddTableEdit(m_table) != 0) m_table.reset();
  if (!m_table) return;
  IZNQParametricStudyFlyoutTableEdit::Columns columns;
  for (int i = 0; i < members; ++i) {
    const auto member = m_group->GetParameter(i);
    const auto memberValues = member ? member->GetValues() : ParamValueArray();
    znq_shared_array<CZNQString> column;
    // Columns are padded to the group's value count: a member with 2 values in a group of 3 gets
    // an empty third cell.
    for (int j = 0; j < values; ++j)
      column.push_back(j < static_cast<int>(memberValues.size()) && memberValues[j] ? memberValues[j]->GetText(true)
                                                                                     : CZNQString());
    columns.push_back(column);
  }
  m_table->SetValidator([this](bool report, CZNQString& text, int column) { return ValidateValue(report, text, column); });
  m_table->SetTable(columns);
  AddConnection(m_table->ConnectStartEdit([this](int row, int column, bool& handled) {
    OnCellClicked(row, column, handled);
  }));
  AddConnection(m_table->ConnectCurrentCellChanged(
      [this](int oldRow, int oldColumn, int row, int column) { OnCurrentCellChanged(oldRow, oldColumn, row, column); }));
  if (!hasMaterials) return;
  if (pane->AddMaterialSelector(m_selector, 0) != 0) m_selector.reset();
  if (!m_selector) return;
  FillMaterialTree(database, 0, edit_flyout_text::kGroupMaterialCategory, *m_selector, m_tree);
  m_selector->SetChosenMaterials({});
  // The selector starts hidden and takes the table's place only while a material cell is being
  // edited.
  m_selector->Show(false);
  AddConnection(m_selector->ConnectMaterialAdded([this](const wchar_t* text) { OnMaterialPicked(text); }));
}

CEditComplexParamFlyoutDlg::~CEditComplexParamFlyoutDlg() {
  if (m_table) m_table->SetValidator({});
  if (m_list) m_list->SetValidator({});
}

// The column selects the member that judges the text. Numeric text is checked and reformatted as
// in the discrete editor; a material name only has to be non-empty here, as ApplyTable looks it up
// in m_tree. Any other member refuses.
bool CEditComplexParamFlyoutDlg::ValidateValue(bool report, CZNQString& text, int column) {
  if (!m_group || column < 0 || column >= m_group->GetParameterCount()) return false;
  const auto member = m_group->GetParameter(column);
  if (const auto numeric = boost::dynamic_pointer_cast<CNumericParameter>(member)) {
    double value = 0;
    if (numeric->ParseValue(text.c_str(), value) && numeric->CheckValue(value)) {
      CZNQString formatted;
      if (numeric->FormatValue(value, true, formatted)) text = formatted;
      return true;
    }
    if (report) {
      const CZNQString limits = numeric->GetLimitsText();
      if (!limits.IsEmpty() && Controller()) Controller()->ShowMessageBox(limits.c_str(), 16);
    }
    return false;
  }
  if (member && member->GetParameterType() == CParameter::MATERIAL) return !text.IsEmpty();
  return false;
}

// The button follows the current cell: it is taken from the old cell whatever its column, and
// given to the new one only in a material column.
void CEditComplexParamFlyoutDlg::OnCurrentCellChanged(int oldRow, int oldColumn, int row, int column) {
  if (!m_table) return;
  m_table->SetCellButton(oldRow, oldColumn, false);
  const auto member = m_group ? m_group->GetParameter(column) : nullptr;
  if (member && member->GetParameterType() == CParameter::MATERIAL) m_table->SetCellButton(row, column, true);
}

void CEditComplexParamFlyoutDlg::OnCellClicked(int row, int column, bool& handled) {
  if (!m_selector || !m_table) return;
  // Remembered for OnMaterialPicked, which receives the picked name but no cell.
  m_pickerRow = row;
  m_pickerColumn = column;
  const auto member = m_group->GetParameter(column);
  const bool material = member && member->GetParameterType() == CParameter::MATERIAL;
  if (material) {
    const auto parameter = boost::dynamic_pointer_cast<CMaterialParameter>(member);
    if (parameter && !parameter->GetMaterials().empty()) {
      znq_shared_array<int> items;
      SelectParameterMaterials(parameter, m_selector.get(), m_tree, items);
      m_selector->SetChosenMaterials(items);
      // Row n of a material column stands for the n-th material; a row beyond the parameter's list
      // has no item to select.
      if (row >= 0 && row < static_cast<int>(items.size())) m_selector->SelectItem(items[row]);
    }
  }
  // Exactly one of the two is shown. handled is true only for a material cell, so a number cell is
  // left to the table.
  m_table->Show(!material);
  m_selector->Show(material);
  handled = material;
}

void CEditComplexParamFlyoutDlg::OnMaterialPicked(const wchar_t* text) {
  if (!m_selector || !m_table) return;
  // The table comes back before the text is looked at, so it also returns when nothing was picked.
  m_table->Show(true);
  m_selector->Show(false);
  // Nothing picked (a null text) leaves the cell as it was.
  if (text && *text) m_table->SetCellText(m_pickerRow, m_pickerColumn, text);
}

bool CEditComplexParamFlyoutDlg::Apply(CZNQString& message) {
  if (!m_group) return false;
  // Without a list control the table path is taken; if there is no table either, it reports
  // success and changes nothing.
  return m_tableForm || !m_list ? ApplyTable() : ApplyList(message);
}

bool CEditComplexParamFlyoutDlg::ApplyList(CZNQString& message) {
  const auto first = boost::dynamic_pointer_cast<CNumericParameter>(m_group->GetParameter(0));
  if (!first) return false;
  znq_shared_array<CZNQString> rows;
  if (m_list->GetValues(rows) != 0) return false;
  if (rows.empty()) {
    message = FlyoutText(edit_flyout_text::kNoValues);
    return false;
  }
  znq_shared_array<double> values;
  for (const auto& row : rows) {
    double value = 0;
    if (first->ParseValue(row.c_str(), value)) values.push_back(value);
  }
  for (int i = 0; i < m_group->GetParameterCount(); ++i) {
    const auto member = m_group->GetParameter(i);
    const auto copy = member ? boost::dynamic_pointer_cast<CVariationDiscrete>(member->CloneVariation()) : nullptr;
    if (!member || !member->IsNumeric() || !copy) break;
    // Each member gets an array built anew from the values, so no two members are given the same
    // array object.
    copy->SetValues(znq_shared_array<double>(values.begin(), values.end()));
    member->SetVariation(copy);
  }
  return true;
}

bool CEditComplexParamFlyoutDlg::ApplyTable() {
  if (!m_table) return true;
  IZNQParametricStudyFlyoutTableEdit::Columns columns;
  if (m_table->GetTable(columns) != 0) return false;
  // Every column is read and checked before any member changes: a refused column leaves the
  // whole group as it was rather than half applied.
  std::vector<std::function<void()>> commits;
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    const auto member = m_group->GetParameter(i);
    if (const auto numeric = boost::dynamic_pointer_cast<CNumericParameter>(member)) {
      const auto copy = boost::dynamic_pointer_cast<CVariationDiscrete>(numeric->CloneVariation());
      if (!copy) return false;
      znq_shared_array<double> values;
      for (const auto& text : columns[i]) {
        double value = 0;
        if (!numeric->ParseValue(text.c_str(), value)) return false;
        values.push_back(value);
      }
      if (!copy->SetValues(values)) return false;
      commits.push_back([numeric, copy] { numeric->SetVariation(copy); });
    } else if (const auto material = boost::dynamic_pointer_cast<CMaterialParameter>(member)) {
      CMaterialParameter::MaterialList list;
      for (const auto& text : columns[i]) {
        // The cell holds only the name, so the way goes from name to item to material. An unknown
        // name gives no material and refuses the table.
        const auto picked = m_tree.MaterialOf(FindMaterialItem(m_tree, text));
        if (!picked) return false;
        list.push_back(picked);
      }
      if (list.empty()) return false;
      commits.push_back([material, list] { material->SetMaterials(list); });
    } else {
      return false;
    }
  }
  // Reached only when every column passed. With three columns and an unreadable cell in the third,
  // the two queued commits are discarded and no member has changed.
  for (const auto& commit : commits) commit();
  return true;
}
