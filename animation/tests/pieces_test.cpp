// The animation view's smaller pieces: output names, the recording settings' file types, the
// multi-thumb slider's mapping, flyout placement and the single pending flyout, the wizard's
// path, the slider frame's arithmetic, the tree's text colour and image cache.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "animation/flyouts.h"
#include "animation/save_settings.h"
#include "animation/slider_frames.h"
#include "animation/tests/editor_fixture.h"
#include "animation/tree_view.h"
#include "animation/wizard.h"
#include "common/services/product_settings.h"

namespace motiqa::testing {
namespace {

TEST(OutputName, IsCleanedAndTakesTheFormatsExtension) {
  struct Case {
    const wchar_t* typed;
    const wchar_t* ext;
    const wchar_t* name;
  } cases[] = {
      {L"a*b?c", L"avi", L"abc.avi"},        {L"clip.png", L"avi", L"clip.avi"},
      {L"clip.take", L"avi", L"clip.take.avi"}, {L"clip.", L"jpg", L"clip.jpg"},
      {L"", L"gif", L"movie.gif"},           {L"\\/:*?", L"gif", L"movie.gif"},
      {L".avi", L"avi", L"movie.avi"},       {L"../../etc/x", L"gif", L"....etcx.gif"},
      {L"a; rm -rf b", L"gif", L"a; rm -rf b.gif"},
  };
  for (const Case& c : cases) {
    std::wstring path = L"/data/out/movie.gif", typed = c.typed;
    EXPECT_TRUE(NormalizeOutputName(path, typed, c.ext));
    EXPECT_EQ(typed, c.name) << c.typed;
    EXPECT_EQ(path, std::wstring(L"/data/out/") + c.name) << c.typed;
  }
  std::wstring path = L"/data/out/movie.gif", typed = L"other.bin";
  NormalizeOutputName(path, typed, L"");
  EXPECT_EQ(path, L"/data/out/other.bin");
}

TEST(SaveSettings, FileTypesAndFormats) {
  const int formats[] = {2, 3, 0, 4, 1};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(FormatFromFilterIndex(i), formats[i - 1]);
    EXPECT_EQ(FilterIndexFromFormat(formats[i - 1]), i);
  }
  EXPECT_EQ(FormatFromFilterIndex(0), 2);
  EXPECT_EQ(FormatFromFilterIndex(9), 2);
  EXPECT_EQ(FilterIndexFromFormat(7), 1);
  EXPECT_EQ(std::wstring(FormatExtension(7)), L"bmp");
  EXPECT_EQ(std::wstring(SaveSettingsFilter().GetString()),
            L"AVI video (*.avi)|*.avi|Animated GIF (*.gif)|*.gif|Bitmap pictures (*.bmp)|*.bmp|"
            L"PNG pictures (*.png)|*.png|JPEG pictures (*.jpg)|*.jpg||");
}

TEST(MultiSlider, MapsPositionsOverTheScaleNotOneUnitMore) {
  // Scale 0..1000 over pixels 10..1010: the ends are the ends (an extra unit would put 1000 at
  // 1009 and read 1010 back as 1001).
  EXPECT_EQ(SliderPixelOfPosition(0, 0, 1000, 10, 1010), 10);
  EXPECT_EQ(SliderPixelOfPosition(1000, 0, 1000, 10, 1010), 1010);
  EXPECT_EQ(SliderPixelOfPosition(500, 0, 1000, 10, 1010), 510);
  EXPECT_DOUBLE_EQ(SliderPositionOfPixel(1010, 0, 1000, 10, 1010), 1000.0);
  EXPECT_DOUBLE_EQ(SliderPositionOfPixel(10, 0, 1000, 10, 1010), 0.0);
  EXPECT_DOUBLE_EQ(SliderPositionOfPixel(263, 0, 1000, 10, 1010), 253.0);
  // An empty scale or channel maps onto its start rather than dividing by zero.
  EXPECT_EQ(SliderPixelOfPosition(5, 3, 3, 10, 100), 10);
  EXPECT_DOUBLE_EQ(SliderPositionOfPixel(50, 3, 3, 10, 100), 3.0);
  EXPECT_EQ(SliderPixelOfPosition(5, 0, 10, 10, 10), 10);
}

TEST(MultiSlider, TickStepNeedsTwoTicks) {
  EXPECT_EQ(SliderTickStep(0, 1000, 11), 100);
  EXPECT_EQ(SliderTickStep(0, 1000, 2), 1000);
  EXPECT_EQ(SliderTickStep(0, 1000, 1), 0);  // one tick: no distance between ticks
  EXPECT_EQ(SliderTickStep(0, 1000, 0), 0);
}

// The gradient kinds by the colours at the corners of a 40 x 40 fill: kinds 0 and 1 run
// diagonally through the mean at the other two corners, 2 left to right, 3 top to bottom;
// any other kind draws nothing.
TEST(Drawing, GradientKindsByTheirCorners) {
  HDC mem = ::CreateCompatibleDC(nullptr);
  HBITMAP bmp = ::CreateCompatibleBitmap(mem, 40, 40);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  const COLORREF from = RGB(200, 0, 40), to = RGB(0, 200, 240), mid = RGB(100, 100, 140), blank = RGB(1, 2, 3);
  struct Case {
    int kind;
    BOOL result;
    COLORREF topLeft, topRight, bottomLeft, bottomRight;
  } cases[] = {
      {0, TRUE, mid, from, to, mid},   {1, TRUE, from, mid, mid, to},     {2, TRUE, from, to, from, to},
      {3, TRUE, from, from, to, to},   {4, FALSE, blank, blank, blank, blank},
      {-1, FALSE, blank, blank, blank, blank},
  };
  auto near = [](COLORREF got, COLORREF want) {
    return std::abs(GetRValue(got) - GetRValue(want)) <= 12 && std::abs(GetGValue(got) - GetGValue(want)) <= 12 &&
           std::abs(GetBValue(got) - GetBValue(want)) <= 12;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    RECT all{0, 0, 40, 40};
    HBRUSH b = ::CreateSolidBrush(blank);
    ::FillRect(mem, &all, b);
    ::DeleteObject(b);
    EXPECT_EQ(FillGradient(mem, all, from, to, c.kind), c.result);
    EXPECT_PRED2(near, ::GetPixel(mem, 0, 0), c.topLeft);
    EXPECT_PRED2(near, ::GetPixel(mem, 39, 0), c.topRight);
    EXPECT_PRED2(near, ::GetPixel(mem, 0, 39), c.bottomLeft);
    EXPECT_PRED2(near, ::GetPixel(mem, 39, 39), c.bottomRight);
  }
  ::SelectObject(mem, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
}

TEST(Flyout, PlacementKeepsTheFlyoutOnTheScreen) {
  const SIZE screen{1000, 700}, flyout{200, 100};
  struct {
    POINT anchor, at;
  } cases[] = {{{-40, 100}, {0, 100}},     {{830, 100}, {795, 100}}, {{100, 630}, {100, 575}},
               {{300, 200}, {300, 200}},   {{100, -20}, {100, -20}}};
  for (const auto& c : cases) {
    const POINT at = PlaceFlyout(c.anchor, flyout, screen);
    EXPECT_EQ(at.x, c.at.x) << c.anchor.x;
    EXPECT_EQ(at.y, c.at.y) << c.anchor.y;
  }
}

TEST(Flyout, RangesWithoutWidthGiveNoSliderPosition) {
  EXPECT_EQ(SlidePosition(5, 5, 5), 0);
  EXPECT_EQ(SlidePosition(7.5, 5, 10), 50);
  EXPECT_EQ(CIsosurfaceAutoCPDlg::SliderOfValue(3, 3, 3), 0);
  EXPECT_EQ(CIsosurfaceAutoCPDlg::SliderOfValue(15, 10, 20), 50);
}

TEST(WizardPath, PagesFollowTheChoices) {
  struct Case {
    bool camera, results, range;
    UINT page, next, prev;
  } cases[] = {
      {false, false, false, 238, 0, 239},   {true, false, false, 238, 240, 239}, {true, false, false, 240, 0, 238},
      {false, true, false, 238, 241, 239},  {true, true, false, 240, 241, 238},  {false, true, true, 241, 243, 238},
      {true, true, true, 241, 243, 240},    {true, true, false, 241, 0, 240},    {true, true, true, 243, 0, 241},
      {false, false, false, 239, 238, 0},
  };
  for (const Case& c : cases) {
    WizardPath path{c.camera, c.results, c.range};
    EXPECT_EQ(path.Next(c.page), c.next) << c.page;
    EXPECT_EQ(path.Prev(c.page), c.prev) << c.page;
  }
}

TEST(SliderFrame, PositionsAndTimesAtAFrameRate) {
  EXPECT_EQ(CAnimationSliderFrame::PositionOfTime(60000, 24), 1440);
  EXPECT_EQ(CAnimationSliderFrame::TimeOfPosition(100, 24), 4166);
  EXPECT_EQ(CSysTime(CAnimationSliderFrame::TimeOfPosition(100, 24)).Format(), mfc::CString(L"00:04.166"));
  // A rate of 0 gives no time rather than a division by zero.
  EXPECT_EQ(CAnimationSliderFrame::TimeOfPosition(100, 0), 0);
  EXPECT_EQ(CAnimationSliderFrame::PositionOfTime(100, 0), 0);
  // Long animations: 30 h at 30 fps.
  EXPECT_EQ(CAnimationSliderFrame::PositionOfTime(108000000, 30), 3240000);
}

class PiecesUi : public EditorTest {};

TEST_F(PiecesUi, TheSliderOfThePlayerShowsTheAnimationsFrames) {
  ASSERT_TRUE(Open(false));
  CAnimationSliderFrame& slider = frame->Slider();
  ASSERT_TRUE(slider.m_hWnd);
  slider.SetFrameRate(24);
  slider.SetDuration(60000);
  EXPECT_EQ(slider.SliderCtrl().SendMessage(TBM_GETRANGEMAX), 1440);
  slider.SliderCtrl().SetPos(100);
  slider.SendMessage(WM_HSCROLL, SB_THUMBTRACK, reinterpret_cast<LPARAM>(slider.SliderCtrl().m_hWnd));
  EXPECT_EQ(animation->GetCurrentTime(), 4166);
  EXPECT_EQ(std::wstring(slider.GetDlgItem(203)->GetWindowText().GetString()), L"00:04.166");
  // The same position again does not call the plot.
  animation->SetCurrentTime(0);
  slider.SendMessage(WM_HSCROLL, SB_THUMBTRACK, reinterpret_cast<LPARAM>(slider.SliderCtrl().m_hWnd));
  EXPECT_EQ(animation->GetCurrentTime(), 0);
  // A rate of 0 is refused: the slider keeps its 24 frames a second.
  slider.SetFrameRate(0);
  EXPECT_EQ(slider.FrameRate(), 24);
  slider.SetCurrentTime(60000);
  EXPECT_EQ(std::wstring(slider.GetDlgItem(203)->GetWindowText().GetString()), L"01:00");
}

TEST_F(PiecesUi, TheTreeReadsBlackWithoutALookAndCachesFailedPictures) {
  SetLookProvider(nullptr);
  ASSERT_TRUE(Open());
  CAnimationTreeView* tree = Def()->TreeFrame()->GetTreeView();
  EXPECT_EQ(tree->TextColour(), 0u);  // not near-white on the white background
  SetLookProvider([this] { return boost::shared_ptr<ILookObject>(look); });
  // One message for the missing picture; the second request is answered from the cache (an
  // unscripted second message would fail the test).
  ui::test::Modal().ExpectMessageBox(L"IDB_NO_SUCH_PICTURE").Answer(IDOK);
  EXPECT_EQ(tree->GetImageIndex(L"IDB_NO_SUCH_PICTURE", nullptr), -1);
  EXPECT_EQ(tree->GetImageIndex(L"IDB_NO_SUCH_PICTURE", nullptr), -1);
  ui::test::Modal().VerifyAndReset();
  const int before = tree->ImageCount();
  const int part = tree->GetImageIndex(L"IDB_A_ZOOM_IN", nullptr);
  const int count = tree->ImageCount();
  EXPECT_GE(part, 0);
  // One picture is one image, whatever the size it is stored at: a larger one cut into several
  // would show only its corner.
  EXPECT_EQ(count, before + 1);
  EXPECT_EQ(tree->GetImageIndex(L"IDB_A_ZOOM_IN", nullptr), part);
  EXPECT_EQ(tree->ImageCount(), count);
}

TEST_F(PiecesUi, DarkBackgroundsGetLightTreeTexts) {
  look->colours[132] = RGB(40, 40, 40);
  ASSERT_TRUE(Open());
  EXPECT_EQ(Def()->TreeFrame()->GetTreeView()->TextColour(), 0xFBFBFBu);
}

TEST_F(PiecesUi, ASecondFlyoutWithinTenMillisecondsReplacesTheFirst) {
  ASSERT_TRUE(Open());
  auto points = PointsOf(L"Fins");
  ASSERT_FALSE(points.empty());
  const int before = CRoundRectDlg::LiveCount();
  OpenKeyFrameFlyout(points[0], animation->GetDocument(), POINT{100, 100}, Timeline());
  OpenKeyFrameFlyout(points[0], animation->GetDocument(), POINT{120, 100}, Timeline());
  // The first, never shown, is gone; only the second waits for its window.
  EXPECT_EQ(CRoundRectDlg::LiveCount(), before + 1);
  ui::test::Advance(20);
  auto* shown = dynamic_cast<CRoundRectDlg*>(mfc::CWnd::FromHandlePermanent(ui::test::FindTopLevel(L"#32770", L"Fins")));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->Anchor().x, 120);
  EXPECT_FALSE(frame->IsWindowEnabled());  // the editor waits while the flyout is open
  shown->SendMessage(WM_COMMAND, IDCANCEL, 0);
  ui::test::Pump();
  EXPECT_EQ(CRoundRectDlg::LiveCount(), before);
  EXPECT_TRUE(frame->IsWindowEnabled());
}

// A flyout that the mouse crossed hears when the mouse goes away, and answers that with 0; the
// caption, set as the window is made, names the item.
struct LeaveSeen {
  int count = 0;
  LRESULT answer = -1;
};
LRESULT CALLBACK CountLeave(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  const LRESULT r = ::DefSubclassProc(h, msg, wp, lp);
  if (msg == WM_MOUSELEAVE) {
    auto* seen = reinterpret_cast<LeaveSeen*>(ref);
    ++seen->count;
    seen->answer = r;
  }
  return r;
}

TEST_F(PiecesUi, AFlyoutTheMouseCrossedHearsItLeave) {
  ASSERT_TRUE(Open());
  auto points = PointsOf(L"Fins");
  ASSERT_FALSE(points.empty());
  OpenKeyFrameFlyout(points[0], animation->GetDocument(), POINT{100, 100}, Timeline());
  ui::test::Advance(20);
  HWND flyout = ui::test::FindTopLevel(L"#32770", L"Fins");
  ASSERT_TRUE(flyout);
  LeaveSeen seen;
  ASSERT_TRUE(::SetWindowSubclass(flyout, CountLeave, 1, reinterpret_cast<DWORD_PTR>(&seen)));
  // Without a move over it the flyout asked for nothing.
  platform::winapi::InjectMouseLeave();
  ui::test::Pump();
  EXPECT_EQ(seen.count, 0);
  ui::test::Input::Move(ui::test::Input::At(flyout, 1, 1));
  const POINT away{1500, 900};
  platform::winapi::InjectMouseLeave(&away);
  ui::test::Pump();
  EXPECT_EQ(seen.count, 1);
  EXPECT_EQ(seen.answer, 0);
  ::RemoveWindowSubclass(flyout, CountLeave, 1);
  ::SendMessageW(flyout, WM_COMMAND, IDCANCEL, 0);
  ui::test::Pump();
}

// The usable screen leaves out a taskbar only along the side where it is narrow: under 150
// pixels wide takes its width off, under 150 pixels high its height.
TEST_F(PiecesUi, TheUsableScreenLeavesOutANarrowTaskbar) {
  struct Row {
    const char* name;
    RECT taskbar;
    SIZE usable;
  };
  const Row rows[] = {
      {"bottom, 40 high", {0, 1040, 1920, 1080}, {1920, 1040}},
      {"left, 60 wide", {0, 0, 60, 1080}, {1860, 1080}},
      {"top, 149 high", {0, 0, 1920, 149}, {1920, 931}},
      {"top, 150 high", {0, 0, 1920, 150}, {1920, 1080}},
      {"right, 150 wide", {1770, 0, 1920, 1080}, {1920, 1080}},
      {"small block", {100, 100, 200, 140}, {1820, 1040}},
      {"none", {0, 0, 0, 0}, {1920, 1080}},
  };
  for (const Row& r : rows) {
    auto desk = platform::winapi::DefaultDesktop();
    desk.taskbar = r.taskbar;
    platform::winapi::ConfigureDesktop(desk);
    const SIZE usable = GetUsableScreenSize(true);
    EXPECT_EQ(usable.cx, r.usable.cx) << r.name;
    EXPECT_EQ(usable.cy, r.usable.cy) << r.name;
    const SIZE whole = GetUsableScreenSize(false);
    EXPECT_EQ(whole.cx, 1920) << r.name;
    EXPECT_EQ(whole.cy, 1080) << r.name;
  }
}

// A flyout asked for near the screen's bottom-right corner is moved by its client size: its
// left edge stands a client width plus 5 pixels off the usable screen's right edge (a flyout
// may shorten itself once placed, so its bottom is only bounded).
TEST_F(PiecesUi, AFlyoutStaysInsideTheUsableScreen) {
  struct Row {
    const char* name;
    RECT taskbar;
    SIZE usable;
  };
  for (const Row& r : {Row{"bottom taskbar", {0, 1040, 1920, 1080}, {1920, 1040}},
                       Row{"left taskbar", {0, 0, 60, 1080}, {1860, 1080}}}) {
    SCOPED_TRACE(r.name);
    auto desk = platform::winapi::DefaultDesktop();
    desk.taskbar = r.taskbar;
    platform::winapi::ConfigureDesktop(desk);
    if (!frame) {
      ASSERT_TRUE(Open());
    }
    auto points = PointsOf(L"Fins");
    ASSERT_FALSE(points.empty());
    OpenKeyFrameFlyout(points[0], animation->GetDocument(), POINT{1900, 1060}, Timeline());
    ui::test::Advance(20);
    auto* shown = dynamic_cast<CRoundRectDlg*>(mfc::CWnd::FromHandlePermanent(ui::test::FindTopLevel(L"#32770", L"Fins")));
    ASSERT_TRUE(shown);
    RECT w{}, c{};
    shown->GetWindowRect(&w);
    shown->GetClientRect(&c);
    // The frame around the client area makes the two sizes differ, so the check tells them apart.
    ASSERT_GT(w.right - w.left, c.right);
    EXPECT_EQ(w.left + c.right, r.usable.cx - 5);
    EXPECT_LE(w.top + c.bottom, r.usable.cy - 25);
    shown->SendMessage(WM_COMMAND, IDCANCEL, 0);
    ui::test::Pump();
  }
}

// The cut-plot flyout's value frames stand 25 pixels down, scaled for the screen's DPI in a
// DPI-aware process (the screen-DPI variable set).
TEST_F(PiecesUi, TheCutPlotFlyoutsFramesStandAtAScaledTwentyFive) {
  ASSERT_TRUE(Open());
  auto points = PointsOf(L"CutPlot1");
  ASSERT_FALSE(points.empty());
  struct Row {
    const char* dpi;  // null: the variable unset
    int y;
  };
  for (const Row& r : {Row{nullptr, 25}, Row{"144", 37}, Row{"192", 50}}) {
    SCOPED_TRACE(r.dpi ? r.dpi : "unset");
    if (r.dpi)
      ::setenv("QVD_SCREEN_LOG_PIXELS", r.dpi, 1);
    else
      ::unsetenv("QVD_SCREEN_LOG_PIXELS");
    services::internal::ForgetDpiAwareness();
    OpenKeyFrameFlyout(points[0], animation->GetDocument(), POINT{100, 100}, Timeline());
    ui::test::Advance(20);
    HWND flyout = ui::test::FindTopLevel(L"#32770", L"Cut Plot 1");
    ASSERT_TRUE(flyout);
    std::vector<int> tops;
    for (HWND child = ::GetWindow(flyout, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      wchar_t cls[32] = {};
      ::GetClassNameW(child, cls, 32);
      if (std::wstring(cls) != L"#32770") continue;  // the value frames are child dialogs
      RECT w{};
      ::GetWindowRect(child, &w);
      POINT at{w.left, w.top};
      ::ScreenToClient(flyout, &at);
      tops.push_back(at.y);
    }
    EXPECT_EQ(tops, std::vector<int>(3, r.y));
    ::SendMessageW(flyout, WM_COMMAND, IDCANCEL, 0);
    ui::test::Pump();
  }
  ::unsetenv("QVD_SCREEN_LOG_PIXELS");
  services::internal::ForgetDpiAwareness();
}

TEST_F(PiecesUi, TheAnimationTypeFlyoutEditsTheTimeScale) {
  ASSERT_TRUE(Open());
  auto points = PointsOf(L"Heat-up");
  ASSERT_FALSE(points.empty());
  auto holder = QueryZNQInterface<IZNQTimeScaleHolder>(points[0]->GetControlPoint());
  ASSERT_TRUE(holder);
  OpenKeyFrameFlyout(points[0], animation->GetDocument(), POINT{100, 100}, Timeline());
  ui::test::Advance(20);
  auto* flyout = dynamic_cast<CRootCPDlg*>(mfc::CWnd::FromHandlePermanent(ui::test::FindTopLevel(L"#32770", L"Heat-up")));
  ASSERT_TRUE(flyout);
  CTimeScaleFrame& scale = flyout->TimeScale();
  ASSERT_TRUE(scale.m_hWnd);
  HWND modes = ::GetDlgItem(scale.m_hWnd, 258), items = ::GetDlgItem(scale.m_hWnd, 259);
  EXPECT_TRUE(::IsWindowEnabled(modes));  // the document has items to follow
  EXPECT_EQ(::SendMessageW(items, CB_GETCOUNT, 0, 0), 2);
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(scale.m_hWnd, 261)));  // mode 0 shows no value
  // By item: the item's value edit shows; the second item is chosen, its value typed.
  ::SendMessageW(modes, CB_SETCURSEL, 1, 0);
  scale.SendMessage(WM_COMMAND, MAKEWPARAM(258, CBN_SELCHANGE), reinterpret_cast<LPARAM>(modes));
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(scale.m_hWnd, 261)));
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(scale.m_hWnd, 215)));
  wchar_t second[64] = {};
  ::SendMessageW(items, CB_SETCURSEL, 1, 0);
  ::SendMessageW(items, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(second));
  // A value that is no number keeps the flyout open and writes nothing.
  ::SetDlgItemTextW(scale.m_hWnd, 261, L"2,5 s");
  ui::test::Modal().ExpectMessageBox(L"valid number").Answer(IDOK);
  flyout->SendMessage(WM_COMMAND, IDOK, 0);
  ui::test::Modal().VerifyAndReset();
  int mode = -1;
  holder->GetScaleMode(mode);
  EXPECT_EQ(mode, 0);
  ::SetDlgItemTextW(scale.m_hWnd, 261, L"2.5");
  flyout->SendMessage(WM_COMMAND, IDOK, 0);
  ui::test::Pump();
  holder->GetScaleMode(mode);
  EXPECT_EQ(mode, 1);
  CZNQString name;
  holder->GetScaleItemName(name);
  EXPECT_EQ(name.str(), std::wstring(second) == L"Heat Power" ? L"Param1" : L"Goal1");
  double value = 0;
  holder->GetScaleItemValue(value);
  EXPECT_DOUBLE_EQ(value, 2.5);
}

