/*
 * Checks the exact bytes ZORWriter puts into a file and the text that formatFixed and
 * formatFixedInWidth make of a double. The writer ends items with its separator and lines with CR
 * LF, and ZORReader must be able to read the result back. formatFixed keeps the requested decimals
 * and may grow wider than its field, while formatFixedInWidth gives up decimals to keep the
 * column.
 */
#include "numerics/text_writer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "numerics/text_reader.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary so that the CR LF pairs can be compared as written.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class TextWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zor_writer_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(TextWriterTest, ItemsSeparatorsAndCrLf) {
  fs::path file = dir_ / "w.txt";
  {
    // The inner scope destroys the writer before the file is read, so its output is complete by
    // then.
    ZORWriter w(file.wstring(), ';');
    w.writeLong(7);
    w.writeText("a", 0);
    w.writeNewlines(1);
    // The second argument 1 trims the blanks at both ends; 0 in the next call keeps them.
    w.writeText("  a b  ", 1);
    w.writeText(std::string("  a b  "), 0);
    // Zero and negative counts write nothing, so only the call with 2 adds to the end of the
    // expected text.
    w.writeNewlines(0);
    w.writeNewlines(-3);
    w.writeNewlines(2);
  }
  EXPECT_EQ(slurp(file), "7;a;\r\na b;  a b  ;\r\n\r\n");
  // the reader takes the file back
  ZORReader r(file.wstring(), false, ';');
  ASSERT_TRUE(r.nextLine());
  EXPECT_EQ(r.readInt(), 7);
  EXPECT_EQ(r.readString(), "a");
  ASSERT_TRUE(r.nextLine());
  EXPECT_EQ(r.readString(), "a b");
}

TEST_F(TextWriterTest, OpenFailureNamesTheFile) {
  // The folder "missing" is never created, so the file cannot be opened for writing.
  fs::path file = dir_ / "missing" / "w.txt";
  try {
    ZORWriter w(file.wstring(), 0);
    FAIL();
  } catch (const ZORWriteOpenException& e) {
    EXPECT_EQ(e.code, 2);
    EXPECT_EQ(e.message, "The file " + file.string() + " cannot be opened. \n");
  }
}

TEST_F(TextWriterTest, NameWithoutUtf8FormIsRefusedAndNoOtherFileIsTouched) {
  const std::string folder = dir_.string();                 // ASCII: the system's temporary folder
  const std::string other = folder + "/a\xEF\xBF\xBD.txt";  // what a replacement character would name
  std::ofstream(other, std::ios::binary) << "keep";
  const std::wstring name = std::wstring(folder.begin(), folder.end()) + L"/a" + wchar_t(0xDC00) + L".txt";
  EXPECT_THROW(ZORWriter(name, 0), ZORWriteOpenException);
  // Opening the replacement name for writing could have emptied this file; "keep" shows it was
  // left alone.
  EXPECT_EQ(slurp(other), "keep");
}

TEST(FormatFixedTest, WidthsAndDecimals) {
  struct Case {
    double value;
    long width, precision;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {3.14159, 30, 15, std::string(13, ' ') + "3.141590000000000"},
      {2, 30, 0, std::string(29, ' ') + "2"},
      {-1.5, 14, 7, "    -1.5000000"},
      {1.2e10, 20, 10, "12000000000.0000000000"},  // wider than its field: written whole
  };
  for (const Case& c : cases) EXPECT_EQ(formatFixed(c.value, c.width, c.precision), c.expected);
  std::string huge = formatFixed(1e200, 30, 15);
  // The double nearest to 1e200 lies just below it and has 200 integer digits; the point and 15
  // decimals add 16.
  EXPECT_EQ(huge.size(), 200u + 16u);  // no truncation, no overrun
}

TEST(FormatFixedTest, InWidthKeepsTheColumn) {
  EXPECT_EQ(formatFixedInWidth(3.14159, 30, 15), formatFixed(3.14159, 30, 15));
  // Ten decimals would need 11 + 1 + 10 = 22 characters, so two are dropped to fit 20.
  EXPECT_EQ(formatFixedInWidth(1.2e10, 20, 10), "12000000000.00000000");
  // 1e14 misses the width by one character (15 + 1 + 15 = 31). The 200 integer digits of 1e200
  // cannot fit at all, so it needs an exponent.
  for (double v : {1e14, -1e15, 1e200, -3.5e300}) {
    std::string t = formatFixedInWidth(v, 30, 15);
    EXPECT_EQ(t.size(), 30u) << t;
    EXPECT_NEAR(std::strtod(t.c_str(), nullptr) / v, 1.0, 1e-9) << t;
  }
  EXPECT_EQ(formatFixedInWidth(1e200, 14, 7).size(), 14u);
  // Near the largest double, rounding up to fewer digits would read back as infinity.
  for (double v : {DBL_MAX, -DBL_MAX}) {
    for (int width : {14, 20, 30}) {
      std::string t = formatFixedInWidth(v, width, width / 2);
      EXPECT_EQ(t.size(), static_cast<size_t>(width)) << t;
      const double back = std::strtod(t.c_str(), nullptr);
      // For example, DBL_MAX rounded to 1.79769313486232e308 is already too large for a double.
      EXPECT_TRUE(std::isfinite(back)) << t;
      // Looser than above because 14 characters hold few digits: "-1.797693e+308" fills them.
      EXPECT_NEAR(back / v, 1.0, 1e-6) << t;
    }
  }
}

TEST(FormatFixedTest, IndependentOfLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = previous ? previous : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no decimal-comma locale installed";
  std::string text = formatFixed(0.5, 6, 2);
  // Restored before the check, so a failure does not leave the locale changed.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(text, "  0.50");
}

}  // namespace
