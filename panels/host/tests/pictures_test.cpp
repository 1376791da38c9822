// The panels' pictures: named bitmaps from the bitmap library in the UI style's look and size,
// toolbar buttons with their pictures (or their whole caption where the library has none), and
// the system buttons with pictures and tips.
#include <gtest/gtest.h>

#include <QImage>

#include <boost/make_shared.hpp>
#include <set>

#include "panels/host/mv_toolbar.h"
#include "panels/host/tabrix_app.h"
#include "panels/host/tabrix_module.h"
#include "platform/base/message_box.h"
#include "platform/core/product_functions.h"
#include "platform/gdi/gdi.h"
#include "platform/uitest/input.h"
#include "platform/uitest/uitest.h"

namespace {

class Functions : public platform::core::IZNQProductDependentFunctions {
 public:
  long GetModulePath(const std::wstring&, std::wstring&) override { return 1; }
  std::wstring InstallationFolder() override { return L""; }
  std::wstring BinFolder() override { return L""; }
  std::wstring VersionText() override { return L"1"; }
  std::wstring ProductName() override { return L"Flow"; }
  void ShowHelp(std::uint64_t, const std::wstring&) override {}
  bool GetProductVariant(int&) override { return false; }
  long GetRegistryKey(std::wstring&) override { return 1; }
};

class Style : public IZNQProductUIStyle {
 public:
  int icon = 20;
  bool GetColor(int, int& colour) override {
    colour = 0;
    return true;
  }
  bool GetFlag(int, bool& flag) override {
    flag = false;
    return true;
  }
  void GetCadLook(int& look, int& a, int& b) override { look = a = b = 0; }
  void GetIconSize(int& w, int& h) override { w = h = icon; }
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
  boost::shared_ptr<Style> style = boost::make_shared<Style>();
  std::vector<std::wstring> boxes;
  platform::MessageBoxSink previousSink;
  mfc::CWnd parentWnd;
  void SetUp() override {
    ui::test::Desktop::SetUp();
    previous = platform::core::SetProductDependentFunctionsInterface(&functions);
    SetProductUIStyleProvider([this] { return style; });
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
    SetProductUIStyleProvider({});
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

}  // namespace
