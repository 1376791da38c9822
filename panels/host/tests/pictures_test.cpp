// The panels' pictures: named bitmaps from the bitmap library in the UI style's look and size,
// toolbar buttons with their pictures (or their whole caption where the library has none), and
// the system buttons with pictures and tips.
#include "platform/testgroup/product_functions_stub.h"
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>

#include <QImage>

#include <boost/make_shared.hpp>
#include <set>

#include "panels/host/mv_toolbar.h"
#include "panels/host/panel_bitmaps.h"
#include "panels/host/tabrix_app.h"
#include "panels/host/tabrix_module.h"
#include "platform/base/message_box.h"
#include "platform/core/product_functions.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdiplus.h"
#include "platform/mfc/views.h"
#include "platform/uitest/input.h"
#include "platform/uitest/uitest.h"
#include "panels/host/tests/fixed_ui_style.h"

namespace {

class Functions : public tarnwell_test::ProductFunctionsStub {
 public:
  std::wstring VersionText() override { return L"1"; }
  std::wstring ProductName() override { return L"Flow"; }
};

// A toolbar whose captions are its own.
class Bar : public CMVToolBarEx {
 public:
  Bar() : CMVToolBarEx(0x3F) {}
  BOOL GetButtonText(UINT id, mfc::CString& text) override {
    if (id == 7001) text = L"Recalculate everything\nRecalculates every row";
    else if (id == 5044) text = L"Copy\nCopies the selected cells";
    else text = L"Close";
    return TRUE;
  }
};

std::size_t Colours(HBITMAP bitmap) {
  std::set<QRgb> seen;
  const QImage image = gdi::ImageOf(bitmap);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y));
  return seen.size();
}

class PanelPictures : public ui::test::Desktop {
 protected:
  Functions functions;
  platform::core::IZNQProductDependentFunctions* previous = nullptr;
  boost::shared_ptr<tabrix_test::FixedUIStyle> style = boost::make_shared<tabrix_test::FixedUIStyle>(20);
  std::vector<std::wstring> boxes;
  platform::MessageBoxSink previousSink;
  ProductUIStyleProvider previousStyle;
  mfc::CWnd parentWnd;
  void SetUp() override {
    ui::test::Desktop::SetUp();
    previous = platform::core::SetProductDependentFunctionsInterface(&functions);
    previousStyle = SetProductUIStyleProvider([this] { return style; });
    previousSink = platform::SetMessageBoxSink([this](const platform::MessageBoxRequest& r) {
      boxes.push_back(r.caption + L": " + r.text);
      return IDOK;
    });
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    parentWnd.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 600, 200, nullptr, nullptr);
  }
  void TearDown() override {
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    parentWnd.DestroyWindow();
    platform::SetMessageBoxSink(previousSink);
    SetProductUIStyleProvider(previousStyle);
    platform::core::SetProductDependentFunctionsInterface(previous);
    ui::test::Desktop::TearDown();
  }
};

TEST_F(PanelPictures, NamedBitmapsComeFromTheLibraryAtTheStylesSize) {
  for (int size : {16, 20, 24}) {
    style->icon = size;
    HBITMAP copy = LoadNamedBitmap(L"IDB_A_COPY", true);
    ASSERT_NE(copy, nullptr) << size;
    BITMAP info{};
    GetObjectW(copy, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, size);
    EXPECT_EQ(info.bmHeight, size);
    EXPECT_GT(Colours(copy), 4u) << "a picture, not a blank square";
    DeleteObject(copy);
  }
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(LoadNamedBitmap(L"IDB_NO_SUCH_PICTURE", true), nullptr);
  EXPECT_EQ(boxes, std::vector<std::wstring>{L"Can't load bitmap: IDB_NO_SUCH_PICTURE"});
  SetProductUIStyleProvider({});
  EXPECT_EQ(LoadNamedBitmap(L"IDB_A_COPY", true), nullptr) << "no style, no picture";
  EXPECT_EQ(boxes.size(), 1u) << "and no message";
}

