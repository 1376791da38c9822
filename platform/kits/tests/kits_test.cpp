// The kits through the harness: the bitmap button's key colour and balloon tip, GIF frames
// on the clock, the tab kit's disabled tabs and single-tab strip, and the dialog resizer's
// anchors through a grip drag, and the colour button's chooser and swatch.
#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/kits/bitmap_button.h"
#include "platform/kits/color_button.h"
#include "platform/kits/dialog_resizer.h"
#include "platform/kits/picture_static.h"
#include "platform/kits/tab_ctrl.h"
#include "platform/uitest/uitest.h"

namespace {

using mfc::CRect;

// Gives each test a visible popup host at (100, 100) to put its controls in. The host is destroyed
// before the desktop beneath it is torn down.
class Kits : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    InitCommonControls();
    ASSERT_TRUE(host_.CreateEx(0, nullptr, L"Kits", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr));
  }
  void TearDown() override {
    host_.DestroyWindow();
    Desktop::TearDown();
  }
  mfc::CWnd host_;
};

// Converts Qt's pixel format to a COLORREF, whose red and blue sit the other way round, so that
// tests can compare with RGB().
COLORREF Pixel(const QImage& img, int x, int y) {
  const QRgb c = img.pixel(x, y);
  return RGB(qRed(c), qGreen(c), qBlue(c));
}

/// A 16 x 16 bitmap: the left half the key colour, the right half blue.
HBITMAP TwoHalves(COLORREF key) {
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = 16;
  // A negative height makes the rows run top-down, so row 0 of the loop below is the top row.
  bmi.bmiHeader.biHeight = -16;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP b = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* px = static_cast<std::uint32_t*>(bits);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      px[y * 16 + x] = x < 8 ? (GetRValue(key) << 16 | GetGValue(key) << 8 | GetBValue(key)) : 0x0000FF;
  return b;
}

TEST_F(Kits, TheBitmapButtonKeysOutItsTransparentColourAndShowsABalloonTip) {
  const COLORREF key = RGB(255, 0, 255);
  HBITMAP bmp = TwoHalves(key);
  {
    // The inner scope ends the button before the bitmap is deleted, because the button only
    // borrows it.
    ui::BitmapButton button;
    ASSERT_TRUE(button.Create(L"", WS_VISIBLE, CRect(10, 10, 50, 40), &host_, 700));
    button.SetBitmap(bmp, key);
    const QImage img = gdi::RenderWindow(button.m_hWnd);
    // The bitmap is centred: x 12..27, y 7..22.
    EXPECT_EQ(Pixel(img, 15, 14), GetSysColor(COLOR_BTNFACE)) << "the key colour is left out";
    // Column 24 is the bitmap's column 12, in the blue half; column 15 above is its column 3, in
    // the key half.
    EXPECT_EQ(Pixel(img, 24, 14), RGB(0, 0, 255));
    // A checkable button toggles before its parent hears the click.
    button.SetCheckable(true);
    // The point (5, 5) lies outside the centred bitmap, so this also shows that the whole button
    // face takes clicks.
    ui::test::Input::Click(ui::test::Input::At(button.m_hWnd, 5, 5));
    EXPECT_TRUE(button.IsChecked());
    button.SetBalloonTip(L"Run", L"Starts the study");
    // Resting for 800 ms gives the tip time to appear.
    ui::test::Input::Hover(ui::test::Input::At(button.m_hWnd, 20, 15), 800);
    HWND tip = button.TipWindow();
    ASSERT_TRUE(tip);
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_TRUE(GetWindowLongPtrW(tip, GWL_STYLE) & TTS_BALLOON);
    wchar_t title[32] = {};
    TTGETTITLE gt;
    gt.cch = 32;
    gt.pszTitle = title;
    SendMessageW(tip, TTM_GETTITLE, 0, reinterpret_cast<LPARAM>(&gt));
    EXPECT_STREQ(title, L"Run");
    // Takes the mouse off the button before the button goes away.
    ui::test::Input::Move({0, 0});
  }
  DeleteObject(bmp);
}