// The plot base's two radios: a locked key frame shows neither and OK stores the constant
// choice; otherwise the stored choice is checked and a click on the other radio is what OK
// stores.
TEST_F(PiecesUi, APlotFlyoutsRadiosChooseTransitionOrConstant) {
  ASSERT_TRUE(Open());
  auto points = PointsOf(L"FlowTrajectories1");
  ASSERT_FALSE(points.empty());
  auto key = boost::dynamic_pointer_cast<standin::animation::ControlPoint>(points[0]->GetControlPoint());
  ASSERT_TRUE(key);
  struct Case {
    bool locked, stored;
    int click;  // 0: none
    bool shown, checked274, saved;
  } cases[] = {
      {true, true, 0, false, false, false},   {false, true, 0, true, true, true},
      {false, false, 0, true, false, false},  {false, true, 275, true, true, false},
      {false, false, 274, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "locked " << c.locked << " stored " << c.stored << " click " << c.click);
    key->locked = c.locked;
    key->transition = c.stored;
    OpenKeyFrameFlyout(points[0], animation->GetDocument(), POINT{100, 100}, Timeline());
    ui::test::Advance(20);
    HWND flyout = ui::test::FindTopLevel(L"#32770", L"Flow Trajectories 1");
    ASSERT_TRUE(flyout);
    HWND transition = ::GetDlgItem(flyout, 274), constant = ::GetDlgItem(flyout, 275);
    EXPECT_EQ(::IsWindowVisible(transition) != FALSE, c.shown);
    EXPECT_EQ(::IsWindowVisible(constant) != FALSE, c.shown);
    EXPECT_EQ(::SendMessageW(transition, BM_GETCHECK, 0, 0) == BST_CHECKED, c.checked274);
    EXPECT_EQ(::SendMessageW(constant, BM_GETCHECK, 0, 0) == BST_CHECKED, c.shown && !c.checked274);
    if (c.click) ui::test::Input::Click(ui::test::Input::At(::GetDlgItem(flyout, c.click), 3, 3));
    ui::test::Input::Click(ui::test::Input::At(::GetDlgItem(flyout, IDOK), 3, 3));
    ui::test::Pump();
    EXPECT_FALSE(::IsWindow(flyout));
    EXPECT_EQ(key->transition, c.saved);
  }
  key->locked = false;
}

