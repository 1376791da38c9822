// Feature handles: equality and order by group and UUID (names take no part), their record
// in the study's feature list, and how a damaged record fails (an error or a warning).
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "study/model/tests/model_test_support.h"

namespace {

// Each call goes through CGroup::Create again, so the comparisons below rest on the groups'
// content and type, not on one group object shared by both handles.
boost::shared_ptr<CFeature> Feature(GroupContentType content, int type, const wchar_t* uuid,
                                    const wchar_t* name) {
  return CFeature::Create(CGroup::Create(content, type, L"group"), uuid, name);
}

TEST(FeatureHandle, EqualityAndOrderFollowGroupThenUuidAndIgnoreNames) {
  // In each row exactly one of the three flags is true: the handles are equal, or a sorts first,
  // or b sorts first.
  struct Case {
    boost::shared_ptr<CFeature> a, b;
    bool equal, aFirst, bFirst;
    const char* what;
  };
  // The rows set one key against the next. In the third, type 300 would sort after type 0 and {Z}
  // after {A}, yet a comes first, so the content type decides before both. In the last, 'b' is
  // code unit 98 and 'B' is 66, so b sorts first.
  const Case cases[] = {
      {Feature(GROUP_FEATURES, 175, L"{A}", L"Heater"), Feature(GROUP_FEATURES, 175, L"{A}", L"Cooler"), true,
       false, false, "same group and UUID, other name"},
      {Feature(GROUP_FEATURES, 175, L"{A}", L"x"), Feature(GROUP_FEATURES, 175, L"{B}", L"x"), false, true,
       false, "UUID order within a group"},
      {Feature(GROUP_FEATURES, 300, L"{Z}", L"x"), Feature(GROUP_MODEL_VALUES, 0, L"{A}", L"x"), false, true,
       false, "the groups order even when the UUIDs would order the other way"},
      {Feature(GROUP_FEATURES, 175, L"{Z}", L"x"), Feature(GROUP_FEATURES, 300, L"{A}", L"x"), false, true,
       false, "group type before UUID"},
      {CFeature::Create(nullptr, L"{Z}", L"x"), Feature(GROUP_FEATURES, 0, L"{A}", L"x"), false, true, false,
       "a handle without group comes first"},
      {CFeature::Create(nullptr, L"{A}", L"x"), CFeature::Create(nullptr, L"{A}", L"y"), true, false, false,
       "two handles without group compare by UUID"},
      {Feature(GROUP_FEATURES, 175, L"b", L"x"), Feature(GROUP_FEATURES, 175, L"B", L"x"), false, false, true,
       "UUIDs compare by code unit, case counts"},
  };
  for (const Case& c : cases) {
    // Both directions are compared so that equality is symmetric and equal handles give false for
    // < either way, as ordered containers require.
    EXPECT_EQ(*c.a == *c.b, c.equal) << c.what;
    EXPECT_EQ(*c.b == *c.a, c.equal) << c.what;
    EXPECT_EQ(*c.a < *c.b, c.aFirst) << c.what;
    EXPECT_EQ(*c.b < *c.a, c.bFirst) << c.what;
  }
}

TEST(FeatureHandle, SavedHandleLoadsBackThroughTheGroupList) {
  CStudySaver saver;
  const auto heater = Feature(GROUP_FEATURES, 175, L"{F1}", L"Heater \"left\" <a&b>");
  CZNQProjectSettings node;
  ASSERT_TRUE(heater->Save(saver, node));
  // Starts at -1, so the 0 expected below can only come from the node.
  int group = -1;
  std::wstring uuid, name;
  EXPECT_TRUE(node.GetInt(L"Group", group));
  // The record holds the position of the group in the saver's group list, not the group itself;
  // the first group saved gets position 0.
  EXPECT_EQ(group, 0);
  EXPECT_TRUE(node.GetString(L"UUID", uuid));
  EXPECT_EQ(uuid, L"{F1}");
  EXPECT_TRUE(node.GetString(L"Name", name));

  CStudyLoader loader;
  // Must run before LoadFeature, which looks up position 0 among the groups the loader already
  // holds.
  model_test::PrepareLoader(saver, loader);
  const auto back = LoadFeature(loader, node);
  ASSERT_TRUE(back);
  EXPECT_TRUE(*back == *heater);
  // Names are compared separately because == ignores them.
  EXPECT_EQ(back->Name, heater->Name);
  EXPECT_EQ(back->group->Type, 175);
  EXPECT_EQ(loader.GetCheckFailures(), 0);
  EXPECT_EQ(loader.GetWarnings(), 0);
}

TEST(FeatureHandle, AHandleWithoutGroupWritesNothing) {
  CStudySaver saver;
  CZNQProjectSettings node;
  // A refused save leaves the node without values and adds no group to the saver.
  EXPECT_FALSE(CFeature::Create(nullptr, L"{F}", L"F")->Save(saver, node));
  EXPECT_TRUE(node.m_values.empty());
  EXPECT_TRUE(saver.GetGroupNodes().empty());
}

TEST(FeatureHandle, DamagedRecordsLoadAsNullWithAnErrorOrAWarning) {
  struct Case {
    const char* what;
    std::function<void(CZNQProjectSettings&)> edit;
    int errors, warnings;
  };
  // The saver holds one group, so 0 is the only valid position and 1 is the first past the end. A
  // number that can be read but names no group counts as a warning; a value that is absent or
  // unreadable counts as an error.
  const Case cases[] = {
      {"Group -1", [](CZNQProjectSettings& n) { n.SetInt(L"Group", -1); }, 0, 1},
      {"Group past the table", [](CZNQProjectSettings& n) { n.SetInt(L"Group", 1); }, 0, 1},
      {"Group missing", [](CZNQProjectSettings& n) { n.m_values.erase(CZNQString(L"Group")); }, 1, 0},
      {"Group not a number", [](CZNQProjectSettings& n) { n.SetStringValue(L"Group", L"first"); }, 1, 0},
      {"UUID missing", [](CZNQProjectSettings& n) { n.m_values.erase(CZNQString(L"UUID")); }, 1, 0},
      {"Name missing", [](CZNQProjectSettings& n) { n.m_values.erase(CZNQString(L"Name")); }, 1, 0},
  };
  for (const Case& c : cases) {
    // Saver, node and loader are new for each case, so no damage carries over and both counters
    // belong to this case alone.
    CStudySaver saver;
    CZNQProjectSettings node;
    ASSERT_TRUE(Feature(GROUP_FEATURES, 175, L"{F}", L"F")->Save(saver, node));
    c.edit(node);
    CStudyLoader loader;
    model_test::PrepareLoader(saver, loader);
    EXPECT_FALSE(LoadFeature(loader, node)) << c.what;
    EXPECT_EQ(loader.GetCheckFailures(), c.errors) << c.what;
    EXPECT_EQ(loader.GetWarnings(), c.warnings) << c.what;
  }
}

}  // namespace
