// Refreshing a study's parameters and goals from a changed project: which items stay present,
// what they take from the host, which rows are sent again and which names are reported.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "model_test_support.h"
#include "study/model/material_parameter.h"
#include "study/model/numeric_parameter.h"
#include "study/model/refresh.h"

using namespace model_test;

namespace {

// Builds a new group and feature on each call, so a test that expects a certain feature can check
// by pointer which object a parameter ended up with.
boost::shared_ptr<CFeature> Feature(GroupContentType content, const wchar_t* uuid, const wchar_t* name) {
  return CFeature::Create(CGroup::Create(content, 175, L"G"), uuid, name);
}

// The range has no bounds, so a host value can't be refused for being outside limits. Parent is
// left unset; names reported as missing take their bracketed part from Feature.
boost::shared_ptr<CNumericParameter> Numeric(const boost::shared_ptr<CFeature>& feature, const wchar_t* name,
                                             int type, double value) {
  CParameterDefinition def;
  def.Feature = feature;
  def.Name = name;
  def.Type = type;
  return CNumericParameter::Create(
      def, Length(), {CNumericParameter::REAL, CNumericParameter::NONE, 0, CNumericParameter::NONE, 0}, value,
      vtMinMaxN);
}

// Precondition: p is a numeric parameter. The cast result is used without a test, so another kind
// would dereference a null pointer.
double Current(const boost::shared_ptr<CParameter>& p) {
  return boost::dynamic_pointer_cast<CNumericParameter>(p)->GetCurrentValue();
}

std::vector<std::wstring> Names(const std::vector<CZNQString>& names) {
  std::vector<std::wstring> out;
  for (const auto& n : names) out.push_back(n.str());
  return out;
}

struct Rows {
  std::vector<int> sent;
  // The returned callback captures this, so the Rows object has to outlive it and must not be
  // moved meanwhile. It records the indexes in call order, which lets tests check the order as
  // well as the set.
  refresh::UpdateRow Slot() {
    return [this](int i) { sent.push_back(i); };
  }
};

/// A material database of one kind with named materials; removing one makes the project's
/// database "after an edit".
struct Database {
  int kind = 5;
  // Uses the UUID as the display name too. Each call creates new material objects, so a pointer
  // comparison reveals which database a material was taken from even when the UUIDs match.
  boost::shared_ptr<CMaterialGroup> Make(const std::vector<const wchar_t*>& uuids) const {
    auto root = boost::make_shared<CMaterialGroup>(L"root", boost::weak_ptr<CMaterialGroup>(), kind);
    for (const wchar_t* uuid : uuids) root->AddMaterial(boost::make_shared<CMaterial>(uuid, uuid, root));
    return root;
  }
};

TEST(Refresh, MaterialParametersFollowTheDatabase) {
  Database db;
  auto old = db.Make({L"{A}", L"{B}", L"{C}"});
  CParameterDefinition def;
  def.Feature = Feature(GROUP_FEATURES, L"{F}", L"Block");
  def.Name = L"Material";
  def.Type = db.kind;
  auto find = [&](const wchar_t* uuid) { return old->FindMaterial(uuid, db.kind); };

  {  // Two of three listed materials deleted: a one-material list and an updated row.
    auto p = CMaterialParameter::Create(def, find(L"{A}"), old);
    p->SetMaterials({find(L"{A}"), find(L"{B}"), find(L"{C}")});
    // The material parameter sits behind a numeric one, so its row index is 1. An expected row
    // list of just {1} then proves both that the numeric entry is skipped and that the index
    // refers to the whole list.
    refresh::ParameterList list{Numeric(def.Feature, L"n", 7, 1), p};
    auto fresh = db.Make({L"{A}"});
    boost::shared_ptr<CMaterialGroup> controller;
    int imports = 0;
    Rows rows;
    refresh::RefreshMaterialParameters(
        list, controller,
        [&](boost::shared_ptr<CMaterialGroup>& d, int kind) {
          ++imports;
          EXPECT_EQ(kind, db.kind);
          d = fresh;
        },
        rows.Slot());
    EXPECT_EQ(rows.sent, std::vector<int>{1});
    ASSERT_EQ(p->GetMaterials().size(), 1u);
    // The refresh looks the material up again by UUID and replaces the pointer. Keeping the old
    // {A} would look the same by name but would tie the parameter to a database no longer in use.
    EXPECT_EQ(p->GetMaterials()[0], fresh->FindMaterial(L"{A}", db.kind));
    EXPECT_EQ(p->GetCurrentMaterial(), fresh->FindMaterial(L"{A}", db.kind));
    EXPECT_EQ(p->GetMaterialDatabase(), fresh);
    EXPECT_TRUE(p->IsPresent());
    // Only a lower bound is checked, so the number of imports on the successful path is left open.
    // The block below does fix it, at two, for a material that stays lost.
    EXPECT_GE(imports, 1);
  }
  {  // The current material deleted: list kept, not present, no row, even after two imports.
    auto p = CMaterialParameter::Create(def, find(L"{A}"), old);
    p->SetMaterials({find(L"{A}"), find(L"{B}")});
    refresh::ParameterList list{p};
    boost::shared_ptr<CMaterialGroup> controller;
    int imports = 0;
    Rows rows;
    refresh::RefreshMaterialParameters(
        list, controller,
        [&](boost::shared_ptr<CMaterialGroup>& d, int) {
          ++imports;
          // Each import delivers a new database that lacks {A}, so the second try cannot help
          // either. The parameter then keeps its old list and current material whole, although {B}
          // could have been matched.
          d = db.Make({L"{B}"});
        },
        rows.Slot());
    EXPECT_EQ(imports, 2);
    EXPECT_TRUE(rows.sent.empty());
    EXPECT_FALSE(p->IsPresent());
    EXPECT_EQ(p->GetMaterials().size(), 2u);
    EXPECT_EQ(p->GetCurrentMaterial(), find(L"{A}"));
  }
}

TEST(Refresh, HostParametersFollowRenamedFeaturesAndTakeTheHostValue) {
  auto item = Numeric(Feature(GROUP_FEATURES, L"{U1}", L"Fan"), L"Power", 3, 1.0);
  auto other = Numeric(Feature(GROUP_FEATURES, L"{U9}", L"Gone"), L"Flow", 3, 1.0);
  // Type -1 takes the parameter out of the host comparison. It has no match in the host list
  // either, yet it stays present, is not reported and gets no row, unlike "Flow".
  auto typeless = Numeric(Feature(GROUP_FEATURES, L"{U7}", L"Skip"), L"Skip", -1, 1.0);
  // The host renamed the fan (same UUID) and reports a current value of 4.
  auto renamed = Feature(GROUP_FEATURES, L"{U1}", L"Fan 2");
  refresh::ParameterList host{Numeric(renamed, L"Power", 3, 4.0)};
  refresh::ParameterList list{item, other, typeless};
  refresh::Missing missing;
  Rows rows;
  refresh::UpdateHostParameters(list, host, missing, rows.Slot());
  EXPECT_EQ(item->Feature, renamed);
  EXPECT_TRUE(item->IsPresent());
  EXPECT_EQ(Current(item), 4.0);
  EXPECT_FALSE(other->IsPresent());
  EXPECT_TRUE(typeless->IsPresent());
  EXPECT_TRUE(missing.flag);
  EXPECT_EQ(Names(missing.names), std::vector<std::wstring>{L"Flow(Gone)"});
  // Rows are sent for the match and for the missing parameter alike, since both may look different
  // afterwards. Index 2, the typeless one, is left out.
  EXPECT_EQ(rows.sent, (std::vector<int>{0, 1}));

  // Twice over the same data: same flags, no name twice.
  refresh::UpdateHostParameters(list, host, missing, rows.Slot());
  EXPECT_EQ(Names(missing.names), std::vector<std::wstring>{L"Flow(Gone)"});
  EXPECT_TRUE(item->IsPresent());

  // Two host parameters matching by step one: the later one's feature is kept.
  auto p = Numeric(Feature(GROUP_FEATURES, L"{K}", L"Name"), L"P", 4, 0);
  auto byId = Feature(GROUP_FEATURES, L"{K}", L"Renamed");
  auto byName = Feature(GROUP_FEATURES, L"{K2}", L"Name");
  // The first host entry shares the UUID {K} with p, the second only the feature name. Both count
  // as matches, and the scan doesn't stop at the first, so the list order decides and a stronger
  // match gives no priority.
  refresh::ParameterList two{Numeric(byId, L"P", 4, 0), Numeric(byName, L"P", 4, 0)};
  refresh::ParameterList one{p};
  // An empty row callback is allowed here, even though a parameter is matched.
  refresh::UpdateHostParameters(one, two, missing, {});
  EXPECT_EQ(p->Feature, byName);
}

TEST(Refresh, GoalsTakeRenamesAndReportMissingOnce) {
  auto renamed = CGoal::Create(Length(), L"{G1}", L"Tmax");
  auto byNameOnly = CGoal::Create(Length(), L"{G2}", L"Flow");
  auto gone = CGoal::Create(Length(), L"{G3}", L"Gone");
  refresh::GoalList list{renamed, byNameOnly, gone};
  // The host renamed G1, and reports Flow without an identity (matched by name only).
  const std::vector<refresh::HostGoal> host{{L"{G1}", L"Tmax case"}, {L"", L"Flow"}};
  refresh::Missing missing;
  Rows rows;
  refresh::UpdateGoals(list, host, missing, rows.Slot());
  // Repeating the call separates two rules: a missing name is stored once, but rows are sent on
  // each pass, hence 0, 1, 2 twice.
  refresh::UpdateGoals(list, host, missing, rows.Slot());
  EXPECT_EQ(renamed->GetName().str(), L"Tmax case");
  EXPECT_TRUE(renamed->present);
  // A host goal matched by name may come without an identity. The stored {G2} must survive that,
  // because overwriting it with the empty one would lose the link for later renames.
  EXPECT_EQ(byNameOnly->GetIdentity().str(), L"{G2}");
  EXPECT_TRUE(byNameOnly->present);
  EXPECT_FALSE(gone->present);
  EXPECT_TRUE(missing.flag);
  EXPECT_EQ(Names(missing.names), std::vector<std::wstring>{L"Gone"});
  EXPECT_EQ(rows.sent, (std::vector<int>{0, 1, 2, 0, 1, 2}));
}

TEST(Refresh, ModelAndDesignTableValuesAskTheHost) {
  // The content type of the feature's group decides which refresh handles an entry. The first two
  // belong to the model refresh, the third to the design table refresh, and the last to neither.
  auto dimension = Numeric(Feature(GROUP_MODEL_VALUES, L"{D}", L""), L"D1@Sketch", 0, 1);
  auto variable = Numeric(Feature(GROUP_MODEL_VALUES, L"{V}", L"Part"), L"Width", 0, 1);
  auto entry = Numeric(Feature(GROUP_DESIGN_TABLE, L"{T}", L""), L"Length", 0, 1);
  auto plain = Numeric(Feature(GROUP_FEATURES, L"{P}", L"Fan"), L"Power", 3, 1);
  refresh::ParameterList list{dimension, variable, entry, plain};
  std::vector<std::wstring> asked;
  refresh::Missing missing;
  Rows rows;
  refresh::UpdateModelParameters(
      list,
      [&](const CZNQString& context, const CZNQString& name, double& value) {
        asked.push_back(context.str() + L"|" + name.str());
        // Returning false means the host doesn't know the name, and the parameter is then marked
        // missing. The context passed along is the feature's name, which is empty for the
        // dimension and "Part" for the variable.
        if (name.str() != L"Width") return false;
        value = 0.25;
        return true;
      },
      missing, rows.Slot());
  EXPECT_EQ(asked, (std::vector<std::wstring>{L"|D1@Sketch", L"Part|Width"}));
  EXPECT_EQ(Current(variable), 0.25);
  EXPECT_TRUE(variable->IsPresent());
  EXPECT_FALSE(dimension->IsPresent());
  EXPECT_EQ(rows.sent, (std::vector<int>{0, 1}));

  // Only entry belongs to the design table, so this call adds just row 2 and the name "Length".
  // The model entries keep the state the previous call gave them.
  refresh::UpdateDesignTableParameters(
      list, [](const CZNQString&, double&) { return false; }, missing, rows.Slot());
  refresh::UpdateModelParameters(list, {}, missing, rows.Slot());  // no host project: missing, rows sent
  EXPECT_FALSE(entry->IsPresent());
  EXPECT_FALSE(variable->IsPresent());
  EXPECT_EQ(rows.sent, (std::vector<int>{0, 1, 2, 0, 1}));
  // Plain names, repeats allowed.
  EXPECT_EQ(Names(missing.names),
            (std::vector<std::wstring>{L"D1@Sketch", L"Length", L"D1@Sketch", L"Width"}));
  EXPECT_TRUE(plain->IsPresent());
}

}  // namespace