TEST_F(PiecesUi, TheFlowFlyoutOffersItsOptionOnlyForSomeDisplayKinds) {
  ASSERT_TRUE(Open());
  auto points = PointsOf(L"FlowTrajectories1");
  ASSERT_FALSE(points.empty());
  auto key = QueryZNQInterface<IZNQAnimFlowTrajControlPoint>(points[0]->GetControlPoint());
  ASSERT_TRUE(key);
  struct Case {
    int displayKind;
    bool offered;
  } cases[] = {{3, true}, {11, true}, {5, false}};
  int fullHeight = 0;
  for (const Case& c : cases) {
    standin::animation::SetFeatureDisplayKind(animation->GetDocument(), L"FlowTrajectories1", c.displayKind);
    key->SetTrajectoryOption(false);
    OpenKeyFrameFlyout(points[0], animation->GetDocument(), POINT{100, 100}, Timeline());
    ui::test::Advance(20);
    auto* flyout = dynamic_cast<CFlowCPDlg*>(
        mfc::CWnd::FromHandlePermanent(ui::test::FindTopLevel(L"#32770", L"Flow Trajectories 1")));
    ASSERT_TRUE(flyout) << c.displayKind;
    EXPECT_EQ(flyout->OptionsAvailable(), c.offered) << c.displayKind;
    RECT w{};
    flyout->GetWindowRect(&w);
    if (c.offered) fullHeight = w.bottom - w.top;
    else EXPECT_EQ(w.bottom - w.top, fullHeight - 20);
    HWND check = ::GetDlgItem(flyout->m_hWnd, 282), value = ::GetDlgItem(flyout->m_hWnd, 211);
    EXPECT_EQ(::IsWindowVisible(check) != FALSE, c.offered && flyout->TransitionChecked()) << c.displayKind;
    if (c.offered) {
      EXPECT_FALSE(::IsWindowEnabled(value));
      ui::test::Input::Click(ui::test::Input::At(check, 3, 3));
      EXPECT_TRUE(::IsWindowEnabled(value));  // the switch enables its number
    }
    flyout->SendMessage(WM_COMMAND, IDOK, 0);
    ui::test::Pump();
    bool option = false;
    key->GetTrajectoryOption(option);
    EXPECT_EQ(option, c.offered) << c.displayKind;  // written only where offered
  }
}

