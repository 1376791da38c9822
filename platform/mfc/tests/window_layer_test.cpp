// The drawing wrapper's lines, rectangles, 3D frames and bitmaps; message boxes of the
// application and of a window; the message-map entries of the wheel, key release, system
// commands, help and activation, reached by real input; the form view's Tab between its edits;
// the splitter's bars drawn.
#include <QImage>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/mfc/afx.h"
#include "platform/uitest/uitest.h"
#include "platform_mfc_tests_res.h"

namespace {

using namespace mfc;
using ui::test::Input;
using ui::test::Modal;

// Runs the MFC-like layer through real windows, device contexts and simulated input, then checks
// pixels, recorded message boxes, messages heard or the focus. The drawing test reads single
// pixels on both sides of an edge, so a right or bottom bound that is off by one shows up. The
// window tests build their own windows and destroy them before they end. Mouse and keyboard steps
// go through Input rather than direct handler calls, so message delivery and the message maps are
// covered as well.
class MfcWindowLayer : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    InitCommonControls();
  }
};

// ---- Drawing ----
TEST_F(MfcWindowLayer, TheDrawingWrapperDrawsLinesRectanglesFramesAndBitmaps) {
  // This handle comes from GetDC, so it must go back through ReleaseDC; the end of the test
  // detaches it from the wrapper for that.
  CDC screen(::GetDC(nullptr));
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
  CBitmap surface;
  // Made compatible with the screen, not with dc: a new memory context holds a one-pixel
  // monochrome bitmap, and a surface made from it would have no colours.
  ASSERT_TRUE(surface.CreateCompatibleBitmap(&screen, 60, 40));
  HGDIOBJ old_bitmap = dc.SelectObject(surface);
  dc.FillSolidRect(RECT{0, 0, 60, 40}, RGB(255, 255, 255));

  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ old_pen = dc.SelectObject(red);
  dc.MoveTo(0, 2);
  dc.LineTo(10, 2);  // the end point is not drawn
  EXPECT_EQ(dc.GetPixel(0, 2), RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(9, 2), RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(10, 2), RGB(255, 255, 255));

  CBrush blue(RGB(0, 0, 255));
  HGDIOBJ old_brush = dc.SelectObject(blue);
  // Right and bottom are exclusive, so the shape covers x 20 to 29 and y 5 to 14.
  dc.Rectangle(RECT{20, 5, 30, 15});
  EXPECT_EQ(dc.GetPixel(20, 5), RGB(255, 0, 0)) << "outlined in the pen";
  EXPECT_EQ(dc.GetPixel(25, 10), RGB(0, 0, 255)) << "filled with the brush";
  EXPECT_EQ(dc.GetPixel(30, 15), RGB(255, 255, 255)) << "right and bottom are outside";

  // The frame is one pixel wide inside the rectangle: with x from 35 to 45 the right bar is at x
  // 44, and with y from 5 to 15 the bottom bar is at y 14.
  dc.Draw3dRect(RECT{35, 5, 45, 15}, RGB(0, 255, 0), RGB(0, 0, 0));
  EXPECT_EQ(dc.GetPixel(35, 5), RGB(0, 255, 0)) << "top-left corner";
  EXPECT_EQ(dc.GetPixel(40, 5), RGB(0, 255, 0)) << "top edge";
  EXPECT_EQ(dc.GetPixel(35, 10), RGB(0, 255, 0)) << "left edge";
  EXPECT_EQ(dc.GetPixel(44, 10), RGB(0, 0, 0)) << "right edge";
  EXPECT_EQ(dc.GetPixel(40, 14), RGB(0, 0, 0)) << "bottom edge";
  EXPECT_EQ(dc.GetPixel(40, 10), RGB(255, 255, 255)) << "the inside is left alone";

  // A bitmap drawn whole at a point.
  CDC source;
  ASSERT_TRUE(source.CreateCompatibleDC(&screen));
  CBitmap picture;
  ASSERT_TRUE(picture.CreateCompatibleBitmap(&screen, 4, 3));
  HGDIOBJ old_source = source.SelectObject(picture);
  source.FillSolidRect(RECT{0, 0, 4, 3}, RGB(10, 200, 30));
  // The picture leaves this context before DrawBitmap, which selects it into a context of its own;
  // a bitmap can be selected into only one context at a time.
  source.SelectObject(old_source);
  // At 50,30 the 4 by 3 picture covers x 50 to 53 and y 30 to 32, so the pixels at x 54 and y 33
  // must still be white.
  ASSERT_TRUE(dc.DrawBitmap(picture, 50, 30));
  EXPECT_EQ(dc.GetPixel(50, 30), RGB(10, 200, 30));
  EXPECT_EQ(dc.GetPixel(53, 32), RGB(10, 200, 30));
  EXPECT_EQ(dc.GetPixel(54, 32), RGB(255, 255, 255));
  EXPECT_EQ(dc.GetPixel(53, 33), RGB(255, 255, 255));
  // The same through a memory context and a copy.
  old_source = source.SelectObject(picture);
  ASSERT_TRUE(dc.BitBlt(0, 30, 2, 2, &source, 0, 0, SRCCOPY));
  source.SelectObject(old_source);
  EXPECT_EQ(dc.GetPixel(1, 31), RGB(10, 200, 30));
  // A null bitmap is answered with FALSE and draws nothing.
  EXPECT_FALSE(dc.DrawBitmap(nullptr, 0, 0));

  // The original objects go back before the wrappers leave scope. Locals die in reverse order, so
  // the brush, pen and bitmap are deleted before dc and must not be selected in it by then.
  dc.SelectObject(old_brush);
  dc.SelectObject(old_pen);
  dc.SelectObject(old_bitmap);
  ::ReleaseDC(nullptr, screen.Detach());
}

