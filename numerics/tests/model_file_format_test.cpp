// Fixed-column numbers of the model file: exact texts where the value fits, and a value too wide for its
// column keeps the column width instead of shifting the rest of the line.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "numerics/model_file.h"

namespace {

struct FormatCase {
  double value;
  int width;
  int decimals;
  const char* text;
};

TEST(ModelFileFormatTest, ValuesThatFitAreWrittenInFixedNotation) {
  const FormatCase cases[] = {
      {3.14159, 30, 15, "             3.141590000000000"},
      {2.0, 30, 0, "                             2"},
      {0.0, 14, 7, "     0.0000000"},
      {1.5, 14, 7, "     1.5000000"},
      {-0.25, 20, 10, "       -0.2500000000"},
      {123456789.0, 20, 10, "123456789.0000000000"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(ZOR::formatFixedColumn(c.value, c.width, c.decimals), c.text) << c.value;
  }
}

TEST(ModelFileFormatTest, TooWideValuesKeepTheirColumn) {
  // 1.2e10 needs 22 characters with ten decimals: fewer decimals keep it in 20.
  EXPECT_EQ(ZOR::formatFixedColumn(1.2e10, 20, 10), "12000000000.00000000");
  EXPECT_EQ(ZOR::formatFixedColumn(-1.2e10, 20, 10), "-12000000000.0000000");
  // Beyond what fixed notation can show, exponent notation with as many digits as fit.
  const double huge[] = {1e25, -1e25, 1.7976931348623157e308, -1.7976931348623157e308, 1e-300};
  for (int width : {14, 20, 30}) {
    for (double v : huge) {
      const std::string s = ZOR::formatFixedColumn(v, width, width / 2);
      EXPECT_EQ(s.size(), static_cast<size_t>(width)) << v << " -> '" << s << "'";
      const double back = std::strtod(s.c_str(), nullptr);
      EXPECT_NEAR(back, v, std::fabs(v) * 1e-3 + 1e-12) << s;
    }
  }
  // Non-finite values stay within the column as well.
  EXPECT_EQ(ZOR::formatFixedColumn(std::numeric_limits<double>::quiet_NaN(), 20, 10).size(), 20u);
  EXPECT_EQ(ZOR::formatFixedColumn(-std::numeric_limits<double>::infinity(), 14, 7), "          -inf");
}

TEST(ModelFileFormatTest, WideColumnsUpToOneHundredHoldExponentNotation) {
  // Columns of 64 characters and more: the exponent form fills the whole column and reads back.
  for (int width : {63, 64, 65, 80, 100}) {
    for (double v : {1e300, -1.7976931348623157e308, 3.5e250}) {
      const std::string s = ZOR::formatFixedColumn(v, width, width - 10);
      ASSERT_EQ(s.size(), static_cast<size_t>(width)) << v;
      EXPECT_EQ(s.find_first_not_of(' '), s.find_first_of("-0123456789")) << s;
      EXPECT_EQ(s.find_first_not_of(" -+.0123456789e"), std::string::npos) << s;
      EXPECT_NEAR(std::strtod(s.c_str(), nullptr) / v, 1.0, 1e-15) << s;
    }
  }
}

TEST(ModelFileFormatTest, DecimalPointIgnoresTheProcessLocale) {
  const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_EQ(ZOR::formatFixedColumn(1.5, 14, 7), "     1.5000000");
  if (german) std::setlocale(LC_NUMERIC, "C");
}

TEST(ModelFileFormatTest, NamesArePaddedToThirtyAndLongNamesKeptWhole) {
  EXPECT_EQ(ZOR::padModelName("L"), std::string(29, ' ') + "L");
  const std::string forty(40, 'n');
  EXPECT_EQ(ZOR::padModelName(forty), forty);
}

}  // namespace