TEST_F(PiecesUi, TheResultsFlyoutsButtonChoosesTheResultsFile) {
  ASSERT_TRUE(Open());
  auto points = PointsOf(L"Results");
  ASSERT_FALSE(points.empty());
  int mode = 0;
  animation->GetResultsMode(points[0]->GetControlPoint()->GetTime(), mode);
  ASSERT_EQ(mode, 1);  // the file mode
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "motiqa_results_chooser";
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "later.fld";
  std::ofstream(file) << "results";
  OpenKeyFrameFlyout(points[0], animation->GetDocument(), POINT{100, 100}, Timeline());
  ui::test::Advance(20);
  auto* flyout = dynamic_cast<CResultsCPDlg*>(mfc::CWnd::FromHandlePermanent(ui::test::FindTopLevel(L"#32770", L"Results")));
  ASSERT_TRUE(flyout);
  HWND button = ::GetDlgItem(flyout->m_hWnd, 222);
  ASSERT_TRUE(::IsWindowVisible(button));
  // Cancelled: the field keeps its file; confirmed: the chosen file replaces it.
  ui::test::Modal().ExpectOpenFile();
  ui::test::Input::Click(ui::test::Input::At(button, 3, 3));
  ui::test::Modal().VerifyAndReset();
  wchar_t text[512] = {};
  ::GetDlgItemTextW(flyout->m_hWnd, 221, text, 512);
  EXPECT_EQ(std::wstring(text), L"heatsink.fld");
  ui::test::Modal().ExpectOpenFile().Answer(file.wstring());
  ui::test::Input::Click(ui::test::Input::At(button, 3, 3));
  ui::test::Modal().VerifyAndReset();
  ::GetDlgItemTextW(flyout->m_hWnd, 221, text, 512);
  EXPECT_EQ(std::wstring(text), file.wstring());
  flyout->SendMessage(WM_COMMAND, IDOK, 0);
  ui::test::Pump();
  EXPECT_EQ(QueryZNQInterface<IZNQAnimResultsControlPoint>(points[0]->GetControlPoint())->GetResultsFile().str(),
            file.wstring());
  std::filesystem::remove_all(dir);
}