/// A GIF89a of solid 4 x 4 frames, each colour with its delay in hundredths of a second. The
/// image data are written uncompressed: a clear code before every pixel keeps codes 3 bits.
std::vector<std::uint8_t> SolidGif(const std::vector<std::pair<COLORREF, int>>& frames) {
  std::vector<std::uint8_t> g = {'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0xF1, 0, 0};
  // Global table of 4 colours: the frames' colours in order (at most 4).
  for (int i = 0; i < 4; ++i) {
    // Frames beyond the list's end leave their table entries black.
    const COLORREF c = i < static_cast<int>(frames.size()) ? frames[static_cast<std::size_t>(i)].first : 0;
    g.insert(g.end(), {static_cast<std::uint8_t>(GetRValue(c)), static_cast<std::uint8_t>(GetGValue(c)),
                       static_cast<std::uint8_t>(GetBValue(c))});
  }
  g.insert(g.end(), {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const int delay = frames[f].second;
    // The delay is written low byte first, so 300 would become 0x2C, 0x01.
    g.insert(g.end(), {0x21, 0xF9, 4, 0x04, static_cast<std::uint8_t>(delay & 0xFF),
                       static_cast<std::uint8_t>(delay >> 8), 0, 0});
    g.insert(g.end(), {0x2C, 0, 0, 0, 0, 4, 0, 4, 0, 0, 2});
    std::vector<std::uint8_t> data;
    std::uint32_t acc = 0;
    int bits = 0;
    // Packs 3-bit codes from the low bit up. The codes 4, 1, 4 make 4 + 8 + 256 = 268, or 0x10C:
    // the byte 0x0C goes out and one bit stays in the accumulator.
    auto put = [&](unsigned code) {
      acc |= code << bits;
      bits += 3;
      while (bits >= 8) {
        data.push_back(static_cast<std::uint8_t>(acc & 0xFF));
        acc >>= 8;
        bits -= 8;
      }
    };
    for (int p = 0; p < 16; ++p) {
      put(4);  // clear
      // The frame's number serves as its colour index, so there can be four frames at most; a
      // fifth would collide with the clear code 4.
      put(static_cast<unsigned>(f));
    }
    put(5);  // end
    // The codes are 33 in all, or 99 bits: 12 full bytes and 3 bits left, which this last byte
    // carries.
    if (bits) data.push_back(static_cast<std::uint8_t>(acc & 0xFF));
    // The length must fit one byte, and the 13 bytes here do.
    g.push_back(static_cast<std::uint8_t>(data.size()));
    g.insert(g.end(), data.begin(), data.end());
    // An empty block ends the frame's image data.
    g.push_back(0);
  }
  g.push_back(0x3B);
  return g;
}

TEST_F(Kits, GifFramesAdvanceOnTheClockByTheirOwnDelays) {
  // Delays are in hundredths of a second, so the frames last 100, 300 and 100 ms.
  const auto gif = SolidGif({{RGB(255, 0, 0), 10}, {RGB(0, 255, 0), 30}, {RGB(0, 0, 255), 10}});
  ui::PictureStatic pic;
  ASSERT_TRUE(pic.Create(L"", WS_VISIBLE, CRect(10, 10, 30, 30), &host_));
  ASSERT_TRUE(pic.Load(gif.data(), gif.size()));
  ASSERT_EQ(pic.FrameCount(), 3);
  ASSERT_TRUE(pic.Draw());
  struct Step {
    int advance_ms;
    int frame;
    COLORREF colour;
  };
  // Each advance adds to the ones before it. The pairs 99 and 1, then 299 and 1, check both sides
  // of a frame's end, and the last 100 ms wraps from frame 2 to frame 0.
  const Step steps[] = {{0, 0, RGB(255, 0, 0)},  {99, 0, RGB(255, 0, 0)},  {1, 1, RGB(0, 255, 0)},
                        {299, 1, RGB(0, 255, 0)}, {1, 2, RGB(0, 0, 255)}, {100, 0, RGB(255, 0, 0)}};
  for (const Step& s : steps) {
    ui::test::Advance(s.advance_ms);
    EXPECT_EQ(pic.CurrentFrame(), s.frame) << s.advance_ms;
    EXPECT_EQ(Pixel(gdi::RenderWindow(pic.m_hWnd), 2, 2), s.colour) << s.frame;
  }
  pic.Stop();
  ui::test::Advance(500);
  EXPECT_EQ(pic.CurrentFrame(), 0);
  // A GIF cut off inside its header. Since Load empties the control first, the frames of the good
  // picture are gone as well.
  const std::uint8_t junk[] = {'G', 'I', 'F', '8', '9', 'a', 1};
  EXPECT_FALSE(pic.Load(junk, sizeof junk));
  EXPECT_EQ(pic.FrameCount(), 0);
  pic.DestroyWindow();
}

// Writes each call of the sink as a short text, so a test can compare the order and number of
// events in one go. OnTabInserted isn't recorded.
struct KitsRecorder : ui::TabCtrlNotify {
  std::vector<std::string> events;
  void OnTabAdded(int i) override { events.push_back("add " + std::to_string(i)); }
  void OnTabDeleted(int i) override { events.push_back("delete " + std::to_string(i)); }
  void OnTabEnabled(int i, bool on) override { events.push_back("enable " + std::to_string(i) + (on ? " on" : " off")); }
  void OnTabSelected(int i) override { events.push_back("select " + std::to_string(i)); }
  void OnTabMarked(int i, bool on) override { events.push_back("mark " + std::to_string(i) + (on ? " on" : " off")); }
};

TEST_F(Kits, ADisabledTabRefusesAClickAndTheArrowsAndASingleTabHidesTheStrip) {
  ui::TabCtrlEx<> tabs;
  KitsRecorder rec;
  ASSERT_TRUE(tabs.Create(WS_VISIBLE, CRect(10, 10, 310, 210), &host_, 800));
  tabs.SetNotify(&rec);
  tabs.AddTab(L"Inputs");
  EXPECT_FALSE(tabs.IsStripVisible()) << "one tab: no strip";
  EXPECT_EQ(mfc::CRect(tabs.PageRect()), CRect(10, 10, 310, 210));
  tabs.AddTab(L"Outputs");
  tabs.AddTab(L"Plots");
  EXPECT_TRUE(tabs.IsStripVisible());
  const CRect page = tabs.PageRect();
  // With the strip shown, the page shrinks at the top by the tabs and at the bottom by the border.
  EXPECT_GT(page.top, 10);
  EXPECT_LT(page.bottom, 210);
  tabs.EnableTab(1, false);
  tabs.MarkTab(2, true);
  // Forgets the events of the setup, so the checks below see only what the clicks and keys cause.
  rec.events.clear();
  // Clicks the middle of a tab, at the place the control itself reports for it.
  auto click = [&](int i) {
    RECT r;
    tabs.GetItemRect(i, &r);
    ui::test::Input::Click(ui::test::Input::At(tabs.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
  };
  click(1);
  EXPECT_EQ(tabs.GetCurSel(), 0) << "the disabled tab refused the click";
  // A refused click must reach neither the selection nor the sink.
  EXPECT_TRUE(rec.events.empty());
  click(2);
  EXPECT_EQ(tabs.GetCurSel(), 2);
  EXPECT_EQ(rec.events, std::vector<std::string>{"select 2"});
  // Left and Right pass over the disabled tab, the focus with the selection, each move heard
  // once; at the ends they stay.
  rec.events.clear();
  // Starting from tab 2, Left passes over tab 1 to 0 and a second Left stays there; Right then
  // goes back to 2 and a second Right stays.
  for (const auto& [key, selected] : {std::pair{VK_LEFT, 0}, std::pair{VK_LEFT, 0}, std::pair{VK_RIGHT, 2},
                                      std::pair{VK_RIGHT, 2}}) {
    ui::test::Input::Key(key);
    EXPECT_EQ(tabs.GetCurSel(), selected);
    EXPECT_EQ(tabs.SendMessage(TCM_GETCURFOCUS), selected);
  }
  // Four key presses, but two moves: a key that can't move anything reports nothing.
  EXPECT_EQ(rec.events, (std::vector<std::string>{"select 0", "select 2"}));
  EXPECT_FALSE(tabs.SelectTab(1));
  EXPECT_TRUE(tabs.IsTabMarked(2));
  // Deleting from the end keeps index 1 valid for the next call, and one tab is left.
  tabs.DeleteTab(2);
  tabs.DeleteTab(1);
  EXPECT_FALSE(tabs.IsStripVisible());
  EXPECT_EQ(mfc::CRect(tabs.PageRect()), CRect(10, 10, 310, 210));
  tabs.DestroyWindow();
}

TEST_F(Kits, TheDialogResizerKeepsAnchoredDistancesThroughAGripDrag) {
  // A popup with a caption and a sizing frame, so its window size and client size differ, as the
  // resizer has to allow for.
  HWND dlg = CreateWindowExW(0, mfc::AfxRegisterWndClass(0), L"Setup", WS_POPUP | WS_CAPTION | WS_VISIBLE | WS_THICKFRAME, 50, 50, 300,
                             200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(dlg);
  auto child = [&](int id, int x, int y, int w, int h) {
    return CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, x, y, w, h, dlg,
                           reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
  };
  child(1, 10, 10, 150, 20);   // stretches to the right
  child(2, 10, 40, 200, 80);   // grows both ways
  child(3, 180, 130, 60, 20);  // follows the bottom-right corner
  child(4, 10, 130, 60, 20);   // stays
  ui::DialogResizer resizer;
  // The children are already in place; the dialog's size at this call is the base for all anchors
  // and the smallest size allowed.
  ASSERT_TRUE(resizer.Attach(dlg));
  resizer.AddAnchor(1, ui::kTopLeft, ui::kTopRight);
  resizer.AddAnchor(2, ui::kTopLeft, ui::kBottomRight);
  resizer.AddAnchor(3, ui::kBottomRight, ui::kBottomRight);
  resizer.AddAnchor(4, ui::kBottomLeft, ui::kBottomLeft);
  RECT before;
  GetClientRect(dlg, &before);
  // A child's rectangle in the dialog's client coordinates, the same ones the resizer stores.
  auto place = [&](int id) {
    RECT r;
    GetWindowRect(GetDlgItem(dlg, id), &r);
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    return CRect(r);
  };
  const CRect start[] = {place(1), place(2), place(3), place(4)};
  // The middle of the 16-pixel grip.
  const POINT grab = ui::test::Input::At(resizer.Grip(), 8, 8);
  // Each mouse event is pumped through before the next is injected, so the press has recorded its
  // starting point before the move arrives.
  platform::winapi::InjectMouse(WM_LBUTTONDOWN, grab);
  ui::test::Pump();
  platform::winapi::InjectMouse(WM_MOUSEMOVE, {grab.x + 40, grab.y + 30}, MK_LBUTTON);
  ui::test::Pump();
  platform::winapi::InjectMouse(WM_LBUTTONUP, {grab.x + 40, grab.y + 30});
  ui::test::Pump();
  RECT after;
  GetClientRect(dlg, &after);
  // The frame keeps its thickness, so the client area grows by exactly the mouse's travel. This is
  // asserted because the expected rectangles below rest on it.
  ASSERT_EQ(after.right - before.right, 40);
  ASSERT_EQ(after.bottom - before.bottom, 30);
  struct Case {
    int id;
    CRect expected;
  };
  const Case cases[] = {
      {1, CRect(start[0].left, start[0].top, start[0].right + 40, start[0].bottom)},
      {2, CRect(start[1].left, start[1].top, start[1].right + 40, start[1].bottom + 30)},
      {3, CRect(start[2].left + 40, start[2].top + 30, start[2].right + 40, start[2].bottom + 30)},
      {4, CRect(start[3].left, start[3].top + 30, start[3].right, start[3].bottom + 30)},
  };
  for (const Case& c : cases) EXPECT_EQ(place(c.id), c.expected) << c.id;
  RECT grip;
  GetWindowRect(resizer.Grip(), &grip);
  MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&grip), 2);
  // The grip is itself anchored, so it must again touch the corner of the larger dialog.
  EXPECT_EQ(grip.right, after.right);
  EXPECT_EQ(grip.bottom, after.bottom);
  // Never smaller than it was made.
  SetWindowPos(dlg, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
  GetClientRect(dlg, &after);
  // The request for 100 was raised to the 300 the dialog had at Attach, which gives the old client
  // width again.
  EXPECT_EQ(after.right, before.right);
  // The resizer is still alive here; it lets go of the dialog on WM_NCDESTROY, so its destructor
  // later finds nothing to detach.
  DestroyWindow(dlg);
}

// A click opens the colour chooser once; a chosen colour is kept and shown in the swatch, a
// cancelled chooser changes nothing, and a disabled button shows no swatch.
TEST_F(Kits, TheColourButtonChoosesAndShowsItsColour) {
  HWND h = ::CreateWindowExW(0, L"Button", L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 40, 20, host_.m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(302)), nullptr, nullptr);
  ASSERT_TRUE(h);
  ui::ColorButton button;
  // Binds the object to the existing window by its id, as a dialog would do for a control from its
  // template.
  ASSERT_TRUE(button.SubclassDlgItem(302, &host_));
  button.SetColor(RGB(255, 255, 255));
  // The answer has to be set up before the click, because BM_CLICK returns only after the modal
  // chooser has closed.
  ui::test::Modal().ExpectColor().AnswerColor(RGB(200, 30, 40));
  ::SendMessageW(h, BM_CLICK, 0, 0);
  // One chooser was expected. The chosen colour is reported to the parent as a second click, and
  // that one must not open another.
  ui::test::Modal().VerifyAndReset();
  EXPECT_EQ(button.GetColor(), RGB(200, 30, 40));
  QImage image = gdi::RenderWindow(h);
  ASSERT_FALSE(image.isNull());
  // The point (20, 10) is the middle of the 40 by 20 button, well inside the swatch.
  EXPECT_EQ(Pixel(image, 20, 10), RGB(200, 30, 40));
  ui::test::Modal().ExpectColor().Cancel();
  ::SendMessageW(h, BM_CLICK, 0, 0);
  ui::test::Modal().VerifyAndReset();
  // The cancelled chooser leaves the colour of the first choice.
  EXPECT_EQ(button.GetColor(), RGB(200, 30, 40));
  ::EnableWindow(h, FALSE);
  image = gdi::RenderWindow(h);
  // The colour itself is still stored; only the swatch is left out while the button is disabled.
  EXPECT_NE(Pixel(image, 20, 10), RGB(200, 30, 40));
  // The object lets go of the window first, because the test made the window itself and destroys
  // it itself.
  button.UnsubclassWindow();
  ::DestroyWindow(h);
}

}  // namespace
