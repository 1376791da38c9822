/*
 * Checks the length-prefixed strings and the GUID helpers against the Windows conventions: lengths
 * in characters, null handling, the braced text form and the mixed byte order. The tests are
 * independent of each other and share no state.
 */
#include <gtest/gtest.h>

#include "platform/base/bstr.h"
#include "platform/base/guid.h"

TEST(Bstr, HoldsTextLengthAndEmbeddedNuls) {
  platform::UniqueBstr a(SysAllocString(L"Tarnwell 2026"));
  ASSERT_TRUE(a);
  // Eight letters, a space and four digits make 13 characters; the terminator checked below at
  // index 13 is not counted.
  EXPECT_EQ(SysStringLen(a.get()), 13u);
  EXPECT_EQ(a.str(), L"Tarnwell 2026");
  EXPECT_EQ(a.get()[13], L'\0');

  // The length is passed explicitly, since a scan for the terminator would stop after the first
  // letter.
  const wchar_t with_nul[] = {L'a', L'\0', L'b'};
  platform::UniqueBstr b(SysAllocStringLen(with_nul, 3));
  EXPECT_EQ(SysStringLen(b.get()), 3u);
  EXPECT_EQ(b.str(), std::wstring(with_nul, 3));

  platform::UniqueBstr empty(SysAllocString(L""));
  // An empty text still yields an allocated string, distinct from the null that a null input
  // gives.
  ASSERT_TRUE(empty);
  EXPECT_EQ(SysStringLen(empty.get()), 0u);
}

TEST(Bstr, NullInNullOut) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
  // Too long to describe in the length prefix: refused, not wrapped.
  EXPECT_EQ(SysAllocStringLen(nullptr, 0xFFFFFFF0u), nullptr);
}

TEST(Guid, TextRoundTripAndCaseInsensitiveCompare) {
  const std::wstring text = L"{85914DF7-BA25-4A2A-808A-769E28ADDA94}";
  const auto g = platform::GuidFromString(text);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->Data1, 0x85914DF7u);
  EXPECT_EQ(g->Data2, 0xBA25);
  EXPECT_EQ(g->Data3, 0x4A2A);
  // Data4 covers the last two groups of the text: its first byte comes from 808A, its last is the
  // final pair, 94.
  EXPECT_EQ(g->Data4[0], 0x80);
  EXPECT_EQ(g->Data4[7], 0x94);
  EXPECT_EQ(platform::GuidToString(*g), text);
  EXPECT_TRUE(platform::GuidTextEquals(text, L"{85914df7-ba25-4a2a-808a-769e28adda94}"));
  // The comparison also accepts a text without braces.
  EXPECT_TRUE(platform::GuidTextEquals(text, L"85914df7-ba25-4a2a-808a-769e28adda94"));
  EXPECT_FALSE(platform::GuidTextEquals(text, L"{85914DF7-BA25-4A2A-808A-769E28ADDA95}"));
}

TEST(Guid, MalformedTextsAreRefused) {
  // The last four are one digit short, have a plus sign for a hyphen, hold a G among the hex
  // digits, and use parentheses for braces.
  for (const wchar_t* bad : {L"", L"{}", L"{85914DF7-BA25-4A2A-808A-769E28ADDA9}", L"{85914DF7+BA25-4A2A-808A-769E28ADDA94}",
                             L"{85914DF7-BA25-4A2A-808A-769E28ADDA9G}", L"(85914DF7-BA25-4A2A-808A-769E28ADDA94)"})
    EXPECT_FALSE(platform::GuidFromString(bad)) << std::wstring(bad).size();
  // Two identical texts are still unequal when neither is a GUID.
  EXPECT_FALSE(platform::GuidTextEquals(L"x", L"x"));
}

TEST(Guid, WindowsByteLayout) {
  const GUID g = *platform::GuidFromString(L"{00112233-4455-6677-8899-AABBCCDDEEFF}");
  const auto b = platform::GuidToBytes(g);
  // The first three fields are stored low byte first, so 00112233 becomes 33 22 11 00; the last
  // eight bytes keep the order of the text.
  const std::uint8_t expected[16] = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                     0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  EXPECT_TRUE(std::equal(b.begin(), b.end(), expected));
  EXPECT_EQ(platform::GuidFromBytes(b.data()), g);
  // Leading zeros and every digit keep their places in the text.
  EXPECT_EQ(platform::GuidToString(g), L"{00112233-4455-6677-8899-AABBCCDDEEFF}");
  EXPECT_EQ(platform::GuidToString(GUID{}), L"{00000000-0000-0000-0000-000000000000}");
  EXPECT_TRUE(platform::GuidIsNull(GUID{}));
  const GUID n = platform::NewGuid();
  EXPECT_FALSE(platform::GuidIsNull(n));
  // The top four bits of Data3 carry the version; 4 marks a randomly generated GUID.
  EXPECT_EQ(n.Data3 >> 12, 4);
}
