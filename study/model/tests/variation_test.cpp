// Variations: validators and their texts, the values of every kind (min/max/N against a
// committed numpy.linspace fixture), the cap on generated values, equality, caching and
// the saved keys read back through the settings tree and its text file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

#include <boost/make_shared.hpp>

#include "model_test_support.h"
#include "study/model/edit_flyouts.h"
#include "study/model/module_strings.h"
#include "study/model/variation.h"

namespace {

std::vector<double> Values(CVariation& v) {
  const auto values = v.GetValues();
  return std::vector<double>(values.begin(), values.end());
}

CZNQString Text(int id) { return LoadModuleString(id); }

CZNQString MustBePositive() {
  CZNQString t;
  return t.Format(Text(study_strings::kMustBePositive).c_str(), Text(study_strings::kTheStep).c_str());
}

CZNQString AtLeastOne() {
  CZNQString t;
  return t.Format(Text(study_strings::kLimitsIntegerMin).c_str(), 1);
}

CZNQString TooMany() {
  CZNQString t;
  return t.Format(Text(study_strings::kTooManyValues).c_str(), kMaxVariationValues);
}

}  // namespace

TEST(Validators, MessagesAndResults) {
  struct Case {
    const char* what;
    bool result;
    CZNQString message;
    std::function<bool(CZNQString&)> run;
  };
  const Case cases[] = {
      {"N 1 with a range", true, Text(study_strings::kOnlyMinimumUsed),
       [](CZNQString& m) { return ValidateMinMaxN(0, 10, 1, m); }},
      {"N 0", false, AtLeastOne(), [](CZNQString& m) { return ValidateMinMaxN(0, 10, 0, m); }},
      {"N 1 empty range", true, Text(study_strings::kEmptyRange),
       [](CZNQString& m) { return ValidateMinMaxN(3, 3, 1, m); }},
      {"N 3 empty range", false, Text(study_strings::kEmptyRange),
       [](CZNQString& m) { return ValidateMinMaxN(3, 3, 3, m); }},
      {"N 5", true, L"", [](CZNQString& m) { return ValidateMinMaxN(0, 1, 5, m); }},
      {"N at the cap", true, L"",
       [](CZNQString& m) { return ValidateMinMaxN(0, 1, kMaxVariationValues, m); }},
      {"N past the cap", false, TooMany(),
       [](CZNQString& m) { return ValidateMinMaxN(0, 1, kMaxVariationValues + 1, m); }},
      {"N 2^31-1", false, TooMany(), [](CZNQString& m) { return ValidateMinMaxN(0, 1, 2147483647, m); }},
      {"step single value", true, L"", [](CZNQString& m) { return ValidateMinMaxStep(1, 1, 0, m); }},
      {"step 0 with a range", false, MustBePositive(),
       [](CZNQString& m) { return ValidateMinMaxStep(0, 1, 0, m); }},
      {"step negative", false, MustBePositive(),
       [](CZNQString& m) { return ValidateMinMaxStep(0, 1, -1, m); }},
      {"step min above max", false, Text(study_strings::kMinAboveMax),
       [](CZNQString& m) { return ValidateMinMaxStep(2, 1, 0.5, m); }},
      {"step tiny", false, TooMany(), [](CZNQString& m) { return ValidateMinMaxStep(0, 1, 1e-300, m); }},
      {"step just within the cap", true, L"",
       [](CZNQString& m) { return ValidateMinMaxStep(0, 1, 1.0 / 50000, m); }},
      {"step NaN", false, TooMany(), [](CZNQString& m) { return ValidateMinMaxStep(0, 1, std::nan(""), m); }},
      {"step infinite max", false, TooMany(),
       [](CZNQString& m) { return ValidateMinMaxStep(0, HUGE_VAL, 1, m); }},
      {"step-out single", true, L"", [](CZNQString& m) { return ValidateStepOut(5, 0, 0, 0, m); }},
      {"step-out step without counts", false, Text(study_strings::kStepOutNeedsCount),
       [](CZNQString& m) { return ValidateStepOut(5, 0, 0, 1, m); }},
      {"step-out counts without step", false, MustBePositive(),
       [](CZNQString& m) { return ValidateStepOut(5, 1, 0, 0, m); }},
      {"step-out negative step", false, L"", [](CZNQString& m) { return ValidateStepOut(5, 2, 1, -1, m); }},
      {"step-out negative count", false, L"", [](CZNQString& m) { return ValidateStepOut(5, -2, 1, 1, m); }},
      {"step-out past the cap", false, TooMany(),
       [](CZNQString& m) { return ValidateStepOut(5, 2147483647, 2147483647, 1, m); }},
      {"min-max", true, L"", [](CZNQString& m) { return ValidateMinMax(0, 1, m); }},
      {"min-max equal", false, Text(study_strings::kEmptyRange),
       [](CZNQString& m) { return ValidateMinMax(1, 1, m); }},
      {"engine range", true, L"", [](CZNQString& m) { return ValidateVANTORRange(0, 10, 10, 3, m); }},
      {"engine baseline outside", false, Text(study_strings::kBaselineOutside),
       [](CZNQString& m) { return ValidateVANTORRange(0, 10, 11, 3, m); }},
      {"engine resolution 2", false, Text(study_strings::kResolutionTooSmall),
       [](CZNQString& m) { return ValidateVANTORRange(0, 10, 5, 2, m); }},
      {"engine empty range", false, Text(study_strings::kEmptyRange),
       [](CZNQString& m) { return ValidateVANTORRange(3, 3, 3, 101, m); }},
  };
  for (const auto& c : cases) {
    CZNQString message;
    EXPECT_EQ(c.run(message), c.result) << c.what;
    EXPECT_EQ(message.str(), c.message.str()) << c.what;
  }
}

