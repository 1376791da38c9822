// The flyout dialog: admission and exclusivity, pane widths, stacking, hint and scrolling, the
// bottom buttons and their click signals, the toolbar and the header.
#include "flyout_fixture.h"
#include "platform/testgroup/virtual_slot.h"

#include <cstdlib>
#include <functional>
#include <iterator>

#include <QImage>

#include "platform/gdi/gdi.h"

#include <boost/make_shared.hpp>

namespace flyout_ui_test {
namespace {

/// A control of a given height and minimum pane width that records its rectangle.
class Block : public Control {
 public:
  // A Block has no width wish by default: minWidth 0 leaves the pane as wide as it is, while 360
  // makes the content widen it.
  Block(int height, int minWidth = 0, bool exclusive = false)
      : height(height), minWidth(minWidth), exclusive(exclusive) {}
  bool IsExclusive() override { return exclusive; }
  int GetHeight() override { return height; }
  int GetMinPaneWidth() override { return minWidth; }
  // The content calls this on each layout, so rect holds the latest place and a test can check the
  // stacking by plain numbers, without asking a window.
  void SetRect(const RECT& r) override { rect = r; }
  int height, minWidth;
  bool exclusive;
  RECT rect{};
};

// Only the size matters to the tests, so nothing is drawn into the bitmap. The handle passes to
// whoever calls the picture loader.
HBITMAP PictureOf(int w, int h) {
  HDC screen = ::GetDC(nullptr);
  // Made from the screen DC so the bitmap gets the screen's colour depth; a fresh memory DC would
  // give a monochrome one. It does not depend on the DC, which can be released at once.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, w, h);
  ::ReleaseDC(nullptr, screen);
  return bitmap;
}

// Checks the rule from both sides with bare controls, then once more through the interface, where
// a refusal shows as a number instead of false.
TEST_F(FlyoutTest, ExclusiveControlStaysAlone) {
  Content& content = dialog->GetContent();
  Block exclusive(50, 0, true), plain(30), other(30);
  EXPECT_TRUE(content.AddControl(&exclusive));
  EXPECT_FALSE(content.AddControl(&plain)) << "nothing joins an exclusive control";
  // Empties the content, so the next control is judged as the first one and not against the
  // exclusive one.
  content.RemoveControl(&exclusive);
  EXPECT_TRUE(content.AddControl(&plain));
  EXPECT_FALSE(content.AddControl(&exclusive)) << "an exclusive control joins no other";
  EXPECT_TRUE(content.AddControl(&other));

  // Through the pane interface: the run options are exclusive, so they answer 3 after a check box.
  boost::shared_ptr<IZNQParametricStudyFlyoutCheckBox> box;
  boost::shared_ptr<IZNQParametricStudyFlyoutStudyOptions> options;
  // The content has to be empty again here. With a plain control left in it, the study options
  // would still be refused after the check box has gone.
  content.RemoveControl(&plain);
  content.RemoveControl(&other);
  ASSERT_EQ(dialog->AddCheckBox(box), 0);
  EXPECT_EQ(dialog->AddStudyOptions(options, modeGoalOptimization), 3);
  EXPECT_FALSE(options) << "a refused control is not handed out";
  // The shared pointer is what keeps the check box in the content: dropping it frees the place,
  // and the options refused with 3 above are now accepted.
  box.reset();
  ASSERT_EQ(dialog->AddStudyOptions(options, modeGoalOptimization), 0);
  // The options are still held, so the refusal works in the other order too.
  EXPECT_EQ(dialog->AddCheckBox(box), 3);
}

// The fake panel starts 300 wide and logs each width it is given, so the log shows the steps as
// well as the end state.
TEST_F(FlyoutTest, PaneWidensForItsFirstControlAndComesBackWhenItGoes) {
  {
    // The inner scope sets the control's lifetime: leaving it destroys the options, which takes
    // the last control out of the content and brings back the 300.
    boost::shared_ptr<IZNQParametricStudyFlyoutStudyOptions> options;
    ASSERT_EQ(dialog->AddStudyOptions(options, modeGoalOptimization), 0);
    EXPECT_EQ(panel.width, 500);
  }
  EXPECT_EQ(panel.width, 300) << "the remembered width comes back with the last control";
  // Two entries mean one widening and one restoring, with no further width set in between or
  // repeated.
  EXPECT_EQ(panel.widths, (std::vector<int>{500, 300}));

  // Only a later control widened the pane: it keeps that width.
  Content& content = dialog->GetContent();
  // The first block asks for nothing, so there is no old width to bring back later; the second
  // then raises 300 to 360.
  Block first(20, 0), second(20, 360);
  ASSERT_TRUE(content.AddControl(&first));
  ASSERT_TRUE(content.AddControl(&second));
  EXPECT_EQ(panel.width, 360);
  content.RemoveControl(&second);
  // The content becomes empty here, the moment at which the width came back above. This time it
  // stays 360.
  content.RemoveControl(&first);
  EXPECT_EQ(panel.width, 360);
}

// Expected heights are taken from the real client area, because the header and borders leave less
// than the 400 the fixture gives the dialog.
TEST_F(FlyoutTest, LoneControlStretchesAndTwoKeepTheirHeights) {
  Content& content = dialog->GetContent();
  const int height = ClientOf(content.m_hWnd).bottom;
  Block a(40), b(70);
  ASSERT_TRUE(content.AddControl(&a));
  EXPECT_EQ(a.rect.top, 0);
  // While it is alone, the block's own height of 40 is ignored and it fills the client area from
  // top to bottom.
  EXPECT_EQ(a.rect.bottom, height);
  ASSERT_TRUE(content.AddControl(&b));
  EXPECT_EQ(a.rect.bottom - a.rect.top, 40);
  EXPECT_EQ(b.rect.top, 40);
  // Stacked without a gap: the first takes 0 to 40, and the second adds its 70 to end at 110.
  EXPECT_EQ(b.rect.bottom, 110);
  EXPECT_FALSE(content.ScrollShown());
}

TEST_F(FlyoutTest, HintSitsAtTheBottomOrFollowsTheControlsWithAScrollBar) {
  // Must be set before SetHint, which loads the picture. A fixed 60 x 80 picture makes the hint's
  // height predictable, and the fixture's TearDown takes the loader away again.
  SetFlyoutPictureLoader([](const wchar_t*) { return PictureOf(60, 80); });
  Content& content = dialog->GetContent();
  const int height = ClientOf(content.m_hWnd).bottom;
  Block a(30), b(30);
  ASSERT_TRUE(content.AddControl(&a));
  ASSERT_TRUE(content.AddControl(&b));
  ASSERT_EQ(dialog->SetHint(2), 0);
  // The hint is the picture's 80 plus 46, so 126 in total.
  EXPECT_EQ(content.HintHeight(), 80 + 46);
  RECT hint = PlaceOf(content.GetHint().m_hWnd);
  // The two blocks and the hint need 30 + 30 + 126 = 186, which fits, so the free space goes
  // between the blocks and the hint.
  EXPECT_EQ(hint.top, height - 126) << "short controls: the hint stands at the bottom";
  EXPECT_TRUE(content.GetHint().IsWindowVisible());

  // A block as tall as the client area forces an overflow whatever height the window really has.
  Block tall(height);
  ASSERT_TRUE(content.AddControl(&tall));
  const int total = 30 + 30 + height + 126;
  EXPECT_TRUE(content.ScrollShown());
  // The scroll range is the part that does not fit: 30 + 30 + height + 126 less height leaves 186.
  EXPECT_EQ(content.ScrollMaximum(), total - height);
  hint = PlaceOf(content.GetHint().m_hWnd);
  EXPECT_EQ(hint.top, 60 + height) << "the hint follows the last control";

  // These kinds have no hint, and SetHint still answers 0 for them, even for the unknown 7 and -1.
  // The first pass hides the hint; the others check that it stays hidden.
  for (int kind : {0, 7, -1}) {
    ASSERT_EQ(dialog->SetHint(kind), 0);
    EXPECT_EQ(content.HintHeight(), 0);
    EXPECT_FALSE(content.GetHint().IsWindowVisible());
  }
  content.RemoveControl(&tall);
  content.RemoveControl(&b);
  content.RemoveControl(&a);
}

TEST_F(FlyoutTest, DuplicateButtonIsRefusedAndOnlyTheLatestClickSlotRuns) {
  // Cancel is added before OK on purpose: right-aligned buttons (last argument 1) are placed from
  // the right edge inwards in the order they are added, so OK ends up on Cancel's left.
  ASSERT_EQ(dialog->AddButton(2, L"IDB_A_CANCEL", nullptr, 1), 0);
  ASSERT_EQ(dialog->AddButton(1, L"IDB_DB_OK", nullptr, 1), 0);
  ASSERT_EQ(dialog->AddButton(41510, L"IDB_A_PS_SHOW_SIMILAR", L"Similar", 0), 0);
  // Answer 4 means the id is in use. The call still has an effect, because the tooltip given with
  // it replaces the old one.
  EXPECT_EQ(dialog->AddButton(1, L"IDB_DB_OK", L"Accept", 1), 4);
  EXPECT_EQ(dialog->ButtonTooltip(1), L"Accept") << "only the tooltip of a used id changes";
  // A null tooltip on a used id keeps the earlier text instead of clearing it.
  EXPECT_EQ(dialog->AddButton(1, L"IDB_DB_OK", nullptr, 1), 4);
  EXPECT_EQ(dialog->ButtonTooltip(1), L"Accept");

  std::vector<std::string> calls;
  // Both connections are still held when the click comes, so the silence of the first slot comes
  // from the second replacing it and not from a lost connection.
  FlyoutConnection first = dialog->ConnectButtonClicked(1, [&] { calls.push_back("first"); });
  FlyoutConnection second = dialog->ConnectButtonClicked(1, [&] { calls.push_back("second"); });
  Click(dialog->m_hWnd, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"second"}));

