// One kind's table of the PCB panel over a board in memory: the texts (diameters in both units,
// layer spans), the material drop-down read through the list it showed (with and without a
// default entry), the check box and the choice column, split and merge and when they are offered.
#include "panels/engineering/lintra/vias_table.h"

#include <gtest/gtest.h>

#include <random>

#include <boost/make_shared.hpp>

#include "panels/engineering/lintra/demo_groups.h"
#include "platform/units/units_converter.h"

namespace engineering::lintra {
namespace {

GroupRecord Record(const wchar_t* name, double radius, int first, int last, std::vector<Point2> positions) {
  GroupRecord r;
  r.group = ViaGroup{name, radius, first, last, std::move(positions)};
  return r;
}

std::wstring T(int id) { return L"t" + std::to_wstring(id); }

TEST(ViasTable, ShowsTheGroups) {
  auto board = boost::make_shared<DemoLintraGroups>();
  board->vias = {Record(L"V", 0.0001, 0, 4, {{0, 0}, {1, 1}}), Record(L"W", 0.0001, 1, 4, {})};
  board->vias[1].material = L"Tin";
  board->vias[1].firstChoice = false;
  ViasTable table(board, 0, T);
  table.Refill();
  EXPECT_EQ(table.Rows(), 3);
  // The header row: one text id per column, in column order.
  const int headers[kColumns] = {12010, 61672, 12083, 12104, 32538, 621, 622, 645};
  for (int c = 0; c < kColumns; ++c) EXPECT_EQ(table.Text(0, c), T(headers[c])) << c;
  EXPECT_EQ(table.Text(1, kName), L"V");
  EXPECT_EQ(table.Text(1, kCount), L"2");
  EXPECT_EQ(table.Text(1, kDiameter), L"0.200000");
  EXPECT_EQ(table.Text(1, kLayers), L"t623");  // every layer
  EXPECT_EQ(table.Text(2, kLayers), L"2 - 5");
  EXPECT_EQ(table.Text(1, kMaterial), L"Board default t519");
  EXPECT_EQ(table.Text(2, kMaterial), L"Tin");
  EXPECT_EQ(table.Text(1, kChoice), L"t50537");
  EXPECT_EQ(table.Text(2, kChoice), L"t50538");
  // Mils use the board's factor 39370: a 0.2 mm diameter reads 7.874000.
  board->unit = 1;
  EXPECT_EQ(table.Text(1, kDiameter), L"7.874000");
  board->vias[0].secondLength = 0.001;
  table.Refill();
  EXPECT_EQ(table.Text(1, kSecondLength), L"39.370000");
  // A board without groups: the header only.
  ViasTable pins(board, 1, T);
  pins.Refill();
  EXPECT_EQ(pins.Rows(), 1);
  EXPECT_FALSE(pins.CanSplit(1, 1));
  EXPECT_FALSE(pins.CanMerge(1, 1));
}

TEST(ViasTable, TheCountIsFormattedByTheUnitsService) {
  auto board = boost::make_shared<DemoLintraGroups>();
  board->vias = {Record(L"V", 0.0001, 0, 4, {{0, 0}, {1, 1}, {2, 2}})};
  auto units = znq_units::MakeUnitsConverter();
  // Whole numbers shown with two digits: the table's text follows the service, not its own.
  ASSERT_EQ(units->SetUnit(ViasTable::kCountKind, L"", 2), 0);
  ViasTable table(board, 0, T);
  table.SetUnitsService(units);
  table.Refill();
  EXPECT_EQ(table.Text(1, kCount), units->FormatValue(3.0, ViasTable::kCountKind, false, false).str());
  EXPECT_EQ(table.Text(1, kCount), L"3.00");
}

TEST(ViasTable, TheMaterialPickIsReadThroughTheListShown) {
  struct Case {
    bool withDefault;
    int picked;
    const wchar_t* stored;  // "" : the default
  } cases[] = {
      {true, 0, L""}, {true, 1, L"Copper"}, {true, 2, L"Tin"},  // the empty name is left out
      {false, 0, L"Copper"}, {false, 1, L"Tin"},
  };
  for (const auto& c : cases) {
    auto board = boost::make_shared<DemoLintraGroups>();
    board->vias = {Record(L"V", 1e-4, 0, 1, {{0, 0}})};
    board->vias[0].material = L"Something";
    if (!c.withDefault) board->defaultName.reset();
    ViasTable table(board, 0, T);
    table.Refill();
    ASSERT_TRUE(table.CanEdit(1, kMaterial));
    const std::wstring list = table.ComboList(kMaterial);
    EXPECT_EQ(list, c.withDefault ? L"Board default t519|Copper|Tin" : L"Copper|Tin");
    EXPECT_TRUE(table.Edit(1, kMaterial, c.picked));
    EXPECT_EQ(board->vias[0].material, c.stored) << c.withDefault << " " << c.picked;
    EXPECT_EQ(board->commits, 1);
  }
}

TEST(ViasTable, TheCheckBoxAndTheChoiceColumn) {
  auto board = boost::make_shared<DemoLintraGroups>();
  board->vias = {Record(L"V", 1e-4, 0, 1, {{0, 0}})};
  ViasTable table(board, 0, T);
  table.Refill();
  EXPECT_FALSE(table.CanEdit(1, kName));
  EXPECT_FALSE(table.CanEdit(1, kDiameter));
  EXPECT_TRUE(table.Edit(1, kTicked, 1));
  EXPECT_TRUE(board->vias[0].ticked);
  EXPECT_EQ(table.ComboList(kChoice), L"t50537|t50538");
  EXPECT_FALSE(table.Edit(1, kChoice, 0));  // already the first choice: nothing written
  EXPECT_EQ(board->writes, 1);
  EXPECT_TRUE(table.Edit(1, kChoice, 1));
  EXPECT_FALSE(board->vias[0].firstChoice);
  EXPECT_FALSE(table.Edit(1, kChoice, 5));
}

TEST(ViasTable, SplitsByTheRectangleOnATranslatedBoard) {
  auto board = boost::make_shared<DemoLintraGroups>();
  board->frame = LayoutFrame{0.5, 0.2, 0.1};  // the board moved away from the origin
  // Layout coordinates: (x - 0.5, 0.1 - (y - 0.2)).
  board->vias = {Record(L"V", 1e-4, 0, 1, {{0.51, 0.29}, {0.59, 0.29}, {0.52, 0.28}, {0.58, 0.21}}),
                 Record(L"V.1", 1e-4, 0, 1, {{0.5, 0.2}}), Record(L"v.2", 1e-4, 0, 1, {{0.5, 0.2}})};
  ViasTable table(board, 0, T);
  table.Refill();
  EXPECT_TRUE(table.CanSplit(1, 1));
  EXPECT_FALSE(table.CanSplit(1, 2));
  // The left lower corner of the board in layout coordinates: x up to 0.03, y up to 0.03.
  ASSERT_TRUE(table.Split(1, Bounds{0, 0, 0.03, 0.03}));
  ASSERT_EQ(board->vias.size(), 4u);
  // V.1 and v.2 are compatible with V: the new group follows them.
  EXPECT_EQ(board->vias[3].group.name, L"V.3");
  EXPECT_EQ(board->vias[3].group.positions, (std::vector<Point2>{{0.51, 0.29}, {0.52, 0.28}}));
  EXPECT_EQ(board->vias[0].group.positions, (std::vector<Point2>{{0.59, 0.29}, {0.58, 0.21}}));
  // A rectangle that holds every via or none splits nothing.
  table.Refill();
  EXPECT_FALSE(table.Split(1, Bounds{-1, -1, 1, 1}));
  EXPECT_FALSE(table.Split(1, Bounds{5, 5, 6, 6}));
  EXPECT_EQ(board->writes, 1);
}

TEST(ViasTable, TheSplitOffGroupGoesBeforeTheFirstLaterIncompatibleGroup) {
  // Split the group at `row` of A, B, C (compatible with B), D (another radius); the names of
  // the list after the split.
  struct Case {
    int row;
    std::vector<std::wstring> names;
  };
  const Case cases[] = {
      {2, {L"A", L"B", L"C", L"B.1", L"D"}},  // after C, before D
      {3, {L"A", L"B", L"C", L"C.1", L"D"}},  // D follows at once
      {4, {L"A", L"B", L"C", L"D", L"D.1"}},  // nothing follows: at the end
      {1, {L"A", L"B", L"C", L"A.1", L"D"}},  // A, B and C are all compatible
  };
  for (const Case& c : cases) {
    auto board = boost::make_shared<DemoLintraGroups>();
    board->frame = LayoutFrame{0, 0, 1};
    const std::vector<Point2> two{{0.1, 0.9}, {0.9, 0.1}};  // layout (0.1, 0.1) and (0.9, 0.9)
    board->vias = {Record(L"A", 1e-4, 0, 1, two), Record(L"B", 1e-4, 0, 1, two), Record(L"C", 1e-4, 0, 1, two),
                   Record(L"D", 2e-4, 0, 1, two)};
    ViasTable table(board, 0, T);
    table.Refill();
    ASSERT_TRUE(table.Split(c.row, Bounds{0, 0, 0.5, 0.5})) << c.row;
    std::vector<std::wstring> names;
    for (const auto& g : board->vias) names.push_back(g.group.name);
    EXPECT_EQ(names, c.names) << c.row;
    // The kept group lost the inside point; the new one holds it and nothing else.
    EXPECT_EQ(board->vias[static_cast<std::size_t>(c.row - 1)].group.positions, (std::vector<Point2>{{0.9, 0.1}}));
  }
}

TEST(ViasTable, MergeKeepsEveryVia) {
  auto board = boost::make_shared<DemoLintraGroups>();
  board->vias = {Record(L"A", 1e-4, 0, 2, {{1, 1}}), Record(L"B", 1e-4, 0, 2, {{2, 2}}),
                 Record(L"C", 1e-4, 0, 2, {{3, 3}}), Record(L"D", 1e-4, 0, 2, {{4, 4}})};
  board->vias[0].material = L"Tin";
  ViasTable table(board, 0, T);
  table.Refill();
  EXPECT_FALSE(table.CanMerge(1, 1));
  ASSERT_TRUE(table.CanMerge(3, 4));
  ASSERT_TRUE(table.Merge(3, 4));  // into A; B stays
  ASSERT_EQ(board->vias.size(), 2u);
  EXPECT_EQ(board->vias[0].group.name, L"A");
  EXPECT_EQ(board->vias[0].material, L"Tin");
  EXPECT_EQ(board->vias[0].group.positions.size(), 3u);
  EXPECT_EQ(board->vias[1].group.name, L"B");

  // Random radii about the epsilon: whatever merges, no via is lost.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> step(-1, 1);
  for (int round = 0; round < 50; ++round) {
    auto b = boost::make_shared<DemoLintraGroups>();
    double r = 1e-4;
    std::size_t total = 0;
    for (int g = 0; g < 8; ++g) {
      r += step(random) * 2.220446049250313e-16 * 0.75;
      b->vias.push_back(Record(L"G", r, 0, 2, std::vector<Point2>(static_cast<std::size_t>(g + 1), Point2{})));
      b->vias.back().group.name += std::to_wstring(g);
      total += static_cast<std::size_t>(g + 1);
    }
    ViasTable t(b, 0, T);
    t.Refill();
    const int first = 2 + round % 5, last = std::min(8, first + round % 3);
    t.Merge(first, last);
    std::size_t after = 0;
    for (const auto& g : b->vias) after += g.group.positions.size();
    EXPECT_EQ(after, total) << round;
  }
}

}  // namespace
}  // namespace engineering::lintra