TEST(Generation, ValuesOfEveryKind) {
  struct Case {
    const char* what;
    boost::shared_ptr<CVariation> variation;
    std::vector<double> values;
  };
  const Case cases[] = {
      {"const", boost::make_shared<CVariationConst>(2.5), {2.5}},
      {"discrete keeps order and duplicates",
       boost::make_shared<CVariationDiscrete>(znq_shared_array<double>{3, 1, 3}),
       {3, 1, 3}},
      {"min-max", boost::make_shared<CVariationMinMax>(3, 3), {3, 3}},
      {"min-max reversed", boost::make_shared<CVariationMinMax>(5, 1), {5, 1}},
      {"engine range", boost::make_shared<CVariationVANTORMinMax>(0, 10, 5, 101), {0, 10, 5, 101}},
      {"N 3", boost::make_shared<CVariationMinMaxN>(0, 1, 3), {0, 0.5, 1}},
      {"N 2", boost::make_shared<CVariationMinMaxN>(0, 1, 2), {0, 1}},
      {"N 1", boost::make_shared<CVariationMinMaxN>(0, 1, 1), {0}},
      {"N 4", boost::make_shared<CVariationMinMaxN>(0, 1, 4), {0, 1 * (1.0 / 3), 2 * (1.0 / 3), 1}},
      {"N 0 (refused) gives both ends", boost::make_shared<CVariationMinMaxN>(0, 1, 0), {0, 1}},
      {"step 0.3", boost::make_shared<CVariationMinMaxStep>(0, 1, 0.3), {0, 0.3, 0.6, 3 * 0.3 + 0, 1}},
      {"step 1", boost::make_shared<CVariationMinMaxStep>(0, 1, 1), {0, 1}},
      {"step single", boost::make_shared<CVariationMinMaxStep>(5, 5, 0), {5}},
      {"step-out", boost::make_shared<CVariationStepOut>(10, 2, 2, 1), {6, 8, 10, 12}},
      {"step-out single", boost::make_shared<CVariationStepOut>(10, 0, 0, 0), {10}},
  };
  for (const auto& c : cases) EXPECT_EQ(Values(*c.variation), c.values) << c.what;

  CVariationMinMaxStep tenth(0, 1, 0.1);
  const auto v = Values(tenth);
  ASSERT_EQ(v.size(), 11u);
  EXPECT_EQ(v[3], 3 * 0.1 + 0);
  EXPECT_NE(v[3], 0.3);
  EXPECT_EQ(v.back(), 1.0);
}