  // OK left of Cancel at the right edge; the left-aligned button at x 5.
  const RECT client = ClientOf(dialog->m_hWnd);
  const RECT ok = PlaceOf(dialog->Button(1)->m_hWnd), cancel = PlaceOf(dialog->Button(2)->m_hWnd);
  EXPECT_EQ(cancel.right, client.right - 5);
  // The two buttons touch; the margin of 5 is kept at the outer edge only.
  EXPECT_EQ(ok.right, cancel.left);
  EXPECT_EQ(PlaceOf(dialog->Button(41510)->m_hWnd).left, 5);
  EXPECT_EQ(ok.top, cancel.top);

  // An id that no button has is answered with 0, as a success that changes nothing.
  EXPECT_EQ(dialog->ShowButton(999, false), 0);
  ASSERT_EQ(dialog->ShowButton(41510, false), 0);
  EXPECT_FALSE(dialog->Button(41510)->IsWindowVisible());
}

TEST_F(FlyoutTest, ContentKeepsItsLeastHeightInALowDialog) {
  ASSERT_EQ(dialog->AddButton(1, L"IDB_DB_OK", nullptr, 1), 0);
  Resize(300, 40);
  // The floor is two scroll bar arrows plus 2: with arrows 17 high that is 36, nearly the whole
  // dialog of 40, which has a header and a button row as well.
  const int least = 2 * ::GetSystemMetrics(SM_CYVSCROLL) + 2;
  RECT content{};
  ::GetWindowRect(dialog->GetContent().m_hWnd, &content);
  EXPECT_EQ(content.bottom - content.top, least);
}

