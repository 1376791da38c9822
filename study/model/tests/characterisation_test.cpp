// The characterisation check: the project's boundary conditions against the features the study's
// parameters act on, as problem flags, and the response-surface parameters of a clean check.
#include <gtest/gtest.h>

#include "model_test_support.h"
#include "study/model/characterisation.h"
#include "study/model/numeric_parameter.h"

using namespace model_test;

namespace {

/// A study parameter of a Type acting on the feature named name (group Type 0 unless given).
boost::shared_ptr<CParameter> On(const wchar_t* name, int type, int groupType = 0) {
  CParameterDefinition def;
  // Each call makes its own group and feature, so two parameters on "A" share the feature's name
  // but not the object.
  def.Feature = CFeature::Create(CGroup::Create(GROUP_FEATURES, groupType, L"G"), name, name);
  def.Name = L"p";
  def.Type = type;
  return CNumericParameter::Create(
      def, Length(), {CNumericParameter::REAL, CNumericParameter::NONE, 0, CNumericParameter::NONE, 0}, 1,
      vtMinMaxN);
}

ProjectFeature Bc(const wchar_t* name, int type) { return {name, true, type}; }

// One project with the exact outcome expected of it. An empty reference means that none was found,
// and kinds is filled only where flags is 0.
struct Case {
  const char* what;
  std::vector<ProjectFeature> features;
  std::vector<boost::shared_ptr<CParameter>> parameters;
  unsigned flags;
  const wchar_t* reference;
  std::vector<int> kinds;  // of the parameters built on a clean check
};

// The expected outcomes, one project per entry. Flags are joined where the check goes on after a
// first problem, as with kNoReferenceType and kNoReference.
std::vector<Case> Cases() {
  // Brings a project up to two features, so that kTooFewFeatures does not apply, without counting
  // as an arm that needs a parameter.
  const ProjectFeature body{L"Body", false, 0};
  // The cases fix how the reference is picked. With R1 and R2 both untargeted, R2 is reported
  // along with kSeveralReferences; once a parameter acts on R1, R2 is the reference without any
  // flag and one arm remains, giving kinds 1 and 2. The group of Type 175 raises
  // kUnsupportedParameter only when no earlier flag is set.
  return {
      {"one feature only", {Bc(L"R", 200)}, {}, kTooFewFeatures, L"", {}},
      {"no reference type",
       {Bc(L"A", 100), Bc(L"B", 100)},
       {On(L"A", 106), On(L"B", 106)},
       kNoReferenceType | kNoReference,
       L"",
       {}},
      {"two untargeted references", {Bc(L"R1", 200), Bc(L"R2", 200)}, {}, kSeveralReferences, L"R2", {}},
      {"the targeted one is not the reference",
       {Bc(L"R1", 200), Bc(L"R2", 200)},
       {On(L"R1", 3)},
       0,
       L"R2",
       {1, 2}},
      {"every reference targeted", {Bc(L"R", 200), body}, {On(L"R", 7)}, kNoReference, L"", {}},
      {"an arm of type 1 is filed in X and Y", {Bc(L"R", 200), Bc(L"X", 1)}, {}, kArmNotTargeted, L"R", {}},
      {"three arms without component parameters",
       {Bc(L"R", 201), Bc(L"A", 0), Bc(L"B", 101), Bc(L"C", 2)},
       {On(L"A", 106), On(L"B", 108), On(L"C", 109)},
       0,
       L"R",
       {1, 1, 1, 2, 2, 2}},
      {"two arms with component parameters",
       {Bc(L"R", 200), Bc(L"A", 0), Bc(L"B", 1)},
       {On(L"A", 106), On(L"B", 106), On(L"A", 1), On(L"B", 1)},
       0,
       L"R",
       {1, 1, 2, 2, 3, 3, 4, 5}},
      {"component check misses an arm",
       {Bc(L"R", 200), Bc(L"A", 0), Bc(L"B", 1)},
       {On(L"A", 106), On(L"B", 106), On(L"A", 1)},
       kArmNotTargeted | kComponentCheckFailed,
       L"R",
       {}},
      {"group of Type 175", {Bc(L"R", 200), body}, {On(L"Fan", 3, 175)}, kUnsupportedParameter, L"R", {}},
      {"group of Type 175 after an earlier bit",
       {Bc(L"R1", 200), Bc(L"R2", 200)},
       {On(L"Fan", 3, 175)},
       kSeveralReferences,
       L"R2",
       {}},
      {"an unsupported Type", {Bc(L"R", 200), body}, {On(L"Body", 55)}, kUnsupportedParameter, L"R", {}},
      {"another type targeted", {Bc(L"R", 200), Bc(L"W", 300)}, {On(L"W", 3)}, kOtherTypeTargeted, L"R", {}},
  };
}

TEST(Characterisation, FlagsAndParametersByCase) {
  // Both calls run on the same lookup and must give the same flags. These are compared as a whole,
  // so an extra bit fails as much as a missing one.
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.what);
    // The lambda captures this copy, so the lookup's feature source does not depend on the case it
    // came from.
    const auto features = c.features;
    CParameterTargetLookup lookup([features] { return features; }, Units(), c.parameters);
    CZNQString reference;
    std::vector<CZNQString> names;
    EXPECT_EQ(lookup.Validate(reference, names), c.flags);
    EXPECT_EQ(reference.str(), c.reference);
    std::vector<boost::shared_ptr<rsm::CRsmParameter>> built;
    EXPECT_EQ(lookup.BuildRsmParameters(built), c.flags);
    std::vector<int> kinds;
    for (const auto& p : built) kinds.push_back(p->featureKind);
    // Also proves that nothing is built when a flag is set, since those cases expect an empty
    // list.
    EXPECT_EQ(kinds, c.kinds);
  }
}

TEST(Characterisation, BuiltParametersNameTheArmsInOrderWithTheirUnits) {
  const std::vector<ProjectFeature> features{Bc(L"R", 200), Bc(L"A", 0), Bc(L"B", 1)};
  // The same project as the case of two arms with component parameters, whose kinds are 1, 1, 2,
  // 2, 3, 3, 4, 5.
  CParameterTargetLookup lookup([features] { return features; }, Units(),
                                {On(L"A", 106), On(L"B", 106), On(L"A", 1), On(L"B", 1)});
  std::vector<boost::shared_ptr<rsm::CRsmParameter>> built;
  // Stops the test here on any flag, as the lists below would then have nothing to compare.
  ASSERT_EQ(lookup.BuildRsmParameters(built), 0u);
  std::vector<std::wstring> names;
  std::vector<int> units;
  for (const auto& p : built) {
    names.push_back(p->name.str());
    units.push_back(p->number.GetUnitKind());
  }
  // Entries are grouped by kind, then by arm: kinds 1, 2 and 3 each name A and B, while 4 and 5
  // occur once and carry no arm name.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"A", L"B", L"A", L"B", L"A", L"B", L"", L""}));
  // The units follow the same order: 42 for kinds 1 and 2, 24 for kind 3, and 8 for kinds 4 and 5.
  EXPECT_EQ(units, (std::vector<int>{42, 42, 42, 42, 24, 24, 8, 8}));

  // A project without a UI container has no features.
  CParameterTargetLookup none(ProjectFeatures{}, Units(), {});
  CZNQString reference;
  std::vector<CZNQString> arms;
  // The outcome is the same flag as for a project with a single feature.
  EXPECT_EQ(none.Validate(reference, arms), kTooFewFeatures);
}

}  // namespace
