// Numeric parameters: the value test, limit texts, variation changes and the record.
#include "study/model/numeric_parameter.h"

#include <cmath>
#include <limits>

#include <boost/make_shared.hpp>

#include "fileio/project_settings.h"
#include "study/model/module_strings.h"
#include "study/model/study_context.h"

namespace {

// Largest distance of an integer value from its integer, relative to the integer (at most 1).
constexpr double kIntegerTolerance = 4.440892098500626e-16;  // 2^-51

// An integer limit: rounded half up (so -2.4 gives -2 and 7.6 gives 8), kept as a double so
// that limits beyond the int range and infinite ones compare correctly.
double IntegerLimit(double limit) { return std::floor(limit + 0.5); }

// The same as an int for texts, held inside the int range.
int IntegerLimitText(double limit) {
  const double l = IntegerLimit(limit);
  // NaN has to be caught first: it fails both range comparisons below and would reach the cast,
  // which is undefined for it. The clamps protect the cast in the same way, so a limit of 3e9
  // gives 2147483647.
  if (std::isnan(l)) return 0;
  if (l <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (l >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(l);
}

// Bound tests written so that a NaN on either side refuses.
bool PassesLower(CNumericParameter::Bound bound, double limit, double x) {
  switch (bound) {
    case CNumericParameter::INCLUSIVE:
      return x >= limit;
    case CNumericParameter::EXCLUSIVE:
      return x > limit;
    default:
      // NONE ends up here without looking at the limit, so a NaN limit refuses values only when
      // its bound is in use.
      return true;
  }
}
bool PassesUpper(CNumericParameter::Bound bound, double limit, double x) {
  switch (bound) {
    case CNumericParameter::INCLUSIVE:
      return x <= limit;
    case CNumericParameter::EXCLUSIVE:
      return x < limit;
    default:
      return true;
  }
}

CZNQString Text(int id) { return LoadModuleString(id); }

}  // namespace

CNumericParameter::CNumericParameter(const CParameterDefinition& def, const CNumber& number,
                                     const Limits& limits, double value,
                                     boost::shared_ptr<CVariation> variation)
    : CParameter(def), CNumber(number), m_value(value), m_variation(std::move(variation)), m_limits(limits) {}

// Builds the parameter without a variation and lets ChangeVariationKind make the default one from
// the value already stored. With no earlier variation there are no old values to carry over, even
// for vtDiscrete.
boost::shared_ptr<CNumericParameter> CNumericParameter::Create(const CParameterDefinition& def,
                                                               const CNumber& number, const Limits& limits,
                                                               double value, int variationKind) {
  auto parameter = boost::make_shared<CNumericParameter>(def, number, limits, value, nullptr);
  parameter->ChangeVariationKind(variationKind);
  return parameter;
}

// Decides for typed text in Value::SetFromText and for the old values that ChangeVariationKind
// carries over. A value kind outside the enum is not restricted.
bool CNumericParameter::CheckValue(double x) const {
  switch (m_limits.valueKind) {
    case BOOLEAN:
      return x == 0.0 || x == 1.0;
    case INTEGER: {
      if (!std::isfinite(x)) return false;
      const double n = std::round(x);
      // The int range applies even when no bound is set, so 3e9 is refused for an unlimited
      // integer parameter.
      if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return false;
      // The factor is 0 for n = 0 and 1 for every other integer, so zero must be exact while other
      // integers may be off by up to 2^-51. 3 + 2^-51 passes as 3, but around 5 neighbouring
      // doubles are 2^-50 apart, so 5 itself must be exact.
      if (std::fabs(x - n) > kIntegerTolerance * std::min(std::fabs(n), 1.0)) return false;
      // Compares the rounded value with rounded limits, which keeps the test in step with the
      // integers shown by GetLimitsText. An inclusive lower limit of 2.4 becomes 2 and admits 2;
      // an exclusive one of 2.5 becomes 3, so 4 is the first value admitted.
      return PassesLower(m_limits.lowerBound, IntegerLimit(m_limits.lowerLimit), n) &&
             PassesUpper(m_limits.upperBound, IntegerLimit(m_limits.upperLimit), n);
    }
    case REAL:
      if (!std::isfinite(x)) return false;
      // Suspension lifts the limits of real values but not the finiteness test above. Boolean and
      // integer values are tested as usual while it is on.
      if (m_suspendLimitCheck) return true;
      return PassesLower(m_limits.lowerBound, m_limits.lowerLimit, x) &&
             PassesUpper(m_limits.upperBound, m_limits.upperLimit, x);
    default:
      return true;
  }
}

// Picks a module string by value kind and by which bounds are in use. Integer limits are shown as
// plain numbers, while real ones go through the converter and appear in display units without the
// unit text.
CZNQString CNumericParameter::GetLimitsText() const {
  CZNQString text;
  const Bound lower = m_limits.lowerBound;
  const Bound upper = m_limits.upperBound;
  switch (m_limits.valueKind) {
    case BOOLEAN:
      return Text(study_strings::kLimitsBoolean);
    case INTEGER: {
      const int lo = IntegerLimitText(m_limits.lowerLimit);
      const int hi = IntegerLimitText(m_limits.upperLimit);
      if (lower == NONE && upper == NONE) return Text(study_strings::kLimitsInteger);
      if (upper == NONE)
        return text.Format(
            Text(lower == INCLUSIVE ? study_strings::kLimitsIntegerMin : study_strings::kLimitsIntegerAbove)
                .c_str(),
            lo);
      if (lower == NONE)
        return text.Format(
            Text(upper == INCLUSIVE ? study_strings::kLimitsIntegerMax : study_strings::kLimitsIntegerBelow)
                .c_str(),
            hi);
      // The range text names the first and last admitted integers, so exclusive limits move inward
      // by one: exclusive 2 and 8 read as 3 and 7. The step is done in long long because it could
      // overflow an int at the ends of its range. One-sided texts keep the limit and choose an
      // "above" or "below" wording instead.
      const long long first = static_cast<long long>(lo) + (lower == EXCLUSIVE ? 1 : 0);
      const long long last = static_cast<long long>(hi) - (upper == EXCLUSIVE ? 1 : 0);
      return text.Format(Text(study_strings::kLimitsIntegerRange).c_str(), static_cast<int>(first),
                         static_cast<int>(last));
    }
    case REAL: {
      CZNQString lo, hi;
      FormatValue(m_limits.lowerLimit, false, lo);
      FormatValue(m_limits.upperLimit, false, hi);
      if (lower == NONE && upper == NONE) return Text(study_strings::kLimitsReal);
      if (upper == NONE)
        return text.Format(
            Text(lower == INCLUSIVE ? study_strings::kLimitsRealMin : study_strings::kLimitsRealAbove)
                .c_str(),
            lo.c_str());
      if (lower == NONE)
        return text.Format(
            Text(upper == INCLUSIVE ? study_strings::kLimitsRealMax : study_strings::kLimitsRealBelow)
                .c_str(),
            hi.c_str());
      return text.Format(Text(study_strings::kLimitsRealRange).c_str(), lo.c_str(), hi.c_str());
    }
    default:
      return {};
  }
}

CZNQString CNumericParameter::GetValuesText() {
  if (!m_variation) return {};
  const znq_shared_array<double> values = m_variation->GetValues();
  const int kind = m_variation->GetKind();
  CZNQString text;
  // Range kinds show their first two values around the placeholder, as in "1 < value < 5"; fewer
  // than two give an empty text. Other kinds list all values separated by commas.
  if (kind == vtMinMax || kind == vtVANTORMinMax) {
    if (values.size() < 2) return {};
    CZNQString first, second;
    FormatValue(values[0], false, first);
    FormatValue(values[1], false, second);
    return first + L" < " + Text(study_strings::kValuePlaceholder) + L" < " + second;
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    CZNQString one;
    FormatValue(values[i], false, one);
    if (i) text += L", ";
    text += one;
  }
  return text;
}

void CNumericParameter::GetListRow(VaristadParameterRow& row) {
  row.name = GetDisplayName();
  row.value = GetValueText();
  row.variationKind = GetVariationKind();
  // A sub-parameter reports a count of 0 here, though its values text is still filled in.
  row.valueCount = IsSubParam ? 0 : GetValueCount();
  row.values = GetValuesText();
  FillCommonRow(row);
}

void CNumericParameter::GetNameAndUnits(ParameterNameAndUnits& out) const {
  out.name = GetDisplayName();
  // Cleared first because GetUnitsText can fail and leave the caller's old text in place. hasUnits
  // is set regardless, so GetNameWithUnits then shows empty brackets.
  out.units.clear();
  GetUnitsText(out.units);
  out.hasUnits = true;
  out.present = IsPresent();
}

// The parameter must already be owned by a shared pointer, or shared_from_this throws. The new
// value keeps just a weak reference, so it does not prolong the parameter's life.
ParamValuePtr CNumericParameter::CreateValue() {
  return boost::make_shared<Value>(m_value, shared_from_this());
}

void CNumericParameter::AssignValue(const ParamValuePtr& value) {
  // The cast yields null for an empty pointer and for a non-numeric value, and m_value then stays
  // as it was. The number is not run through CheckValue, and the variation is not rebuilt around
  // it.
  if (const auto* numeric = dynamic_cast<const CNumericParamValue*>(value.get()))
    m_value = numeric->GetDouble();
}

ParamValueArray CNumericParameter::GetValues() {
  // Taken before the variation is tested, so an unowned parameter throws here even if it has no
  // values to return.
  const boost::shared_ptr<CNumericParameter> self = shared_from_this();
  ParamValueArray result;
  if (!m_variation) return result;
  const znq_shared_array<double> values = m_variation->GetValues();
  result.reserve(values.size());
  for (double v : values) result.push_back(boost::make_shared<Value>(v, self));
  return result;
}

int CNumericParameter::GetVariationKind() const {
  return m_variation ? m_variation->GetKind() : vtConst;
}

void CNumericParameter::ChangeVariationKind(int kind) {
  znq_shared_array<double> kept;
  // The old values must be collected before m_variation is overwritten, since they come from the
  // variation being replaced.
  if (kind == vtDiscrete && m_variation) {
    for (double v : m_variation->GetValues())
      if (CheckValue(v)) kept.push_back(v);
  }
  m_variation = MakeVariation(static_cast<VaristadVariationType>(kind), m_value);
  // The list can be non-empty only for vtDiscrete, which is what the unchecked cast relies on. If
  // no old value passed, the default variation stays as made.
  if (!kept.empty()) static_cast<CVariationDiscrete&>(*m_variation).SetValues(kept);
}

boost::shared_ptr<CVariation> CNumericParameter::CloneVariation() const {
  return m_variation ? m_variation->Clone() : boost::shared_ptr<CVariation>();
}

// Stores the pointer itself, so the caller and the parameter share one variation; CloneVariation
// gives an independent one. An empty pointer keeps the current variation.
void CNumericParameter::SetVariation(const boost::shared_ptr<CVariation>& variation) {
  if (variation) m_variation = variation;
}

CEditParamFlyoutDlg* CNumericParameter::CreateEditFlyout(CParametricStudyDlg* dialog) {
  boost::shared_ptr<CParameter> self = shared_from_this();
  return m_variation ? m_variation->CreateEditFlyout(dialog, self) : nullptr;
}

int CNumericParameter::GetValueCount() {
  return m_variation ? static_cast<int>(m_variation->GetValues().size()) : 0;
}

CZNQString CNumericParameter::GetValueText() const {
  CZNQString text;
  FormatValue(m_value, true, text);
  return text;
}

// Writes into node step by step, so a false result can leave it partly filled. A parameter without
// a variation cannot be saved.
bool CNumericParameter::SaveParameter(CStudySaver& saver, CZNQProjectSettings& node) {
  if (!CParameter::SaveParameter(saver, node)) return false;
  SaveUnits(saver, node);
  if (!m_variation) return false;
  CZNQProjectSettings variation;
  if (!m_variation->Save(saver, variation)) return false;
  node.SetChildAt(L"Variation", variation, 0);
  node.SetDoubleValue(L"Value", m_value);
  node.SetEnumValue(L"ValueType", m_limits.valueKind);
  // Unused bounds are left out, and LoadBound reads a missing key as NONE. Boolean parameters have
  // no stored bounds, and the loader does not look for them.
  if (m_limits.valueKind != BOOLEAN) {
    if (m_limits.lowerBound != NONE) {
      node.SetEnumValue(L"MinBound", m_limits.lowerBound);
      node.SetDoubleValue(L"MinBoundValue", m_limits.lowerLimit);
    }
    if (m_limits.upperBound != NONE) {
      node.SetEnumValue(L"MaxBound", m_limits.upperBound);
      node.SetDoubleValue(L"MaxBoundValue", m_limits.upperLimit);
    }
  }
  return true;
}

namespace {

// One stored bound: a kind of 1 or 2 and a limit that is a number; anything else leaves it unused.
void LoadBound(CStudyLoader& loader, const CZNQProjectSettings& node, const wchar_t* boundKey,
               const wchar_t* valueKey, CNumericParameter::Bound& bound, double& limit) {
  int kind = 0;
  // Returns without reporting to the loader, because a missing key is the normal record of an
  // unused bound.
  if (!node.GetInt(boundKey, kind)) return;
  if (!loader.CheckValid(kind == CNumericParameter::INCLUSIVE || kind == CNumericParameter::EXCLUSIVE))
    return;
  double value = 0;
  if (!loader.Check(node.GetDouble(valueKey, value))) return;
  if (!loader.CheckValid(!std::isnan(value))) return;
  // Bound and limit are set together after every check has passed, so a damaged entry leaves both
  // at their defaults.
  bound = static_cast<CNumericParameter::Bound>(kind);
  limit = value;
}

}  // namespace

// Definition, units, variation and value are required, and failure of any one gives an empty
// pointer. The value kind and bounds are optional: without them the parameter is real and
// unlimited.
boost::shared_ptr<CParameter> LoadNumericParameter(CStudyLoader& loader, const CZNQProjectSettings& node) {
  CParameterDefinition def;
  if (!loader.LoadParameterDefinition(node, def)) return {};
  CNumber number;
  if (!loader.LoadNumberUnits(node, number)) return {};
  CZNQProjectSettings variationNode;
  if (!loader.Check(node.GetChild(L"Variation", variationNode, 0))) return {};
  auto variation = LoadVariation(loader, variationNode);
  if (!loader.CheckWarning(static_cast<bool>(variation))) return {};
  double value = 0;
  if (!loader.Check(node.GetDouble(L"Value", value))) return {};
  CNumericParameter::Limits limits;
  int kind = 0;
  if (loader.Check(node.GetInt(L"ValueType", kind))) {
    // An unknown kind is treated as real and its bounds are still read, so a stored 7 becomes
    // REAL.
    if (kind < CNumericParameter::BOOLEAN || kind > CNumericParameter::REAL) kind = CNumericParameter::REAL;
    if (kind != CNumericParameter::BOOLEAN) {
      LoadBound(loader, node, L"MinBound", L"MinBoundValue", limits.lowerBound, limits.lowerLimit);
      LoadBound(loader, node, L"MaxBound", L"MaxBoundValue", limits.upperBound, limits.upperLimit);
    }
    limits.valueKind = static_cast<CNumericParameter::Type>(kind);
  }
  // Uses the constructor rather than Create, which would replace the loaded variation with a
  // default one.
  return boost::make_shared<CNumericParameter>(def, number, limits, value, variation);
}

// ---------------------------------------------------------------- values

boost::shared_ptr<CParamValue> CNumericParameter::Value::Clone() const {
  return boost::make_shared<Value>(m_value, m_parameter);
}

// The tolerance is absolute and strict: 1 and 1 - 2^-53 are equal, 1 and 1 + 2^-52 are not. From 2
// upward neighbouring doubles are further apart than this, so numbers must match exactly. The
// owning parameter is not compared.
bool CNumericParameter::Value::IsEqual(const CParamValue& other) const {
  const auto* o = dynamic_cast<const CNumericParamValue*>(&other);
  return o && std::fabs(m_value - o->GetDouble()) < 2.220446049250313e-16;
}

bool CNumericParameter::Value::IsLess(const CParamValue& other) const {
  const auto* o = dynamic_cast<const CNumericParamValue*>(&other);
  return o && m_value < o->GetDouble();
}

// Copies just the number; this value stays attached to its own parameter, and that parameter's
// limits are not applied.
bool CNumericParameter::Value::Assign(const CParamValue& other) {
  const auto* o = dynamic_cast<const CNumericParamValue*>(&other);
  if (!o) return false;
  m_value = o->GetDouble();
  return true;
}

CZNQString CNumericParameter::Value::GetText(bool withUnits) const {
  CZNQString text;
  if (const auto parameter = m_parameter.lock()) parameter->FormatValue(m_value, withUnits, text);
  return text;
}

// Bypasses the converter, so it gives the base-unit number and works after the parameter is gone.
// The format keeps six significant digits: 1234567 becomes 1.23457e+06.
CZNQString CNumericParameter::Value::GetRawText() const {
  CZNQString text;
  return text.Format(L"%lg", m_value);
}

void CNumericParameter::Value::GetChoices(bool& hasChoices, znq_shared_array<CZNQString>&) const {
  hasChoices = false;
}

// Parses, then checks, then stores, so refused input leaves both the number and the caller's text
// unchanged. Accepted text is replaced by the formatted value without units.
bool CNumericParameter::Value::SetFromText(CZNQString& text) {
  const auto parameter = m_parameter.lock();
  if (!parameter) return false;
  double number = 0;
  if (!parameter->ParseValue(text.c_str(), number)) return false;
  if (!parameter->CheckValue(number)) return false;
  m_value = number;
  CZNQString formatted;
  parameter->FormatValue(number, false, formatted);
  text = formatted;
  return true;
}

CZNQString CNumericParameter::Value::GetHintText() const {
  const auto parameter = m_parameter.lock();
  return parameter ? parameter->GetLimitsText() : CZNQString();
}

bool CNumericParameter::Value::Save(CStudySaver&, CZNQProjectSettings& node) const {
  node.SetDoubleValue(L"Value", m_value);
  return true;
}

// Reads into a local first, so a failed load keeps the old number.
bool CNumericParameter::Value::Load(CStudyLoader& loader, const CZNQProjectSettings& node) {
  double value = 0;
  if (!loader.Check(node.GetDouble(L"Value", value))) return false;
  m_value = value;
  return true;
}