TEST_F(FlyoutTest, ToolbarButtonsPackLeftAndRight) {
  boost::shared_ptr<IZNQParametricStudyFlyoutToolbar> toolbar;
  ASSERT_EQ(dialog->CreateToolbar(toolbar), 0);
  CFlyoutToolbar* bar = dialog->Toolbar();
  ASSERT_NE(bar, nullptr);
  // The width has to be known before the positions are: in a bar of 200 a right-aligned button of
  // 24 starts at 176.
  bar->MoveWindow(0, 0, 200, 24);
  ASSERT_EQ(toolbar->AddButton(0, btnEditParameter, L"Min", 1, false), 0);
  ASSERT_EQ(toolbar->AddButton(1, btnRemoveParameters, L"Max", 1, false), 0);
  // The last argument picks the side. False packs from the left, at 0 and then 24; true packs from
  // the right edge.
  ASSERT_EQ(toolbar->AddButton(14, btnCombineParameters, L"Sort", 2, true), 0);
  const int expected[][2] = {{btnEditParameter, 0}, {btnRemoveParameters, 24}, {btnCombineParameters, 176}};
  for (const auto& [command, x] : expected) {
    const RECT r = PlaceOf(bar->Button(command)->m_hWnd);
    EXPECT_EQ(r.left, x) << command;
    EXPECT_EQ(r.right - r.left, 24);
    EXPECT_EQ(r.bottom - r.top, 24);
  }
  std::vector<VaristadButton> clicked;
  FlyoutConnection c = toolbar->ConnectButtonClicked([&](VaristadButton b) { clicked.push_back(b); });
  Click(bar->m_hWnd, btnRemoveParameters);
  // No button has the id 9999, so this command must not reach the slot; the list below would
  // otherwise hold two entries.
  Click(bar->m_hWnd, 9999);
  EXPECT_EQ(clicked, (std::vector<VaristadButton>{btnRemoveParameters}));
  // As with ShowButton, an unknown command is answered with 0.
  EXPECT_EQ(toolbar->SetButtonChecked(12345, true), 0);
  ASSERT_EQ(toolbar->SetButtonChecked(btnCombineParameters, true), 0);
  EXPECT_TRUE(bar->IsChecked(btnCombineParameters));
  EXPECT_EQ(GetVariationBitmapName(23), CZNQString());
  EXPECT_EQ(GetVariationBitmapName(26), CZNQString());
  // Two numbers can share one picture: 24 gives the same name as 19, while 23 and 26 above have
  // none.
  EXPECT_EQ(GetVariationBitmapName(24), GetVariationBitmapName(19));
  // The caller's handle goes first, then the dialog drops the toolbar. The bar pointer must not be
  // used from here on.
  toolbar.reset();
  EXPECT_EQ(dialog->RemoveToolbar(), 0);
  EXPECT_EQ(dialog->Toolbar(), nullptr);
}

