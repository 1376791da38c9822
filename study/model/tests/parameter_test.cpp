// Parameters: identity and order, display names, material parameters and their values,
// groups (adding, removing, dissolving, uniform members, rows) and numeric values.
#include <gtest/gtest.h>

#include <cmath>

#include <boost/make_shared.hpp>

#include "model_test_support.h"
#include "study/model/complex_parameter.h"
#include "study/model/edit_flyouts.h"
#include "study/model/material_parameter.h"
#include "study/model/numeric_parameter.h"

using model_test::Length;
using model_test::MakeFeature;

namespace {

// Makes the feature serve as both Feature and Parent, so tests that need a different owner must
// overwrite Parent afterwards. A null feature is allowed and leaves both empty. The defaults, Type
// 0 and an empty ID, keep those two keys equal unless a test sets them.
CParameterDefinition Def(const boost::shared_ptr<CFeature>& feature, const wchar_t* name, int type = 0,
                         const wchar_t* id = L"") {
  CParameterDefinition def;
  def.Feature = feature;
  def.Parent = feature;
  def.Name = name;
  def.Type = type;
  def.ID = id;
  return def;
}

// The empty braces value-initialise the limits, so a test that depends on bounds or on the number
// kind has to pass its own. The start value is 1 and the variation is vtConst unless given.
boost::shared_ptr<CNumericParameter> Numeric(const CParameterDefinition& def, double value = 1,
                                             int kind = vtConst,
                                             CNumericParameter::Limits limits = {}) {
  return CNumericParameter::Create(def, Length(), limits, value, kind);
}

// Each call builds a new group and a new feature. Two parameters made through separate calls
// therefore share no pointers, and an equality found between them has to come from the contents.
boost::shared_ptr<CFeature> InGroup(GroupContentType content, int type, const wchar_t* uuid,
                                    const wchar_t* name) {
  return CFeature::Create(CGroup::Create(content, type, L"g"), uuid, name);
}

// Members are initialised in the order they are declared, and each one uses an earlier one: metals
// needs root, and the materials need metals. Reordering the fields would pass empty pointers. A
// material refers to its group through a weak pointer, so the fixture has to stay alive while its
// materials are used.
struct Materials {
  boost::shared_ptr<CMaterialGroup> root =
      boost::make_shared<CMaterialGroup>(L"", boost::weak_ptr<CMaterialGroup>(), 5);
  boost::shared_ptr<CMaterialGroup> metals = boost::make_shared<CMaterialGroup>(L"Metals", root, 5);
  boost::shared_ptr<CMaterial> copper = boost::make_shared<CMaterial>(L"Copper", L"{CU}", metals);
  boost::shared_ptr<CMaterial> steel = boost::make_shared<CMaterial>(L"Steel", L"{ST}", metals);
  // Naming a parent in the constructor calls sets only the upward link. These calls add the
  // downward links, which a search starting at root follows to reach the materials.
  Materials() {
    root->AddSubGroup(metals, 5);
    metals->AddMaterial(copper);
    metals->AddMaterial(steel);
  }
};

}  // namespace

