// The window helpers: a tooltip attached to a plain window, re-texted while shown; text
// measuring and centred drawing; the cell pictures of a push button and a combo arrow.
#include <gtest/gtest.h>

#include "panels/host/window_text.h"
#include "platform/comctl/comctl.h"
#include "platform/gdi/gdi.h"
#include "platform/uitest/uitest.h"

namespace {

class WindowText : public ui::test::Desktop {
 protected:
  HWND label = nullptr;
  void SetUp() override {
    // The base prepares the desktop before a window is made on it; TearDown runs the other way
    // round.
    ui::test::Desktop::SetUp();
    label = CreateWindowExW(0, L"Static", L"Inlet velocity", WS_OVERLAPPED | WS_VISIBLE, 10, 10, 200, 30,
                            nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    // A test that has destroyed the label itself sets it to null, and this call then merely fails.
    DestroyWindow(label);
    ui::test::Desktop::TearDown();
  }
};

TEST_F(WindowText, TooltipShowsItsTextAndReTextsWhileShown) {
  auto tip = CreateTooltip(label, L"Velocity at the inlet\r\nin m/s");
  ASSERT_TRUE(tip->Subclassed());
  EXPECT_EQ(tip->TipWindow(), nullptr) << "made on the first mouse message";
  // SendMessageW returns only after the window procedure has run, so the tip can be checked at
  // once without pumping messages.
  SendMessageW(label, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  ASSERT_NE(tip->TipWindow(), nullptr);
  // GetParent gives the owner for a popup window, but not for each window style, so the owner is
  // also asked for directly.
  EXPECT_EQ(GetParent(tip->TipWindow()) == label || GetWindow(tip->TipWindow(), GW_OWNER) == label, true);
  tip->SetText(L"Velocity");
  EXPECT_EQ(tip->TipWindow(), nullptr) << "a shown tip goes with its old text";
  SendMessageW(label, WM_MOUSEMOVE, 0, MAKELPARAM(6, 6));
  ASSERT_NE(tip->TipWindow(), nullptr);
  EXPECT_EQ(tip->Text(), L"Velocity");
  // The owner goes first: the subclass goes with it, and the tooltip stays inert.
  DestroyWindow(label);
  label = nullptr;
  // WM_DESTROY makes the tooltip give up its subclass, so the reset below deletes an object no
  // longer tied to a window.
  EXPECT_FALSE(tip->Subclassed());
  tip.reset();
}

TEST_F(WindowText, TooltipWithoutTextShowsNothing) {
  auto tip = CreateTooltip(label, L"");
  SendMessageW(label, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(tip->TipWindow(), nullptr);
}

TEST_F(WindowText, MeasuringAndCentredText) {
  mfc::CWnd wrapper(label);
  const RECT r = MeasureWindowText(&wrapper);
  // The exact size depends on the font, so only lower bounds are checked.
  EXPECT_GT(r.right - r.left, 40);
  EXPECT_GT(r.bottom - r.top, 5);
  SetWindowTextW(label, L"Inlet velocity\nsecond line");
  const RECT two = MeasureWindowText(&wrapper);
  EXPECT_GT(two.bottom - two.top, r.bottom - r.top) << "lines break at line feeds";
  mfc::CFont font;
  EXPECT_TRUE(CreateSystemUIFont(font));

  HDC dc = CreateCompatibleDC(nullptr);
  // Nothing to draw gives 0: an empty text, a rectangle without width (left and right both 10) and
  // a null text. Otherwise the result is positive.
  EXPECT_EQ(DrawCenteredText(dc, L"", RECT{0, 0, 50, 20}), 0);
  EXPECT_EQ(DrawCenteredText(dc, L"Fx", RECT{10, 0, 10, 20}), 0);
  EXPECT_EQ(DrawCenteredText(dc, nullptr, RECT{0, 0, 50, 20}), 0);
  EXPECT_GT(DrawCenteredText(dc, L"Fx", RECT{0, 0, 50, 20}), 0);
  DeleteDC(dc);
}

TEST_F(WindowText, CellPictures) {
  mfc::CFont font;
  CreateSystemUIFont(font);
  for (bool pressed : {false, true}) {
    IPictureDisp* button = CreateThemedButtonBitmap(label, 19, 19, pressed, CZNQString(L"Fx"), font);
    ASSERT_NE(button, nullptr);
    // The caller owns the picture it gets and has to release it.
    button->Release();
  }
  IPictureDisp* tiny = CreateThemedButtonBitmap(label, 1, 1, false, CZNQString(L"Fx"), font);
  ASSERT_NE(tiny, nullptr) << "a 1 x 1 request still gives a picture";
  tiny->Release();
  // A size of zero or a missing window gives no picture, so there is nothing to release here.
  EXPECT_EQ(CreateThemedButtonBitmap(label, 0, 0, false, CZNQString(L"Fx"), font), nullptr);
  EXPECT_EQ(CreateThemedButtonBitmap(nullptr, 19, 19, false, CZNQString(L"Fx"), font), nullptr);
  IPictureDisp* arrow = CreateComboArrowBitmap(label, 17, 16);
  ASSERT_NE(arrow, nullptr);
  arrow->Release();
}

}  // namespace
