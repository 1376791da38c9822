#include <gtest/gtest.h>
#include "platform/cadhost/cadhost.h"
TEST(Host, Starts) { EXPECT_EQ(cadhost::testing::LiveObjects(), 0); }