TEST(Generation, MinMaxNMatchesNumpyLinspace) {
  std::ifstream in(std::string(TARNWELL_TEST_DATA_DIR) + "/linspace_fixture.txt");
  ASSERT_TRUE(in) << "fixture missing";
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string lo, hi, text;
    int n = 0;
    fields >> lo >> hi >> n;
    CVariationMinMaxN variation(std::strtod(lo.c_str(), nullptr), std::strtod(hi.c_str(), nullptr), n);
    const auto values = Values(variation);
    ASSERT_EQ(values.size(), static_cast<std::size_t>(n)) << line.substr(0, 60);
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(fields >> text);
      EXPECT_EQ(values[i], std::strtod(text.c_str(), nullptr))
          << "case " << lo << " " << hi << " " << n << " at " << i;
    }
    ++cases;
  }
  EXPECT_GE(cases, 10);
}

TEST(Generation, SettingsPastTheCapGiveNoValuesInsteadOfBillions) {
  // Built directly, bypassing the setters' validation, as a damaged caller could.
  EXPECT_TRUE(Values(*boost::make_shared<CVariationMinMaxN>(0, 1, 2147483647)).empty());
  EXPECT_TRUE(Values(*boost::make_shared<CVariationMinMaxStep>(0, 1, 1e-300)).empty());
  EXPECT_TRUE(Values(*boost::make_shared<CVariationMinMaxStep>(0, 1, 0)).empty())
      << "a zero step never ends by itself";
  EXPECT_TRUE(
      Values(*boost::make_shared<CVariationStepOut>(0, 1, std::numeric_limits<int>::min(), 5)).empty());
  EXPECT_TRUE(Values(*boost::make_shared<CVariationStepOut>(0, 1, 2147483647, 2147483647)).empty());
  EXPECT_EQ(Values(*boost::make_shared<CVariationMinMaxN>(0, 1, kMaxVariationValues)).size(),
            static_cast<std::size_t>(kMaxVariationValues));
  CVariationDiscrete list(1.0);
  EXPECT_FALSE(list.SetValues(znq_shared_array<double>(kMaxVariationValues + 1, 0.0)));
  EXPECT_FALSE(list.SetValues({}));
  EXPECT_EQ(Values(list), std::vector<double>{1.0});
}

TEST(Generation, IsDefinitelyLess) {
  EXPECT_FALSE(IsDefinitelyLess(0.9999999999999999, 1, kMinMaxStepTolerance));
  EXPECT_TRUE(IsDefinitelyLess(0.999, 1, kMinMaxStepTolerance));
  EXPECT_TRUE(IsDefinitelyLess(0, 3e-15, kMinMaxStepTolerance)) << "absolute below magnitude 1";
  EXPECT_FALSE(IsDefinitelyLess(1e6, 1e6 + 1e-9, kMinMaxStepTolerance)) << "relative above magnitude 1";
}

TEST(Generation, CacheIsSharedAndRenewedAfterAChange) {
  CVariationMinMax v(0, 1);
  const znq_shared_array<double> before = v.GetValues();
  EXPECT_TRUE(before.shares_with(v.GetValues())) << "handing out the values copies nothing";
  CZNQString message;
  ASSERT_TRUE(v.SetSettings(2, 3, message));
  EXPECT_EQ(Values(v), (std::vector<double>{2, 3}));
  EXPECT_EQ(std::vector<double>(before.begin(), before.end()), (std::vector<double>{0, 1}));
  EXPECT_FALSE(v.SetSettings(4, 4, message));
  EXPECT_EQ(Values(v), (std::vector<double>{2, 3})) << "a refused setting changes nothing";
}