// ---- Message boxes ----
TEST_F(MfcWindowLayer, MessageBoxesCarryTheApplicationsNameAndAnIcon) {
  CWinApp app(L"Flow monitor");
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  // The answer is queued before the call, because a message box does not return until somebody
  // closes it.
  Modal().ExpectMessageBox(L"Stop the run?").Answer(IDYES);
  EXPECT_EQ(AfxMessageBox(L"Stop the run?", MB_YESNO), IDYES);
  Modal().ExpectMessageBox(L"The file is damaged").Answer(IDOK);
  EXPECT_EQ(AfxMessageBox(L"The file is damaged"), IDOK);
  Modal().ExpectMessageBox(L"Saved").Answer(IDOK);
  EXPECT_EQ(AfxMessageBox(L"Saved", MB_OK | MB_ICONINFORMATION), IDOK);
  Modal().ExpectMessageBox(L"Mesh ready").Answer(IDOK);
  EXPECT_EQ(owner.MessageBox(L"Mesh ready"), IDOK);
  Modal().ExpectMessageBox(L"Overwrite?").Answer(IDNO);
  EXPECT_EQ(owner.MessageBox(L"Overwrite?", L"Export", MB_YESNO | MB_ICONQUESTION), IDNO);
  const auto& shown = Modal().Records();
  // An assertion, not an expectation: the loop below indexes five records.
  ASSERT_EQ(shown.size(), 5u);
  struct Case {
    const wchar_t* caption;
    UINT icon;
  };
  // In order of the calls: a yes/no box without an icon gets the question mark, a plain box the
  // warning sign, and an icon that was given is kept. The window's own MessageBox adds no icon,
  // and takes the application's name only when no caption is given.
  const Case expected[] = {{L"Flow monitor", MB_ICONQUESTION}, {L"Flow monitor", MB_ICONWARNING},
                           {L"Flow monitor", MB_ICONINFORMATION}, {L"Flow monitor", 0},
                           {L"Export", MB_ICONQUESTION}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(shown[i].caption, expected[i].caption) << i;
    // The mask keeps the icon bits and drops the button bits: MB_YESNO | MB_ICONQUESTION is 0x24,
    // which leaves 0x20.
    EXPECT_EQ(shown[i].flags & 0xF0, expected[i].icon) << i;
  }
  Modal().VerifyAndReset();
  owner.DestroyWindow();
}

