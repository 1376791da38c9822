// The seven variation kinds: settings, validation, equality, saved keys and loading.
#include "study/model/variation.h"

#include <cmath>
#include <limits>

#include <boost/make_shared.hpp>

#include "fileio/project_settings.h"
#include "study/model/edit_flyouts.h"
#include "study/model/module_strings.h"
#include "study/model/study_context.h"

namespace {

// The loaded module string itself serves as the format, so whatever text is stored under id must
// have a placeholder that takes exactly one int.
CZNQString FormatText(int id, int argument) {
  CZNQString text;
  text.Format(LoadModuleString(id).c_str(), argument);
  return text;
}

// One module string is the pattern and a second, naming the step, is inserted into it. Both loaded
// strings are temporaries that live until the Format call ends, so their c_str pointers stay valid
// for its duration.
CZNQString MustBePositiveText() {
  CZNQString text;
  text.Format(LoadModuleString(study_strings::kMustBePositive).c_str(),
              LoadModuleString(study_strings::kTheStep).c_str());
  return text;
}

CZNQString TooManyValuesText() { return FormatText(study_strings::kTooManyValues, kMaxVariationValues); }

// Gives null both for an empty pointer and for a variation of another class. The IsEqual overrides
// rely on this: they test the result first and so need no separate null or kind check.
template <class T>
const T* As(const boost::shared_ptr<CVariation>& other) {
  return dynamic_cast<const T*>(other.get());
}


// The controller's flyout of the variation's kind; none before the controller installed them.
CEditParamFlyoutDlg* MakeVariationFlyout(CParametricStudyDlg* dialog, const boost::shared_ptr<CParameter>& parameter,
                                         const boost::shared_ptr<CVariation>& variation) {
  // The kind number is used directly as the index, so the maker table must have a slot for each
  // enum value, 0 to 6.
  const auto maker = GetEditFlyoutMakers().variation[variation->GetKind()];
  return maker ? maker(dialog, parameter, variation) : nullptr;
}
}  // namespace

// The tolerance scales with the larger magnitude but never drops below that of 1, so values near
// zero are compared absolutely. A NaN on either side makes the comparison false, which also ends a
// loop that uses it as its condition.
bool IsDefinitelyLess(double a, double b, double tolerance) {
  return b - a > std::max({std::fabs(a), std::fabs(b), 1.0}) * tolerance;
}

const znq_shared_array<double>& CVariation::GetValues() {
  if (!m_generated) {
    GenerateValues(m_values);
    // Set only after generation has returned: if GenerateValues throws, the cache stays stale and
    // the next call tries again instead of handing out a half-filled array.
    m_generated = true;
  }
  return m_values;
}

bool CVariation::Save(CStudySaver&, CZNQProjectSettings& node) const {
  // LoadVariation switches on this number, so the enum values are part of the saved format;
  // renumbering them would make existing studies load as another kind or fail.
  node.SetEnumValue(L"Class", GetKind());
  return true;
}

// ---------------------------------------------------------------- validators

bool ValidateMinMaxN(double min, double max, int n, CZNQString& message) {
  // The count is tested before the range, so a bad n is reported even when the ends are wrong too.
  if (n < 1) {
    message = FormatText(study_strings::kLimitsIntegerMin, 1);
    return false;
  }
  if (n > kMaxVariationValues) {
    message = TooManyValuesText();
    return false;
  }
  // With n equal to 1 the ends do not matter, because only min is used: the text is still set but
  // the result is true. Callers must therefore judge by the return value, not by whether message
  // was filled.
  if (min > max || min == max) {
    message = LoadModuleString(study_strings::kEmptyRange);
    if (n != 1) return false;
  }
  // A notice, not a refusal: min 2, max 5, n 1 is accepted, and GenerateValues then gives just 2.
  if (min < max && n == 1) message = LoadModuleString(study_strings::kOnlyMinimumUsed);
  return true;
}