TEST(Variation, MakeVariationDefaults) {
  CZNQString message;
  auto minMax = MakeVariation(vtMinMax, 2.5);
  EXPECT_EQ(Values(*minMax), (std::vector<double>{2.5, 2.5}));
  EXPECT_FALSE(minMax->Validate(message));
  EXPECT_EQ(message.str(), Text(study_strings::kEmptyRange).str());
  message.clear();
  auto n = MakeVariation(vtMinMaxN, 4);
  EXPECT_TRUE(n->Validate(message));
  EXPECT_EQ(message.str(), Text(study_strings::kEmptyRange).str());
  EXPECT_EQ(Values(*MakeVariation(vtVANTORMinMax, 1)), (std::vector<double>{1, 1, 1, 101}));
  EXPECT_EQ(MakeVariation(static_cast<VaristadVariationType>(42), 1)->GetKind(), vtConst);
  for (int kind : {0, 1, 2, 3})
    EXPECT_EQ(Values(*MakeVariation(static_cast<VaristadVariationType>(kind), 7)), std::vector<double>{7});
}

TEST(Variation, EqualityAndClones) {
  auto a = boost::make_shared<CVariationMinMax>(1, 2);
  auto b = boost::make_shared<CVariationMinMaxN>(1, 2, 2);
  EXPECT_FALSE(a->IsEqual(b));
  EXPECT_TRUE(a->IsEqual(a->Clone()));
  auto shortList = boost::make_shared<CVariationDiscrete>(znq_shared_array<double>{1, 2});
  auto longList = boost::make_shared<CVariationDiscrete>(znq_shared_array<double>{1, 2, 3});
  EXPECT_FALSE(shortList->IsEqual(longList));
  EXPECT_FALSE(longList->IsEqual(shortList));
  EXPECT_TRUE(longList->IsEqual(longList->Clone()));
  EXPECT_FALSE(a->IsEqual(nullptr));
}

TEST(Variation, FlyoutsNeedAnOwner) {
  CVariationMinMax stray(0, 1);
  EXPECT_THROW(stray.CreateEditFlyout(nullptr, nullptr), boost::bad_weak_ptr);
  auto owned = boost::make_shared<CVariationStepOut>(1.0);
  EXPECT_EQ(owned->CreateEditFlyout(nullptr, nullptr), nullptr);  // no maker installed
}

TEST(VariationRecord, EveryKindRoundTripsThroughTheTreeAndItsFile) {
  model_test::TempDir dir;
  const boost::shared_ptr<CVariation> kinds[] = {
      boost::make_shared<CVariationDiscrete>(znq_shared_array<double>{0.1, -2, 1e300}),
      boost::make_shared<CVariationMinMaxStep>(0, 1, 0.1),
      boost::make_shared<CVariationMinMaxN>(-1, 1, 7),
      boost::make_shared<CVariationStepOut>(10, 0.25, 2, 3),
      boost::make_shared<CVariationMinMax>(0.1, 0.7),
      boost::make_shared<CVariationConst>(1.0 / 3),
      boost::make_shared<CVariationVANTORMinMax>(0, 10, 2.5, 55),
  };
  int i = 0;
  for (const auto& v : kinds) {
    CStudySaver saver;
    CZNQProjectSettings node, back;
    ASSERT_TRUE(v->Save(saver, node));
    int kind = -1;
    ASSERT_TRUE(node.GetInt(L"Class", kind));
    EXPECT_EQ(kind, v->GetKind());
    const auto file = dir.path() / ("variation" + std::to_string(i++) + ".xml");
    ASSERT_TRUE(model_test::ThroughFile(node, back, file));
    model_test::ExpectWellFormedXml(file);
    CStudyLoader loader;
    const auto loaded = LoadVariation(loader, back);
    ASSERT_TRUE(loaded) << "kind " << v->GetKind();
    EXPECT_TRUE(loaded->IsEqual(v)) << "kind " << v->GetKind();
    EXPECT_EQ(Values(*loaded), Values(*v));
  }
}