TEST(ParameterIdentity, RulesInOrder) {
  auto f = InGroup(GROUP_FEATURES, 175, L"{A}", L"A");
  auto a = Numeric(Def(f, L"One", 5, L"id"));
  // This feature is a separate object with the same UUID {A}, another feature name and another
  // parameter name. Type 5 and the ID match those of a, which is enough for equality here.
  auto b = Numeric(Def(InGroup(GROUP_FEATURES, 175, L"{A}", L"other name"), L"Two", 5, L"id"));
  EXPECT_TRUE(a->IsEqual(*b)) << "names differ but the feature is no CAD-model value";
  // For GROUP_MODEL_VALUES the parameter name takes part in identity. The two features are built
  // from the same arguments and the Type is -1 in both, so only D1 against D2 can make them
  // unequal.
  auto cadA = Numeric(Def(InGroup(GROUP_MODEL_VALUES, 0, L"", L"Sketch"), L"D1", -1));
  auto cadB = Numeric(Def(InGroup(GROUP_MODEL_VALUES, 0, L"", L"Sketch"), L"D2", -1));
  EXPECT_FALSE(cadA->IsEqual(*cadB));
  // UUIDs, feature names and parameter names all differ here, yet the two are equal because both
  // groups have type 139. This shows that the group rule is applied before any feature or name is
  // compared.
  auto t139a = Numeric(Def(InGroup(GROUP_FEATURES, 139, L"{X}", L"X"), L"P"));
  auto t139b = Numeric(Def(InGroup(GROUP_FEATURES, 139, L"{Y}", L"Y"), L"Q"));
  EXPECT_TRUE(t139a->IsEqual(*t139b)) << "groups of type 139 are one target";
  CParameterDefinition noFeature = Def(nullptr, L"Free", 5, L"id");
  auto free = Numeric(noFeature);
  EXPECT_TRUE(free->IsEqual(*a)) << "without a feature, Type and ID decide";
  EXPECT_FALSE(Numeric(Def(f, L"One", 6, L"id"))->IsEqual(*a));
  EXPECT_FALSE(Numeric(Def(f, L"One", 5, L"other"))->IsEqual(*a));
  // IsSame takes a pointer where IsEqual takes a reference, so it also has to answer for null: the
  // result is false, not a crash.
  EXPECT_TRUE(a->IsSame(b));
  EXPECT_FALSE(a->IsSame(nullptr));

  // Group parameters have no feature in this test, and the ParamPrefix alone tells them apart and
  // orders them, 1 before 2.
  auto g1 = CComplexParameter::Create();
  auto g2 = CComplexParameter::Create();
  g1->ParamPrefix = 1;
  g2->ParamPrefix = 2;
  EXPECT_FALSE(g1->IsEqual(*g2));
  EXPECT_TRUE(*g1 < *g2);
}

TEST(ParameterOrder, FeatureThenTypeIdNameNumber) {
  auto f1 = InGroup(GROUP_FEATURES, 175, L"{A}", L"A");
  auto f2 = InGroup(GROUP_FEATURES, 175, L"{B}", L"B");
  // In these comparisons the deciding key says "less" while later keys say the opposite, so
  // skipping a key would flip the result. Here {A} precedes {B} although Type 9 is above 1 and "z"
  // is after "a". The next two lines do the same for Type and for ID.
  EXPECT_TRUE(*Numeric(Def(f1, L"z", 9)) < *Numeric(Def(f2, L"a", 1)));
  EXPECT_TRUE(*Numeric(Def(f1, L"z", 1)) < *Numeric(Def(f1, L"a", 2)));
  EXPECT_TRUE(*Numeric(Def(f1, L"z", 1, L"a")) < *Numeric(Def(f1, L"a", 1, L"b")));
  EXPECT_TRUE(*Numeric(Def(f1, L"a", 1)) < *Numeric(Def(f1, L"b", 1)));
  auto same = Numeric(Def(f1, L"a", 1));
  // A strict order must be false for an element against itself. Standard sorted containers and
  // algorithms rely on this, and returning true would break them.
  EXPECT_FALSE(*same < *same);
}

TEST(ParameterNames, DisplayNameCaptions) {
  auto withParent = Def(MakeFeature(L"{F}", L"Feature"), L"Power");
  withParent.Parent = MakeFeature(L"{P}", L"Owner");
  EXPECT_EQ(Numeric(withParent)->GetDisplayName().str(), L"Power (Owner)");
  // A parent that exists but has an empty name gives the bare parameter name. Only a null parent,
  // as in the next case, falls back to the feature's name, so the two situations must be kept
  // apart.
  auto emptyParent = withParent;
  emptyParent.Parent = MakeFeature(L"{P}", L"");
  EXPECT_EQ(Numeric(emptyParent)->GetDisplayName().str(), L"Power");
  auto noParent = withParent;
  noParent.Parent.reset();
  EXPECT_EQ(Numeric(noParent)->GetDisplayName().str(), L"Power (Feature)");
}

