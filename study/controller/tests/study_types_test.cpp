// Rules over the shared study enumerations.
#include <gtest/gtest.h>

#include "study/controller/study_interfaces.h"  // the interfaces compile on their own
#include "study/controller/study_types.h"

// 6 is the last valid mode, so 7 and -1 sit just outside or below the range. The value with bit 40
// set does not fit in 32 bits and falls back as well.
TEST(StudyTypes, SavedModesOutsideTheRangeLoadAsWhatIf) {
  EXPECT_EQ(ModeFromSaved(6), modeVANTOR);
  EXPECT_EQ(ModeFromSaved(3), modeDesignOfExperiments);
  EXPECT_EQ(ModeFromSaved(7), modeWhatIf);
  EXPECT_EQ(ModeFromSaved(-1), modeWhatIf);
  EXPECT_EQ(ModeFromSaved(std::int64_t{1} << 40), modeWhatIf);
}

// Just two modes differ from the minimum-maximum kind, so a new mode needs a row here.
TEST(StudyTypes, DefaultVariationKindPerMode) {
  const struct {
    VaristadMode mode;
    VaristadVariationType kind;
  } table[] = {{modeWhatIf, vtDiscrete},           {modeGoalOptimization, vtMinMax},
               {modeExternalOptimizer, vtMinMax}, {modeDesignOfExperiments, vtMinMax},
               {modeCharacterization, vtMinMax},  {modeCalibration, vtMinMax},
               {modeVANTOR, vtVANTORMinMax}};
  for (const auto& row : table) EXPECT_EQ(GetDefaultVariationKind(row.mode), row.kind) << row.mode;
}

// 17, 22 and 32 are gaps inside the range and 48 is the first value past its end. The accepted
// neighbours, such as 16, 21 and 47, pin those borders.
TEST(StudyTypes, ButtonsThatAreNoCommands) {
  for (int v : {17, 22, 32, -1, 48, 1000}) EXPECT_FALSE(IsControllerCommand(v)) << v;
  for (int v : {0, 13, 14, 16, 21, 23, 31, 33, 47}) EXPECT_TRUE(IsControllerCommand(v)) << v;
  EXPECT_TRUE(IsToggleButton(btnSystemLink));
  EXPECT_TRUE(IsToggleButton(btnHideNonOptimal));
  EXPECT_FALSE(IsToggleButton(btnRun));
}

// Half a GiB is the turning point: 1610612736 bytes are exactly 1.5 GiB and give 2, one byte less
// gives 1.
TEST(StudyTypes, MemoryRoundsToTheNearestGiB) {
  EXPECT_EQ(MemoryGiB(17179869184ull), 16);
  EXPECT_EQ(MemoryGiB(1610612736ull), 2);  // 1.5 rounds up
  EXPECT_EQ(MemoryGiB(1610612735ull), 1);
  EXPECT_EQ(MemoryGiB(0), 0);
}