TEST(VariationRecord, DamagedRecordsReadBackEmpty) {
  CStudyLoader loader;
  auto node = [](std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> keys) {
    CZNQProjectSettings n;
    for (const auto& [k, v] : keys) n.SetStringValue(k, v);
    return n;
  };
  EXPECT_FALSE(LoadVariation(loader, node({{L"Class", L"7"}})));
  EXPECT_FALSE(LoadVariation(loader, node({{L"Class", L"-1"}})));
  EXPECT_FALSE(LoadVariation(loader, node({})));
  CZNQProjectSettings emptyList = node({{L"Class", L"0"}});
  emptyList.SetDoubleVector(L"Values", {});
  EXPECT_FALSE(LoadVariation(loader, emptyList));
  EXPECT_FALSE(LoadVariation(loader, node({{L"Class", L"1"}, {L"Min", L"0"}, {L"Max", L"1"}})));
  EXPECT_FALSE(
      LoadVariation(loader, node({{L"Class", L"1"}, {L"Min", L"0"}, {L"Max", L"1"}, {L"Step", L"1e-300"}})))
      << "a tiny step passes the old checks but would give billions of values";
  EXPECT_FALSE(
      LoadVariation(loader, node({{L"Class", L"2"}, {L"Min", L"0"}, {L"Max", L"1"}, {L"N", L"2147483647"}})));
  EXPECT_FALSE(LoadVariation(loader, node({{L"Class", L"2"}, {L"Min", L"0"}, {L"Max", L"1"}, {L"N", L"x"}})));
  EXPECT_FALSE(LoadVariation(
      loader,
      node({{L"Class", L"3"}, {L"Value", L"0"}, {L"Step", L"1"}, {L"Nm", L"2147483647"}, {L"Np", L"1"}})));
  EXPECT_FALSE(LoadVariation(loader, node({{L"Class", L"4"}, {L"Min", L"2"}, {L"Max", L"1"}})));
  EXPECT_TRUE(LoadVariation(loader, node({{L"Class", L"4"}, {L"Min", L"1"}, {L"Max", L"1"}})))
      << "equal ends load, then fail validation";
  EXPECT_FALSE(LoadVariation(loader, node({{L"Class", L"6"},
                                           {L"Min", L"0"},
                                           {L"Max", L"1"},
                                           {L"baseline", L"0.5"},
                                           {L"resolution", L"1e30"}})));
  EXPECT_FALSE(LoadVariation(loader, node({{L"Class", L"6"},
                                           {L"Min", L"0"},
                                           {L"Max", L"1"},
                                           {L"baseline", L"0.5"},
                                           {L"resolution", L"nan"}})));
  EXPECT_FALSE(LoadVariation(
      loader,
      node({{L"Class", L"6"}, {L"Min", L"0"}, {L"Max", L"1"}, {L"baseline", L"2"}, {L"resolution", L"5"}})));
  const auto truncated = LoadVariation(loader, node({{L"Class", L"6"},
                                                     {L"Min", L"0"},
                                                     {L"Max", L"1"},
                                                     {L"baseline", L"0.5"},
                                                     {L"resolution", L"3.9"}}));
  ASSERT_TRUE(truncated);
  EXPECT_EQ(Values(*truncated), (std::vector<double>{0, 1, 0.5, 3}));
  EXPECT_GT(loader.GetCheckFailures(), 0);
  EXPECT_GT(loader.GetValidFailures(), 0);
}
