// Numeric parameters: the value test of every value kind (integers of either sign, NaN,
// infinities, out-of-range numbers), limits texts, rows and variation changes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model_test_support.h"
#include "study/model/module_strings.h"
#include "study/model/numeric_parameter.h"

using model_test::Length;
using Limits = CNumericParameter::Limits;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Feature and Parent are the same handle, so the shown name is "Power (Heater)". The value is not
// held against the limits on creation: many cases below keep the default 0 although their limits
// exclude it.
boost::shared_ptr<CNumericParameter> Make(const Limits& limits, double value = 0,
                                          int kind = vtConst) {
  CParameterDefinition def;
  def.Feature = model_test::MakeFeature(L"{F1}", L"Heater");
  def.Parent = def.Feature;
  def.Name = L"Power";
  return CNumericParameter::Create(def, Length(), limits, value, kind);
}

// A limit counts only when its bound is not NONE, so a case with an upper limit alone passes NONE
// and 0 for the lower one.
Limits L(CNumericParameter::Type kind, CNumericParameter::Bound lower = CNumericParameter::NONE,
         double lo = 0, CNumericParameter::Bound upper = CNumericParameter::NONE, double hi = 0) {
  return Limits{kind, lower, lo, upper, hi};
}

struct CheckCase {
  const char* what;
  Limits limits;
  double x;
  bool valid;
};

using N = CNumericParameter;

}  // namespace

TEST(CheckValue, Table) {
  // Integer limits are rounded to the nearest integer before the test: 2.4 becomes 2, so exclusive
  // refuses 2 and takes 3, and an inclusive 7.6 becomes 8 and takes 8. The tolerance for integers
  // is neither a fixed distance, since 2^-52 beside 1 passes but 1e-17 beside 0 does not, nor
  // 2^-52 times the number, which would let 5 + 2^-50 pass.
  const CheckCase cases[] = {
      {"bool 0", L(N::BOOLEAN), 0.0, true},
      {"bool 1", L(N::BOOLEAN), 1.0, true},
      {"bool 0.5", L(N::BOOLEAN), 0.5, false},
      {"bool 2", L(N::BOOLEAN), 2.0, false},
      {"bool NaN", L(N::BOOLEAN), kNaN, false},
      {"int 3", L(N::INTEGER), 3.0, true},
      {"int 3.0000001", L(N::INTEGER), 3.0000001, false},
      {"int 1e10 beyond int32", L(N::INTEGER), 1e10, false},
      {"int -1e10 beyond int32", L(N::INTEGER), -1e10, false},
      {"int largest int32", L(N::INTEGER), 2147483647.0, true},
      {"int smallest int32", L(N::INTEGER), -2147483648.0, true},
      {"int one past int32", L(N::INTEGER), 2147483648.0, false},
      {"int 1e-17 (n = 0, no distance allowed)", L(N::INTEGER), 1e-17, false},
      {"int -0.7", L(N::INTEGER), -0.7, false},
      {"int 1 + 2^-52", L(N::INTEGER), 1.0 + std::ldexp(1.0, -52), true},
      {"int 5 + 2^-50", L(N::INTEGER), 5.0 + std::ldexp(1.0, -50), false},
      {"int -1", L(N::INTEGER), -1.0, true},
      {"int -3", L(N::INTEGER), -3.0, true},
      {"int -1000000", L(N::INTEGER), -1e6, true},
      {"int -1 - 2^-52", L(N::INTEGER), -1.0 - std::ldexp(1.0, -52), true},
      {"int -2.5", L(N::INTEGER), -2.5, false},
      {"int NaN", L(N::INTEGER), kNaN, false},
      {"int +inf", L(N::INTEGER), kInf, false},
      {"int -inf", L(N::INTEGER), -kInf, false},
      {"int lower exclusive 2.4: 2", L(N::INTEGER, N::EXCLUSIVE, 2.4), 2, false},
      {"int lower exclusive 2.4: 3", L(N::INTEGER, N::EXCLUSIVE, 2.4), 3, true},
      {"int upper inclusive 7.6: 8", L(N::INTEGER, N::NONE, 0, N::INCLUSIVE, 7.6), 8, true},
      {"int upper inclusive 7.6: 9", L(N::INTEGER, N::NONE, 0, N::INCLUSIVE, 7.6), 9, false},
      {"int lower inclusive -2.4: -2", L(N::INTEGER, N::INCLUSIVE, -2.4), -2, true},
      {"int lower inclusive -2.4: -3", L(N::INTEGER, N::INCLUSIVE, -2.4), -3, false},
      {"int lower inclusive -5: -5", L(N::INTEGER, N::INCLUSIVE, -5), -5, true},
      {"int upper exclusive -5: -6", L(N::INTEGER, N::NONE, 0, N::EXCLUSIVE, -5), -6, true},
      {"int upper exclusive -5: -5", L(N::INTEGER, N::NONE, 0, N::EXCLUSIVE, -5), -5, false},
      {"int NaN limit refuses", L(N::INTEGER, N::INCLUSIVE, kNaN), 3, false},
      {"int infinite upper limit", L(N::INTEGER, N::NONE, 0, N::INCLUSIVE, kInf), 3, true},
      {"real lower inclusive 0: 0", L(N::REAL, N::INCLUSIVE, 0), 0, true},
      {"real lower inclusive 0: -1e-300", L(N::REAL, N::INCLUSIVE, 0), -1e-300, false},
      {"real lower exclusive 0: 0", L(N::REAL, N::EXCLUSIVE, 0), 0, false},
      {"real upper inclusive 1: 1", L(N::REAL, N::NONE, 0, N::INCLUSIVE, 1), 1, true},
      {"real upper exclusive 1: 1", L(N::REAL, N::NONE, 0, N::EXCLUSIVE, 1), 1, false},
      {"real no limits: -1e300", L(N::REAL), -1e300, true},
      {"real NaN without limits", L(N::REAL), kNaN, false},
      {"real NaN within bounds", L(N::REAL, N::INCLUSIVE, 0, N::INCLUSIVE, 1), kNaN, false},
      {"real +inf", L(N::REAL), kInf, false},
      {"real -inf below nothing", L(N::REAL, N::NONE, 0, N::INCLUSIVE, 1), -kInf, false},
      {"real NaN limit refuses", L(N::REAL, N::INCLUSIVE, kNaN), 1, false},
  };
  // Comparisons with NaN are false in C++, so a test that only looks for values outside the limits
  // would let NaN through. The table therefore has NaN both as value and as limit, and each must
  // be refused.
  for (const auto& c : cases) EXPECT_EQ(Make(c.limits)->CheckValue(c.x), c.valid) << c.what;
}

