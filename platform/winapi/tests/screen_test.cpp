// Metrics, dialog units and the clipboard.
#include <gmock/gmock.h>

#include <cstddef>
#include <cstring>

#include "platform/uitest/uitest.h"
#include "platform/winapi/clipboard_text.h"

namespace {

using Screen = ui::test::Desktop;

TEST_F(Screen, MetricTableAtNinetySixDpi) {
  // The pixel values below hold only at 96 dpi, so any other density stops the test here instead
  // of failing row after row.
  ASSERT_EQ(platform::winapi::LogPixels(), 96);
  const std::pair<int, int> table[] = {
      {SM_CXEDGE, 2},       {SM_CXBORDER, 1},     {SM_CXFRAME, 4},       {SM_CXFIXEDFRAME, 3},
      {SM_CXVSCROLL, 17},   {SM_CYHSCROLL, 17},   {SM_CXHTHUMB, 17},     {SM_CYVTHUMB, 17},
      {SM_CXMENUCHECK, 15}, {SM_CXSMICON, 16},    {SM_CXICON, 32},       {SM_CXCURSOR, 32},
      {SM_CYCAPTION, 23},   {SM_CYMENU, 20},      {SM_CXDOUBLECLK, 4},   {SM_CXDRAG, 4},
      {SM_CXSCREEN, 1920},  {SM_CYSCREEN, 1080},  {SM_CXFULLSCREEN, 1920}, {SM_CYFULLSCREEN, 1017},
      {SM_CYEDGE, 2},       {SM_CYBORDER, 1},     {SM_CYFRAME, 4},       {SM_CYICON, 32},
  };
  for (auto [index, value] : table) EXPECT_EQ(GetSystemMetrics(index), value) << "metric " << index;
  RECT work;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  // The work area stops 40 px short of the 1080 px screen. SM_CYFULLSCREEN in the table is that
  // height less a caption: 1040 - 23 = 1017.
  EXPECT_EQ(work, (RECT{0, 0, 1920, 1040}));
  EXPECT_EQ(GetDoubleClickTime(), 500u);
}

TEST_F(Screen, NonClientMetricsFollowTheMetricTableWithNinePointFonts) {
  NONCLIENTMETRICSW m;
  m.cbSize = sizeof m;
  // A marker value: the 0 expected after the call shows that the field was written and not merely
  // left as it was.
  m.iPaddedBorderWidth = 77;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0));
  EXPECT_EQ(m.cbSize, sizeof m);
  EXPECT_EQ(m.iBorderWidth, GetSystemMetrics(SM_CXBORDER));
  EXPECT_EQ(m.iScrollWidth, GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(m.iScrollHeight, GetSystemMetrics(SM_CYHSCROLL));
  // The caption and the menu bar count a border below their buttons and items.
  EXPECT_EQ(m.iCaptionHeight + GetSystemMetrics(SM_CYBORDER), GetSystemMetrics(SM_CYCAPTION));
  // With the one-pixel border the menu height must be 19 to meet SM_CYMENU's 20, as the caption
  // height must be 22 to meet 23.
  EXPECT_EQ(m.iMenuHeight + GetSystemMetrics(SM_CYBORDER), GetSystemMetrics(SM_CYMENU));
  EXPECT_EQ(m.iPaddedBorderWidth, 0);
  for (const LOGFONTW* lf : {&m.lfCaptionFont, &m.lfSmCaptionFont, &m.lfMenuFont, &m.lfStatusFont, &m.lfMessageFont}) {
    // Nine points at 96 dpi are 9 * 96 / 72 = 12 px; the minus sign asks for character height
    // rather than cell height.
    EXPECT_EQ(lf->lfHeight, -12);
    EXPECT_EQ(lf->lfWeight, 400);
    EXPECT_STREQ(lf->lfFaceName, L"MS Shell Dlg");
  }
}

TEST_F(Screen, NonClientMetricsCheckTheCallersSize) {
  // The size without the padded border is accepted and the field after it left alone.
  NONCLIENTMETRICSW older;
  older.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
  older.iPaddedBorderWidth = 77;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, older.cbSize, &older, 0));
  EXPECT_EQ(older.lfMessageFont.lfHeight, -12);
  EXPECT_EQ(older.iPaddedBorderWidth, 77);
  // Too small, far too small, and four bytes too large: only the two known sizes pass, and a
  // refused call must leave no metrics behind.
  for (UINT size : {0u, 4u, static_cast<UINT>(sizeof(NONCLIENTMETRICSW)) + 4}) {
    NONCLIENTMETRICSW m;
    m.cbSize = size;
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, size, &m, 0)) << size;
    EXPECT_EQ(m.iScrollWidth, 0) << size;
    EXPECT_EQ(m.lfMessageFont.lfHeight, 0) << size;
  }
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 0, nullptr, 0));
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETWORKAREA, 0, nullptr, 0));
}