// ---- Message-map entries ----
class Listener : public CWnd {
 public:
  // One line for each handled message, in order of arrival; the tests search it with Heard.
  std::vector<std::wstring> heard;
  BOOL OnMouseWheel(UINT, short delta, CPoint) {
    heard.push_back(L"wheel " + std::to_wstring(delta));
    return TRUE;
  }
  void OnKeyUp(UINT vk, UINT, UINT) { heard.push_back(L"keyup " + std::to_wstring(vk)); }
  void OnSysCommand(UINT id, LPARAM lp) {
    // The system uses the low four bits of the id for itself, so they are masked off before
    // comparing: 0xF063 is still SC_CLOSE (0xF060).
    heard.push_back(L"syscommand " + std::to_wstring(id & 0xFFF0));
    if ((id & 0xFFF0) != SC_CLOSE) CWnd::OnSysCommand(id, lp);  // closing is refused here
  }
  BOOL OnHelpInfo(HELPINFO*) {
    heard.push_back(L"help");
    return TRUE;
  }
  void OnActivate(UINT state, CWnd*, BOOL) { heard.push_back(L"activate " + std::to_wstring(state)); }
  DECLARE_MESSAGE_MAP()
};
// The handlers above are reached only through these entries; without its entry a message would go
// to the default procedure.
BEGIN_MESSAGE_MAP(Listener, CWnd)
  ON_WM_MOUSEWHEEL()
  ON_WM_KEYUP()
  ON_WM_SYSCOMMAND()
  ON_WM_HELPINFO()
  ON_WM_ACTIVATE()
END_MESSAGE_MAP()

bool Heard(const Listener& w, const std::wstring& what) {
  // Compares whole strings and ignores order and repeats, so TRUE means the message arrived at
  // least once since the window was made.
  for (const auto& h : w.heard)
    if (h == what) return true;
  return false;
}

TEST_F(MfcWindowLayer, WheelKeyUpSystemCommandHelpAndActivationReachTheirHandlers) {
  Listener w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, L"Listener", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200, nullptr, nullptr));
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, nullptr, L"Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 50, 300, 200, nullptr, nullptr));
  // Lets the messages of creating and showing both windows be handled before any input is sent.
  ui::test::Pump();
  // Clicking into the listener's client area activates it.
  Input::Click(Input::At(w.m_hWnd, 100, 100));
  // Either activation code is accepted, by click or by other means.
  EXPECT_TRUE(Heard(w, L"activate " + std::to_wstring(WA_CLICKACTIVE)) || Heard(w, L"activate 1"));
  ::SetFocus(w.m_hWnd);
  // One notch towards the user: WHEEL_DELTA is 120, so the handler gets -120.
  Input::Wheel(Input::At(w.m_hWnd, 100, 100), -WHEEL_DELTA);
  EXPECT_TRUE(Heard(w, L"wheel -120"));
  Input::Key('A');
  EXPECT_TRUE(Heard(w, L"keyup 65"));
  // F1 is not handled as a key here; the default processing turns it into the help message.
  Input::Key(VK_F1);
  EXPECT_TRUE(Heard(w, L"help"));
  // The close box of the caption is a system command; the handler keeps the window.
  RECT r;
  ::GetWindowRect(w.m_hWnd, &r);
  const int caption = ::GetSystemMetrics(SM_CYCAPTION);
  // Aims at the middle of the close box, half a caption height in from the frame. With a right
  // edge of 350, a top of 50, a caption of 20 and a frame of 4, the click lands at 336,64.
  Input::Click(POINT{r.right - caption / 2 - ::GetSystemMetrics(SM_CXFRAME), r.top + ::GetSystemMetrics(SM_CYFRAME) + caption / 2});
  EXPECT_TRUE(Heard(w, L"syscommand " + std::to_wstring(SC_CLOSE)));
  // The window survives because OnSysCommand does not pass SC_CLOSE on to the base class.
  EXPECT_TRUE(::IsWindow(w.m_hWnd));
  // Another window taking the activation deactivates the listener.
  Input::Click(Input::At(other.m_hWnd, 100, 100));
  EXPECT_TRUE(Heard(w, L"activate " + std::to_wstring(WA_INACTIVE)));
  other.DestroyWindow();
  // Destroys the window directly, without a system command, so the refusal in OnSysCommand does
  // not apply.
  w.DestroyWindow();
}