TEST_F(PanelPictures, ToolbarButtonsShowTheirPictureOrTheirWholeCaption) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  Bar bar;
  ASSERT_TRUE(bar.CreateEx(&parentWnd, 0x1810, 0x52002000 | TBSTYLE_LIST, RECT{0, 0, 0, 0}, 0xE800));
  bar.MoveWindow(0, 0, 600, 28, TRUE);
  bar.AddButton(5044, 0, L"IDB_A_COPY", nullptr);
  bar.AddButton(7001, 0, L"IDB_NO_SUCH_PICTURE", nullptr);
  bar.AddButton(7002, 0, L"IDB_A_SAVE", L"IDB_A_ADD");
  TBBUTTON copy{}, missing{}, overlaid{};
  bar.SendMessage(TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&copy));
  bar.SendMessage(TB_GETBUTTON, 1, reinterpret_cast<LPARAM>(&missing));
  bar.SendMessage(TB_GETBUTTON, 2, reinterpret_cast<LPARAM>(&overlaid));
  auto images = reinterpret_cast<HIMAGELIST>(bar.SendMessage(TB_GETIMAGELIST));
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(images), 2);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(images, &cx, &cy);
  EXPECT_EQ(cx, 20);
  EXPECT_GE(copy.iBitmap, 0);
  EXPECT_GE(overlaid.iBitmap, 0);
  EXPECT_NE(copy.iBitmap, overlaid.iBitmap);
  EXPECT_EQ(missing.iBitmap, -1);
  // The button without a picture shows its caption, whole.
  wchar_t text[64] = {};
  bar.SendMessage(TB_GETBUTTONTEXTW, 7001, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, L"Recalculate everything");
  EXPECT_TRUE(missing.fsStyle & BTNS_SHOWTEXT);
  RECT r{};
  bar.SendMessage(TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  HDC dc = GetDC(bar.m_hWnd);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(bar.SendMessage(WM_GETFONT)));
  SIZE extent{};
  GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &extent);
  SelectObject(dc, old);
  ReleaseDC(bar.m_hWnd, dc);
  EXPECT_GE(r.right - r.left, extent.cx) << "the caption fits its button";
  // The system buttons show pictures and have tips.
  for (int id : {5091, 5090, 5132, 5502, 5503}) {
    HWND b = bar.SystemButton(id);
    ASSERT_NE(b, nullptr) << id;
    EXPECT_TRUE(GetWindowLongPtrW(b, GWL_STYLE) & BS_BITMAP) << id;
    EXPECT_NE(SendMessageW(b, BM_GETIMAGE, IMAGE_BITMAP, 0), 0) << id;
  }
  EXPECT_GE(SendMessageW(bar.TipWindow(), TTM_GETTOOLCOUNT, 0, 0), 5 + 3);
  EXPECT_TRUE(boxes.empty()) << "a toolbar's missing picture asks nobody";
  bar.DestroyWindow();
}

// The blue, green and red bytes of a 24-bit bottom-up section at (x, y), y counted from the top.
std::array<int, 3> Pixel24(HBITMAP bitmap, int x, int y) {
  BITMAP b{};
  if (GetObjectW(bitmap, sizeof b, &b) != sizeof b || !b.bmBits || b.bmBitsPixel != 24) return {-1, -1, -1};
  const auto* row = static_cast<const std::uint8_t*>(b.bmBits) + static_cast<std::size_t>(b.bmHeight - 1 - y) * b.bmWidthBytes;
  return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
}

// GDI+ held for the test, as a panel's frame holds it.
class OpaqueBitmaps : public ::testing::Test {
 protected:
  void SetUp() override { tabrix::AddGdiplusUse(); }
  void TearDown() override { tabrix::ReleaseGdiplusUse(); }
};

