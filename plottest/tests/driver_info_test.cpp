/*
 * Checks that a driver record keeps its flags, effect lists and version text when it is saved to a
 * property tree, written as XML, read back and loaded. Further tests load hand-built trees to pin
 * down missing keys, flag spellings, malformed effect numbers and version texts. The loader
 * answers with true or false but fills the caller's record as it goes, so some tests also look at
 * the record after a refusal or a repeated load.
 */
#include "plottest/driver_info.h"
#include "platform/base/bounded_xml.h"

#include <gtest/gtest.h>

#include <boost/property_tree/xml_parser.hpp>
#include <sstream>
#include <string>

#include "platform/base/text.h"

namespace rt = regression_tests;
using boost::property_tree::wptree;
using ZNQGraphics::EEffect;

namespace {

// Leaves is_vertex_array_supported and driver_trusted_effects at their defaults, so the round trip
// also covers a false flag and an empty list. The -7 checks that a negative effect number
// survives, and the version that text outside ASCII does.
ZNQGraphics::GraphicsDriverInfo Sample() {
  ZNQGraphics::GraphicsDriverInfo info;
  info.is_fbo_supported = true;
  info.allow_vertex_arrays_for_pickable_plots = true;
  info.sufficient_effects_for_driver_version.push_back(ZNQGraphics::EFFECT_SHADOWS);
  info.available_effects.push_back(ZNQGraphics::EFFECT_TEXTURES);
  info.available_effects.push_back(static_cast<EEffect>(-7));
  info.driver_version = L"4.6 — größer";
  return info;
}

std::vector<int> Values(const znq_shared_array<EEffect>& a) {
  std::vector<int> out;
  for (EEffect e : a) out.push_back(int(e));
  return out;
}

}  // namespace

TEST(DriverInfo, RoundTripThroughXml) {
  wptree tree;
  EXPECT_TRUE(rt::PostTestingUtils::SaveDriverInfo(Sample(), tree));
  std::wostringstream xml;
  boost::property_tree::write_xml(xml, tree);
  std::wistringstream back(xml.str());
  wptree read;
  platform::ReadXmlBounded(back, read);
  ZNQGraphics::GraphicsDriverInfo info;
  ASSERT_TRUE(rt::PostTestingUtils::LoadDriverInfo(read, info));
  EXPECT_TRUE(info.is_fbo_supported);
  EXPECT_FALSE(info.is_vertex_array_supported);
  EXPECT_TRUE(info.allow_vertex_arrays_for_pickable_plots);
  EXPECT_EQ(info.driver_version.str(), L"4.6 — größer");
  EXPECT_EQ(Values(info.sufficient_effects_for_driver_version), std::vector<int>{2});
  EXPECT_EQ(Values(info.available_effects), (std::vector<int>{4, -7}));
  EXPECT_TRUE(Values(info.driver_trusted_effects).empty());
  // Loading again appends.
  ASSERT_TRUE(rt::PostTestingUtils::LoadDriverInfo(read, info));
  EXPECT_EQ(Values(info.available_effects), (std::vector<int>{4, -7, 4, -7}));
}

TEST(DriverInfo, MissingKeysFlagsAndBadEffects) {
  wptree tree;
  tree.put(L"is_fbo_supported", L" 1 ");
  // The text yes counts as false and overwrites the true set below, whereas the padded 1 above
  // counts as true.
  tree.put(L"is_vertex_array_supported", L"yes");
  tree.put(L"allow_vertex_arrays_for_pickable_plots", L"true");
  tree.put(L"driver_version", L"1.0");
  wptree sufficient;
  // This entry is loaded as well, so a child's key does not decide whether it counts as an effect.
  sufficient.add(L"other", L"3");
  tree.add_child(L"sufficient_effects_for_driver_version", sufficient);
  ZNQGraphics::GraphicsDriverInfo info;
  info.is_vertex_array_supported = true;
  EXPECT_FALSE(rt::PostTestingUtils::LoadDriverInfo(tree, info));  // no available_effects
  // The refused load has still stored the keys it found: a false return does not mean an untouched
  // record.
  EXPECT_TRUE(info.is_fbo_supported);
  EXPECT_FALSE(info.is_vertex_array_supported);
  EXPECT_EQ(Values(info.sufficient_effects_for_driver_version), std::vector<int>{3});

  wptree bad;
  bad.put(L"is_fbo_supported", L"0");
  bad.put(L"is_vertex_array_supported", L"0");
  bad.put(L"allow_vertex_arrays_for_pickable_plots", L"0");
  bad.put(L"driver_version", L"");
  for (const wchar_t* key : {L"sufficient_effects_for_driver_version", L"available_effects", L"driver_trusted_effects"}) {
    wptree list;
    // Only available_effects starts with an a, so it alone gets 2x. That entry is dropped whole,
    // not cut down to effect 2.
    list.add(L"value", key[0] == L'a' ? L"2x" : L"1");
    bad.add_child(key, list);
  }
  ZNQGraphics::GraphicsDriverInfo info2;
  EXPECT_FALSE(rt::PostTestingUtils::LoadDriverInfo(bad, info2));
  EXPECT_TRUE(Values(info2.available_effects).empty());

  // Saving twice gives every key twice; the first copy is the one loaded.
  wptree twice;
  rt::PostTestingUtils::SaveDriverInfo(Sample(), twice);
  ZNQGraphics::GraphicsDriverInfo other;
  other.driver_version = L"other";
  rt::PostTestingUtils::SaveDriverInfo(other, twice);
  EXPECT_EQ(twice.count(L"driver_version"), 2u);
  ZNQGraphics::GraphicsDriverInfo loaded;
  ASSERT_TRUE(rt::PostTestingUtils::LoadDriverInfo(twice, loaded));
  EXPECT_EQ(loaded.driver_version.str(), L"4.6 — größer");
}

// A version text that the record's XML file could not hold again refuses the record, so that
// a loaded record always saves to a file that reads back.
TEST(DriverInfo, AVersionTextXmlCannotCarryIsRefused) {
  // The first text is joined from pieces because a wstring built from one literal would end at the
  // embedded null. Null, U+0001 and U+FFFF are all outside the characters XML 1.0 allows.
  for (const std::wstring& version : {std::wstring(L"4.6", 3) + L'\0' + L"x", std::wstring(L"1.\x01"),
                                     std::wstring(L"1.\xFFFF")}) {
    wptree tree;
    tree.put(L"is_fbo_supported", L"1");
    tree.put(L"is_vertex_array_supported", L"1");
    tree.put(L"allow_vertex_arrays_for_pickable_plots", L"1");
    tree.put(L"driver_version", version);
    for (const wchar_t* key : {L"sufficient_effects_for_driver_version", L"available_effects", L"driver_trusted_effects"})
      tree.add_child(key, wptree());
    ZNQGraphics::GraphicsDriverInfo info;
    EXPECT_FALSE(rt::PostTestingUtils::LoadDriverInfo(tree, info)) << platform::ToUtf8(version);
    // put replaces the version in the same tree. A tab is a control character that XML does allow,
    // so the load now succeeds.
    tree.put(L"driver_version", L"4.6.0 build 31\tb");
    EXPECT_TRUE(rt::PostTestingUtils::LoadDriverInfo(tree, info));
  }
}