TEST_F(Screen, DialogUnitsUseFixedBaseUnits) {
  EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(6, 13));
  RECT r{0, 0, 186, 90};
  // Horizontal units scale by 6/4 and vertical ones by 13/8, with fractions dropped: 186 gives
  // 279, and 90 gives 146.25, hence 146.
  MapDialogRect(nullptr, &r);
  EXPECT_EQ(r.right, 279);
  EXPECT_EQ(r.bottom, 146);
  RECT s{7, 7, 57, 21};
  MapDialogRect(nullptr, &s);
  // Each edge is converted by itself: 7 * 6 / 4 = 10.5 becomes 10 and 57 * 6 / 4 = 85.5 becomes
  // 85.
  EXPECT_EQ(s, (RECT{10, 11, 85, 34}));
}

TEST_F(Screen, ClipboardKeepsUnicodeAndMakesUtf8OnDemand) {
  const wchar_t text[] = L"Druck \u00fcber 5 bar";
  ASSERT_TRUE(OpenClipboard(nullptr));  // no owner window is allowed
  EXPECT_TRUE(EmptyClipboard());
  // sizeof counts the closing NUL too, so the block carries its own terminator.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
  std::memcpy(GlobalLock(h), text, sizeof text);
  GlobalUnlock(h);
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, h), h);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  // Only the Unicode form was stored; CF_TEXT is offered because it can be made from it. Asking
  // needs no open clipboard, whereas fetching data does.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);  // closed
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_STREQ(static_cast<const wchar_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT))), text);
  // The literal is split after \xbc because a hex escape takes in every hex digit that follows,
  // here the b and e of "ber".
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT))), "Druck \xc3\xbc" "ber 5 bar");
  EmptyClipboard();
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  CloseClipboard();
  EXPECT_FALSE(CloseClipboard());
}

// A clipboard block another program put there need not end in a NUL: its text is read no
// further than the block goes, and a NUL inside it ends the text.
TEST_F(Screen, AClipboardBlockIsReadNoFurtherThanItGoes) {
  // The middle row passes its length of 5 explicitly, since building a std::wstring from the bare
  // literal would stop at the inner NUL.
  const struct {
    std::wstring bytes;
    std::wstring text;
  } table[] = {{L"abcd", L"abcd"}, {std::wstring(L"ab\0cd", 5), L"ab"}, {L"", L""}};
  for (const auto& row : table) {
    // The block holds exactly the characters, with nothing after them.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, row.bytes.size() * sizeof(wchar_t));
    // The empty row asks for a block of zero bytes, so there is no memory to copy into.
    if (!row.bytes.empty()) std::memcpy(GlobalLock(h), row.bytes.data(), row.bytes.size() * sizeof(wchar_t));
    GlobalUnlock(h);
    EXPECT_EQ(platform::winapi::ClipboardBlockText(h), row.text);
    GlobalFree(h);
  }
  EXPECT_EQ(platform::winapi::ClipboardBlockText(nullptr), L"");
}

TEST_F(Screen, ClipboardObserverHearsOnlyClosingsThatChangedTheContent) {
  int heard = 0;
  platform::winapi::SetClipboardObserver([&] { ++heard; });
  ASSERT_TRUE(OpenClipboard(nullptr));
  CloseClipboard();  // read-only opening
  EXPECT_EQ(heard, 0);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // GHND zeroes the block, so it holds an empty string. Emptying and setting are two changes, yet
  // the closing reports them once.
  SetClipboardData(CF_UNICODETEXT, GlobalAlloc(GHND, 4 * sizeof(wchar_t)));
  EXPECT_EQ(heard, 0);  // not while it is open
  CloseClipboard();
  EXPECT_EQ(heard, 1);
  // The observer captures a local by reference and must be removed before the test returns.
  platform::winapi::SetClipboardObserver(nullptr);
}

TEST_F(Screen, RectangleHelpers) {
  RECT a{0, 0, 100, 50}, b{60, 0, 100, 50}, out;
  // b spans the full height of a from x = 60 on, so what remains is still one rectangle, 60 px
  // wide.
  EXPECT_TRUE(SubtractRect(&out, &a, &b));
  EXPECT_EQ(out, (RECT{0, 0, 60, 50}));
  RECT c{10, 10, 20, 20};
  SubtractRect(&out, &a, &c);  // does not cover a side: unchanged
  EXPECT_EQ(out, a);
  EXPECT_FALSE(PtInRect(&a, POINT{100, 10}));  // right edge exclusive
  // MulDiv rounds halves away from zero: 25.5 gives 26 and -1.5 gives -2. A zero divisor answers
  // -1.
  EXPECT_EQ(MulDiv(17, 144, 96), 26);
  EXPECT_EQ(MulDiv(-3, 1, 2), -2);
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

}  // namespace
