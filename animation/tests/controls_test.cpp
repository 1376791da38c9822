// More of the view's windows through their input: F10 in a recorder panel, OK and Cancel of the
// frame, the tree frame's stepping buttons and their states, the toolbar's tooltip texts, the
// recording settings' options, the balloon hint, the multi-thumb slider's markers and the host
// window kept on the work area.
#include "platform/testgroup/product_functions_stub.h"
#include <cwchar>

#include <QImage>

#include "animation/multi_slider.h"
#include "animation/save_settings.h"
#include "animation/tests/editor_fixture.h"
#include "animation/tree_view.h"
#include "identity/pathora.h"
#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/gdi/gdiplus.h"
#include "platform/core/product_functions.h"

namespace motiqa::testing {
namespace {

using ui::test::Input;

class ControlsTest : public EditorTest {};

TEST_F(ControlsTest, F10StopsARecordingOfTheViewOnly) {
  ASSERT_TRUE(InstallKeyboardHook());
  auto doc = standin::animation::MakeHeatsinkDocument();
  doc->GetRecorder()->GetSettings()->SetOutputFilePath((Folder() / "f10.gif").wstring().c_str());
  ShowAnimationDialog(L"Record", doc, false, false, false, container);
  frame = CMotiqaApp::Get().activeFrame;
  ASSERT_TRUE(frame);
  // Not recording: F10 goes on.
  Input::Key(VK_F10);
  EXPECT_FALSE(doc->GetRecorder()->IsRecording());
  frame->OnRecord();
  ui::test::Advance(400);
  ASSERT_TRUE(doc->GetRecorder()->IsRecording());
  Input::Key(VK_F10);
  EXPECT_FALSE(doc->GetRecorder()->IsRecording());
  EXPECT_TRUE(std::filesystem::exists(Folder() / "f10.gif"));
  ReleaseKeyboardHook();
}

// Closing another panel leaves the recording panel the active one, so F10 still stops its
// recording.
TEST_F(ControlsTest, F10StillStopsARecordingAfterAnotherPanelCloses) {
  ASSERT_TRUE(InstallKeyboardHook());
  ASSERT_TRUE(Open());
  auto doc = standin::animation::MakeHeatsinkDocument();
  doc->GetRecorder()->GetSettings()->SetOutputFilePath((Folder() / "other.gif").wstring().c_str());
  auto recorderContainer = boost::make_shared<PanelContainer>();
  ShowAnimationDialog(L"Record", doc, false, false, false, recorderContainer);
  CAnimationFrame* recorder = CMotiqaApp::Get().activeFrame;
  ASSERT_NE(recorder, frame);
  recorder->OnRecord();
  ui::test::Advance(400);
  ASSERT_TRUE(doc->GetRecorder()->IsRecording());
  container->lastSite->Close();  // the editor's panel, not the active one
  ui::test::Pump();
  frame = nullptr;
  Input::Key(VK_F10);
  EXPECT_FALSE(doc->GetRecorder()->IsRecording());
  recorderContainer->lastSite->Close();
  ui::test::Pump();
  ReleaseKeyboardHook();
}

// A recording of the view that cannot be written (its folder is gone) is told in the product
// log with the file and the reason, not dropped.
TEST_F(ControlsTest, ARecordingOfTheViewThatCannotBeWrittenIsLogged) {
  ASSERT_TRUE(InstallKeyboardHook());
  std::vector<std::wstring> problems;
  auto previous = platform::SetProductLogObserver([&](int level, const std::wstring& text) {
    if (level == platform::kLogProblem) problems.push_back(text);
  });
  auto doc = standin::animation::MakeHeatsinkDocument();
  const auto target = Folder() / "gone" / "view.gif";
  doc->GetRecorder()->GetSettings()->SetOutputFilePath(target.wstring().c_str());
  ShowAnimationDialog(L"Record", doc, false, false, false, container);
  frame = CMotiqaApp::Get().activeFrame;
  ASSERT_TRUE(frame);
  frame->OnRecord();
  ui::test::Advance(400);
  ASSERT_TRUE(doc->GetRecorder()->IsRecording());
  Input::Key(VK_F10);
  EXPECT_FALSE(doc->GetRecorder()->IsRecording());
  platform::SetProductLogObserver(previous);
  ReleaseKeyboardHook();
  EXPECT_FALSE(std::filesystem::exists(target));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find(L"the recording could not be written to " + target.wstring()), std::wstring::npos)
      << std::string(problems[0].begin(), problems[0].end());
}

TEST_F(ControlsTest, OkHandsTheAnimationBackAndClosesThePanel) {
  ASSERT_TRUE(Open());
  const std::size_t live = CMotiqaCtrl::LiveCount();
  Input::Click(Input::At(::GetDlgItem(frame->Toolbar().m_hWnd, ID_APPLY), 5, 5));
  ui::test::Pump();
  EXPECT_EQ(container->calls["CloseSite"], 1);
  EXPECT_EQ(CMotiqaCtrl::LiveCount(), live - 1);
  EXPECT_TRUE(animation->IsModelLocked());
  EXPECT_EQ(CMotiqaApp::Get().activeFrame, nullptr);
}

TEST_F(ControlsTest, CancelClosesWithoutHandingBack) {
  ASSERT_TRUE(Open());
  Input::Click(Input::At(::GetDlgItem(frame->Toolbar().m_hWnd, ID_CLOSE), 5, 5));
  ui::test::Pump();
  EXPECT_EQ(container->calls["CloseSite"], 1);
  EXPECT_FALSE(animation->IsModelLocked());
}

// The pictures of the buttons the view makes itself (apply, help, close, the timeline's zoom)
// come at the button size of the look, whatever its kind, so that none is wider than its button.
TEST_F(ControlsTest, ButtonPicturesComeAtTheLooksButtonSize) {
  ASSERT_TRUE(Open());
  const SIZE size = GetProductUIStyle()->GetButtonSize();
  for (const wchar_t* name : {L"IDB_DB_OK", L"IDB_A_CANCEL", L"IDB_DB_HELP", L"IDB_A_MINIMIZE", L"IDB_A_ZOOM_IN",
                              L"IDB_A_ZOOM_OUT"}) {
    SCOPED_TRACE(std::string(name, name + std::wcslen(name)));
    HBITMAP picture = LoadNamedBitmap(name);
    ASSERT_NE(picture, nullptr);
    BITMAP bm{};
    ASSERT_TRUE(::GetObjectW(picture, sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, size.cx);
    EXPECT_EQ(bm.bmHeight, size.cy);
    ::DeleteObject(picture);
  }
  // The zoom buttons hold their pictures: each is as wide as the look's button.
  for (mfc::CWnd* button : {&Timeline()->ZoomIn(), &Timeline()->ZoomOut()}) {
    RECT r{};
    ::GetClientRect(button->m_hWnd, &r);
    EXPECT_GE(r.right - r.left, size.cx);
  }
}

// A toolbar picture lies on the bar cut at alpha 150: a pixel fainter than that shows the bar
// through the image list's mask; a firmer one keeps its own colour, not blended with white.
TEST_F(ControlsTest, ToolbarPicturesAreCutAtAlpha150) {
  ASSERT_TRUE(Open());
  const SIZE size = look->GetButtonSize();
  const std::vector<std::uint8_t> png = LoadNamedPng(L"IDB_A_REC", size.cy);
  ASSERT_FALSE(png.empty());
  Gdiplus::Bitmap picture(png.data(), png.size());
  ASSERT_EQ(picture.GetLastStatus(), Gdiplus::Ok);
  ASSERT_EQ(static_cast<int>(picture.GetWidth()), size.cx);
  // The record button's image as the image list holds it.
  TBBUTTON button{};
  ASSERT_TRUE(frame->Toolbar().SendMessage(TB_GETBUTTON, frame->Toolbar().CommandToIndex(ID_RECORD),
                                           reinterpret_cast<LPARAM>(&button)));
  auto list = reinterpret_cast<HIMAGELIST>(frame->Toolbar().SendMessage(TB_GETIMAGELIST));
  const QImage held = platform::comctl::ImageListImage(list, button.iBitmap).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(held.width(), size.cx);
  int faint = 0, firm = 0;
  for (int y = 0; y < size.cy; ++y)
    for (int x = 0; x < size.cx; ++x) {
      Gdiplus::Color c;
      picture.GetPixel(x, y, &c);
      const QRgb p = held.pixel(x, y);
      if (c.GetA() <= 150) {
        ++faint;
        EXPECT_EQ(qAlpha(p), 0) << x << "," << y << " alpha " << int(c.GetA());
      } else if (RGB(c.GetR(), c.GetG(), c.GetB()) != RGB(255, 255, 255)) {  // white is the mask itself
        ++firm;
        EXPECT_EQ(qAlpha(p), 255) << x << "," << y;
        EXPECT_EQ(qRed(p), c.GetR()) << x << "," << y << " alpha " << int(c.GetA());
        EXPECT_EQ(qGreen(p), c.GetG()) << x << "," << y;
        EXPECT_EQ(qBlue(p), c.GetB()) << x << "," << y;
      }
    }
  EXPECT_GT(faint, 0);
  EXPECT_GT(firm, 0);
}

// Stop, pressed on the toolbar while the animation plays or pauses part-way, ends the playback
// and puts the animation's time back to its start.
TEST_F(ControlsTest, StopPutsTheTimeBackToTheStart) {
  ASSERT_TRUE(Open());
  auto press = [&](UINT id) {
    RECT r{};
    frame->Toolbar().SendMessage(TB_GETRECT, id, reinterpret_cast<LPARAM>(&r));
    Input::Click(Input::At(frame->Toolbar().m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ui::test::Advance(400);  // the delayed command update
  };
  for (const bool pausedFirst : {false, true}) {
    SCOPED_TRACE(pausedFirst ? "paused" : "playing");
    press(ID_PLAY);
    ui::test::Advance(700);
    if (pausedFirst) press(ID_PAUSE);
    ASSERT_GT(animation->GetCurrentTime(), 0);
    press(ID_STOP);
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_EQ(animation->GetCurrentTime(), 0);
  }
}

TEST_F(ControlsTest, TheTreeFramesButtonsStepThroughTheFrames) {
  ASSERT_TRUE(Open());
  CAnimationTreeFrame* tf = Def()->TreeFrame();
  auto press = [&](UINT id) {
    RECT r{};
    tf->Toolbar().SendMessage(TB_GETRECT, id, reinterpret_cast<LPARAM>(&r));
    Input::Click(Input::At(tf->Toolbar().m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ui::test::Advance(400);
  };
  auto enabled = [&](UINT id) { return tf->Toolbar().SendMessage(TB_ISBUTTONENABLED, id) != 0; };
  frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, FALSE);
  EXPECT_FALSE(enabled(ID_STEP_BACK));  // at 0
  EXPECT_TRUE(enabled(ID_STEP_FORWARD));
  press(ID_ROLL_FORWARD);
  EXPECT_EQ(animation->GetCurrentTime(), 100);  // one frame at 10 a second
  press(ID_STEP_FORWARD);
  EXPECT_EQ(animation->GetCurrentTime(), 10000);
  frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, FALSE);
  EXPECT_FALSE(enabled(ID_ROLL_FORWARD));
  press(ID_ROLL_BACK);
  EXPECT_EQ(animation->GetCurrentTime(), 9900);
  press(ID_STEP_BACK);
  EXPECT_EQ(animation->GetCurrentTime(), 0);
  press(ID_ROLL_BACK);
  EXPECT_EQ(animation->GetCurrentTime(), 0);
  press(ID_REPEAT);
  EXPECT_TRUE(animation->GetRepeat());
  EXPECT_TRUE(tf->Toolbar().SendMessage(TB_ISBUTTONCHECKED, ID_REPEAT) != 0);
}

TEST_F(ControlsTest, TooltipTextsOfTheMainToolbar) {
  ASSERT_TRUE(Open());
  animation->Settings().filePath = L"/data/out/heat.gif";
  animation->Settings().valueUsed = false;
  frame->Toolbar().RefreshFileName();
  mfc::CString text;
  frame->Toolbar().GetButtonText(ID_SAVE_SETTINGS, text);
  EXPECT_EQ(std::wstring(text.GetString()), L"Recording Settings\nOutput: /data/out/heat.gif");
  animation->Settings().format = 2;
  animation->Settings().compression = 1;
  animation->Settings().quality = 70;
  animation->Settings().valueUsed = true;
  frame->Toolbar().GetButtonText(ID_SAVE_SETTINGS, text);
  EXPECT_EQ(std::wstring(text.GetString()),
            L"Recording Settings\nOutput: /data/out/heat.gif\nCompression: Compressed\nQuality: 70\nQuality: 75");
  frame->Toolbar().GetButtonText(ID_STOP, text);
  EXPECT_EQ(std::wstring(text.GetString()), L"Stop the animation");
  frame->Toolbar().GetButtonText(ID_MODE, text);
  EXPECT_EQ(std::wstring(text.GetString()), L"Collapse to the player");
  frame->Toolbar().GetButtonText(ID_PLAY, text);
  EXPECT_EQ(std::wstring(text.GetString()), L"Play");
}

// The options below the chooser, driven through the dialog the toolbar's command opens.
struct Chooser {
  HWND dlg;
  HWND options;
  explicit Chooser(HWND d) : dlg(d), options(nullptr) {
    for (HWND c = ::GetWindow(d, GW_CHILD); c && !options; c = ::GetWindow(c, GW_HWNDNEXT))
      if (::GetDlgItem(c, 300)) options = c;
  }
  bool Shown(int id) const { return ::IsWindowVisible(::GetDlgItem(options, id)) != 0; }
  void ChooseType(int index) const {  // 1-based, as the user picks it in the list
    ::SendMessageW(::GetDlgItem(dlg, 1136), CB_SETCURSEL, static_cast<WPARAM>(index - 1), 0);
    ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(1136, CBN_SELCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(dlg, 1136)));
  }
  void ChooseCompression(int entry) const {
    HWND combo = ::GetDlgItem(options, 295);
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    ::SendMessageW(options, WM_COMMAND, MAKEWPARAM(295, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  }
  void Click(int id) const { ::SendMessageW(::GetDlgItem(options, id), BM_CLICK, 0, 0); }
};

TEST_F(ControlsTest, TheRecordingOptionsFollowTheFileType) {
  ASSERT_TRUE(Open());
  animation->Settings().valueUsed = true;
  ui::test::Modal().ExpectDialog(L"Recording Settings").Do([&](ui::test::DialogDriver& d) {
    Chooser c(d.hwnd());
    ASSERT_TRUE(c.options);
    // The types are the five of the filter; the settings' format chooses the first shown.
    EXPECT_EQ(::SendMessageW(::GetDlgItem(d.hwnd(), 1136), CB_GETCOUNT, 0, 0), 5);
    struct Case {
      int type, compression;
      bool compressionShown, qualityShown, transparencyShown, animationValue, pictureValue;
    };
    const Case cases[] = {
        {2, 0, false, false, true, true, false},   // GIF: transparency and the animation value
        {1, 0, true, false, false, true, false},   // AVI, uncompressed: no quality
        {1, 1, true, true, false, true, false},    // AVI, compressed: quality
        {5, 0, false, true, false, false, true},   // JPG: quality and the picture value
        {3, 0, false, false, false, false, true},  // BMP
    };
    for (const Case& k : cases) {
      c.ChooseType(k.type);
      c.ChooseCompression(k.compression);
      EXPECT_EQ(c.Shown(295), k.compressionShown) << k.type;
      EXPECT_EQ(c.Shown(293), k.qualityShown) << k.type;
      EXPECT_EQ(c.Shown(300), k.transparencyShown) << k.type;
      EXPECT_EQ(c.Shown(302), k.transparencyShown) << k.type;
      EXPECT_EQ(c.Shown(291), k.animationValue) << k.type;
      EXPECT_EQ(c.Shown(292), k.pictureValue) << k.type;
    }
    // 250 typed into the value becomes 100 when the box loses the focus; 0 becomes 1.
    for (auto [typed, kept] : {std::pair{L"250", 100u}, std::pair{L"0", 1u}, std::pair{L"7", 7u}}) {
      ::SetDlgItemTextW(c.options, 291, typed);
      ::SendMessageW(c.options, WM_COMMAND, MAKEWPARAM(291, EN_KILLFOCUS), reinterpret_cast<LPARAM>(::GetDlgItem(c.options, 291)));
      EXPECT_EQ(::GetDlgItemInt(c.options, 291, nullptr, FALSE), kept);
    }
    d.Click(IDCANCEL);
  });
  frame->SendMessage(WM_COMMAND, ID_SAVE_SETTINGS, 0);
  ui::test::Modal().VerifyAndReset();
}

TEST_F(ControlsTest, TheChoosersOkWritesTheSettingsAndRefusesAMissingFolder) {
  ASSERT_TRUE(Open());
  auto& s = animation->Settings();
  s.valueUsed = true;
  s.transparent = false;
  const std::wstring missing = (Folder() / "no-such-folder" / "clip").wstring();
  ui::test::Modal().ExpectDialog(L"Recording Settings").Do([&](ui::test::DialogDriver& d) {
    Chooser c(d.hwnd());
    ASSERT_TRUE(c.options);
    c.ChooseType(2);  // GIF
    // The transparency is written at once; the colour button opens the chooser.
    c.Click(300);
    EXPECT_TRUE(s.transparent);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(c.options, 302)));
    c.Click(302);
    EXPECT_TRUE(s.colorChosen);
    ::SetDlgItemTextW(c.options, 291, L"12");
    // A folder that does not exist keeps the dialog open and writes nothing.
    d.SetText(1152, missing);
    d.Click(IDOK);
    EXPECT_FALSE(d.Ended());
    EXPECT_NE(s.GetOutputFilePath().str(), missing + L".gif");
    // A name without extension takes the chosen type's.
    d.SetText(1152, (Folder() / "clip").wstring());
    d.Click(IDOK);
  });
  ui::test::Modal().ExpectColor().AnswerColor(RGB(10, 20, 30));
  ui::test::Modal().ExpectMessageBox(L"does not exist").Answer(IDOK);
  EXPECT_EQ(ShowSaveSettingsDialog(animation->GetSettings(), frame), IDOK);
  ui::test::Modal().VerifyAndReset();
  EXPECT_EQ(s.GetFormat(), 3);
  EXPECT_EQ(s.GetOutputFilePath().str(), (Folder() / "clip.gif").wstring());
  EXPECT_EQ(s.GetAnimationValue(), 12);
  EXPECT_TRUE(s.GetTransparent());
  EXPECT_EQ(s.GetTransparentColor(), RGB(10, 20, 30));
}

TEST_F(ControlsTest, BrowsingTakesTheChosenFileAndTypeAndCancelKeepsTheRest) {
  ASSERT_TRUE(Open());
  auto& s = animation->Settings();
  const std::wstring before = s.GetOutputFilePath().str();
  const int format = s.GetFormat();
  const std::wstring chosen = (Folder() / "frames.png").wstring();
  ui::test::Modal().ExpectDialog(L"Recording Settings").Do([&](ui::test::DialogDriver& d) {
    Chooser c(d.hwnd());
    d.Click(1153);  // Browse...
    EXPECT_EQ(d.Text(1152), chosen);
    EXPECT_EQ(::SendMessageW(::GetDlgItem(d.hwnd(), 1136), CB_GETCURSEL, 0, 0), 3);  // PNG
    EXPECT_TRUE(c.Shown(292));
    d.Click(IDCANCEL);
  });
  ui::test::Modal().ExpectSaveFile().Answer(chosen, 4);
  EXPECT_EQ(ShowSaveSettingsDialog(animation->GetSettings(), frame), IDCANCEL);
  ui::test::Modal().VerifyAndReset();
  EXPECT_EQ(s.GetOutputFilePath().str(), before);
  EXPECT_EQ(s.GetFormat(), format);
}

TEST_F(ControlsTest, AnUnknownFormatOpensOnTheFirstTypeWithTheBitmapExtension) {
  ASSERT_TRUE(Open());
  animation->Settings().format = 9;
  const mfc::CString filter = SaveSettingsFilter();
  CSaveSettingsDlg dialog(animation->GetSettings(), L"/data/clip", filter.GetString(), frame);
  EXPECT_EQ(dialog.FilterIndex(), 1);
  EXPECT_EQ(dialog.DefaultExtension(), L"bmp");
  ui::test::Modal().ExpectDialog(L"Recording Settings").Do([](ui::test::DialogDriver& d) {
    EXPECT_EQ(::SendMessageW(::GetDlgItem(d.hwnd(), 1136), CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(d.Text(1152), L"/data/clip");
    d.Click(IDCANCEL);
  });
  {
    ResourceScope scope;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }
  ui::test::Modal().VerifyAndReset();
  EXPECT_EQ(animation->Settings().format, 9);  // Cancel writes no format
}

TEST_F(ControlsTest, TheBalloonHintShowsOnlyWhatChanged) {
  ASSERT_TRUE(Open());
  CBubble bubble;
  ASSERT_TRUE(bubble.Create(frame, true));
  bubble.Show(POINT{100, 100}, L"12.5 K");
  bubble.Show(POINT{100, 100}, L"12.5 K");
  EXPECT_EQ(bubble.showCount, 1);
  EXPECT_TRUE(bubble.Centred());
  bubble.Show(POINT{100, 100}, L"first\nsecond");
  EXPECT_FALSE(bubble.Centred());
  bubble.Hide();
  bubble.Show(POINT{100, 100}, L"first\nsecond");
  EXPECT_EQ(bubble.showCount, 3);
  // Past the right edge of the screen it moves left to touch it.
  bubble.Show(POINT{::GetSystemMetrics(SM_CXFULLSCREEN) - 5, 100}, L"value");
  RECT r{};
  bubble.GetWindowRect(&r);
  EXPECT_EQ(r.right, ::GetSystemMetrics(SM_CXFULLSCREEN));
  bubble.DestroyWindow();
}

// The bubble's frame, its separator above a line that starts with CR, and the shadow: a
// checkerboard ANDed over the 5-pixel strips below and to the right.
TEST_F(ControlsTest, TheBalloonHintDrawsItsSeparatorAndShadow) {
  ASSERT_TRUE(Open());
  CBubble plain, shadowed;
  ASSERT_TRUE(plain.Create(frame, false));
  ASSERT_TRUE(shadowed.Create(frame, true));
  plain.Show(POINT{100, 100}, L"value");
  RECT one{};
  plain.GetWindowRect(&one);
  plain.Show(POINT{100, 100}, L"\rvalue");
  RECT sep{};
  plain.GetWindowRect(&sep);
  EXPECT_EQ(sep.bottom - sep.top, one.bottom - one.top + 5);  // a CR line is 5 pixels taller
  shadowed.Show(POINT{300, 100}, L"\rvalue");
  RECT shadow{};
  shadowed.GetWindowRect(&shadow);
  EXPECT_EQ(shadow.right - shadow.left, sep.right - sep.left + 5);
  EXPECT_EQ(shadow.bottom - shadow.top, sep.bottom - sep.top + 5);

  const QImage shot = gdi::RenderWindow(plain.m_hWnd).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shot.width(), sep.right - sep.left);
  const int w = shot.width(), h = shot.height();
  const int top = 3 * ::GetSystemMetrics(SM_CYBORDER);
  auto colour = [](const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFFu; };
  auto ref = [](COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
  // The 3D frame: shadow colour top-left, dark shadow bottom-right.
  EXPECT_EQ(colour(shot, 0, h / 2), ref(::GetSysColor(COLOR_BTNSHADOW)));
  EXPECT_EQ(colour(shot, w / 2, 0), ref(::GetSysColor(COLOR_BTNSHADOW)));
  EXPECT_EQ(colour(shot, w - 1, h / 2), ref(::GetSysColor(COLOR_3DDKSHADOW)));
  EXPECT_EQ(colour(shot, w / 2, h - 1), ref(::GetSysColor(COLOR_3DDKSHADOW)));
  // The separator: white over black from x = 5, at the first line's top.
  EXPECT_EQ(colour(shot, 6, top), 0xFFFFFFu);
  EXPECT_EQ(colour(shot, 6, top + 1), 0u);
  EXPECT_EQ(colour(shot, 3, top), ref(::GetSysColor(24)));  // left of x = 5: background

  const QImage shade = gdi::RenderWindow(shadowed.m_hWnd).convertToFormat(QImage::Format_RGB32);
  const int sw = shade.width(), sh = shade.height();
  // Inside the strips every other pixel is black (the pattern's clear bits in the text colour);
  // the set bits, white, leave what was there. The strips start 5 pixels in.
  int black = 0, strip = 0;
  for (int y = sh - 5; y < sh; ++y)
    for (int x = 5; x < sw; ++x) {
      ++strip;
      if ((x + y) % 2 == 1) {
        EXPECT_EQ(colour(shade, x, y), ref(::GetSysColor(23))) << x << "," << y;
        ++black;
      } else {
        EXPECT_NE(colour(shade, x, y), ref(::GetSysColor(23))) << x << "," << y;
      }
    }
  for (int y = 5; y < sh - 5; ++y)
    for (int x = sw - 5; x < sw; ++x) {
      if ((x + y) % 2 == 1) {
        EXPECT_EQ(colour(shade, x, y), ref(::GetSysColor(23))) << x << "," << y;
      }
    }
  EXPECT_GT(black, strip / 3);
  plain.DestroyWindow();
  shadowed.DestroyWindow();
}

class SliderOwner : public CMultiSliderOwner {
 public:
  bool ParseValue(CMultiSlider*, const mfc::CString& text, double& v) override {
    wchar_t* end = nullptr;
    v = std::wcstod(text.GetString(), &end);
    return end && end != text.GetString() && *end == 0;
  }
  int FormatValue(CMultiSlider*, double v, mfc::CString& out) override {
    out.Format(L"%g", v);
    return out.GetLength();
  }
  void FormatPosition(mfc::CString& out, CMultiSlider*, double p, bool, bool, int) override { out.Format(L"%g", p); }
  double GetMaxValue(CMultiSlider*) override { return 1000; }
  double GetMinValue(CMultiSlider*) override { return 0; }
  double PositionToValue(CMultiSlider*, double p) override { return p; }
  double ValueToPosition(CMultiSlider*, double v) override { return v; }
  void OnMarkerRemoved(CMultiSlider*, int index, int id) override { removed.emplace_back(index, id); }
  std::vector<std::pair<int, int>> removed;
};

TEST_F(ControlsTest, MarkersAreAddedByClickAndRemovedByDraggingOut) {
  ASSERT_TRUE(Open());
  SliderOwner owner;
  CMultiSlider slider(&owner, 1, 16);
  ASSERT_TRUE(slider.CreateEx(0, TRACKBAR_CLASSW, L"", WS_POPUP | WS_VISIBLE | TBS_AUTOTICKS, 300, 700, 400, 50, nullptr,
                              nullptr));
  slider.SetScaleRange(0, 1000);
  slider.Layout();
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(slider.AddMarker(i * 200.0, i));
  EXPECT_FALSE(slider.AddMarker(1200, 5));  // outside the scale
  // A click on free channel adds a marker at the mouse's position.
  const RECT ch = slider.ActiveChannel();
  const int x = ch.left + (ch.right - ch.left) * 3 / 10;
  Input::Click(Input::At(slider.m_hWnd, x, (ch.top + ch.bottom) / 2));
  EXPECT_EQ(slider.GetMarkerCount(), 6);
  // Dragging the marker of id 2 out of the control removes it; ids above it move down.
  const auto& markers = slider.Markers();
  const CMarker* two = nullptr;
  for (const auto& m : markers)
    if (m->id == 2) two = m.get();
  ASSERT_TRUE(two);
  // Pressed where it crosses the channel (presses count only there).
  const POINT at{(two->body.left + two->body.right) / 2, (ch.top + ch.bottom) / 2};
  Input::Drag({Input::At(slider.m_hWnd, at.x, at.y), Input::At(slider.m_hWnd, at.x, at.y + 200)});
  EXPECT_EQ(slider.GetMarkerCount(), 5);
  ASSERT_EQ(owner.removed.size(), 1u);
  EXPECT_EQ(owner.removed[0].second, 2);
  std::vector<int> ids;
  for (const auto& m : slider.Markers()) ids.push_back(m->id);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 4), 0);  // 3 and 4 became 2 and 3
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 2), 1);
  slider.DestroyWindow();
}

TEST_F(ControlsTest, AMarkerDraggedOutShowsTheRemoveCursorWhileOneMayGo) {
  ASSERT_TRUE(Open());
  HINSTANCE library = nullptr;
  {
    ResourceScope scope;
    library = mfc::AfxGetResourceHandle();
  }
  const HCURSOR remove = ::LoadCursorW(library, MAKEINTRESOURCEW(kCursorRemove));
  ASSERT_TRUE(remove);
  for (int count : {2, 1}) {  // with the minimum of one left, no remove cursor
    SliderOwner owner;
    CMultiSlider slider(&owner, 1, 16);
    ASSERT_TRUE(slider.CreateEx(0, TRACKBAR_CLASSW, L"", WS_POPUP | WS_VISIBLE | TBS_AUTOTICKS, 300, 700, 400, 50,
                                nullptr, nullptr));
    slider.SetScaleRange(0, 1000);
    slider.Layout();
    for (int i = 0; i < count; ++i) ASSERT_TRUE(slider.AddMarker(i * 500.0, i));
    const RECT ch = slider.ActiveChannel();
    const auto& m = *slider.Markers().front();
    const POINT at = Input::At(slider.m_hWnd, (m.body.left + m.body.right) / 2, (ch.top + ch.bottom) / 2);
    const POINT out{at.x, at.y + 200};
    Input::Move(at);
    platform::winapi::InjectMouse(WM_LBUTTONDOWN, at, MK_LBUTTON);
    ui::test::Pump();
    Input::Move(out);
    EXPECT_EQ(::GetCursor() == remove, count > 1) << count;
    platform::winapi::InjectMouse(WM_LBUTTONUP, out, 0);
    ui::test::Pump();
    EXPECT_EQ(slider.GetMarkerCount(), 1) << count;
    slider.DestroyWindow();
  }
}

TEST_F(ControlsTest, AMarkersExactValueIsTypedAndChecked) {
  SliderOwner owner;
  CMultiSlider slider(&owner, 1, 16);
  ASSERT_TRUE(slider.CreateEx(0, TRACKBAR_CLASSW, L"", WS_POPUP | WS_VISIBLE | TBS_AUTOTICKS, 300, 700, 400, 50, nullptr,
                              nullptr));
  slider.SetScaleRange(0, 1000);
  slider.Layout();
  slider.AddMarker(400, 0);
  const auto& m = *slider.Markers().front();
  const RECT ch = slider.ActiveChannel();
  const POINT at{(m.body.left + m.body.right) / 2, (ch.top + ch.bottom) / 2};
  ui::test::Modal().ExpectDialog(233).Do([](ui::test::DialogDriver& d) {
    EXPECT_EQ(d.Text(223), L"400");
    d.SetText(223, L"abc");
    d.Click(IDOK);
    d.SetText(223, L"2000");
    d.Click(IDOK);
    d.SetText(223, L"250");
    d.Click(IDOK);
  });
  // The two refusals, shown while the editor is open.
  ui::test::Modal().ExpectMessageBox(L"valid number").Answer(IDOK);
  ui::test::Modal().ExpectMessageBox(L"between 0 and 1000").Answer(IDOK);
  Input::RightClick(Input::At(slider.m_hWnd, at.x, at.y));
  // Both refusals are captioned with the product's name.
  int boxes = 0;
  for (const ui::test::ModalRecord& r : ui::test::Modal().Records()) {
    if (r.kind != ui::test::ModalRecord::kMessageBox) continue;
    ++boxes;
    EXPECT_EQ(r.caption, ::PrjName()) << platform::ToUtf8(r.text);
  }
  EXPECT_EQ(boxes, 2);
  ui::test::Modal().VerifyAndReset();
  EXPECT_DOUBLE_EQ(slider.Markers().front()->position, 250.0);
  // Hovering over a marker's label shows its value after a second.
  slider.Hint().Hide();
  const int shown = slider.Hint().showCount;
  const auto& moved = *slider.Markers().front();
  Input::Move(Input::At(slider.m_hWnd, (moved.body.left + moved.body.right) / 2, 45));
  ui::test::Advance(999);
  EXPECT_EQ(slider.Hint().showCount, shown);
  ui::test::Advance(1);
  EXPECT_EQ(slider.Hint().showCount, shown + 1);
  slider.DestroyWindow();
}

class HelpProduct : public tarnwell_test::ProductFunctionsStub {
 public:
  std::wstring ProductName() override { return L"Tarnwell"; }
  void ShowHelp(std::uint64_t id, const std::wstring& name) override { shown.emplace_back(id, name); }
  std::vector<std::pair<std::uint64_t, std::wstring>> shown;
};

TEST_F(ControlsTest, HelpOpensTheTopicOfTheMode) {
  HelpProduct product;
  auto* previous = platform::core::SetProductDependentFunctionsInterface(&product);
  ASSERT_TRUE(Open(false));
  Input::Click(Input::At(::GetDlgItem(frame->Toolbar().m_hWnd, ID_HELP_TOPIC), 5, 5));
  frame->OnToggleFullMode();
  ::SendMessageW(::GetParent(frame->m_hWnd), WM_HELP, 0, 0);  // F1 on the control
  platform::core::SetProductDependentFunctionsInterface(previous);
  ASSERT_EQ(product.shown.size(), 2u);
  EXPECT_EQ(product.shown[0], (std::pair<std::uint64_t, std::wstring>{9551, L"hlp_anim_min_mode"}));
  EXPECT_EQ(product.shown[1], (std::pair<std::uint64_t, std::wstring>{9550, L"hlp_anim_full_mode"}));
}

// F1 in each kind of flyout opens that kind's topic (with no id of its own).
TEST_F(ControlsTest, F1InAFlyoutOpensItsKindsTopic) {
  HelpProduct product;
  auto* previous = platform::core::SetProductDependentFunctionsInterface(&product);
  ASSERT_TRUE(Open());
  struct Row {
    const wchar_t *item, *caption, *topic;
  } rows[] = {
      {L"Fins", L"Fins", L"hlp_anim_rotate"},
      {L"FlowTrajectories1", L"Flow Trajectories 1", L"hlp_anim_result"},
      {L"CutPlot1", L"Cut Plot 1", L"hlp_anim_result"},
      {L"Results", L"Results", L"hlp_animation"},
      {L"Heat-up", L"Heat-up", L"hlp_anim_type"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(platform::ToUtf8(r.item));
    auto points = PointsOf(r.item);
    ASSERT_FALSE(points.empty());
    OpenKeyFrameFlyout(points[0], animation->GetDocument(), POINT{100, 100}, Timeline());
    ui::test::Advance(20);
    HWND flyout = ui::test::FindTopLevel(L"#32770", r.caption);
    ASSERT_TRUE(flyout);
    product.shown.clear();
    ::SetActiveWindow(flyout);
    Input::Key(VK_F1);
    ASSERT_EQ(product.shown.size(), 1u);
    EXPECT_EQ(product.shown[0], (std::pair<std::uint64_t, std::wstring>{0, r.topic}));
    Input::Key(VK_ESCAPE);
    EXPECT_FALSE(::IsWindow(flyout));
  }
  platform::core::SetProductDependentFunctionsInterface(previous);
}

TEST_F(ControlsTest, TheWizardsHelpButtonOpensItsTopic) {
  HelpProduct product;
  auto* previous = platform::core::SetProductDependentFunctionsInterface(&product);
  ASSERT_TRUE(Open());
  ui::test::Modal().ExpectDialog(L"Animation Wizard").Do([](ui::test::DialogDriver& d) {
    HWND help = ::GetDlgItem(d.hwnd(), IDHELP);
    ASSERT_TRUE(help);
    RECT button{}, client{};
    ::GetWindowRect(help, &button);
    ::GetClientRect(d.hwnd(), &client);
    ::MapWindowPoints(d.hwnd(), nullptr, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_LE(button.right, client.right);  // whole, inside the sheet
    d.Click(IDHELP);
    ::SendMessageW(d.hwnd(), WM_HELP, 0, 0);  // F1
    d.Click(IDCANCEL);
  });
  Def()->TreeFrame()->SendMessage(WM_COMMAND, ID_WIZARD, 0);
  ui::test::Modal().VerifyAndReset();
  platform::core::SetProductDependentFunctionsInterface(previous);
  ASSERT_EQ(product.shown.size(), 2u);
  EXPECT_EQ(product.shown[0].second, L"hlp_anim_wizard");
  EXPECT_EQ(product.shown[1].second, L"hlp_anim_wizard");
}

TEST(WorkArea, TheHostWindowIsMovedBackOntoTheScreen) {
  const int w = ::GetSystemMetrics(SM_CXSCREEN);
  RECT r{-50, -20, 250, 180};
  FitRectToWorkArea(r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  RECT wide{100, 100, 100 + w + 300, 200};
  FitRectToWorkArea(wide);
  EXPECT_EQ(wide.right, w);  // wider than the work area: flush with its right edge
}

}  // namespace
}  // namespace motiqa::testing
