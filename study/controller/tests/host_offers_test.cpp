// Offers from the host's data: the "already in the study" rule as a table, and the offers of
// CAD variables, design-table entries, the host's selection, named imports and goals on the
// files the stand-in core writes.
#include <gtest/gtest.h>

#include <algorithm>

#include "study/controller/host_offers.h"
#include "study/controller/tests/standin_host.h"
#include "study/model/feature.h"
#include "study/model/goal.h"
#include "study/model/group.h"
#include "study/model/numeric_parameter.h"

namespace {

namespace fs = std::filesystem;

// Each call builds a new group and a new feature, so two parameters with the same arguments share
// no object. A rule that says they are equal has to compare the feature's text, the type and the
// identifier, not pointers.
boost::shared_ptr<CParameter> Param(const wchar_t* feature, int type, const wchar_t* id) {
  CParameterDefinition def;
  def.Feature = CFeature::Create(CGroup::Create(GROUP_FEATURES, 1, L"g"), feature, feature);
  def.Parent = def.Feature;
  def.Type = type;
  def.Name = L"p";
  def.ID = id;
  return CNumericParameter::Create(def, CNumber(10, nullptr), {}, 1.0, vtDiscrete);
}

// Type 1209 pairs with the types 1395 to 1400 of the same feature, whichever of the two is in the
// study already, and the identifiers play no part in that. The rows try both ends of the range and
// 1401 just beyond it. Two properties do not pair with each other.
TEST(ParameterInStudy, EqualOrAMaterialAndItsPropertyOfOneFeature) {
  struct Case {
    const char* what;
    boost::shared_ptr<CParameter> study, candidate;
    bool in;
  };
  // Rows give the study's parameter first and the offered one second, the reverse of the argument
  // order of IsParameterInStudy.
  const Case cases[] = {
      {"equal", Param(L"F", 300, L"a"), Param(L"F", 300, L"a"), true},
      {"another identifier", Param(L"F", 300, L"a"), Param(L"F", 300, L"b"), false},
      {"material in the study, its property offered", Param(L"F", 1209, L"m"), Param(L"F", 1395, L"k"), true},
      {"property in the study, its material offered", Param(L"F", 1400, L"k"), Param(L"F", 1209, L"m"), true},
      {"property of another feature", Param(L"F", 1209, L"m"), Param(L"G", 1395, L"k"), false},
      {"type outside the property range", Param(L"F", 1209, L"m"), Param(L"F", 1401, L"k"), false},
      {"two properties", Param(L"F", 1395, L"m"), Param(L"F", 1396, L"k"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsParameterInStudy(*c.candidate, {c.study}), c.in) << c.what;
  EXPECT_FALSE(IsParameterInStudy(*Param(L"F", 300, L"a"), {}));
}

// Puts a recorder in front of the host callback that the base fixture installs, so a test can tell
// which requests were made and, above all, that none was.
class Offers : public StandinHostTest {
 protected:
  void SetUp() override {
    StandinHostTest::SetUp();
    // Copied after the base SetUp has set it and before it is replaced. The recorder calls this
    // copy; calling the context's member would call itself without end.
    const auto bound = context.requestHostDataFile;
    context.requestHostDataFile = [this, bound](int code, const fs::path& file) {
      codes.push_back(code);
      return bound(code, file);
    };
  }
  std::vector<int> codes;
  // Filled in by each offer call and used again for the next, so check it before making another.
  HostRequestResult request;
};

// The flag picks the source: true reads the CAD variables through request 1024, false reads the
// design table. When the study already has everything, the two sources answer with different
// texts.
TEST_F(Offers, CadVariablesAndDesignTableEntries) {
  auto offer = RequestHostParameterOffer(Reader(), context, true, {}, request);
  ASSERT_TRUE(request.ok());
  ASSERT_EQ(offer.candidates.size(), 1u);
  EXPECT_EQ(offer.candidates[0]->Name, CZNQString(L"FinCount"));
  // Zero means there is no message to show, because there is something to offer.
  EXPECT_EQ(offer.messageId, 0);
  EXPECT_EQ(codes, std::vector<int>{1024});

  // A copy, since the next call overwrites offer.
  const auto study = offer.candidates;
  offer = RequestHostParameterOffer(Reader(), context, true, study, request);
  EXPECT_TRUE(offer.candidates.empty());
  EXPECT_EQ(offer.messageId, offer_text::kAllAlreadyInStudy) << "every CAD variable is in the study already";

  offer = RequestHostParameterOffer(Reader(), context, false, {}, request);
  ASSERT_EQ(offer.candidates.size(), 1u);
  EXPECT_EQ(offer.candidates[0]->Name, CZNQString(L"FinPitch"));
  // Passing the offer's own list as the study is fine: the new offer is complete before it is
  // assigned over the old one.
  offer = RequestHostParameterOffer(Reader(), context, false, offer.candidates, request);
  EXPECT_EQ(offer.messageId, offer_text::kNothingNew) << "the design table answers 14091 even then";
}

// The mode and the study are checked before the host is asked, so all three refusals leave codes
// empty. The same context then offers parameters again once the study has none.
TEST_F(Offers, GoalOptimizationWithAParameterAsksTheHostNothing) {
  context.mode = modeGoalOptimization;
  const auto study = std::vector<boost::shared_ptr<CParameter>>{Param(L"F", 300, L"a")};
  EXPECT_EQ(RequestHostParameterOffer(Reader(), context, true, study, request).messageId,
            offer_text::kGoalOptimizationHasParameter);
  EXPECT_EQ(RequestHostParameterOffer(Reader(), context, false, study, request).messageId,
            offer_text::kGoalOptimizationHasParameter);
  EXPECT_EQ(RequestImportOffer(Reader(), context, false, {}, study, request).messageId,
            offer_text::kGoalOptimizationHasParameter);
  EXPECT_TRUE(codes.empty());
  // Without a parameter the offer goes on and allows one choice only.
  const auto offer = RequestHostParameterOffer(Reader(), context, true, {}, request);
  EXPECT_FALSE(offer.several);
}

// Three things decide how an import opens: whether it is by name, how many candidates match, and
// what the host marks as main. The flyout is skipped for a single named match alone.
TEST_F(Offers, NamedImportsAddOneAtOnceAndOpenTheFlyoutOtherwise) {
  // One name, one match: added without a flyout.
  auto offer = RequestImportOffer(Reader(), context, true, znq_shared_array<CZNQString>({CZNQString(L"CPU")}),
                                  {}, request);
  // The reason is narrowed character by character for the message, which is good enough for plain
  // ASCII text.
  ASSERT_TRUE(request.ok()) << std::string(request.why.begin(), request.why.end());
  ASSERT_EQ(offer.candidates.size(), 1u);
  // The name asked for, "CPU", is not the parameter's own name, so the match is made on something
  // other than that.
  EXPECT_EQ(offer.candidates[0]->Name, CZNQString(L"Heat Power"));
  EXPECT_TRUE(offer.addDirectly);

  // Two names: the flyout, expanded, with the host's main parameters pre-checked.
  offer = RequestImportOffer(Reader(), context, true,
                             znq_shared_array<CZNQString>({CZNQString(L"CPU"), CZNQString(L"Fins material")}),
                             {}, request);
  EXPECT_EQ(offer.candidates.size(), 2u);
  EXPECT_FALSE(offer.addDirectly);
  EXPECT_FALSE(offer.collapsed);
  EXPECT_EQ(offer.preChecked.size(), 2u);

  // The import command: everything, collapsed, nothing pre-checked.
  offer = RequestImportOffer(Reader(), context, false, {}, {}, request);
  // A lower limit and not an exact count, so the host's data may grow without breaking the test.
  EXPECT_GE(offer.candidates.size(), 3u);
  EXPECT_TRUE(offer.collapsed);
  EXPECT_TRUE(offer.preChecked.empty());
  EXPECT_FALSE(offer.addDirectly);

  // Names that match nothing: nothing new.
  offer = RequestImportOffer(Reader(), context, true, znq_shared_array<CZNQString>({CZNQString(L"Nowhere")}),
                             {}, request);
  EXPECT_EQ(offer.messageId, offer_text::kNothingNew);
}

// The host's data gains one feature with a single parameter. Its name therefore gives one match,
// which is added directly, and calibration mode turns that parameter into a constant.
TEST_F(Offers, ANamedCalibratedParameterBecomesConstantInACalibrationStudy) {
  // The edit has to come before the offer is requested, because the offer is built from what the
  // host writes at that moment.
  Reopen([](standin::Json& j) {
    j["features"].push_back({{"type", 504},
                             {"group", "Interfaces"},
                             {"items",
                              {{{"uuid", "6D5C4B3A-2918-4706-9584-736251403F2E"},
                                {"name", "Base contact"},
                                {"parameters",
                                 {{{"name", "Conductance"},
                                   {"type", 504},
                                   {"id", "First"},
                                   {"kind", 0},
                                   {"value", 1.5},
                                   {"valueType", 2},
                                   {"visible", 3}}}}}}}});
  });
  context.mode = modeCalibration;
  const auto offer = RequestImportOffer(
      Reader(), context, true, znq_shared_array<CZNQString>({CZNQString(L"Base contact")}), {}, request);
  ASSERT_EQ(offer.candidates.size(), 1u);
  EXPECT_TRUE(offer.addDirectly);
  EXPECT_EQ(offer.candidates[0]->GetVariationKind(), vtConst);
}

// The study's parameters are filtered out after the host's selection has been read, and each one
// left out goes to the callback.
TEST_F(Offers, TheHostsSelectionLeavesOutWhatTheStudyHasAndSaysSoOncePerParameter) {
  std::vector<boost::shared_ptr<CParameter>> read;
  // The lambda runs while the temporary file exists and fills read, which both selections below
  // then use.
  request = RunHostRequest(Reader(), context, L"PSIN", host_request::kDimensions,
                           [&](const fs::path& f) { return Reader().ReadHostDimensions(f, read); });
  ASSERT_TRUE(request.ok());
  ASSERT_FALSE(read.empty());
  std::vector<std::wstring> reported;
  const auto report = [&](const CParameter& p) { reported.push_back(p.Name.c_str()); };
  auto out = SelectedDimensionParameters(modeWhatIf, read, {}, report);
  EXPECT_EQ(out.size(), read.size());
  out = SelectedDimensionParameters(modeWhatIf, read, {read[0]}, report);
  EXPECT_EQ(out.size(), read.size() - 1);
  // The list gathers reports from both calls, so one entry also proves that the first call, with
  // an empty study, reported nothing.
  EXPECT_EQ(reported, std::vector<std::wstring>{read[0]->Name.c_str()});
}

// The output tab leaves out goals the study has and allows several choices; the criteria tab
// offers all of them but lets one be chosen. The last flag says that a target goal exists, which
// ends the call before the host is asked.
TEST_F(Offers, GoalsForTheOutputAndCriteriaTabs) {
  auto offer = RequestGoalOffer(Reader(), context, tabOutput, {}, false, request);
  ASSERT_EQ(offer.candidates.size(), 3u);
  EXPECT_TRUE(offer.several);
  const auto study = std::vector<boost::shared_ptr<CGoal>>{offer.candidates[0]};
  offer = RequestGoalOffer(Reader(), context, tabOutput, study, false, request);
  EXPECT_EQ(offer.candidates.size(), 2u) << "the study's goal is left out";
  offer = RequestGoalOffer(Reader(), context, tabCriteria, study, false, request);
  EXPECT_EQ(offer.candidates.size(), 3u) << "the criteria tab offers every goal";
  EXPECT_FALSE(offer.several);
  // Cleared so that the empty check below speaks for the next call alone.
  codes.clear();
  offer = RequestGoalOffer(Reader(), context, tabCriteria, study, true, request);
  EXPECT_EQ(offer.messageId, offer_text::kTargetGoalExists);
  EXPECT_TRUE(codes.empty());
  // Every host goal in the study already: nothing new.
  const auto all = RequestGoalOffer(Reader(), context, tabCriteria, {}, false, request).candidates;
  offer = RequestGoalOffer(Reader(), context, tabOutput, all, false, request);
  EXPECT_TRUE(offer.candidates.empty());
  EXPECT_EQ(offer.messageId, offer_text::kNothingNew);
}

}  // namespace
