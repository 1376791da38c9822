// The study model's polymorphic bases keep their operations in their fixed slot order, the
// destructor included, so that every part built against them calls the operation it means.
#include <gtest/gtest.h>

#include <vector>

#include "platform/testgroup/virtual_slot.h"
#include "study/model/entity.h"
#include "study/model/param_value.h"
#include "study/model/solvable_value.h"
#include "study/model/variation.h"

namespace {

// The entry in the virtual table, counted from the table's first entry; the destructor takes
// two entries where it is declared.
template <class Member>
int TableEntry(Member member) {
  return tarnwell_test::VirtualSlot(member) + 2;
}

TEST(ModelSlots, TheEntityComparesAndSavesBeforeItsDestructor) {
  const std::vector<int> entries = {TableEntry(&IEntity::IsSame), TableEntry(&IEntity::Save)};
  EXPECT_EQ(entries, (std::vector<int>{0, 1}));
}

TEST(ModelSlots, AVariationClonesBeforeItsDestructorAndGeneratesLast) {
  using V = CVariation;
  const std::vector<int> entries = {
      TableEntry(&V::Clone),         TableEntry(&V::GetKind), TableEntry(&V::CreateEditFlyout),
      TableEntry(&V::Validate),      TableEntry(&V::Save),    TableEntry(&V::IsEqual),
      TableEntry(&V::GenerateValues)};
  // Entries 1 and 2 are the destructor's.
  EXPECT_EQ(entries, (std::vector<int>{0, 3, 4, 5, 6, 7, 8}));
}

TEST(ModelSlots, AParameterValuesOperationsFollowItsDestructor) {
  using P = CParamValue;
  const std::vector<int> entries = {
      TableEntry(&P::Clone),        TableEntry(&P::IsEqual),     TableEntry(&P::IsLess),
      TableEntry(&P::Assign),       TableEntry(&P::GetText),     TableEntry(&P::GetRawText),
      TableEntry(&P::GetChoices),   TableEntry(&P::SetFromText), TableEntry(&P::GetHintText),
      TableEntry(&P::GetParameter), TableEntry(&P::Save),        TableEntry(&P::Load)};
  EXPECT_EQ(entries, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
}

TEST(ModelSlots, ASolvableValueGivesItsTextAfterItsDestructor) {
  EXPECT_EQ(TableEntry(&CSolvableValue<double>::GetText), 2);
  EXPECT_EQ(TableEntry(&CSolvableValue<CZNQString>::GetText), 2);
}

}  // namespace
