// The material drop-down of a layer cell, with and without a default, and the table lengths.
#include "panels/engineering/lintra/layer_choices.h"

#include <gtest/gtest.h>

namespace engineering::lintra {
namespace {

TEST(ChoiceList, WithADefaultRowZeroIsTheDefault) {
  const auto list = BuildChoiceList(std::wstring(L"FR4"), L"(default)", {L"Copper", L"FR4", L"Air"});
  EXPECT_EQ(list.comboList, L"FR4 (default)|Copper|FR4|Air");
  EXPECT_EQ(PickOf(list, 0).kind, ChoicePick::kDefault);
  const struct {
    int index, entry;
  } cases[] = {{1, 0}, {2, 1}, {3, 2}};
  for (const auto& c : cases) {
    const auto pick = PickOf(list, c.index);
    EXPECT_EQ(pick.kind, ChoicePick::kEntry) << c.index;
    EXPECT_EQ(pick.entry, c.entry) << c.index;
  }
  EXPECT_EQ(PickOf(list, 4).kind, ChoicePick::kNothing);
  EXPECT_EQ(PickOf(list, -1).kind, ChoicePick::kNothing);
}

TEST(ChoiceList, WithoutADefaultEachRowIsItsOwnName) {
  // No default name: the shown row j is name j, so picking "Air" applies Air, not FR4.
  const auto list = BuildChoiceList(std::nullopt, L"(default)", {L"Copper", L"FR4", L"Air"});
  EXPECT_EQ(list.comboList, L"Copper|FR4|Air");
  const struct {
    int index, entry;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}};
  for (const auto& c : cases) {
    const auto pick = PickOf(list, c.index);
    EXPECT_EQ(pick.kind, ChoicePick::kEntry) << c.index;
    EXPECT_EQ(pick.entry, c.entry) << c.index;
  }
}

TEST(ChoiceList, EmptyNamesAreLeftOutWithoutShiftingTheOthers) {
  const auto list = BuildChoiceList(std::wstring(L"D"), L"*", {L"A", L"", L"C"});
  EXPECT_EQ(list.comboList, L"D *|A|C");
  EXPECT_EQ(PickOf(list, 2).entry, 2);  // "C" is name 2
}

TEST(TableLengths, MicrometresAndUnits) {
  EXPECT_EQ(Micrometres(35e-6), L"35");
  EXPECT_EQ(Micrometres(1.6e-3), L"1.6e+03");
  EXPECT_EQ(Micrometres(17.5e-6), L"17.5");
  EXPECT_EQ(LengthFactor(0), 1000);
  EXPECT_EQ(LengthFactor(1), 39370);  // the board's factor, not 39370.08
  EXPECT_EQ(LengthFactor(7), 1);
}

}  // namespace
}  // namespace engineering::lintra