TEST(MaterialParameter, ListsItsCurrentMaterialAndPicksByNameOrUuid) {
  Materials m;
  auto def = Def(MakeFeature(L"{F}", L"Block"), L"Material", 5);
  auto p = CMaterialParameter::Create(def, m.copper, m.root);
  VaristadParameterRow row;
  // SetMaterials has not been called yet, so the row counts the current material as the one value.
  // After the call below, the row lists the given materials in their order, joined by commas.
  p->GetListRow(row);
  EXPECT_EQ(row.valueCount, 1);
  EXPECT_EQ(row.value.str(), L"Copper");
  EXPECT_EQ(p->GetNameWithUnits().str(), L"Material (Block)");
  p->SetMaterials({m.copper, m.steel});
  p->GetListRow(row);
  EXPECT_EQ(row.values.str(), L"Copper, Steel");

  auto value = boost::dynamic_pointer_cast<CMaterialParameter::Value>(p->CreateValue());
  bool hasChoices = false;
  znq_shared_array<CZNQString> choices;
  value->GetChoices(hasChoices, choices);
  ASSERT_TRUE(hasChoices);
  ASSERT_EQ(choices.size(), 2u);
  // A choice carries the group in brackets so that equal names in different groups can be told
  // apart. SetFromText accepts this same form, which lets a picked choice be passed back
  // unchanged.
  EXPECT_EQ(choices[1].str(), L"Steel [Metals]");
  // The text argument works both ways. On success it is rewritten to the plain material name, so
  // {ST} turns into "Steel"; on failure it keeps what was typed, as "Gold" shows further down.
  CZNQString typed = L"{ST}";
  EXPECT_TRUE(value->SetFromText(typed));
  EXPECT_EQ(typed.str(), L"Steel");
  typed = L"Copper [Metals]";
  EXPECT_TRUE(value->SetFromText(typed));
  EXPECT_EQ(value->GetRawText().str(), L"{CU}");
  typed = L"Gold";
  EXPECT_FALSE(value->SetFromText(typed));
  EXPECT_EQ(typed.str(), L"Gold");

  // A material of another database becomes a detached copy that equals the original.
  Materials other;
  auto foreign = CMaterialParameter::Create(
      def, boost::make_shared<CMaterial>(L"Gold", L"{AU}", other.metals), other.root);
  ASSERT_TRUE(value->Assign(*foreign->CreateValue()));
  EXPECT_TRUE(value->IsEqual(*foreign->CreateValue()));
  EXPECT_EQ(value->GetMaterial()->group.lock(), nullptr);
  // This value is built with p, whose database contains steel, so Assign ends with the very same
  // material object and the comparison can be by pointer. The foreign material above had no
  // counterpart there, and its copy has no group.
  ASSERT_TRUE(value->Assign(*boost::make_shared<CMaterialParameter::Value>(m.steel, p)));
  EXPECT_EQ(value->GetMaterial(), m.steel) << "found in this parameter's database";
  // A value of another parameter class is refused through the return value, even though both
  // parameters come from the same definition.
  EXPECT_FALSE(value->Assign(*Numeric(def)->CreateValue()));
}

