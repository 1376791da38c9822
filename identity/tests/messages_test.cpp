/*
 * Checks printf-style formatting into narrow and wide strings. Text of the other width is
 * converted as UTF-8, and results are cut at 1023 characters. Two small variadic helpers turn
 * ordinary arguments into the va_list that the formatting functions take.
 */
#include "identity/internal/messages.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <string>

namespace {

using namespace pathora::internal;

// The arguments must match the format exactly, as with printf, so strings are passed as c_str()
// and not as objects.
std::string Narrow(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatNarrowMessage(format, args);
  va_end(args);
  return text;
}

std::wstring Wide(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring text = FormatWideMessage(format, args);
  va_end(args);
  return text;
}

TEST(MessageText, FormatsWithPrintfRules) {
  EXPECT_EQ(Narrow("%d files in %s", 3, "x"), "3 files in x");
  EXPECT_EQ(Wide(L"%d files", 3), L"3 files");
  // In a wide format %ls takes wide text and %s takes narrow text, which has to be converted.
  EXPECT_EQ(Wide(L"%ls and %s", L"wide", "narrow"), L"wide and narrow");
}

TEST(MessageText, NarrowAndWideTextsConvertAsUtf8WhateverTheProcessLocale) {
  // The process runs in the "C" locale here, as every program does until it calls setlocale.
  EXPECT_EQ(Narrow("%ls: %d", L"caf\u00e9 \u65e5\u672c", 2), "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC: 2");
  EXPECT_EQ(Wide(L"%s: %d", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", 2), L"caf\u00e9 \u65e5\u672c: 2");
  EXPECT_EQ(Narrow("%.1f", 2.5), "2.5");
  // Passing zero only queries the locale; this result means that no thread-specific locale was
  // left behind.
  EXPECT_EQ(::uselocale(static_cast<locale_t>(0)), LC_GLOBAL_LOCALE);  // the thread's locale is restored
}

TEST(MessageText, TextsAreBoundAt1023Characters) {
  const std::string narrow_1023(1023, 'n');
  const std::wstring wide_1023(1023, L'w');
  // Exactly 1023 characters pass uncut; the "!" added further down would be number 1024 and is
  // dropped.
  EXPECT_EQ(Narrow("%s", narrow_1023.c_str()), narrow_1023);
  EXPECT_EQ(Wide(L"%ls", wide_1023.c_str()), wide_1023);
  EXPECT_EQ(Narrow("%s!", narrow_1023.c_str()), narrow_1023);
  EXPECT_EQ(Wide(L"%ls!", wide_1023.c_str()), wide_1023);
  // Even a text far beyond the limit gives its first 1023 characters and not an empty result.
  const std::wstring huge(200000, L'h');
  EXPECT_EQ(Wide(L"%ls", huge.c_str()), huge.substr(0, 1023));
  const std::string huge_narrow(200000, 'h');
  EXPECT_EQ(Narrow("%s%s", huge_narrow.c_str(), huge_narrow.c_str()), huge_narrow.substr(0, 1023));
}

TEST(MessageText, NarrowCutNeverSplitsAUtf8Character) {
  // 1022 bytes, then a two-byte character that would straddle the limit.
  const std::string text = std::string(1022, 'a') + "\xC3\xA9" + "tail";
  EXPECT_EQ(Narrow("%s", text.c_str()), std::string(1022, 'a'));
  // 1021 bytes plus a two-byte character make exactly 1023, so here the character is kept whole.
  const std::string fits = std::string(1021, 'a') + "\xC3\xA9";
  EXPECT_EQ(Narrow("%s", (fits + "more").c_str()), fits);
}

}  // namespace