TEST(CheckValue, SuspendFlagAppliesToRealsOnly) {
  auto real = Make(L(N::REAL, N::INCLUSIVE, 0, N::INCLUSIVE, 1));
  auto integer = Make(L(N::INTEGER, N::INCLUSIVE, 0, N::INCLUSIVE, 1));
  // Both parameters get the same limits 0 to 1 and the same suspension, so the different answers
  // for 5 come from the value kind alone.
  real->SuspendLimitCheck();
  integer->SuspendLimitCheck();
  EXPECT_TRUE(real->CheckValue(5));
  EXPECT_FALSE(real->CheckValue(kNaN)) << "a suspended check still refuses what is no number";
  EXPECT_FALSE(integer->CheckValue(5));
  // Resuming brings the limits back unchanged, so 5 is refused again.
  real->ResumeLimitCheck();
  EXPECT_FALSE(real->CheckValue(5));
}

TEST(LimitsText, EveryKindAndBound) {
  // Integer limits appear rounded, -2.4 as -2 and -0.6 as -1, and are held within int32, so -1e12
  // reads -2147483648. In a range, exclusive ends move inwards: 2 and 10 give "from 3 to 9". A
  // single exclusive bound keeps its number and says "greater than" or "less than". A range of
  // reals reads the same for inclusive and exclusive ends. Booleans ignore their limits, and an
  // unknown kind gives an empty text.
  struct {
    Limits limits;
    const wchar_t* text;
  } cases[] = {
      {L(N::BOOLEAN, N::INCLUSIVE, 3), L"0 (off) or 1 (on)"},
      {L(N::INTEGER), L"Any integer"},
      {L(N::INTEGER, N::INCLUSIVE, 2.4), L"An integer of at least 2"},
      {L(N::INTEGER, N::EXCLUSIVE, 2.4), L"An integer greater than 2"},
      {L(N::INTEGER, N::NONE, 0, N::INCLUSIVE, 7.6), L"An integer of at most 8"},
      {L(N::INTEGER, N::NONE, 0, N::EXCLUSIVE, 7.6), L"An integer less than 8"},
      {L(N::INTEGER, N::EXCLUSIVE, 2, N::EXCLUSIVE, 10), L"An integer from 3 to 9"},
      {L(N::INTEGER, N::INCLUSIVE, 2, N::INCLUSIVE, 10), L"An integer from 2 to 10"},
      {L(N::INTEGER, N::INCLUSIVE, -2.4, N::INCLUSIVE, -0.6), L"An integer from -2 to -1"},
      {L(N::INTEGER, N::INCLUSIVE, -1e12), L"An integer of at least -2147483648"},
      {L(N::REAL), L"Any number"},
      {L(N::REAL, N::INCLUSIVE, 0.5), L"A number of at least 0.5000"},
      {L(N::REAL, N::EXCLUSIVE, 0.5), L"A number greater than 0.5000"},
      {L(N::REAL, N::NONE, 0, N::INCLUSIVE, 2), L"A number of at most 2.0000"},
      {L(N::REAL, N::NONE, 0, N::EXCLUSIVE, 2), L"A number less than 2.0000"},
      {L(N::REAL, N::INCLUSIVE, 0.5, N::EXCLUSIVE, 2), L"A number from 0.5000 to 2.0000"},
      {L(static_cast<N::Type>(7)), L""},
  };
  for (const auto& c : cases) EXPECT_EQ(Make(c.limits)->GetLimitsText().str(), c.text);
}