TEST(ParamValues, NumericEqualityTextsAndOrphans) {
  auto p =
      Numeric(Def(MakeFeature(L"{F}", L"F"), L"Width"), 0.5, vtConst,
              {CNumericParameter::REAL, CNumericParameter::INCLUSIVE, 0, CNumericParameter::INCLUSIVE, 1});
  // These pairs fix how tight the comparison is. 0.1 + 0.2 exceeds 0.3 by one rounding step,
  // 2^-54, and counts as equal. The second pair is 2^-52 apart, also one step at 1.0, and counts
  // as different. Comparing bits would fail the first check, and a looser tolerance would fail the
  // second.
  CNumericParameter::Value a(0.1 + 0.2, p), b(0.3, p), c(1.0, p), d(1.0 + std::ldexp(1.0, -52), p);
  EXPECT_TRUE(a.IsEqual(b));
  EXPECT_FALSE(c.IsEqual(d));
  EXPECT_TRUE(b.IsLess(c));
  EXPECT_EQ(c.GetRawText().str(), L"1");

  CZNQString text = L"2 m";
  // A refusal must leave both the stored number and the text untouched. 2 m exceeds the upper
  // limit of 1, so the value is still 0.1 + 0.2 afterwards.
  EXPECT_FALSE(a.SetFromText(text)) << "outside the limits";
  EXPECT_EQ(text.str(), L"2 m");
  EXPECT_DOUBLE_EQ(a.GetDouble(), 0.1 + 0.2);
  // The unit typed by the user is converted before it is stored, so 250 mm becomes 0.25. The text
  // is then rewritten in the parameter's own format with four decimals and without the unit.
  text = L"250 mm";
  ASSERT_TRUE(a.SetFromText(text));
  EXPECT_DOUBLE_EQ(a.GetDouble(), 0.25);
  EXPECT_EQ(text.str(), L"0.2500");
  text = L"abc";
  EXPECT_FALSE(a.SetFromText(text));
  EXPECT_EQ(a.GetHintText().str(), L"A number from 0.0000 to 1.0000");

  auto orphan = boost::make_shared<CNumericParameter::Value>(0.75, p);
  // Five values were built from p, yet this reset destroys the parameter, so values don't own it.
  // Afterwards whatever needs units or limits returns empty text or false, while cloning,
  // comparing and raw text still work from the stored number.
  p.reset();
  EXPECT_TRUE(orphan->GetText(true).empty());
  EXPECT_TRUE(orphan->GetHintText().empty());
  text = L"0.5";
  EXPECT_FALSE(orphan->SetFromText(text));
  EXPECT_FALSE(orphan->GetParameter());
  EXPECT_TRUE(orphan->Clone()->IsEqual(*orphan));
  EXPECT_EQ(orphan->GetRawText().str(), L"0.75");
}

TEST(Groups, AddRemoveDetach) {
  auto group = CComplexParameter::Create();
  group->ParamPrefix = 3;
  auto f = MakeFeature(L"{F}", L"F");
  auto ranged = Numeric(Def(f, L"a"), 2, vtMinMax,
                        {CNumericParameter::INTEGER, CNumericParameter::NONE, 0, CNumericParameter::NONE, 0});
  CZNQString message;
  // The range has to be set before AddMember, because joining the group turns vtMinMax into
  // vtDiscrete and builds the list from the settings present at that moment. From 1.5 and 4, the
  // INTEGER kind keeps just 4.
  boost::dynamic_pointer_cast<CVariationMinMax>(ranged->GetVariation())->SetSettings(1.5, 4, message);
  auto b = Numeric(Def(f, L"b"));
  auto c = Numeric(Def(f, L"c"));
  group->AddMember(ranged);
  group->AddMember(b);
  group->AddMember(c);
  EXPECT_EQ(ranged->GetVariationKind(), vtDiscrete);
  EXPECT_EQ(std::vector<double>(ranged->GetVariation()->GetValues().begin(),
                                ranged->GetVariation()->GetValues().end()),
            std::vector<double>{4})
      << "of 1.5 and 4 only the integer stays";
  EXPECT_EQ(c->ParamPrefix, 3);
  EXPECT_TRUE(c->IsSubParam);

  // Removal resets b to a standalone parameter with prefix 0 and closes the gap: c moves from
  // index 2 to index 1, and its prefix changes from 3 to 2. Indexes held from before a removal are
  // therefore stale.
  group->RemoveMember(b);
  EXPECT_FALSE(b->IsSubParam);
  EXPECT_EQ(b->ParamPrefix, 0);
  EXPECT_EQ(c->ParamPrefix, 2);
  EXPECT_EQ(group->GetParameter(1), c);
  EXPECT_FALSE(group->GetParameter(2));
  EXPECT_FALSE(group->GetParameter(-1));
  group->RemoveMember(b);  // not a member: nothing changes
  EXPECT_EQ(group->GetParameterCount(), 2);

  // The list starts with b in it to show that DetachMembers replaces the contents instead of
  // appending. The former members come back in group order, each reset to standalone, and the
  // group ends up empty.
  znq_shared_array<boost::shared_ptr<CParameter>> list{b};
  group->DetachMembers(list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], ranged);
  EXPECT_EQ(list[1], c);
  EXPECT_FALSE(c->IsSubParam);
  EXPECT_EQ(c->ParamPrefix, 0);
  EXPECT_EQ(group->GetParameterCount(), 0);
  EXPECT_EQ(group->GetValueCount(), 0);
}