TEST_F(PiecesUi, TheCutPlotFlyoutPreviewsItsPlanesWhileOpen) {
  ASSERT_TRUE(Open());
  auto points = PointsOf(L"CutPlot1");
  ASSERT_FALSE(points.empty());
  auto doc = animation->GetDocument();
  OpenKeyFrameFlyout(points[0], doc, POINT{100, 100}, Timeline());
  ui::test::Advance(20);
  auto* flyout = dynamic_cast<CSectionCPDlg*>(mfc::CWnd::FromHandlePermanent(ui::test::FindTopLevel(L"#32770", L"Cut Plot 1")));
  ASSERT_TRUE(flyout);
  auto scene = standin::animation::SceneOf(doc, L"CutPlot1");
  EXPECT_EQ(scene.cut.opened, 1);
  EXPECT_EQ(scene.cut.closed, 0);
  ASSERT_EQ(scene.previews.size(), 3u);
  const bool transition = flyout->TransitionChecked();
  const COLORREF colours[] = {0x339980, 0xFF0000, 0x0000FF};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(scene.previews[i].colour, colours[i]) << i;
    EXPECT_DOUBLE_EQ(scene.previews[i].size, 0.12) << i;
    EXPECT_EQ(scene.previews[i].shown, i == 0 || transition) << i;
  }
  // The constant choice: the single value's frame shows; a typed value moves the cut plot's
  // plane and the constant preview.
  ui::test::Input::Click(ui::test::Input::At(::GetDlgItem(flyout->m_hWnd, 275), 3, 3));
  EXPECT_FALSE(flyout->TransitionChecked());
  scene = standin::animation::SceneOf(doc, L"CutPlot1");
  EXPECT_FALSE(scene.previews[1].shown);
  HWND edit = nullptr;
  for (HWND w = ::GetWindow(flyout->m_hWnd, GW_CHILD); w && !edit; w = ::GetWindow(w, GW_HWNDNEXT))
    if (::IsWindowVisible(w) && ::GetDlgItem(w, 220)) edit = ::GetDlgItem(w, 220);
  ASSERT_TRUE(edit);
  ::SetFocus(edit);
  ::SetWindowTextW(edit, L"55");
  ::SetFocus(flyout->m_hWnd);  // leaving the edit takes its value
  scene = standin::animation::SceneOf(doc, L"CutPlot1");
  EXPECT_DOUBLE_EQ(scene.cut.plane, 55.0);
  EXPECT_DOUBLE_EQ(scene.previews[0].position, 55.0);
  // Closed: the cut plot hears it and the previews are gone.
  flyout->SendMessage(WM_COMMAND, IDCANCEL, 0);
  ui::test::Pump();
  scene = standin::animation::SceneOf(doc, L"CutPlot1");
  EXPECT_EQ(scene.cut.closed, 1);
  EXPECT_TRUE(scene.previews.empty());
}

}  // namespace
}  // namespace motiqa::testing
