/*
 * Sets a locale with a decimal comma and checks that number printing and scanning use a point only
 * inside the scope object's lifetime.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "platform/base/c_locale.h"

namespace {
std::string Print(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}
}  // namespace

TEST(CLocaleScope, PointAsDecimalMarkOnlyWhileAlive) {
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  EXPECT_EQ(Print(1.5), "1,5");
  {
    platform::CLocaleScope c_locale;
    EXPECT_EQ(Print(1.5), "1.5");
    double v = 0;
    EXPECT_EQ(std::sscanf("2.25", "%lf", &v), 1);
    EXPECT_EQ(v, 2.25);
  }
  EXPECT_EQ(Print(1.5), "1,5");
  // The C locale is process-wide, so a comma left in force would reach tests that run later.
  std::setlocale(LC_ALL, "C");
}
