// Text and encoding helpers: UTF-8 both ways, base64 with and without padding, name cleaning.
#include "study/rsm/text_helpers.h"

#include <gtest/gtest.h>

#include <stdexcept>

// Checks the text helpers against fixed inputs and results: UTF-8 and base64 in both directions,
// the cleaning of names for use in file names, and a small mapping from numbers to categories.
// Malformed input has to raise an exception, range_error for UTF-8 and invalid_argument for
// base64, rather than yield partial text.
TEST(TextHelpers, Utf8RoundTripsEveryPlane) {
  const std::wstring text = L"a\u00e9\u20ac\U0001F600";
  const std::string utf8 = UTF8Encode(text);
  EXPECT_EQ(utf8, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(UTF8Decode(utf8), text);
  EXPECT_EQ(UTF8Encode(CZNQString(L"x")), "x");
}

TEST(TextHelpers, Utf8RefusesBrokenInput) {
  // In order: a lead byte with nothing after it, a lone continuation byte, an overlong form, an
  // encoded surrogate, a value above U+10FFFF, and a sequence cut off after a good character.
  for (const char* bad : {"\xC3", "\x80", "\xC0\xAF", "\xED\xA0\x80", "\xF5\x80\x80\x80", "a\xE2\x82"}) {
    EXPECT_THROW(UTF8Decode(bad), std::range_error) << bad;
  }
  EXPECT_THROW(UTF8Encode(std::wstring(1, static_cast<wchar_t>(0xD800))), std::range_error);
}

TEST(TextHelpers, Base64EncodesAndDecodesWithOrWithoutPadding) {
  EXPECT_EQ(Base64Encode(""), "");
  EXPECT_EQ(Base64Encode("a"), "YQ==");
  EXPECT_EQ(Base64Encode("ab"), "YWI=");
  EXPECT_EQ(Base64Encode("abc"), "YWJj");
  EXPECT_EQ(Base64Decode("YWI="), "ab");
  EXPECT_EQ(Base64Decode("YWI"), "ab");
  EXPECT_EQ(Base64Decode("YQ"), "a");
  EXPECT_EQ(Base64Decode(""), "");
  // The explicit length keeps the leading zero byte, which would otherwise end the string at once.
  const std::string bytes("\0\xff\x10zz", 5);
  EXPECT_EQ(Base64Decode(Base64Encode(bytes)), bytes);
}

TEST(TextHelpers, Base64RefusesMalformedText) {
  // "Y" carries six bits, less than a byte. "YR==" has the right shape, but its unused low bits
  // are not zero, unlike in "YQ==".
  for (const char* bad : {"YW#j", "Y", "YWJj=", "YWJj===", "Y=Jj", "YR==", "==", "="}) {
    EXPECT_THROW(Base64Decode(bad), std::invalid_argument) << bad;
  }
  // EXPECT_THROW does not look at the message, so the wording is checked by hand.
  try {
    Base64Decode("YW#j");
    ADD_FAILURE() << "a character outside the alphabet was decoded";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "attempt to decode a value not in base64 char set");
  }
}

TEST(TextHelpers, NamesAndFileNames) {
  EXPECT_EQ(SanitizeName(L"Arm 1 (inlet) [K]"), L"Arm_1_inlet_K");
  EXPECT_EQ(SanitizeName(L"a-b+c"), L"abc");
  EXPECT_EQ(SanitizeName(L"two words"), L"two_words");
  // Every character here is removed, so a cleaned name can be empty.
  EXPECT_EQ(SanitizeName(L"()[]<>%/*-+!^&|?=\"\\"), L"");
  EXPECT_EQ(MakeDeltaEnthalpyRsmFileName(L"Inlet 2"), L"Delta_Total_Enthalpy_Inlet_2_rsmresults.dat");
  EXPECT_EQ(MakeNetHeatFlowRsmFileName(), L"Net_Heat_Flow_rsmresults.dat");
}

TEST(TextHelpers, FeatureCategory) {
  EXPECT_EQ(FeatureCategory(0x09), 1);
  // 0x0A and 0x82 share the bit 0x02 yet differ in category, so that bit alone does not decide.
  EXPECT_EQ(FeatureCategory(0x0A), 2);
  EXPECT_EQ(FeatureCategory(0x82), 3);
  EXPECT_EQ(FeatureCategory(0x10), 0);
}