bool ValidateMinMaxStep(double min, double max, double step, CZNQString& message) {
  // A zero step is accepted only when both ends are equal, which is the state the one-value
  // constructor creates. Past this test a range with different ends has a non-zero step, so the
  // division below cannot be by zero.
  if (step < 0 || (step == 0 && min != max)) {
    message = MustBePositiveText();
    return false;
  }
  if (min > max) {
    message = LoadModuleString(study_strings::kMinAboveMax);
    return false;
  }
  // The values are about (max - min) / step plus both ends; NaN settings count as too many.
  if (min != max && !((max - min) / step < kMaxVariationValues - 1)) {
    // The quotient must stay below 99999. At 99998.5 the generator makes 99999 values from min
    // upward and then adds max, which is exactly the limit of 100000. Equal ends skip the
    // division, since their step may be zero.
    message = TooManyValuesText();
    return false;
  }
  return true;
}

bool ValidateStepOut(double, int nm, int np, double step, CZNQString& message) {
  // No steps on either side means the centre value alone, and that goes only with a zero step, as
  // the one-value constructor sets it. A non-zero step without counts is refused.
  if (nm == 0 && np == 0) {
    if (step == 0) return true;
    message = LoadModuleString(study_strings::kStepOutNeedsCount);
    return false;
  }
  if (step == 0) {
    message = MustBePositiveText();
    return false;
  }
  // Written as !(step > 0) so that a NaN step is refused together with negative ones.
  if (!(step > 0) || nm < 0 || np < 0) return false;
  // The sum is widened before adding, because two large int counts could overflow. The extra 1 is
  // the centre value: nm 2 and np 3 give 6 values.
  if (static_cast<long long>(nm) + np + 1 > kMaxVariationValues) {
    message = TooManyValuesText();
    return false;
  }
  return true;
}

bool ValidateMinMax(double min, double max, CZNQString& message) {
  // Strict, so equal ends are refused, and so is a NaN at either end, for which the comparison is
  // false.
  if (min < max) return true;
  message = LoadModuleString(study_strings::kEmptyRange);
  return false;
}

