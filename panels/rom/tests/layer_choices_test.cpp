// The layer cells' choices: the list text, entries kept in step with the catalogue when names
// are missing, and what a choice stores.
#include <gtest/gtest.h>

#include <map>

#include "panels/rom/grid_access.h"
#include "panels/rom/layer_choices.h"

using namespace rom_panels;

namespace {

// Stands in for the model's catalogue. A test sets the names and whether a default exists, then
// reads from applied which entries were asked for.
struct Catalogue : ILayerItemCatalogue {
  std::map<int, std::vector<std::wstring>> names;
  bool namesDefault = true;
  std::wstring defaultName = L"FR-4";
  std::vector<std::pair<int, int>> applied;  // (index, kind)
  // An unknown kind gives an empty list, because the map lookup inserts an empty vector for it.
  void GetChoiceNames(znq_shared_array<CZNQString>& out, int kind) override {
    out.clear();
    for (const auto& n : names[kind]) out.push_back(CZNQString(n));
  }
  // On false, name is left untouched, so the return value alone tells whether there is a default.
  bool GetChoiceName(const LayerItem&, int, int&, CZNQString& name) override {
    if (namesDefault) name = CZNQString(defaultName);
    return namesDefault;
  }
  // Only records the call and never runs the setter, so in these tests stored counts the default
  // entry's stores alone.
  void ApplyChoice(IZNQUILintra*, int index, int kind, const LayerItemGetter&, const LayerItemSetter&) override {
    applied.emplace_back(index, kind);
  }
};

}  // namespace

TEST(LayerChoicesTest, ListTexts) {
  Catalogue c;
  c.names[0] = {L"Copper", L"", L"Aluminium"};
  EXPECT_EQ(BuildCellChoiceList(c, {}, 0, L"(default)").text, L"FR-4 (default)|Copper|Aluminium");
  c.namesDefault = false;
  EXPECT_EQ(BuildCellChoiceList(c, {}, 0, L"(default)").text, L"Copper|Aluminium");
  EXPECT_EQ(BuildCellChoiceList(c, {}, 1, L"(default)").text, L"");  // nothing at all: the empty list
  c.namesDefault = true;
  c.defaultName.clear();
  // A default with an empty name still counts as a default: the suffix stands alone, blank
  // included, unlike an unnamed catalogue entry, which is dropped.
  EXPECT_EQ(BuildCellChoiceList(c, {}, 1, L"(default)").text, L" (default)");
}

TEST(LayerChoicesTest, ChoicesStayInStepWithTheCatalogue) {
  Catalogue c;
  c.names[2] = {L"A", L"", L"C", L"D"};
  const auto list = BuildCellChoiceList(c, {}, 2, L"(default)");  // default, A, C, D
  int stored = 0, notified = 0;
  LayerItem last = boost::shared_ptr<IZNQUnknown>(static_cast<IZNQUnknown*>(nullptr));
  const LayerItemSetter setter = [&](LayerItem item) {
    ++stored;
    last = item;
  };
  ApplyCellChoice(c, nullptr, list, 0, 2, {}, setter, [&] { ++notified; });
  EXPECT_EQ(stored, 1);
  EXPECT_FALSE(last);
  EXPECT_TRUE(c.applied.empty()) << "the default entry does not ask the catalogue";
  ApplyCellChoice(c, nullptr, list, 3, 2, {}, setter, [&] { ++notified; });  // "D": catalogue entry 3, not 2
  ASSERT_EQ(c.applied.size(), 1u);
  EXPECT_EQ(c.applied[0], std::make_pair(3, 2));
  ApplyCellChoice(c, nullptr, list, -1, 2, {}, setter, [&] { ++notified; });  // nothing chosen
  EXPECT_EQ(c.applied.size(), 1u);
  // Each of the three calls notifies, even the one with index -1, which applies nothing.
  EXPECT_EQ(notified, 3);
}

TEST(LayerChoicesTest, TheListReachesTheGridAndTheEditStarts) {
  gridkit::IGridControl* grid = nullptr;
  ASSERT_EQ(gridkit::CreateGridControl(&grid), S_OK);
  Catalogue c;
  c.names[0] = {L"Copper"};
  // Starts true so that the check below proves the call cleared it.
  bool cancel = true;
  SetCellChoiceList(grid, BuildCellChoiceList(c, {}, 0, L"(default)"), cancel);
  EXPECT_FALSE(cancel);
  EXPECT_EQ(GridGetText(grid, gridkit::member::kComboList), L"FR-4 (default)|Copper");
  // The grid came as a raw interface pointer, so the test gives up its reference itself.
  grid->Release();
}