TEST(NumericParameter, RowTextsOfRangesAndLists) {
  auto minMax = Make(L(N::REAL), 1, vtMinMax);
  CZNQString message;
  // Make was asked for vtMinMax, so the variation is a CVariationMinMax and the cast succeeds. The
  // row below shows these settings, hence ASSERT.
  ASSERT_TRUE(
      boost::dynamic_pointer_cast<CVariationMinMax>(minMax->GetVariation())->SetSettings(1, 5, message));
  VaristadParameterRow row;
  minMax->GetListRow(row);
  EXPECT_EQ(row.values.str(), L"1.0000 < value < 5.0000");
  // The current value carries its unit, while the range text above has bare numbers.
  EXPECT_EQ(row.value.str(), L"1.0000 m");
  EXPECT_EQ(row.name.str(), L"Power (Heater)");
  EXPECT_EQ(row.variationKind, vtMinMax);
  EXPECT_EQ(row.valueCount, 2);

  auto list = Make(L(N::REAL), 1, vtDiscrete);
  boost::dynamic_pointer_cast<CVariationDiscrete>(list->GetVariation())->SetValues({1, 2, 3});
  // The list still has three values and the row still shows them; only the count changes to 0.
  list->IsSubParam = true;
  // Reuses the row filled from minMax, so its old range text and its count of 2 must both be
  // overwritten.
  list->GetListRow(row);
  EXPECT_EQ(row.values.str(), L"1.0000, 2.0000, 3.0000");
  EXPECT_EQ(row.valueCount, 0) << "a member of a group counts no values of its own";
}

TEST(NumericParameter, ChangingToADiscreteListKeepsTheValidValues) {
  // The current value 1 would itself be valid within 0..3, yet it does not join the list below: it
  // is used only when no value of the old variation survives.
  auto p = Make(L(N::INTEGER, N::INCLUSIVE, 0, N::INCLUSIVE, 3), 1, vtMinMaxStep);
  CZNQString message;
  ASSERT_TRUE(
      boost::dynamic_pointer_cast<CVariationMinMaxStep>(p->GetVariation())->SetSettings(-1, 5, 1.5, message));
  p->ChangeVariationKind(vtDiscrete);
  const auto values = p->GetVariation()->GetValues();
  ASSERT_EQ(values.size(), 1u);  // -1, 0.5, 2, 3.5, 5: only 2 is an integer within 0..3
  EXPECT_EQ(values[0], 2.0);

  auto none = Make(L(N::INTEGER), 7, vtMinMax);
  // Both ends, 0.5 and 1.5, fail the integer test, so nothing can be carried over and the list is
  // made from the current value 7.
  boost::dynamic_pointer_cast<CVariationMinMax>(none->GetVariation())->SetSettings(0.5, 1.5, message);
  none->ChangeVariationKind(vtDiscrete);
  ASSERT_EQ(none->GetVariation()->GetValues().size(), 1u);
  EXPECT_EQ(none->GetVariation()->GetValues()[0], 7.0) << "no valid value: the list holds the current value";
}

TEST(NumericParameter, UnownedParameterThrowsWhereItHandsOutItself) {
  CParameterDefinition def;
  // Built on the stack and not through Create, so no shared_ptr owns it. The calls below need a
  // pointer to the parameter itself and throw rather than return an object with an empty
  // reference.
  CNumericParameter stray(def, Length(), Limits(), 1.0, MakeVariation(vtConst, 1.0));
  EXPECT_THROW(stray.CreateValue(), boost::bad_weak_ptr);
  EXPECT_THROW(stray.GetValues(), boost::bad_weak_ptr);
  EXPECT_THROW(stray.CreateEditFlyout(nullptr), boost::bad_weak_ptr);
}

TEST(NumericParameter, NameWithUnits) {
  auto length = Make(L(N::REAL));
  // The name is followed by the owner in round brackets and the unit in square ones.
  EXPECT_EQ(length->GetNameWithUnits().str(), L"Power (Heater) [m]");
  CParameterDefinition def;
  def.Feature = model_test::MakeFeature(L"{F}", L"F");
  // The Parent is present but nameless: it still takes precedence over the Feature, so the
  // bracketed owner disappears instead of becoming "(F)".
  def.Parent = model_test::MakeFeature(L"{P}", L"");
  def.Name = L"Count";
  auto plain =
      CNumericParameter::Create(def, CNumber(znq_units::kind_number, model_test::Units()), Limits(), 0, 5);
  // A plain number has no unit, and the square brackets stay with a blank between them.
  EXPECT_EQ(plain->GetNameWithUnits().str(), L"Count [ ]")
      << "a Parent with an empty name hides the Feature's";
}
