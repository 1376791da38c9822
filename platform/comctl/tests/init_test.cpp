#include <gtest/gtest.h>

#include "platform/comctl/comctl.h"

TEST(CommonControlsInit, RefusesAMissingOrWronglySizedArgument) {
  EXPECT_FALSE(InitCommonControlsEx(nullptr));
  const INITCOMMONCONTROLSEX bad{sizeof(INITCOMMONCONTROLSEX) + 1, ICC_WIN95_CLASSES};
  EXPECT_FALSE(InitCommonControlsEx(&bad));
}

TEST(CommonControlsInit, RepeatedCallsSucceed) {
  const INITCOMMONCONTROLSEX all{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  EXPECT_TRUE(InitCommonControlsEx(&all));
  EXPECT_TRUE(InitCommonControlsEx(&all));
}