TEST_F(OpaqueBitmaps, PixelsAboveTheThresholdKeepTheirColourTheRestTakeTheBackground) {
  // One row: alpha 0, 150 (at the threshold), 151 and 255, each pure blue-green-red (10, 20, 30).
  Gdiplus::Bitmap source(4, 2, Gdiplus::PixelFormat32bppARGB);
  const BYTE alphas[] = {0, 150, 151, 255};
  for (int x = 0; x < 4; ++x) {
    source.SetPixel(x, 0, Gdiplus::Color(alphas[x], 30, 20, 10));
    source.SetPixel(x, 1, Gdiplus::Color(255, 1, 2, 3));
  }
  const COLORREF background = RGB(200, 100, 50);  // red 200, green 100, blue 50
  HBITMAP opaque = CreateOpaqueHBitmap(source, background, 150);
  ASSERT_TRUE(opaque);
  const std::array<int, 3> back{50, 100, 200}, own{10, 20, 30};
  EXPECT_EQ(Pixel24(opaque, 0, 0), back);
  EXPECT_EQ(Pixel24(opaque, 1, 0), back);
  EXPECT_EQ(Pixel24(opaque, 2, 0), own);
  EXPECT_EQ(Pixel24(opaque, 3, 0), own);
  // The second row stays the second row (the section is bottom-up).
  EXPECT_EQ(Pixel24(opaque, 0, 1), (std::array<int, 3>{3, 2, 1}));
  DeleteObject(opaque);
  // A bitmap without pixels gives no picture.
  Gdiplus::Bitmap broken(L"no such picture.png");
  EXPECT_FALSE(CreateOpaqueHBitmap(broken, background, 150));
}

TEST_F(OpaqueBitmaps, AScaledPictureLiesOnTheButtonFace) {
  auto source = boost::make_shared<Gdiplus::Bitmap>(2, 2, Gdiplus::PixelFormat32bppARGB);
  source->SetPixel(0, 0, Gdiplus::Color(255, 255, 0, 0));
  source->SetPixel(1, 0, Gdiplus::Color(255, 255, 0, 0));
  // The lower half is transparent.
  mfc::CBitmap out;
  ASSERT_TRUE(CreateScaledOpaqueBitmap(source, 8, 8, out));
  BITMAP b{};
  ASSERT_EQ(GetObjectW(static_cast<HBITMAP>(out), sizeof b, &b), static_cast<int>(sizeof b));
  EXPECT_EQ(b.bmWidth, 8);
  EXPECT_EQ(b.bmHeight, 8);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(Pixel24(out, 4, 7), (std::array<int, 3>{GetBValue(face), GetGValue(face), GetRValue(face)}));
  EXPECT_EQ(Pixel24(out, 0, 0)[2], 255);  // red
  mfc::CBitmap none;
  EXPECT_FALSE(CreateScaledOpaqueBitmap(nullptr, 8, 8, none));
  EXPECT_FALSE(CreateScaledOpaqueBitmap(source, 0, 8, none));
  EXPECT_FALSE(none.GetSafeHandle());
}

TEST_F(PanelPictures, AStaticShowsTheNamedPictureAtItsOwnSize) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  HWND stat = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE | SS_BITMAP, 0, 0, 40, 30, parentWnd.m_hWnd,
                              nullptr, nullptr, nullptr);
  ASSERT_TRUE(stat);
  const auto shown = [&] { return reinterpret_cast<HBITMAP>(SendMessageW(stat, STM_GETIMAGE, IMAGE_BITMAP, 0)); };
  LoadStaticPicture(stat, L"IDB_A_COPY");
  HBITMAP first = shown();
  ASSERT_TRUE(first);
  BITMAP info{};
  ASSERT_EQ(GetObjectW(first, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 40);
  EXPECT_EQ(info.bmHeight, 30);
  EXPECT_GT(Colours(first), 4u) << "a picture, not a blank square";
  // A second picture replaces the first, which is let go.
  LoadStaticPicture(stat, L"IDB_A_COPY_ALL");
  EXPECT_TRUE(shown());
  EXPECT_NE(shown(), first);
  EXPECT_EQ(GetObjectW(first, sizeof info, &info), 0);
  // No picture of that name, or no style: the control keeps what it shows.
  HBITMAP kept = shown();
  LoadStaticPicture(stat, L"IDB_NO_SUCH_PICTURE");
  SetProductUIStyleProvider({});
  LoadStaticPicture(stat, L"IDB_A_COPY");
  EXPECT_EQ(shown(), kept);
  // The last picture is the caller's to let go once the control is gone.
  DestroyWindow(stat);
  DeleteObject(kept);
}

}  // namespace