TEST_F(FlyoutTest, ToolbarButtonsWithoutPicturesShowTheirWholeCaptionAndEveryButtonHasItsTip) {
  // A library without these pictures: the buttons show their captions.
  SetFlyoutPictureLoader([](const wchar_t*) -> HBITMAP { return nullptr; });
  boost::shared_ptr<IZNQParametricStudyFlyoutToolbar> toolbar;
  ASSERT_EQ(dialog->CreateToolbar(toolbar), 0);
  CFlyoutToolbar* bar = dialog->Toolbar();
  ASSERT_NE(bar, nullptr);
  bar->MoveWindow(0, 0, 400, 24);
  const wchar_t* captions[] = {L"Number of values", L"Minimum and maximum", L"Step"};
  const VaristadButton commands[] = {btnVariationMinMaxN, btnVariationMinMax, btnVariationMinMaxStep};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(toolbar->AddButton(i + 1, commands[i], captions[i], 2, false), 0);
  // Caption widths depend on the font, so no positions are fixed here: each button has to start
  // where the one before it ended.
  int left = 0;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    HWND button = bar->Button(commands[i])->m_hWnd;
    const RECT r = PlaceOf(button);
    EXPECT_EQ(r.left, left) << "side by side";
    // The caption is measured at run time, and the button must leave at least 4 beyond it.
    EXPECT_GE(r.right - r.left, MeasureFlyoutText(button, captions[i]) + 4) << "the whole caption fits";
    left = r.right;
    EXPECT_EQ(bar->ButtonTip(commands[i]), captions[i]);
  }
  ASSERT_NE(bar->TipWindow(), nullptr);
  // One tool for each of the three buttons, so none is missing and none is registered twice.
  EXPECT_EQ(::SendMessageW(bar->TipWindow(), TTM_GETTOOLCOUNT, 0, 0), 3);
}

