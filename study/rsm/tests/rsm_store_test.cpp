// Saving and loading a characterisation's response surface through the settings tree.
#include "study/rsm/rsm_store.h"

#include <gtest/gtest.h>

#include "study/model/study_context.h"

using fmu::proj::LoadEnthalpyRsms;
using fmu::proj::ResponseSurface;
using fmu::proj::SaveEnthalpyRsms;

namespace {

// Saves a characterisation into a settings node, loads it back and compares, then damages single
// entries to see what the loader drops and how many check failures it counts. The later tests work
// on the object alone: clearing, growing the arm list, and setting errors with a change callback.
// They rest on shared arrays, where a copy shares storage until one holder adds to it. The sample
// value holds awkward content on purpose: non-ASCII text, an empty definition, an absent error,
// and 0.1 + 0.2, which survives only if written with full precision.
ResponseSurface Thermal() {
  ResponseSurface s;
  s.pressureDropText = "Polynomial Models:\n\xC3\xA9 [K]\n";
  s.netHeatFlowText = "net";
  s.enthalpyDefinitions.push_back({L"Arm \u00e9 1", "text 1", {0, 2}, {1, 4, 7}});
  s.enthalpyDefinitions.push_back({L"B", "", {}, {}});
  s.arms = {{CZNQString(L"R"), 0.002}, {CZNQString(L"A & B"), 1.5e-4}};
  s.errors = {0.01, boost::none, 0.1 + 0.2};
  return s;
}

}  // namespace

TEST(RsmStore, RoundTripCountsOnlyTheAbsentError) {
  CZNQProjectSettings node;
  SaveEnthalpyRsms(Thermal(), node);
  CStudyLoader loader;
  auto loaded = LoadEnthalpyRsms(loader, node);
  EXPECT_TRUE(*loaded == Thermal());
  EXPECT_EQ(loader.GetCheckFailures(), 1);

  // A surface with no heat flow text, definitions or arms loads without a check failure, so
  // missing optional parts are not counted.
  ResponseSurface hydraulic;
  hydraulic.pressureDropText = "p";
  hydraulic.errors = {0.5};
  CZNQProjectSettings h;
  SaveEnthalpyRsms(hydraulic, h);
  CStudyLoader second;
  EXPECT_TRUE(*LoadEnthalpyRsms(second, h) == hydraulic);
  EXPECT_EQ(second.GetCheckFailures(), 0);
}

TEST(RsmStore, BadPartsStayEmpty) {
  CZNQProjectSettings node;
  SaveEnthalpyRsms(Thermal(), node);
  std::vector<CZNQProjectSettings> defs;
  ASSERT_TRUE(node.GetChildren(L"EnthalpyRsms", defs));
  // Positions are read from their leading digits: "12a" gives 12, and the blank before 3 is
  // skipped.
  defs[0].SetStringVector(L"EnthalpyRsmParms", {CZNQString(L"12a"), CZNQString(L" 3")});
  node.SetChildren(L"EnthalpyRsms", defs);
  CStudyLoader loader;
  auto loaded = LoadEnthalpyRsms(loader, node);
  ASSERT_EQ(loaded->enthalpyDefinitions.size(), 2u);
  EXPECT_EQ(loaded->enthalpyDefinitions[0].inputPositions, (std::vector<std::uint64_t>{12, 3}));

  // With no leading digit nothing can be read, and the whole definition list is dropped, including
  // the untouched second entry. The failure count below does not include this.
  defs[0].SetStringVector(L"EnthalpyRsmParms", {CZNQString(L"a12")});
  node.SetChildren(L"EnthalpyRsms", defs);
  std::vector<CZNQProjectSettings> arms;
  ASSERT_TRUE(node.GetChildren(L"Arms", arms));
  CZNQProjectSettings noArea;
  noArea.SetStringValue(L"Name", L"X");
  // The arm without an area sits between two good ones, and still the list comes back empty rather
  // than shortened.
  arms.insert(arms.begin() + 1, noArea);
  node.SetChildren(L"Arms", arms);
  node.SetStringValue(L"ZorFile", L"not#base64");
  CStudyLoader second;
  loaded = LoadEnthalpyRsms(second, node);
  EXPECT_TRUE(loaded->enthalpyDefinitions.empty());
  EXPECT_TRUE(loaded->arms.empty());
  EXPECT_TRUE(loaded->pressureDropText.empty());
  // Each part is loaded by itself, so the damage elsewhere leaves this text intact.
  EXPECT_EQ(loaded->netHeatFlowText, "net");
  EXPECT_EQ(second.GetCheckFailures(), 3);  // the absent error, the bad text, the missing area
}

