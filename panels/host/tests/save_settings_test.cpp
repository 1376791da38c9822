// The save-settings dialog under the scripted modal driver: custom sizes clamped and bad text
// put back, the colour off at the start, the options of each file type, and the file types the
// product does not offer left out of the filter.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <string>
#include <vector>

#include "panels/host/save_settings.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_module.h"
#include "panels/host/tests/tabrix_fakes.h"
#include "platform/base/text.h"
#include "platform/gdi/gdi.h"
#include "platform/uitest/input.h"
#include "platform/uitest/modals.h"
#include "platform/uitest/uitest.h"

namespace {

class SaveSettings : public ui::test::Desktop {
 protected:
  void TearDown() override {
    // The predicate is static on the dialog class and would outlive the test, so an empty one goes
    // back before the desktop is torn down.
    CSaveSettingsDlg::SetFormatSupport({});
    ui::test::Desktop::TearDown();
  }
};

// The second argument is the value to fall back on. Numbers are pulled into 50 to 5000, so "-5"
// counts as a number and becomes 50. Text that is not wholly a number gives 640: "12x" is not read
// as 12, and 99999999999, too big for an int, does not turn into 5000.
TEST(SaveSettingsSizes, ClampTable) {
  struct Case {
    const wchar_t* text;
    int want;
  };
  for (const Case& c :
       {Case{L"20", 50}, Case{L"9000", 5000}, Case{L"1200", 1200}, Case{L"-5", 50}, Case{L"+70", 70},
        Case{L"abc", 640}, Case{L"", 640}, Case{L"12x", 640}, Case{L"99999999999", 640}})
    EXPECT_EQ(ClampCustomSize(c.text, 640), c.want) << platform::ToUtf8(c.text);
}

TEST_F(SaveSettings, SizesAreClampedInTheDialog) {
  ImageExportSettings s;
  s.format = 5;
  s.sizeMode = 6;
  s.useBackgroundColour = true;
  s.width = 640;
  s.height = 480;
  // Only the record's own format is offered, so the filter's single entry and s.format agree.
  CSaveSettingsDlg::SetFormatSupport([](int f) { return f == 5; });
  CSaveSettingsDlg dlg(s, L"PNG (*.png)|*.png||", nullptr);
  // The expectations sit inside a callback; without this flag a dialog that never opened would let
  // the test pass without checking them.
  bool checked = false;
  // DoModal blocks until its dialogs close, so both scripts are queued before it: the file chooser
  // first, then the options dialog 5147. The chooser's second argument is the picked filter entry,
  // counted from 1.
  ui::test::Modal().ExpectSaveFile().Answer(L"/tmp/picture.png", 1);
  ui::test::Modal().ExpectDialog(5147).Do([&](ui::test::DialogDriver& d) {
    EXPECT_TRUE(IsWindowVisible(d.Item(16955))) << "size mode 6 shows the custom size";
    EXPECT_FALSE(IsWindowVisible(d.Item(5284))) << "no quality for PNG";
    EXPECT_FALSE(IsWindowVisible(d.Item(5290))) << "no colour for PNG";
    d.SetText(16955, L"20");
    // The clamping hangs on the loss of focus, not on typing, so the notification is sent by hand
    // with the control's handle in lParam, as an edit control sends it.
    SendMessageW(d.hwnd(), WM_COMMAND, MAKEWPARAM(16955, EN_KILLFOCUS),
                 reinterpret_cast<LPARAM>(d.Item(16955)));
    EXPECT_EQ(d.Text(16955), L"50");
    d.SetText(16953, L"9000");
    SendMessageW(d.hwnd(), WM_COMMAND, MAKEWPARAM(16953, EN_KILLFOCUS),
                 reinterpret_cast<LPARAM>(d.Item(16953)));
    EXPECT_EQ(d.Text(16953), L"5000");
    // The value that comes back is 5000 from the step before, not the 480 the record came in with:
    // each loss of focus stores the clamped number as the next fallback.
    d.SetText(16953, L"tall");
    SendMessageW(d.hwnd(), WM_COMMAND, MAKEWPARAM(16953, EN_KILLFOCUS),
                 reinterpret_cast<LPARAM>(d.Item(16953)));
    EXPECT_EQ(d.Text(16953), L"5000") << "letters bring the stored value back";
    // Screen size hides the image options.
    SendMessageW(d.Item(60000), CB_SETCURSEL, 5, 0);
    // CB_SETCURSEL moves the selection without telling the parent, so the change notification has
    // to follow by hand.
    SendMessageW(d.hwnd(), WM_COMMAND, MAKEWPARAM(60000, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(d.Item(60000)));
    EXPECT_FALSE(IsWindowVisible(d.Item(60002)));
    EXPECT_FALSE(IsWindowVisible(d.Item(16955)));
    checked = true;
    d.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(checked);
  // Hiding the size fields does not undo them: 50 and 5000, entered before the switch to size mode
  // 5, are still what the record holds after OK.
  EXPECT_EQ(s.width, 50);
  EXPECT_EQ(s.height, 5000);
  EXPECT_EQ(s.sizeMode, 5);
  // The record went in with the flag true, so only the dialog can have cleared it.
  EXPECT_FALSE(s.useBackgroundColour) << "the dialog starts with the colour off";
  EXPECT_EQ(std::wstring(dlg.GetPathName().GetString()), L"/tmp/picture.png");
}

// The options of the file type stand in rows without empty bands: a hidden row gives up its
// height, the first shown row is the dialog's first and the dialog is no taller than its rows.
TEST_F(SaveSettings, HiddenOptionsLeaveNoEmptyBands) {
  struct Case {
    int format, sizeMode;
  };
  // The pairs vary which rows are hidden: format 5 has neither quality nor colour, format 6 has
  // the colour, and size mode 5 takes the size options away while 6 adds the custom size.
  for (const Case c : {Case{5, 0}, Case{5, 6}, Case{5, 5}, Case{1, 0}, Case{6, 6}, Case{7, 0}}) {
    SCOPED_TRACE(std::to_string(c.format) + " " + std::to_string(c.sizeMode));
    ImageExportSettings s;
    s.format = c.format;
    s.sizeMode = c.sizeMode;
    // The pair is captured by value because the predicate stays installed after this pass of the
    // loop has ended.
    CSaveSettingsDlg::SetFormatSupport([c](int f) { return f == c.format; });
    CSaveSettingsDlg dlg(s, L"Pictures (*.*)|*.*||", nullptr);
    ui::test::Modal().ExpectSaveFile().Answer(L"/tmp/picture.any", 1);
    ui::test::Modal().ExpectDialog(5147).Do([&](ui::test::DialogDriver& d) {
      std::vector<RECT> shown;
      // GetWindow walks the direct children in z-order, which says nothing about their place on
      // screen; hence the sort by top edge further down.
      for (HWND child = GetWindow(d.hwnd(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        RECT r;
        GetWindowRect(child, &r);
        // GetWindowRect answers in screen coordinates. The two corners are mapped as two points
        // into the dialog's client area, where a top below 20 means near the dialog's upper edge.
        MapWindowPoints(nullptr, d.hwnd(), reinterpret_cast<POINT*>(&r), 2);
        shown.push_back(r);
      }
      ASSERT_FALSE(shown.empty());
      std::sort(shown.begin(), shown.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
      EXPECT_LT(shown.front().top, 20) << "the first shown row at the top";
      // This is the lowest edge reached so far. If it stands at 30 and the next control starts at
      // 38, the gap is 8 and passes; a start at 54 leaves 24 and fails. Controls side by side give
      // a negative gap, and the maximum keeps a short control from pulling the edge up again.
      LONG bottom = shown.front().bottom;
      for (const RECT& r : shown) {
        EXPECT_LT(r.top - bottom, 16) << "an empty band above the row at " << r.top;
        bottom = std::max(bottom, r.bottom);
      }
      RECT client;
      GetClientRect(d.hwnd(), &client);
      EXPECT_LT(client.bottom - bottom, 16) << "the dialog ends below its last row";
      // Together with the check above, this holds the margin under the last row to between 0 and
      // 15 pixels: nothing is cut off and no band is left.
      EXPECT_GE(client.bottom, bottom);
      d.Click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
}

// The options dialog reads "OK" on its saving button, gives every control one font, and lines
// the scene formats' check box up with the capture list above it.
TEST_F(SaveSettings, TheOptionsShareOneFontTheirOkButtonAndAnAlignedCheckBox) {
  ImageExportSettings s;
  s.format = 7;
  CSaveSettingsDlg::SetFormatSupport([](int f) { return f == 7; });
  CSaveSettingsDlg dlg(s, L"Scene (*.oxuscene)|*.oxuscene||", nullptr);
  ui::test::Modal().ExpectSaveFile().Answer(L"scene.oxuscene", 1);
  ui::test::Modal().ExpectDialog(5147).Do([&](ui::test::DialogDriver& d) {
    EXPECT_EQ(d.Text(IDOK), L"OK");
    const LRESULT font = SendMessageW(d.Item(IDOK), WM_GETFONT, 0, 0);
    // WM_GETFONT answers 0 for a control that was given no font. Without this check, a dialog
    // whose controls all answer 0 would pass the comparison below.
    EXPECT_NE(font, 0);
    for (HWND child = GetWindow(d.hwnd(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      EXPECT_EQ(SendMessageW(child, WM_GETFONT, 0, 0), font) << GetDlgCtrlID(child);
    // Both rectangles are in screen coordinates, so their left edges compare directly without
    // mapping.
    RECT box, list;
    GetWindowRect(d.Item(5282), &box);
    GetWindowRect(d.Item(5288), &list);
    EXPECT_EQ(box.left, list.left) << "the check box lines up with the capture list";
    EXPECT_TRUE(IsWindowVisible(d.Item(5282))) << "the scene format offers it";
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// The current panel's project tells the colour of saved pictures: the dialog shows it on the
// colour button (and keeps it in the record) whatever the record held before.
class PictureProject : public IZNQGUIProject,
                       public IZNQProjectPictureColor,
                       public boost::enable_shared_from_this<PictureProject>,
                       public CZNQAPIBaseClass<PictureProject> {
 public:
  // It differs from the red that the test puts into the record, so the two sources can't be
  // confused, and its three unequal channels would reveal a swap.
  COLORREF colour = RGB(30, 160, 90);
  // The view service hands this object out as an IZNQGUIProject; listing the colour interface here
  // lets a holder of that pointer query for it.
  long QueryInterface(boost::any& request) override {
    return AnswerQuery<IZNQUnknown, IZNQGUIProject, IZNQProjectPictureColor>(request);
  }
  boost::shared_ptr<IZNQFeatureList> GetFeatureList() override { return {}; }
  bool GetPictureColor(COLORREF& out) override {
    out = colour;
    return true;
  }
};
class PictureViewService : public tabrix_test::FakeViewService {
 public:
  // Public, so that the test compares against the very object the dialog was given. The base fake
  // answers with no project at all.
  boost::shared_ptr<PictureProject> project = boost::make_shared<PictureProject>();
  void GetGUIProject(boost::shared_ptr<IZNQGUIProject>& out) override { out = project; }
};

TEST_F(SaveSettings, TheColourComesFromTheCurrentPanelsProject) {
  auto container = tabrix_test::MakeTallContainer();
  ITabrixCtrl::InitializeData data;
  data.hostObject = tabrix_test::MakeHostObject<IZNQXYPlot>();
  auto view = boost::make_shared<PictureViewService>();
  data.viewService = view;
  boost::shared_ptr<IZNQUnknown> exposed;
  Tabrix::CreateTabrix(u"pictures", u"bmp", container, data, exposed);
  // FindTabrix gives the panel by its name and container; the concrete class is needed to reach
  // Frame().
  auto* control = dynamic_cast<CTabrixCtrl*>(Tabrix::FindTabrix(u"pictures", container).get());
  ASSERT_NE(control, nullptr);
  // The dialog takes no panel as an argument, so the panel is made current here for its project to
  // be found.
  tabrix::CurrentTable() = control->Frame();
  // The guard is declared before the record and the dialog, so it is destroyed after both, and it
  // holds its own reference to the container until then.
  struct Leave {
    boost::shared_ptr<tabrix_test::TallViewContainer> container;
    ~Leave() {
      // The global pointer is cleared before the site closes, so it can't be left pointing at a
      // frame that goes away with the site.
      tabrix::CurrentTable() = nullptr;
      boost::shared_ptr<host::IZNQModelViewControlSite> site;
      if (container->FindSite(site, L"pictures") == znq_result::ok && site) container->CloseSite(site->GetSiteWindow());
    }
  } leave{container};

  ImageExportSettings s;
  s.format = 6;
  s.backgroundColour = RGB(255, 0, 0);
  CSaveSettingsDlg::SetFormatSupport([](int f) { return f == 6; });
  CSaveSettingsDlg dlg(s, L"GIF (*.gif)|*.gif||", nullptr);
  ui::test::Modal().ExpectSaveFile().Answer(L"picture.gif", 1);
  ui::test::Modal().ExpectDialog(5147).Do([&](ui::test::DialogDriver& d) {
    // BM_SETCHECK changes the mark without notifying the dialog; the click after it makes the
    // dialog act on the box.
    SendMessageW(d.Item(5290), BM_SETCHECK, BST_CHECKED, 0);
    d.Click(5290);
    // The enabled button's swatch shows the project's colour.
    const QImage face = gdi::RenderWindow(d.Item(5291));
    ASSERT_FALSE(face.isNull());
    const QRgb p = face.pixel(face.width() / 3, face.height() / 2);
    // QRgb keeps red in the high colour byte and COLORREF in the low one, so the pixel is rebuilt
    // channel by channel. RGB(30, 160, 90) is 0x5AA01E as a COLORREF but 0xFF1EA05A as an opaque
    // QRgb.
    EXPECT_EQ(RGB(qRed(p), qGreen(p), qBlue(p)), view->project->colour);
    d.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(s.backgroundColour, view->project->colour);
}

TEST_F(SaveSettings, GifShowsTheColourDisabledUntilChecked) {
  ImageExportSettings s;
  s.format = 6;
  CSaveSettingsDlg::SetFormatSupport([](int f) { return f == 6; });
  CSaveSettingsDlg dlg(s, L"GIF (*.gif)|*.gif||", nullptr);
  ui::test::Modal().ExpectSaveFile().Answer(L"/tmp/picture.gif", 1);
  ui::test::Modal().ExpectDialog(5147).Do([&](ui::test::DialogDriver& d) {
    EXPECT_TRUE(IsWindowVisible(d.Item(5291)));
    EXPECT_FALSE(IsWindowEnabled(d.Item(5291)));
    SendMessageW(d.Item(5290), BM_SETCHECK, BST_CHECKED, 0);
    d.Click(5290);
    EXPECT_TRUE(IsWindowEnabled(d.Item(5291)));
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // The flag reaches the record when the box is checked, not at OK, and cancelling does not take
  // it back.
  EXPECT_TRUE(s.useBackgroundColour);
}

// The type picked in the file chooser decides the options: JPEG offered first, GIF picked, so the
// options show the colour and not the quality. The colour button shows the record's colour as
// a swatch, and the colour picked through it goes into the record.
TEST_F(SaveSettings, TheTypeChosenInTheChooserGetsItsOptionsAndTheColourButtonPicks) {
  using ui::test::Input;
  CSaveSettingsDlg::SetFormatSupport([](int f) { return f == 1 || f == 6; });
  ImageExportSettings s;
  s.format = 1;
  s.backgroundColour = RGB(200, 0, 0);
  CSaveSettingsDlg dlg(s, L"JPEG (*.jpg)|*.jpg|GIF (*.gif)|*.gif||", nullptr);
  // Filter entries are counted from 1, and the record's format 1 is the first one listed.
  EXPECT_EQ(dlg.InitialFilterIndex(), 1);
  ui::test::Modal().ExpectSaveFile().Answer(L"/tmp/picture.gif", 2);
  ui::test::Modal().ExpectDialog(5147).Do([&](ui::test::DialogDriver& d) {
    EXPECT_FALSE(IsWindowVisible(d.Item(5284))) << "no quality for the GIF picked in the chooser";
    EXPECT_TRUE(IsWindowVisible(d.Item(5290)));
    const HWND colour = d.Item(5291);
    // Button types are values within the low bits of the style, not separate flags, so the type is
    // masked out and compared whole.
    EXPECT_EQ(GetWindowLongPtrW(colour, GWL_STYLE) & BS_TYPEMASK, static_cast<LONG_PTR>(BS_OWNERDRAW))
        << "the colour button draws its swatch";
    EXPECT_FALSE(IsWindowEnabled(colour));
    Input::Click(Input::At(d.Item(5290), 3, 3));
    EXPECT_TRUE(IsWindowEnabled(colour)) << "the box enables the colour";
    // The answer is queued before the click, because the click opens the colour chooser and does
    // not return until it has closed.
    ui::test::Modal().ExpectColor().AnswerColor(RGB(0, 128, 255));
    RECT r;
    GetClientRect(colour, &r);
    Input::Click(Input::At(colour, r.right / 2, r.bottom / 2));
    d.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(s.format, 6);
  EXPECT_TRUE(s.useBackgroundColour);
  EXPECT_EQ(s.backgroundColour, RGB(0, 128, 255)) << "the colour picked through the button";
  EXPECT_EQ(std::wstring(dlg.GetPathName().GetString()), L"/tmp/picture.gif");
  // Cancelling the chooser saves nothing and shows no options.
  ui::test::Modal().ExpectSaveFile().Cancel();
  // The same dialog object runs a second time with only the chooser scripted; no script waits for
  // an options dialog.
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  ui::test::Modal().VerifyAndReset();
}

TEST_F(SaveSettings, UnsupportedFormatsLeaveTheFilter) {
  // The predicate can only take formats away: 8 passes it, yet has no entry in the expected list.
  CSaveSettingsDlg::SetFormatSupport([](int f) { return f != 0 && f != 2; });
  ImageExportSettings s;
  s.format = 2;
  CSaveSettingsDlg dlg(s, L"", nullptr);
  // Each pair is a format and its filter index, counted from 1 over the formats that remain.
  // Format 5 comes second and so has index 2.
  std::vector<std::pair<int, int>> formats(dlg.Formats().begin(), dlg.Formats().end());
  EXPECT_EQ(formats,
            (std::vector<std::pair<int, int>>{{1, 1}, {5, 2}, {3, 3}, {4, 4}, {7, 5}, {9, 6}, {6, 7}}));
  EXPECT_EQ(dlg.InitialFilterIndex(), 1) << "an unoffered format keeps the first index";
  // The argument is a filter index, not a format: index 7 belongs to the pair {6, 7} and gives
  // format 6. Index 99 has no pair, so the format stays as it was.
  dlg.OnTypeChange(7);
  EXPECT_EQ(s.format, 6);
  dlg.OnTypeChange(99);
  EXPECT_EQ(s.format, 6);
  // Here the argument is the format itself, so 7 is the scene format, although filter index 7
  // stands for GIF.
  EXPECT_STREQ(DefaultImageExtension(7), L"oxuscene");
  EXPECT_STREQ(DefaultImageExtension(8), L"bmp");
}

TEST_F(SaveSettings, ColourButtonTakesTheChosenColourAndTellsItsParent) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  // A window procedure must be a plain function, so the lambda can't capture and counts in a
  // static. The reset keeps a repeated run in the same process from starting with the old count.
  static int told = 0;
  told = 0;
  RegisterClass(L"TabrixColourParent", [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    // A button's WM_COMMAND carries its id in the low word and the notification code in the high
    // word; code 0 is BN_CLICKED.
    if (m == WM_COMMAND && LOWORD(w) == 5291 && HIWORD(w) == 0) ++told;
    return DefWindowProcW(h, m, w, l);
  });
  HWND parent = CreateWindowExW(0, L"TabrixColourParent", L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 100,
                                nullptr, nullptr, nullptr, nullptr);
  CColorButton button;
  ASSERT_TRUE(button.Create(L"", WS_VISIBLE | BS_OWNERDRAW, RECT{10, 10, 60, 30},
                            mfc::CWnd::FromHandle(parent), 5291));
  ui::test::Modal().ExpectColor().AnswerColor(RGB(10, 20, 30));
  button.Choose();
  EXPECT_EQ(button.color, RGB(10, 20, 30));
  EXPECT_EQ(told, 1);
  // Cancelling must leave both results alone: the colour stays and the count remains 1, so the
  // parent hears only of real choices.
  ui::test::Modal().ExpectColor().Cancel();
  button.Choose();
  EXPECT_EQ(button.color, RGB(10, 20, 30)) << "a cancelled chooser keeps the colour";
  EXPECT_EQ(told, 1);
  // The button's window goes while its C++ object still exists, and before the parent that
  // contains it.
  button.DestroyWindow();
  DestroyWindow(parent);
}

}  // namespace