TEST(IconButton, PictureAndTextCentreOrStartAtTheLeftEdge) {
  struct Row {
    int textWidth;
    POINT picture;
    RECT text;
  };
  // In the first row 16 for the picture, 40 for the text and two margins of 4 make 64, so the
  // picture starts at (100 - 64) / 2 = 18 and the text at 18 + 16 + 4 = 38. In the second row the
  // text of 100 cannot fit: the picture stays at the margin of 4, and the text runs from 20 to 96,
  // cut short of its full width.
  const Row rows[] = {
      {40, {18, 7}, {38, 8, 78, 22}},   // fits: the block is centred
      {100, {4, 7}, {20, 8, 96, 22}},   // too wide: picture at the left, the text after it
  };
  for (const Row& row : rows) {
    // The numbers are the margin 4, the picture size 16, and the text's width and height.
    // Vertically each part is centred by itself: (30 - 16) / 2 = 7 and (30 - 14) / 2 = 8.
    const IconButtonLayout layout = LayOutIconButton(RECT{0, 0, 100, 30}, 4, 16, row.textWidth, 14);
    EXPECT_EQ(layout.picture.x, row.picture.x) << row.textWidth;
    EXPECT_EQ(layout.picture.y, row.picture.y);
    EXPECT_EQ(layout.text.left, row.text.left);
    EXPECT_EQ(layout.text.top, row.text.top);
    EXPECT_EQ(layout.text.right, row.text.right);
    EXPECT_EQ(layout.text.bottom, row.text.bottom);
  }
}

TEST_F(FlyoutTest, HeaderAndPaneOperations) {
  // A null title has its own answer, 11, different from the 3 of a dialog without a window.
  EXPECT_EQ(dialog->SetTitle(nullptr), 11);
  ASSERT_EQ(dialog->SetTitle(L"Add Goals"), 0);
  EXPECT_EQ(dialog->GetHeader().GetWindowText(), mfc::CString(L"Add Goals"));
  ASSERT_EQ(dialog->SetHeaderColor(2), 0);
  EXPECT_EQ(dialog->GetHeader().Color(), RGB(255, 255, 224));
  ASSERT_EQ(dialog->SetHeaderColor(0), 0);
  EXPECT_EQ(dialog->GetHeader().Color(), RGB(255, 255, 255));
  dialog->ShowPane(true);
  EXPECT_EQ(panel.shown, (std::vector<bool>{true}));
  const RECT header = PlaceOf(dialog->GetHeader().m_hWnd);
  EXPECT_EQ(header.left, 5);
  // The height follows the screen's DPI, while the left margin above is compared with a plain 5.
  EXPECT_EQ(header.bottom - header.top, ::services::ScaleForDpi(22));

  // Constructed but never created, so it has no window; operations on the header then answer 3.
  Dialog unmade(&panel, &panel);
  EXPECT_EQ(unmade.SetHeaderColor(1), 3);
  EXPECT_EQ(unmade.SetTitle(L"x"), 3);

  dialog->ShowCheckBox(true, L"Apply to all", true);
  EXPECT_TRUE(dialog->IsCheckBoxChecked());
  // Calling it again on a check box already shown also sets the state, so the last argument wins
  // over the earlier tick.
  dialog->ShowCheckBox(true, L"Apply to all", false);
  EXPECT_FALSE(dialog->IsCheckBoxChecked());
}

TEST_F(FlyoutTest, CheckBoxSitsInTheButtonRowLeftOfOkAndCancel) {
  ASSERT_EQ(dialog->AddButton(2, L"IDB_A_CANCEL", nullptr, 1), 0);
  ASSERT_EQ(dialog->AddButton(1, L"IDB_DB_OK", nullptr, 1), 0);
  // No layout call follows: showing the check box has to place it in the row by itself.
  dialog->ShowCheckBox(true, L"Apply to all", false);
  const RECT box = PlaceOf(dialog->CheckBoxWindow().m_hWnd);
  const RECT ok = PlaceOf(dialog->Button(1)->m_hWnd);
  EXPECT_EQ(box.top, ok.top) << "in the bottom row";
  EXPECT_LE(box.right, ok.left) << "left of the buttons";
  // Rules out an empty rectangle, which could pass the comparison with the OK button without the
  // box being visible.
  EXPECT_GT(box.right - box.left, 0);
  RECT content{};
  ::GetWindowRect(dialog->GetContent().m_hWnd, &content);
  // GetWindowRect answers in screen coordinates and PlaceOf in the dialog's, so the content's
  // bottom edge is converted before the two are compared. The x is not used.
  POINT below{0, content.bottom};
  ::ScreenToClient(dialog->m_hWnd, &below);
  EXPECT_GE(box.top, below.y) << "below the controls";
}