TEST(RsmStore, ClearKeepsArmsAndTellsTheCallbackOnce) {
  ResponseSurface s = Thermal();
  int calls = 0;
  s.changeCallback = [&](const auto& errors) {
    ++calls;
    // The callback runs after the errors have been emptied, so a listener sees the cleared state.
    EXPECT_TRUE(errors.empty());
  };
  s.Clear();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(s.arms.size(), 2u);
  EXPECT_TRUE(s.pressureDropText.empty() && s.enthalpyDefinitions.empty() && s.netHeatFlowText.empty());
}

TEST(RsmStore, AnArmAddedBesideAReaderLeavesTheReadersListAsItWas) {
  ResponseSurface s;
  s.AddArm(L"inlet", 1e-4);
  EXPECT_EQ(s.arms.capacity(), 1u) << "an empty list grows to n + n/2 + 1";
  s.AddArm(L"outlet", 2e-4);
  // Growth from one element: 1 + 0 + 1 = 2, with the half rounded down. The next step is 2 + 1 + 1
  // = 4.
  EXPECT_EQ(s.arms.capacity(), 2u);
  s.AddArm(L"bypass", 3e-4);
  EXPECT_EQ(s.arms.capacity(), 4u);
  const znq_shared_array<fmu::proj::Arm> reader = s.arms;  // shares the storage
  // A slot is still free in the block of four, but the reader shares it, so the list moves to a
  // new block of 3 + 1 + 1 = 5 and the reader keeps its three arms.
  s.AddArm(L"drain", 4e-4);
  ASSERT_EQ(reader.size(), 3u);
  ASSERT_EQ(s.arms.size(), 4u);
  EXPECT_FALSE(s.arms.shares_with(reader));
  EXPECT_EQ(s.arms.capacity(), 5u) << "a shared list is copied into a block of n + n/2 + 1";
  EXPECT_EQ(s.arms[3].name, CZNQString(L"drain"));
  EXPECT_DOUBLE_EQ(s.arms[0].area, 1e-4);
}

TEST(RsmStore, PlainErrorValuesArriveAllPresentAndTheCallbackSharesTheArray) {
  ResponseSurface s;
  std::vector<ResponseSurface::ErrorArray> seen;
  // Keeping the array by value holds on to its storage, which is what the sharing check below
  // needs.
  s.SetChangeCallback([&](const ResponseSurface::ErrorArray& errors) { seen.push_back(errors); });
  s.SetErrorValues({0.5, 0.25});
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_EQ(s.errors.size(), 2u);
  EXPECT_TRUE(s.errors[0] && s.errors[1]);
  EXPECT_DOUBLE_EQ(*s.errors[1], 0.25);
  EXPECT_TRUE(seen[0].shares_with(s.errors)) << "no copy for the listener";
  // SetErrors takes absent entries as well and adopts the given array without copying; the
  // listener is called once for each setter.
  const ResponseSurface::ErrorArray mine{0.1, boost::none};
  s.SetErrors(mine);
  EXPECT_TRUE(s.errors.shares_with(mine));
  EXPECT_EQ(seen.size(), 2u);
}
