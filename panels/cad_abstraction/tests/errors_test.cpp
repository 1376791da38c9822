// The exception family, the log stream and the text conversions.
#include "panels/cad_abstraction/errors.h"

#include <gtest/gtest.h>

#include "panels/cad_abstraction/tests/log_capture.h"

namespace cad_abstraction {
namespace {

// Checks which members add to the text they are given: only bad_arg puts a prefix in front, and
// invalid_topology has a default text that an argument replaces.
TEST(Errors, TextsOfTheFamily) {
  EXPECT_STREQ(error("plain").what(), "plain");
  EXPECT_STREQ(bad_arg("t0, t1").what(), "Bad argument: t0, t1");
  EXPECT_STREQ(invalid_topology().what(), "invalid topology");
  EXPECT_STREQ(invalid_topology("other").what(), "other");
  EXPECT_STREQ(skeleton_error("Empty skeleton.").what(), "Empty skeleton.");
  EXPECT_STREQ(yk::file_format_error("Tolerances file format error.").what(),
               "Tolerances file format error.");
  // A plain runtime_error can be turned into an error, and its text must come through unchanged.
  const std::runtime_error std_error("from the standard library");
  EXPECT_STREQ(error(std_error).what(), "from the standard library");
  // Every member is caught as a standard exception.
  try {
    throw skeleton_error("x");
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "x");
  }
}

// The capture has to exist before the first statement, as it collects what is written while it
// lives.
TEST(Errors, OneLogEntryPerStatementWithItsLevel) {
  testing::LogCapture log;
  znqlog(0) << "Length scale value passed=" << 0.25;
  znqlog(2) << "failed " << 3;
  znqlog(0);  // nothing written still gives one entry
  // Stops the test on a wrong count, because the lines below index into the list.
  ASSERT_EQ(log.lines().size(), 3u);
  EXPECT_EQ(log.lines()[0], std::make_pair(0, std::wstring(L"Length scale value passed=0.25")));
  EXPECT_EQ(log.lines()[1], std::make_pair(2, std::wstring(L"failed 3")));
  EXPECT_EQ(log.lines()[2].second, L"");
}

TEST(Errors, NumbersInTheStreamsDefaultFormat) {
  testing::LogCapture log;
  // The default format keeps six significant digits, so 158.057178 becomes 158.057, and 1e-7 is
  // small enough to switch to exponent form.
  znqlog(0) << 1.0 / 3.0 << " " << 1e-7 << " " << 158.057178;
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].second, L"0.333333 1e-07 158.057");
}

TEST(Errors, ConversionsDropInvalidSequences) {
  // A lone surrogate sits between a and b, while U+1F600 is put in as a single wchar_t, which
  // needs a 32-bit wchar_t as on Linux.
  const std::wstring wide =
      std::wstring(L"a") + static_cast<wchar_t>(0xD800) + L"b\u00e9" + static_cast<wchar_t>(0x1F600);
  // The surrogate leaves nothing behind, U+00E9 takes two bytes and U+1F600 takes four.
  EXPECT_EQ(ToUtf8(wide), "ab\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(FromUtf8("ab\xC3\xA9\xF0\x9F\x98\x80"),
            std::wstring(L"ab\u00e9") + static_cast<wchar_t>(0x1F600));
  // A stray continuation byte, a truncated sequence and an encoded surrogate are left out.
  EXPECT_EQ(FromUtf8("x\x80y\xE2\x82z\xED\xA0\x80w"), L"xyzw");
  EXPECT_EQ(FromUtf8(ToUtf8(L"round trip \u20ac")), L"round trip \u20ac");
}

}  // namespace
}  // namespace cad_abstraction