TEST_F(FlyoutTest, ControlsOutlivingTheDialogDoNotReachBack) {
  boost::shared_ptr<IZNQParametricStudyFlyoutCheckBox> box;
  ASSERT_EQ(dialog->AddCheckBox(box), 0);
  // The dialog dies first while the caller still holds the control. Later calls must answer 3, and
  // releasing the control must not touch the dialog.
  dialog.reset();
  EXPECT_EQ(box->SetText(L"late"), 3);
  box.reset();
}

}  // namespace

TEST(FlyoutToolbarInterface, OperationsHoldTheirSlots) {
  using I = IZNQParametricStudyFlyoutToolbar;
  using tarnwell_test::VirtualSlot;
  // Callers reach an operation by its position in the virtual table, so moving or inserting one
  // breaks code built against the old order. Enable in slot 0 also means that nothing virtual
  // stands before it.
  const int order[] = {VirtualSlot(&I::Enable), VirtualSlot(&I::Show), VirtualSlot(&I::AddButton),
                       VirtualSlot(&I::SetButtonChecked), VirtualSlot(&I::ConnectButtonClicked)};
  for (int i = 0; i < static_cast<int>(std::size(order)); ++i) EXPECT_EQ(order[i], i) << "operation " << i;
}

TEST(FlyoutInterface, OperationsHoldTheirSlots) {
  using I = IZNQParametricStudyFlyout;
  using tarnwell_test::VirtualSlot;
  // The position in this array is the expected slot: SetBackgroundColor is 2, SetHeaderColor 15
  // and AddRadioBtn 30. A new operation can only go at the end without moving the others.
  const int order[] = {
      VirtualSlot(&I::ShowPane),          VirtualSlot(&I::SetTitle),
      VirtualSlot(&I::SetBackgroundColor), VirtualSlot(&I::SetHint),
      VirtualSlot(&I::AddParamSelector),  VirtualSlot(&I::AddGoalSelector),
      VirtualSlot(&I::AddSpinEdit),       VirtualSlot(&I::AddListEdit),
      VirtualSlot(&I::AddComputerList),   VirtualSlot(&I::AddMaterialSelector),
      VirtualSlot(&I::AddSelectionBox),   VirtualSlot(&I::AddCheckBox),
      VirtualSlot(&I::AddStudyOptions),   VirtualSlot(&I::AddExperimentsOptions),
      VirtualSlot(&I::AddCharacterizationOptions), VirtualSlot(&I::SetHeaderColor),
      VirtualSlot(&I::SetBorder),         VirtualSlot(&I::AddComboBox),
      VirtualSlot(&I::AddListBox),        VirtualSlot(&I::AddTreeListBox),
      VirtualSlot(&I::CreateToolbar),     VirtualSlot(&I::RemoveToolbar),
      VirtualSlot(&I::AddTableEdit),      VirtualSlot(&I::AddOptimizeProperties),
      VirtualSlot(&I::AddButton),         VirtualSlot(&I::ShowButton),
      VirtualSlot(&I::ConnectButtonClicked), VirtualSlot(&I::AddCompareFeatureSelector),
      VirtualSlot(&I::AddObjectiveFunction), VirtualSlot(&I::AddStaticBox),
      VirtualSlot(&I::AddRadioBtn),
  };
  ASSERT_EQ(std::size(order), 31u);
  for (int i = 0; i < 31; ++i) EXPECT_EQ(order[i], i) << "operation " << i;
}

