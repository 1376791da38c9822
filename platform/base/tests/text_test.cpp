#include <gtest/gtest.h>

#include <clocale>

#include "platform/base/text.h"

using platform::FromUtf16LeBytes;
using platform::FromUtf8;
using platform::PathFromWide;

using platform::IsValidUtf8;
using platform::ToUtf16;
using platform::ToUtf16LeBytes;
using platform::ToUtf8;
using platform::WidePath;

TEST(Text, Utf8RoundTripsEveryPlane) {
  const std::wstring s = L"a\u00e9\u65e5\U0001F600z";
  EXPECT_EQ(ToUtf8(s), "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80z");
  EXPECT_EQ(FromUtf8(ToUtf8(s)), s);
  // ASCII runs around characters that are not scalars (a lone surrogate, a negative unit).
  const std::wstring odd = std::wstring(L"ab") + wchar_t(0xD800) + L"cd" + wchar_t(-5) + L"e";
  EXPECT_EQ(ToUtf8(odd), "ab\xEF\xBF\xBD" "cd\xEF\xBF\xBD" "e");
  EXPECT_EQ(ToUtf8(L""), "");
  EXPECT_EQ(ToUtf16(odd), std::u16string(u"ab\uFFFDcd\uFFFDe"));
  EXPECT_EQ(ToUtf16(L"x\U0001F600y"), std::u16string(u"x\xD83D\xDE00y"));
}

TEST(Text, MalformedUtf8BecomesReplacement) {
  struct Case {
    const char* bytes;
    std::wstring expected;
  };
  const Case cases[] = {
      {"\xC3", L"\uFFFD"},                        // cut sequence
      {"\xC0\xAF", L"\uFFFD\uFFFD"},              // overlong
      {"\xED\xA0\x80x", L"\uFFFD\uFFFD\uFFFDx"},  // encoded surrogate
      {"a\xFF"
       "b",
       L"a\uFFFDb"},
  };
  for (const auto& c : cases) EXPECT_EQ(FromUtf8(c.bytes), c.expected) << c.bytes;
}

TEST(Text, PathsConvertAsUtf8WhateverTheLocale) {
  struct Case {
    std::wstring wide;
    std::string native;
  };
  const Case cases[] = {
      {L"/tmp/plain", "/tmp/plain"},
      {L"/tmp/W\u00e4rme \u00dc/J\u00fcrgen.json", "/tmp/W\xC3\xA4rme \xC3\x9C/J\xC3\xBCrgen.json"},
      {L"\u65e5\u672c/\U0001F600.txt", "\xE6\x97\xA5\xE6\x9C\xAC/\xF0\x9F\x98\x80.txt"},
      {L"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathFromWide(c.wide).native(), c.native);
    EXPECT_EQ(WidePath(std::filesystem::path(c.native)), c.wide);
  }
  // Parts of a path keep their text through the usual operations.
  const std::filesystem::path p = PathFromWide(L"/tmp/W\u00e4rme/\u00dcbung.dat");
  EXPECT_EQ(WidePath(p.filename()), L"\u00dcbung.dat");
  EXPECT_EQ(WidePath(p.parent_path() / PathFromWide(L"J\u00fcrgen")), L"/tmp/W\u00e4rme/J\u00fcrgen");
}

TEST(Text, PathsWithInvalidBytesOrCodePointsDoNotThrow) {
  // A name on disk that is not UTF-8 shows with replacement characters.
  EXPECT_EQ(WidePath(std::filesystem::path("/tmp/a\xFF\xC3")), L"/tmp/a\uFFFD\uFFFD");
  // Surrogates and values beyond U+10FFFF cannot name a file; they become U+FFFD.
  std::wstring bad = L"x";
  bad += static_cast<wchar_t>(0xD800);
  bad += static_cast<wchar_t>(0x110000);
  EXPECT_EQ(PathFromWide(bad).native(), "x\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Text, ValidUtf8IsWhatDecodesAndEncodesToTheSameBytes) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", true},
      {"\xEF\xBF\xBD", true},          // U+FFFD itself is text, not a decoding failure
      {"\xF4\x8F\xBF\xBF", true},      // U+10FFFF, the last scalar
      {std::string("a\0b", 3), true},  // NUL is a scalar too
      {"\xC3", false},                 // cut at the end
      {"\xE4\xB8", false},
      {"\xC3x", false},     // continuation byte missing
      {"\xC0\xAF", false},  // overlong
      {"\xE0\x80\xAF", false},
      {"\xED\xA0\x80", false},          // encoded surrogate
      {"\xF4\x90\x80\x80", false},      // above U+10FFFF
      {"\x80", false},                  // lone continuation byte
      {"\xF8\x88\x80\x80\x80", false},  // five-byte form
      {"\xFF", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
    EXPECT_EQ(ToUtf8(FromUtf8(c.bytes)) == c.bytes, c.valid) << c.bytes;
  }
}

TEST(Text, Utf16SurrogatesAndLittleEndianBytes) {
  EXPECT_EQ(ToUtf16(L"\U0001F600"), std::u16string(u"\xD83D\xDE00"));
  EXPECT_EQ(ToUtf16LeBytes(L"ja"), std::string("j\0a\0", 4));
  EXPECT_EQ(FromUtf16LeBytes(std::string("j\0a\0", 4)), L"ja");
  EXPECT_EQ(FromUtf16LeBytes(ToUtf16LeBytes(L"x\U0001F600")), L"x\U0001F600");
  EXPECT_EQ(FromUtf16LeBytes(std::string("\x3D\xD8", 2)), L"\uFFFD");  // lone high surrogate
}

TEST(Text, CaseMappingIsTheSameInEveryLocale) {
  struct Case {
    wchar_t in, lower, upper;
  };
  const Case cases[] = {{L'A', L'a', L'A'},
                        {L'\u00c9', L'\u00e9', L'\u00c9'},
                        {L'\u0436', L'\u0436', L'\u0416'},
                        {L'7', L'7', L'7'},
                        {L'i', L'i', L'I'}};
  for (const char* name : {"C", "de_DE.UTF-8"}) {
    if (!std::setlocale(LC_ALL, name)) continue;
    for (const auto& c : cases) {
      EXPECT_EQ(platform::ToLowerChar(c.in), c.lower) << name << " " << static_cast<int>(c.in);
      EXPECT_EQ(platform::ToUpperChar(c.in), c.upper) << name << " " << static_cast<int>(c.in);
    }
  }
  std::setlocale(LC_ALL, "C");
}
