#include "platform/znq/znq_string.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

TEST(ZnqString, OrdersExactlyByCodePoint) {
  // Case counts, and a prefix sorts first: the key order of the settings tree.
  std::set<CZNQString> keys{L"b", L"B", L"a", L"ab", L"\u00e9", L""};
  std::vector<std::wstring> order;
  for (const auto& k : keys) order.push_back(k.str());
  EXPECT_EQ(order, (std::vector<std::wstring>{L"", L"B", L"a", L"ab", L"b", L"\u00e9"}));
  EXPECT_FALSE(CZNQString(L"x") < CZNQString(L"x"));
  EXPECT_TRUE(CZNQString(L"x") == CZNQString(std::wstring(L"x")));
  EXPECT_TRUE(CZNQString(static_cast<const wchar_t*>(nullptr)).empty());
}

TEST(ZnqString, NarrowTextIsUtf8BothWays) {
  const CZNQString wide(L"Power(Heater \u00b0C \U0001F600)");
  const CZNQStringA narrow(wide);
  EXPECT_EQ(narrow.str(),
            "Power(Heater \xc2\xb0"
            "C \xf0\x9f\x98\x80)");
  EXPECT_EQ(narrow.ToWide(), wide);
  EXPECT_TRUE(CZNQStringA("a") < CZNQStringA("b"));
}

TEST(ZnqString, FormatReadsWideFormatsTheWindowsWay) {
  CZNQString s;
  s.Format(L"JQ error: %s return %d.", L"Open()", -2147467259);
  EXPECT_EQ(s.str(), L"JQ error: Open() return -2147467259.");
  s.Format(L"%05d%S|%c|%hs|%%|%ls", 7, "narrow", L'\u00e9', "h", L"wide");
  EXPECT_EQ(s.str(), L"00007narrow|\u00e9|h|%|wide");
  std::wstring longText(5000, L'x');
  s.Format(L"<%s>", longText.c_str());
  EXPECT_EQ(s.length(), 5002u);
  CZNQStringA a;
  a.Format("%s=%d", "n", 42);
  EXPECT_EQ(a.str(), "n=42");
}

TEST(ZnqString, CompareNoCaseAndReplace) {
  EXPECT_EQ(CZNQString(L"Sheet1").CompareNoCase(L"SHEET1"), 0);
  EXPECT_LT(CZNQString(L"abc").CompareNoCase(L"ABD"), 0);
  EXPECT_GT(CZNQString(L"abcd").CompareNoCase(L"ABC"), 0);
  EXPECT_EQ(CZNQStringA("Chart").CompareNoCase("cHART"), 0);
  EXPECT_LT(CZNQStringA("ab").CompareNoCase("ABC"), 0);
  EXPECT_GT(CZNQStringA("\xc3\xa9").CompareNoCase("Z"), 0);  // bytes compare unsigned

  CZNQString key(L"SOFTWARE\\UVEK\\SOFTWARE\\x");
  EXPECT_EQ(key.Replace(L"SOFTWARE\\", L""), 2);
  EXPECT_EQ(key.str(), L"UVEK\\x");
  CZNQString aa(L"aaa");
  EXPECT_EQ(aa.Replace(L"a", L"aa"), 3);  // replacement text is not searched again
  EXPECT_EQ(aa.str(), L"aaaaaa");
  EXPECT_EQ(aa.Replace(L"", L"x"), 0);
}

TEST(ZnqString, GuidTextHasBracesAndUpperCase) {
  GUID g;
  g.Data1 = 0x0123abcd;
  g.Data2 = 0x4567;
  g.Data3 = 0x89ef;
  const unsigned char d4[8] = {0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};
  std::copy(std::begin(d4), std::end(d4), g.Data4);
  EXPECT_EQ(CZNQString::BuildFromGUID(g).str(), L"{0123ABCD-4567-89EF-FEDC-BA9876543210}");
  EXPECT_EQ(CZNQStringA::BuildFromGUID(g).str(), "{0123ABCD-4567-89EF-FEDC-BA9876543210}");
  const GUID fresh = platform::NewGuid();
  EXPECT_EQ(platform::GuidFromString(CZNQString::BuildFromGUID(fresh).str()), fresh);
}