namespace {

/// What the title letters on a rendered band are made of: pixels darker or lighter than the
/// band, and among them the nearly black and the nearly white ones.
struct TitleInk {
  // A counted pixel is either darker or lighter; black and white are counted on top of that, so
  // their numbers are not a separate share.
  int darker = 0, lighter = 0, black = 0, white = 0;
};

// Pass the colour the band should have: pixels are judged against it, so a wrongly coloured band
// would itself be counted as ink.
TitleInk InkOf(const QImage& image, COLORREF band) {
  const int r = GetRValue(band), g = GetGValue(band), b = GetBValue(band);
  TitleInk ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      const int dr = qRed(p) - r, dg = qGreen(p) - g, db = qBlue(p) - b;
      // The three channel differences are added up. White on the light blue band differs by 89 +
      // 53 + 15 = 157 and counts; white on light yellow differs by only 31 and is skipped.
      if (std::abs(dr) + std::abs(dg) + std::abs(db) < 60) continue;  // the band and faint edges
      if (dr + dg + db < 0) ++ink.darker;
      else ++ink.lighter;
      // Smoothed letter edges land in darker or lighter but in neither of these two, so a high
      // count here means solid strokes.
      if (qRed(p) < 64 && qGreen(p) < 64 && qBlue(p) < 64) ++ink.black;
      if (qRed(p) > 224 && qGreen(p) > 224 && qBlue(p) > 224) ++ink.white;
    }
  return ink;
}

}  // namespace

// Slot 2 colours the content and slot 15 the header band, whose title turns black when it is light.
TEST_F(FlyoutTest, BackgroundColoursTheContentAndHeaderColourTheBand) {
  // The calls go through the interface, as a panel makes them; the dialog itself is used only to
  // read the results.
  IZNQParametricStudyFlyout& pane = *dialog;
  const COLORREF header = dialog->GetHeader().Color();
  EXPECT_EQ(header, RGB(166, 202, 240));
  // Kinds 0 and the unknown 7 both give white, and light yellow comes between them, so each has a
  // real change to make.
  const struct {
    int kind;
    COLORREF colour;
  } kinds[] = {{1, ::GetSysColor(COLOR_BTNFACE)}, {2, RGB(255, 255, 224)}, {0, RGB(255, 255, 255)}, {7, RGB(255, 255, 255)}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    ASSERT_EQ(pane.SetBackgroundColor(k.kind), 0);
    EXPECT_EQ(dialog->GetContent().BackgroundColor(), k.colour);
    EXPECT_EQ(dialog->GetHeader().Color(), header) << "the band is not the content";
    // The stored colour could be right while the window paints another, so a pixel is read too.
    // The content has no controls here, which leaves the background visible at its centre.
    const QImage content = gdi::RenderWindow(dialog->GetContent().m_hWnd);
    EXPECT_EQ(content.pixel(content.width() / 2, content.height() / 2),
              qRgb(GetRValue(k.colour), GetGValue(k.colour), GetBValue(k.colour)));
  }
  ASSERT_EQ(pane.SetTitle(L"Add Goals"), 0);
  ASSERT_EQ(pane.SetHeaderColor(2), 0);
  EXPECT_EQ(dialog->GetHeader().Color(), RGB(255, 255, 224));
  const TitleInk ink = InkOf(RenderHeader(), RGB(255, 255, 224));
  // This count is the real proof of a title: white letters on light yellow differ too little to be
  // counted as lighter.
  EXPECT_GT(ink.black, 10) << "black letters on the light yellow band";
  EXPECT_EQ(ink.lighter, 0);

  const LONG before = ::GetWindowLongW(dialog->GetContent().m_hWnd, GWL_STYLE);
  ASSERT_EQ(pane.SetBorder(false), 0);
  // The whole style is compared, so a call that changed another bit along with the border would
  // fail.
  EXPECT_EQ(::GetWindowLongW(dialog->GetContent().m_hWnd, GWL_STYLE), before & ~static_cast<LONG>(WS_BORDER));
  ASSERT_EQ(pane.SetBorder(true), 0);
  EXPECT_EQ(::GetWindowLongW(dialog->GetContent().m_hWnd, GWL_STYLE), before | static_cast<LONG>(WS_BORDER));
}

}  // namespace flyout_ui_test

