/*
 * Checks that VariableScaler maps each variable's range onto 0 to 1 and back, and leaves variables
 * with almost no range untouched. The range comes from given bounds or from the columns of a set
 * of runs.
 */
#include "numerics/variable_scaler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(VariableScalerTest, MapsBoundsAndGradients) {
  VariableScaler s({2.0}, {6.0});
  EXPECT_DOUBLE_EQ(s.toScaled(std::vector<double>{3.0})(0, 0), 0.25);
  EXPECT_DOUBLE_EQ(s.toOriginal(ZOR::Matrix(std::vector<double>{0.25}))(0, 0), 3.0);
  // The range is 6 - 2 = 4, so 3 maps to (3 - 2) / 4 = 0.25 and a gradient is multiplied by 4, by
  // the chain rule.
  EXPECT_DOUBLE_EQ(s.gradientToScaled(ZOR::Matrix(std::vector<double>{4.0}))(0, 0), 16.0);
}

TEST(VariableScalerTest, FixedVariablesPassThrough) {
  struct Case {
    double lo, hi;
    bool fixed;
  };
  // A range of exactly 1e-16 still scales; half of it counts as fixed.
  for (Case c : {Case{5, 5, true}, Case{0, 1e-16, false}, Case{0, 0.5e-16, true}}) {
    VariableScaler s({0.0, c.lo}, {1.0, c.hi});
    EXPECT_EQ(s.isFixed(1), c.fixed) << c.hi;
    if (c.fixed) {
      ZOR::Matrix y = s.toScaled(std::vector<double>{0.5, 7.0});
      EXPECT_EQ(y(1, 0), 7.0);
      EXPECT_EQ(s.toOriginal(y)(1, 0), 7.0);
      EXPECT_EQ(s.gradientToScaled(y)(1, 0), 7.0);
    }
  }
  VariableScaler runs({{1.0, 3.0}, {2.0, 3.0}, {4.0, 3.0}});
  EXPECT_FALSE(runs.isFixed(0));
  EXPECT_TRUE(runs.isFixed(1));
  ZOR::Matrix m(3, 2, std::vector<std::vector<double>>{{1.0, 3.0}, {2.0, 3.0}, {4.0, 3.0}});
  runs.scaleColumns(m);
  EXPECT_DOUBLE_EQ(m(1, 0), 1.0 / 3.0);
  EXPECT_EQ(m(2, 1), 3.0);
  // Dividing by the zero range of the second column would give NaN.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(m(i, 0)) && std::isfinite(m(i, 1)));
}

TEST(VariableScalerTest, OffScalerCopies) {
  VariableScaler off;
  EXPECT_TRUE(off.isOff());
  std::vector<double> x{3.0, -2.0};
  EXPECT_EQ(off.toScaled(x).columnValues(0), x);
  EXPECT_EQ(off.toOriginal(ZOR::Matrix(x)).columnValues(0), x);
}

}  // namespace