TEST(Groups, UniformMembersAndRows) {
  auto group = CComplexParameter::Create();
  group->ParamPrefix = 2;
  auto f = MakeFeature(L"{F}", L"F");
  auto a = Numeric(Def(f, L"a", 4), 1, vtDiscrete);
  auto b = Numeric(Def(f, L"b", 4), 1, vtDiscrete);
  boost::dynamic_pointer_cast<CVariationDiscrete>(a->GetVariation())->SetValues({1, 2});
  boost::dynamic_pointer_cast<CVariationDiscrete>(b->GetVariation())->SetValues({1, 2});
  VaristadParameterRow row;
  // A group without members still fills a row: the name comes from its prefix, the value is empty
  // and the count is 0. It is also not uniform.
  group->GetListRow(row);
  EXPECT_EQ(row.name.str(), L"Group 2");
  EXPECT_TRUE(row.value.empty());
  EXPECT_EQ(row.valueCount, 0);
  EXPECT_FALSE(group->HasUniformMembers());

  group->AddMember(a);
  group->AddMember(b);
  EXPECT_TRUE(group->HasUniformMembers());
  group->GetListRow(row);
  // Members with the same variation are folded into one entry per bracket, so two members show a
  // single number. The value column carries the unit, the values column does not.
  EXPECT_EQ(row.value.str(), L"[1.0000 m]");
  EXPECT_EQ(row.values.str(), L"[1.0000], [2.0000]");
  EXPECT_EQ(row.valueCount, 2);

  // The change is made after b joined, and the group sees it at once, so rows are computed from
  // the members' present variations. Row n pairs the n-th value of each member and the shortest
  // list sets the length: {1, 2} with {1, 3, 5} gives (1, 1) and (2, 3), and 5 is dropped.
  boost::dynamic_pointer_cast<CVariationDiscrete>(b->GetVariation())->SetValues({1, 3, 5});
  EXPECT_FALSE(group->HasUniformMembers());
  group->GetListRow(row);
  EXPECT_EQ(row.value.str(), L"[1.0000 m, 1.0000 m]");
  EXPECT_EQ(row.values.str(), L"[1.0000, 1.0000], [2.0000, 3.0000]");

  boost::shared_ptr<CMaterialGroup> database;
  // The database argument is an output, and the return value says whether a material member was
  // found. Once one joins the group, the argument receives that member's own database.
  EXPECT_FALSE(group->FindMaterialMember(database));
  Materials m;
  group->AddMember(CMaterialParameter::Create(Def(f, L"m", 5), m.copper, m.root));
  EXPECT_TRUE(group->FindMaterialMember(database));
  EXPECT_EQ(database, m.root);

  ParameterNameAndUnits names;
  group->GetNameAndUnits(names);
  EXPECT_EQ(names.name.str(), L"Group of Parameters");
  // The flyouts are the controller's: until it installs its makers there is none.
  EXPECT_EQ(group->CreateEditFlyout(nullptr), nullptr);
}

TEST(Groups, SameVariation) {
  auto f = MakeFeature(L"{F}", L"F");
  auto a = Numeric(Def(f, L"a"), 1, vtMinMax);
  auto b = Numeric(Def(f, L"b"), 1, vtMinMax);
  auto c = Numeric(Def(f, L"c"), 2, vtMinMax);
  EXPECT_TRUE(a->HasSameVariation(*b));
  // c differs from b only in its name and its start value of 2, and b's different name did no harm
  // above. The value therefore takes part in the comparison.
  EXPECT_FALSE(a->HasSameVariation(*c));
  EXPECT_FALSE(a->HasSameVariation(*CComplexParameter::Create()));
  EXPECT_TRUE(CComplexParameter::Create()->HasSameVariation(*CComplexParameter::Create()));
}
