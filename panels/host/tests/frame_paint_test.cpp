// Panel frames that paint double-buffered: the background is left alone and what Paint draws
// off screen reaches the window whole; other panels paint as any window does.
#include <gtest/gtest.h>

#include <QImage>

#include "panels/host/mv_frame.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdiplus.h"
#include "platform/uitest/uitest.h"

namespace {

// Renders a panel window twice, once double-buffered and once not, and compares the pixels it ends
// up with. The test panel answers IsDoubleBuffered from its constructor argument and counts its
// Paint calls, so a drawing that came through Paint can be told from a window painted the ordinary
// way. The GDI+ startup count is read before, during and after each panel's life, which ties the
// library's lifetime to the panel's window.
class BufferedPanel : public CEmptyPanelFrame {
 public:
  explicit BufferedPanel(bool buffered) : CEmptyPanelFrame(L"buffered"), buffered_(buffered) {}
  bool IsDoubleBuffered() override { return buffered_; }
  void Paint(Gdiplus::Graphics& graphics) override {
    ++paints;
    Gdiplus::SolidBrush red(Gdiplus::Color(255, 200, 30, 30));
    graphics.FillRectangle(&red, 0, 0, 40, 30);
  }
  int paints = 0;

 private:
  bool buffered_;
};

class FramePaint : public ui::test::Desktop {};

TEST_F(FramePaint, ADoubleBufferedPanelShowsWhatItsPaintDrew) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  mfc::CWnd host;
  host.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr);
  struct Case {
    bool buffered;
    int paints;
    bool red;
  };
  // Taken before a panel exists, so the checks below measure only what one panel adds.
  const int startups = Gdiplus::GdiplusStartupCount();
  for (const Case& c : {Case{true, 1, true}, Case{false, 0, false}}) {
    auto* panel = new BufferedPanel(c.buffered);  // deleted with its window
    ASSERT_TRUE(panel->Create(nullptr, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 100}, &host, nullptr, 0,
                              nullptr));
    if (c.buffered) {
      EXPECT_EQ(panel->SendMessage(WM_ERASEBKGND, 0, 0), 1) << "the background is left alone";
    }
    const QImage img = gdi::RenderWindow(panel->m_hWnd);
    ASSERT_FALSE(img.isNull());
    EXPECT_GE(panel->paints, c.paints) << c.buffered;
    // The point (10, 10) lies inside the 40 by 30 rectangle that Paint fills.
    const QRgb p = img.pixel(10, 10);
    EXPECT_EQ(qRed(p) == 200 && qGreen(p) == 30 && qBlue(p) == 30, c.red) << c.buffered;
    EXPECT_EQ(Gdiplus::GdiplusStartupCount(), startups + 1) << "the panel keeps GDI+ started";
    panel->DestroyWindow();
    EXPECT_EQ(Gdiplus::GdiplusStartupCount(), startups) << "the last user shuts it down";
  }
  host.DestroyWindow();
}

}  // namespace