// ---- Form view ----
class TwoEditForm : public CFormView {
 public:
  TwoEditForm() : CFormView(IDD_FORM_TWO) {}
  void PostNcDestroy() override {}  // owned by the test
};

TEST_F(MfcWindowLayer, TheFormViewMovesBetweenItsEditsWithTab) {
  // On the heap and without a delete in the test, because an MFC frame window deletes its object
  // when the window is destroyed.
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, L"Form", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300)));
  TwoEditForm form;
  ASSERT_TRUE(form.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 380, 200), frame, AFX_IDW_PANE_FIRST));
  HWND first = ::GetDlgItem(form.m_hWnd, IDC_FIRST), second = ::GetDlgItem(form.m_hWnd, IDC_SECOND);
  ASSERT_TRUE(first && second);
  Input::Click(Input::At(first, 5, 5));
  // The Tab steps mean nothing unless the click gave the first edit the focus, so the test stops
  // here if it did not.
  ASSERT_EQ(::GetFocus(), first);
  Input::Type(L"12");
  // The key reaches the form through the message filter in wnd.cpp, which offers it to
  // PreTranslateMessage of the windows from the edit upwards.
  Input::Key(VK_TAB);
  EXPECT_EQ(::GetFocus(), second) << "Tab moves to the next edit";
  Input::Type(L"7");
  Input::Key(VK_TAB, Input::kShift);
  EXPECT_EQ(::GetFocus(), first) << "Shift+Tab moves back";
  EXPECT_EQ(form.GetDlgItem(IDC_FIRST)->GetWindowText(), L"12");
  EXPECT_EQ(form.GetDlgItem(IDC_SECOND)->GetWindowText(), L"7") << "no tab character went into an edit";
  // The form is a local object in a child window of the frame, so its window goes first, while
  // both objects still exist.
  form.DestroyWindow();
  frame->DestroyWindow();
}

// ---- Splitter ----
class Pane : public CView {
  DECLARE_DYNCREATE(Pane)
};
// The splitter creates its panes from the runtime class, which needs this dynamic creation
// support.
IMPLEMENT_DYNCREATE(Pane, CView)

TEST_F(MfcWindowLayer, TheSplitterDrawsItsBars) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, L"Host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr));
  CSplitterWnd split;
  ASSERT_TRUE(split.CreateStatic(&host, 1, 2));
  ASSERT_TRUE(split.CreateView(0, 0, RUNTIME_CLASS(Pane), CSize(150, 200), nullptr));
  ASSERT_TRUE(split.CreateView(0, 1, RUNTIME_CLASS(Pane), CSize(150, 200), nullptr));
  // Sizing the splitter lays out its panes, so the picture must be taken after this.
  split.MoveWindow(0, 0, 400, 200);
  const QImage img = gdi::RenderWindow(split.m_hWnd);
  ASSERT_FALSE(img.isNull());
  // COLORREF keeps red in the low byte and QRgb keeps it in the third, so the parts are repacked:
  // 0x0000FF becomes 0xFF0000. The mask drops the alpha byte.
  auto rgb = [](COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF; };
  // The first column is 150 wide, so the bar starts at x 150.
  const int bar = 150;
  EXPECT_EQ(img.pixel(bar + CSplitterWnd::kBarSize / 2, 100) & 0xFFFFFF, rgb(::GetSysColor(COLOR_BTNFACE)))
      << "the bar's face";
  // The last pixel column of the bar, next to the second pane.
  EXPECT_EQ(img.pixel(bar + CSplitterWnd::kBarSize - 1, 100) & 0xFFFFFF, rgb(::GetSysColor(COLOR_3DDKSHADOW)))
      << "its raised edge";
  // Destroying the host also destroys its child windows, the splitter and the panes.
  host.DestroyWindow();
}

}  // namespace