bool ValidateVANTORRange(double min, double max, double baseline, int resolution, CZNQString& message) {
  // The tests here are negated comparisons so that a NaN end or baseline fails them. The baseline
  // may lie on either end, and the smallest resolution accepted is 3.
  if (!(min < max)) {
    message = LoadModuleString(study_strings::kEmptyRange);
    return false;
  }
  if (!(baseline >= min && baseline <= max)) {
    message = LoadModuleString(study_strings::kBaselineOutside);
    return false;
  }
  if (resolution <= 2) {
    message = LoadModuleString(study_strings::kResolutionTooSmall);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- constant

boost::shared_ptr<CVariation> CVariationConst::Clone() const {
  return boost::make_shared<CVariationConst>(m_value);
}
CEditParamFlyoutDlg* CVariationConst::CreateEditFlyout(CParametricStudyDlg* d,
                                                       boost::shared_ptr<CParameter> p) {
  // The maker receives this very object through a pointer that shares its ownership, not a clone.
  return MakeVariationFlyout(d, p, shared_from_this());
}
bool CVariationConst::Save(CStudySaver& saver, CZNQProjectSettings& node) const {
  // The override replaces the base method, so the base must be called explicitly; without it the
  // node would lack the kind number that LoadVariation reads first.
  CVariation::Save(saver, node);
  node.SetDoubleValue(L"Value", m_value);
  return true;
}
bool CVariationConst::IsEqual(boost::shared_ptr<CVariation> other) const {
  const auto* o = As<CVariationConst>(other);
  return o && o->m_value == m_value;
}
void CVariationConst::GenerateValues(znq_shared_array<double>& values) const {
  values.clear();
  values.push_back(m_value);
}
bool CVariationConst::SetValue(double value) {
  m_value = value;
  // Every setter that stores new settings must do this, or GetValues would keep returning the
  // values of the old ones.
  Invalidate();
  return true;
}

// ---------------------------------------------------------------- discrete list

boost::shared_ptr<CVariation> CVariationDiscrete::Clone() const {
  return boost::make_shared<CVariationDiscrete>(m_list);
}
CEditParamFlyoutDlg* CVariationDiscrete::CreateEditFlyout(CParametricStudyDlg* d,
                                                          boost::shared_ptr<CParameter> p) {
  return MakeVariationFlyout(d, p, shared_from_this());
}
bool CVariationDiscrete::Save(CStudySaver& saver, CZNQProjectSettings& node) const {
  CVariation::Save(saver, node);
  node.SetDoubleArrayValue(L"Values", m_list);
  return true;
}
bool CVariationDiscrete::IsEqual(boost::shared_ptr<CVariation> other) const {
  const auto* o = As<CVariationDiscrete>(other);
  // Sizes are compared first so that the loop can index both lists safely up to one length. The
  // comparison is by position: 1, 2 and 2, 1 are different lists.
  if (!o || o->m_list.size() != m_list.size()) return false;
  for (std::size_t i = 0; i < m_list.size(); ++i)
    if (!(o->m_list[i] == m_list[i])) return false;
  return true;
}
// The assignment replaces the whole content, so no clear is needed. Order and duplicates are kept
// as they stand in the list.
void CVariationDiscrete::GenerateValues(znq_shared_array<double>& values) const { values = m_list; }
bool CVariationDiscrete::SetValues(const znq_shared_array<double>& values) {
  // Refusal comes before any change, so the former list and its cached values stay in use.
  if (values.empty() || values.size() > static_cast<std::size_t>(kMaxVariationValues)) return false;
  m_list = values;
  Invalidate();
  return true;
}

// ---------------------------------------------------------------- min, max

boost::shared_ptr<CVariation> CVariationMinMax::Clone() const {
  return boost::make_shared<CVariationMinMax>(m_min, m_max);
}
CEditParamFlyoutDlg* CVariationMinMax::CreateEditFlyout(CParametricStudyDlg* d,
                                                        boost::shared_ptr<CParameter> p) {
  return MakeVariationFlyout(d, p, shared_from_this());
}
// A variation made from a single value has equal ends and fails this test until SetSettings gives
// it a real range.
bool CVariationMinMax::Validate(CZNQString& message) const { return ValidateMinMax(m_min, m_max, message); }
bool CVariationMinMax::Save(CStudySaver& saver, CZNQProjectSettings& node) const {
  CVariation::Save(saver, node);
  node.SetDoubleValue(L"Min", m_min);
  node.SetDoubleValue(L"Max", m_max);
  return true;
}
bool CVariationMinMax::IsEqual(boost::shared_ptr<CVariation> other) const {
  const auto* o = As<CVariationMinMax>(other);
  return o && o->m_min == m_min && o->m_max == m_max;
}
void CVariationMinMax::GenerateValues(znq_shared_array<double>& values) const {
  values.clear();
  values.push_back(m_min);
  values.push_back(m_max);
}
void CVariationMinMax::GetSettings(double& min, double& max) const {
  min = m_min;
  max = m_max;
}
bool CVariationMinMax::SetSettings(double min, double max, CZNQString& message) {
  // Validated before anything is stored: a refused call leaves the settings and the cache as they
  // were. The other SetSettings methods follow the same order.
  if (!ValidateMinMax(min, max, message)) return false;
  m_min = min;
  m_max = max;
  Invalidate();
  return true;
}

// ---------------------------------------------------------------- min, max, N

boost::shared_ptr<CVariation> CVariationMinMaxN::Clone() const {
  return boost::make_shared<CVariationMinMaxN>(m_min, m_max, m_n);
}
CEditParamFlyoutDlg* CVariationMinMaxN::CreateEditFlyout(CParametricStudyDlg* d,
                                                         boost::shared_ptr<CParameter> p) {
  return MakeVariationFlyout(d, p, shared_from_this());
}
// A variation made from a single value has n 1 and equal ends, so it passes, although message then
// holds the empty-range text.
bool CVariationMinMaxN::Validate(CZNQString& message) const {
  return ValidateMinMaxN(m_min, m_max, m_n, message);
}
bool CVariationMinMaxN::Save(CStudySaver& saver, CZNQProjectSettings& node) const {
  CVariation::Save(saver, node);
  node.SetDoubleValue(L"Min", m_min);
  node.SetDoubleValue(L"Max", m_max);
  node.SetInt(L"N", m_n);
  return true;
}
bool CVariationMinMaxN::IsEqual(boost::shared_ptr<CVariation> other) const {
  const auto* o = As<CVariationMinMaxN>(other);
  return o && o->m_min == m_min && o->m_max == m_max && o->m_n == m_n;
}
void CVariationMinMaxN::GenerateValues(znq_shared_array<double>& values) const {
  values.clear();
  // Handled apart because the spacing below divides by n - 1, which would be zero here.
  if (m_n == 1) {
    values.push_back(m_min);
    return;
  }
  if (m_n > kMaxVariationValues) return;  // refused settings give no values, never billions
  // Both ends are appended even for an n below 2 that bypassed validation, hence the minimum of 2.
  // It also keeps a negative n from being cast to an enormous size.
  values.reserve(m_n > 2 ? static_cast<std::size_t>(m_n) : 2);
  values.push_back(m_min);
  // There are n - 1 gaps between n values: min 0, max 10, n 5 gives a spacing of 2.5 and the
  // values 0, 2.5, 5, 7.5, 10.
  const double d = (m_max - m_min) / (static_cast<double>(m_n) - 1.0);
  // Only the inner values are computed, each by multiplication so that rounding errors do not add
  // up. The ends are appended as stored, so the last value is exactly max.
  for (int i = 1; i < m_n - 1; ++i) values.push_back(static_cast<double>(i) * d + m_min);
  values.push_back(m_max);
}
void CVariationMinMaxN::GetSettings(double& min, double& max, int& n) const {
  min = m_min;
  max = m_max;
  n = m_n;
}
bool CVariationMinMaxN::SetSettings(double min, double max, int n, CZNQString& message) {
  if (!ValidateMinMaxN(min, max, n, message)) return false;
  m_min = min;
  m_max = max;
  m_n = n;
  Invalidate();
  return true;
}

// ---------------------------------------------------------------- min, max, step

boost::shared_ptr<CVariation> CVariationMinMaxStep::Clone() const {
  return boost::make_shared<CVariationMinMaxStep>(m_min, m_max, m_step);
}
CEditParamFlyoutDlg* CVariationMinMaxStep::CreateEditFlyout(CParametricStudyDlg* d,
                                                            boost::shared_ptr<CParameter> p) {
  return MakeVariationFlyout(d, p, shared_from_this());
}
bool CVariationMinMaxStep::Validate(CZNQString& message) const {
  return ValidateMinMaxStep(m_min, m_max, m_step, message);
}
bool CVariationMinMaxStep::Save(CStudySaver& saver, CZNQProjectSettings& node) const {
  CVariation::Save(saver, node);
  node.SetDoubleValue(L"Min", m_min);
  node.SetDoubleValue(L"Max", m_max);
  node.SetDoubleValue(L"Step", m_step);
  return true;
}
bool CVariationMinMaxStep::IsEqual(boost::shared_ptr<CVariation> other) const {
  const auto* o = As<CVariationMinMaxStep>(other);
  return o && o->m_min == m_min && o->m_max == m_max && o->m_step == m_step;
}
void CVariationMinMaxStep::GenerateValues(znq_shared_array<double>& values) const {
  values.clear();
  // Each value from min (never by adding steps); the count is bounded so that settings that
  // bypassed validation (a zero step, a huge range) give no values instead of running away.
  long long k = 0;
  double v = m_min;
  // The tolerance stops a value that rounding left just under max from being listed beside max.
  // With min 0, max 1 and step 1/49, 49 steps come to slightly less than 1; that value is dropped
  // and 1 itself ends the list.
  while (IsDefinitelyLess(v, m_max, kMinMaxStepTolerance)) {
    // One place is kept for max, which is appended after the loop, so the total never exceeds
    // kMaxVariationValues.
    if (k >= kMaxVariationValues - 1) {
      values.clear();
      return;
    }
    values.push_back(v);
    ++k;
    v = static_cast<double>(k) * m_step + m_min;
  }
  // The last gap may be shorter than the step: min 0, max 1, step 0.3 gives 0, 0.3, 0.6, 0.9, 1.
  // With equal ends the loop does not run and this is the only value.
  values.push_back(m_max);
}
void CVariationMinMaxStep::GetSettings(double& min, double& max, double& step) const {
  min = m_min;
  max = m_max;
  step = m_step;
}
bool CVariationMinMaxStep::SetSettings(double min, double max, double step, CZNQString& message) {
  if (!ValidateMinMaxStep(min, max, step, message)) return false;
  m_min = min;
  m_max = max;
  m_step = step;
  Invalidate();
  return true;
}

// ---------------------------------------------------------------- step out

boost::shared_ptr<CVariation> CVariationStepOut::Clone() const {
  // The constructor takes the step before the counts, while SetSettings and ValidateStepOut take
  // it last. Since int and double convert implicitly, a mixed-up order would still compile.
  return boost::make_shared<CVariationStepOut>(m_value, m_step, m_nm, m_np);
}
CEditParamFlyoutDlg* CVariationStepOut::CreateEditFlyout(CParametricStudyDlg* d,
                                                         boost::shared_ptr<CParameter> p) {
  return MakeVariationFlyout(d, p, shared_from_this());
}
bool CVariationStepOut::Validate(CZNQString& message) const {
  return ValidateStepOut(m_value, m_nm, m_np, m_step, message);
}
bool CVariationStepOut::Save(CStudySaver& saver, CZNQProjectSettings& node) const {
  CVariation::Save(saver, node);
  node.SetDoubleValue(L"Value", m_value);
  node.SetDoubleValue(L"Step", m_step);
  node.SetInt(L"Nm", m_nm);
  node.SetInt(L"Np", m_np);
  return true;
}
bool CVariationStepOut::IsEqual(boost::shared_ptr<CVariation> other) const {
  const auto* o = As<CVariationStepOut>(other);
  return o && o->m_value == m_value && o->m_step == m_step && o->m_nm == m_nm && o->m_np == m_np;
}
void CVariationStepOut::GenerateValues(znq_shared_array<double>& values) const {
  values.clear();
  const long long first = -static_cast<long long>(m_nm);  // 64-bit: -INT_MIN must not overflow
  const long long last = m_np;
  // Checked before the loop, so oversized counts leave the array empty and no memory is spent on
  // them.
  if (last - first + 1 > kMaxVariationValues) return;
  // Runs from the lowest value to the highest for a positive step: value 10, step 2, nm 1, np 2
  // gives 8, 10, 12, 14. At i 0 the centre comes out unchanged.
  for (long long i = first; i <= last; ++i) values.push_back(static_cast<double>(i) * m_step + m_value);
}
void CVariationStepOut::GetSettings(double& value, int& nm, int& np, double& step) const {
  value = m_value;
  nm = m_nm;
  np = m_np;
  step = m_step;
}
bool CVariationStepOut::SetSettings(double value, int nm, int np, double step, CZNQString& message) {
  if (!ValidateStepOut(value, nm, np, step, message)) return false;
  m_value = value;
  m_nm = nm;
  m_np = np;
  m_step = step;
  Invalidate();
  return true;
}

// ---------------------------------------------------------------- external engine range

boost::shared_ptr<CVariation> CVariationVANTORMinMax::Clone() const {
  return boost::make_shared<CVariationVANTORMinMax>(m_min, m_max, m_baseline, m_resolution);
}
CEditParamFlyoutDlg* CVariationVANTORMinMax::CreateEditFlyout(CParametricStudyDlg* d,
                                                              boost::shared_ptr<CParameter> p) {
  return MakeVariationFlyout(d, p, shared_from_this());
}
bool CVariationVANTORMinMax::Validate(CZNQString& message) const {
  // Made from a single value, this kind has equal ends and is refused here until the range is
  // widened.
  return ValidateVANTORRange(m_min, m_max, m_baseline, m_resolution, message);
}
bool CVariationVANTORMinMax::Save(CStudySaver& saver, CZNQProjectSettings& node) const {
  CVariation::Save(saver, node);
  node.SetDoubleValue(L"Min", m_min);
  node.SetDoubleValue(L"Max", m_max);
  node.SetDoubleValue(L"baseline", m_baseline);
  node.SetInt(L"resolution", m_resolution);
  return true;
}
bool CVariationVANTORMinMax::IsEqual(boost::shared_ptr<CVariation> other) const {
  const auto* o = As<CVariationVANTORMinMax>(other);
  return o && o->m_min == m_min && o->m_max == m_max && o->m_baseline == m_baseline &&
         o->m_resolution == m_resolution;
}
void CVariationVANTORMinMax::GenerateValues(znq_shared_array<double>& values) const {
  values.clear();
  // The order min, max, baseline, resolution is fixed, and a reader of the array can tell the
  // entries apart only by position. They are not four values to run through.
  values.push_back(m_min);
  values.push_back(m_max);
  values.push_back(m_baseline);
  values.push_back(static_cast<double>(m_resolution));
}
void CVariationVANTORMinMax::GetSettings(double& min, double& max, double& baseline, int& resolution) const {
  min = m_min;
  max = m_max;
  baseline = m_baseline;
  resolution = m_resolution;
}
bool CVariationVANTORMinMax::SetSettings(double min, double max, double baseline, int resolution,
                                         CZNQString& message) {
  if (!ValidateVANTORRange(min, max, baseline, resolution, message)) return false;
  m_min = min;
  m_max = max;
  m_baseline = baseline;
  m_resolution = resolution;
  Invalidate();
  return true;
}

// ---------------------------------------------------------------- making and loading

boost::shared_ptr<CVariation> MakeVariation(VaristadVariationType kind, double x) {
  // Each kind is built by its one-value constructor and no validator runs, so the result may be
  // one its own Validate refuses: vtMinMax with x 5 gives the range 5 to 5.
  switch (kind) {
    case vtDiscrete:
      return boost::make_shared<CVariationDiscrete>(x);
    case vtMinMaxStep:
      return boost::make_shared<CVariationMinMaxStep>(x);
    case vtMinMaxN:
      return boost::make_shared<CVariationMinMaxN>(x);
    case vtStepOut:
      return boost::make_shared<CVariationStepOut>(x);
    case vtMinMax:
      return boost::make_shared<CVariationMinMax>(x);
    case vtVANTORMinMax:
      return boost::make_shared<CVariationVANTORMinMax>(x);
    // Covers vtConst and also any number outside the enum, so the result is never an empty
    // pointer. LoadVariation, in contrast, returns empty for an unknown class.
    default:
      return boost::make_shared<CVariationConst>(x);
  }
}

boost::shared_ptr<CVariation> LoadVariation(CStudyLoader& loader, const CZNQProjectSettings& node) {
  int kind = -1;
  // Each key read goes through loader.Check and each rule through loader.CheckValid; the first
  // failure returns an empty pointer, and the variation is built only once all its settings have
  // been accepted.
  if (!loader.Check(node.GetInt(L"Class", kind))) return {};
  // Receives the validators' texts, which are not passed on when loading; only their true or false
  // counts.
  CZNQString dropped;
  double min = 0, max = 0, step = 0, value = 0;
  int n = 0, nm = 0, np = 0;
  switch (kind) {
    case vtDiscrete: {
      std::vector<double> list;
      if (!loader.Check(node.GetDoubleVector(L"Values", list))) return {};
      // The constructor does not check its list, so the limits of SetValues are applied here,
      // before the list is moved from.
      if (!loader.CheckValid(!list.empty() && list.size() <= static_cast<std::size_t>(kMaxVariationValues)))
        return {};
      return boost::make_shared<CVariationDiscrete>(znq_shared_array<double>(std::move(list)));
    }
    case vtMinMaxStep:
      if (!loader.Check(node.GetDouble(L"Min", min)) || !loader.Check(node.GetDouble(L"Max", max)) ||
          !loader.Check(node.GetDouble(L"Step", step)))
        return {};
      if (!loader.CheckValid(ValidateMinMaxStep(min, max, step, dropped))) return {};
      return boost::make_shared<CVariationMinMaxStep>(min, max, step);
    case vtMinMaxN:
      if (!loader.Check(node.GetDouble(L"Min", min)) || !loader.Check(node.GetDouble(L"Max", max)) ||
          !loader.Check(node.GetInt(L"N", n)))
        return {};
      if (!loader.CheckValid(ValidateMinMaxN(min, max, n, dropped))) return {};
      return boost::make_shared<CVariationMinMaxN>(min, max, n);
    case vtStepOut:
      if (!loader.Check(node.GetDouble(L"Value", value)) || !loader.Check(node.GetDouble(L"Step", step)) ||
          !loader.Check(node.GetInt(L"Nm", nm)) || !loader.Check(node.GetInt(L"Np", np)))
        return {};
      if (!loader.CheckValid(ValidateStepOut(value, nm, np, step, dropped))) return {};
      return boost::make_shared<CVariationStepOut>(value, step, nm, np);
    case vtMinMax:
      if (!loader.Check(node.GetDouble(L"Min", min)) || !loader.Check(node.GetDouble(L"Max", max))) return {};
      // Looser than ValidateMinMax: equal ends are accepted, because Save writes settings without
      // validating them and MakeVariation creates such ranges.
      if (!loader.CheckValid(min <= max)) return {};
      return boost::make_shared<CVariationMinMax>(min, max);
    case vtConst:
      if (!loader.Check(node.GetDouble(L"Value", value))) return {};
      return boost::make_shared<CVariationConst>(value);
    case vtVANTORMinMax: {
      // The resolution is saved as an int but read as a double, so a fractional number in the
      // settings is accepted and cut: 10.7 becomes 10.
      double baseline = 0, resolution = 0;
      if (!loader.Check(node.GetDouble(L"Min", min)) || !loader.Check(node.GetDouble(L"Max", max)) ||
          !loader.Check(node.GetDouble(L"baseline", baseline)) ||
          !loader.Check(node.GetDouble(L"resolution", resolution)))
        return {};
      // Truncated toward zero; a resolution that is no int at all is refused rather than converted.
      const double truncated = std::trunc(resolution);
      // This must precede the cast below, since converting a double outside the range of int is
      // undefined behaviour. The finite test catches NaN and infinities.
      if (!loader.CheckValid(std::isfinite(truncated) && truncated >= std::numeric_limits<int>::min() &&
                             truncated <= std::numeric_limits<int>::max()))
        return {};
      const int r = static_cast<int>(truncated);
      // Equal ends pass here, unlike in ValidateVANTORRange, so a variation made from one value
      // can be loaded again. The resolution is tested after truncation: 2.9 becomes 2 and is
      // refused.
      if (!loader.CheckValid(min <= max && min <= baseline && baseline <= max && r > 2)) return {};
      return boost::make_shared<CVariationVANTORMinMax>(min, max, baseline, r);
    }
    default:
      return {};
  }
}