namespace flyout_ui_test {
namespace {

// The title is drawn black on a band lighter than the header's own light blue and white on that
// blue and darker bands, and the band keeps the colour the caller gave: the bands of the colour
// kinds the panels use, the default light blue, and dark bands set on the header itself. Read
// from the rendered window.
TEST_F(FlyoutTest, TitleIsBlackOnALightBandAndWhiteOnADarkOne) {
  ASSERT_EQ(dialog->SetTitle(L"Inconsistent units"), 0);
  const struct {
    const char* band;
    // A function and not a value, so each colour is set when its row is reached. The first row
    // sets nothing and reads the default, so it has to stay first.
    std::function<void()> colour;
    COLORREF expected;
    bool light;
  } rows[] = {
      {"default light blue", [] {}, RGB(166, 202, 240), false},
      {"kind 1, button face", [&] { ASSERT_EQ(dialog->SetHeaderColor(1), 0); }, ::GetSysColor(COLOR_BTNFACE), true},
      {"kind 2, light yellow", [&] { ASSERT_EQ(dialog->SetHeaderColor(2), 0); }, RGB(255, 255, 224), true},
      {"kind 0, white", [&] { ASSERT_EQ(dialog->SetHeaderColor(0), 0); }, RGB(255, 255, 255), true},
      {"dark blue", [&] { dialog->GetHeader().SetColor(RGB(0, 51, 102)); }, RGB(0, 51, 102), false},
      {"dark grey", [&] { dialog->GetHeader().SetColor(RGB(64, 64, 64)); }, RGB(64, 64, 64), false},
      {"dark red", [&] { dialog->GetHeader().SetColor(RGB(128, 0, 0)); }, RGB(128, 0, 0), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.band);
    row.colour();
    EXPECT_EQ(dialog->GetHeader().Color(), row.expected);
    const QImage band = RenderHeader();
    // Reading pixels from a null image gives nothing usable, so the test stops here if the
    // rendering failed.
    ASSERT_FALSE(band.isNull());
    // Near the top right corner, where the short title does not reach, so this is the band's own
    // colour.
    EXPECT_EQ(band.pixel(band.width() - 2, 1), qRgb(GetRValue(row.expected), GetGValue(row.expected), GetBValue(row.expected)))
        << "the band keeps the caller's colour";
    const TitleInk ink = InkOf(band, row.expected);
    if (row.light) {
      EXPECT_GT(ink.black, 10) << "black letters";
      EXPECT_EQ(ink.lighter, 0) << "no letter lighter than the band";
    } else {
      // The default light blue is the hard case in this branch: it looks fairly light, yet its
      // letters must be white and none may be black.
      EXPECT_GT(ink.white, 10) << "white letters";
      EXPECT_EQ(ink.darker, 0) << "no letter darker than the band";
      EXPECT_EQ(ink.black, 0);
    }
  }
}

// The rule's edge: a band whose luma is at most 200 (the header's own light blue is 196) keeps
// the white title.
TEST(FlyoutHeaderText, WhiteUpToLuma200BlackAbove) {
  // The greys 200 and 201 stand on either side of the limit. With the usual weights 0.299, 0.587
  // and 0.114, pure green comes to about 150 and keeps white text, while yellow comes to about 226
  // and gets black.
  const struct {
    COLORREF band;
    COLORREF text;
  } rows[] = {
      {RGB(0, 0, 0), RGB(255, 255, 255)},         {RGB(200, 200, 200), RGB(255, 255, 255)},
      {RGB(201, 201, 201), RGB(0, 0, 0)},         {RGB(255, 255, 255), RGB(0, 0, 0)},
      {RGB(166, 202, 240), RGB(255, 255, 255)},   {RGB(255, 255, 224), RGB(0, 0, 0)},
      {RGB(0, 0, 255), RGB(255, 255, 255)},       {RGB(255, 0, 0), RGB(255, 255, 255)},
      {RGB(0, 255, 0), RGB(255, 255, 255)},       {RGB(255, 255, 0), RGB(0, 0, 0)},
      {RGB(0, 51, 102), RGB(255, 255, 255)},      {RGB(212, 208, 200), RGB(0, 0, 0)},
  };
  // The band is printed in hex when a row fails; a COLORREF reads as blue, green, red from the
  // left.
  for (const auto& row : rows)
    EXPECT_EQ(HeaderTextColor(row.band), row.text) << std::hex << row.band;
}

}  // namespace
}  // namespace flyout_ui_test
