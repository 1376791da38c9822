// The check box and the run options in a flyout, and the rules the grid controls share: the
// computer port range and the tree's 32-bit item ids.
#include <cwchar>
#include <iterator>

#include "flyout_fixture.h"
#include "common/services/help_strings.h"
#include "panels/flyout/flyout_tips.h"
#include "platform/testgroup/virtual_slot.h"

#include <QImage>

#include "platform/comctl/comctl.h"
#include "platform/gdi/gdi.h"
#include "platform/uitest/input.h"
#include "platform/uitest/readers.h"

namespace flyout_ui_test {
namespace {

// Reads at most 255 characters. The zeroed buffer makes a window without text, or a failed call,
// come back as an empty string.
std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  ::GetWindowTextW(window, text, 256);
  return text;
}

// Pins the result codes as well as the behaviour: 14 from Enable and Show, 11 for a null argument,
// 3 from a control that was never added to a dialog.
TEST_F(FlyoutTest, CheckBoxTextStateAndClicks) {
  boost::shared_ptr<IZNQParametricStudyFlyoutCheckBox> box;
  ASSERT_EQ(dialog->AddCheckBox(box), 0);
  auto* control = dynamic_cast<CheckBox*>(box.get());
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(box->Enable(false), 14);
  EXPECT_EQ(box->Show(false), 14);
  EXPECT_EQ(box->SetText(nullptr), 11);
  ASSERT_EQ(box->SetText(L"Keep results"), 0);
  EXPECT_EQ(TextOf(control->ButtonWindow()), L"Keep results");
  ASSERT_EQ(box->SetCheck(true), 0);
  bool checked = false;
  ASSERT_EQ(box->GetCheck(&checked), 0);
  EXPECT_EQ(box->GetCheck(nullptr), 11);
  EXPECT_TRUE(checked);
  int clicks = 0;
  FlyoutConnection c = box->ConnectClicked([&] { ++clicks; });
  // Addressed to the button's parent together with the button's id, because a button reports its
  // clicks to its parent window.
  Click(::GetParent(control->ButtonWindow()), CheckBox::kButtonId);
  EXPECT_EQ(clicks, 1);
  // The height follows the system metrics: two 3D edges, the menu check mark and a margin of 6.
  // With an edge of 2 and a check mark of 15 that is 4 + 15 + 6 = 25.
  EXPECT_EQ(control->GetHeight(),
            2 * ::GetSystemMetrics(SM_CYEDGE) + ::GetSystemMetrics(SM_CYMENUCHECK) + 6);

  // A check box made outside a dialog has no window: setting its text is refused, its height falls
  // back to the margin of 6, and connecting yields an empty connection that tests false.
  CheckBox loose;
  EXPECT_EQ(loose.SetText(L"x"), 3);
  EXPECT_EQ(loose.GetHeight(), 6);
  EXPECT_FALSE(loose.ConnectClicked([] {}));
}

// Covers two rules a caller has to know: checking one radio button does not clear another, and a
// colour set on the content overrides the one set on the button itself.
TEST_F(FlyoutTest, RadioButtonsStayApartAndTakeTheContentsColour) {
  boost::shared_ptr<IZNQParametricStudyFlyoutRadioBtn> first, second;
  boost::shared_ptr<IZNQParametricStudyFlyoutStaticBox> text;
  ASSERT_EQ(dialog->AddRadioBtn(first), 0);
  ASSERT_EQ(dialog->AddRadioBtn(second), 0);
  ASSERT_EQ(dialog->AddStaticBox(text), 0);
  ASSERT_EQ(first->SetCheck(true), 0);
  // Checking the second must leave the first alone; the first one's state is read back below.
  ASSERT_EQ(second->SetCheck(true), 0);
  bool checked = false;
  ASSERT_EQ(first->GetCheck(&checked), 0);
  EXPECT_TRUE(checked) << "two radio buttons live in two dialogs: the caller keeps them exclusive";
  auto& radio = *dynamic_cast<RadioBtn*>(first.get());
  EXPECT_EQ(radio.Background(), RGB(255, 255, 255));
  // Colour kind 2 set on the dialog reaches a button that was added earlier, so the colour is not
  // fixed when the control is made.
  ASSERT_EQ(dialog->SetBackgroundColor(2), 0);
  EXPECT_EQ(radio.Background(), RGB(255, 255, 224));
  // The call reports success although the painted background does not change, so a result of 0
  // does not mean that the colour is visible.
  ASSERT_EQ(first->SetBackgroundColor(1), 0);
  EXPECT_EQ(radio.Background(), RGB(255, 255, 224)) << "the content's colour wins";
  EXPECT_EQ(text->SetText(nullptr), 11);
  ASSERT_EQ(text->SetText(L"Goals are compared at the last iteration."), 0);
  EXPECT_EQ(TextOf(dynamic_cast<StaticBox*>(text.get())->Inner()), L"Goals are compared at the last iteration.");
}

// Base for the run options tests. It holds the options control and offers helpers that act on its
// child windows by id.
class OptionsTest : public FlyoutTest {
 protected:
  void TearDown() override {
    // Let go before the base tears down. As a member it would otherwise live until the fixture is
    // destroyed, which comes after TearDown.
    options.reset();
    FlyoutTest::TearDown();
  }
  Flyout::StudyOptions& Open(int mode) {
    // EXPECT and not ASSERT, because a function that returns a value cannot hold an ASSERT, which
    // leaves by a plain return.
    EXPECT_EQ(dialog->AddStudyOptions(options, mode), 0);
    return *dynamic_cast<Flyout::StudyOptions*>(options.get());
  }
  // The two core counts differ on purpose: the cores list runs up to the larger one, 6, and not to
  // the first one's 4 or the sum of 10.
  static znq_shared_array<VaristadComputer> Computers() {
    znq_shared_array<VaristadComputer> list;
    VaristadComputer a, b;
    a.name = L"This computer";
    a.cores = 4;
    b.name = L"node7";
    b.cores = 6;
    list.push_back(a);
    list.push_back(b);
    return list;
  }
  // IsWindowVisible also asks the parents, so a row counts as visible only while the windows
  // around it are shown too.
  bool Visible(Flyout::StudyOptions& o, int id) { return ::IsWindowVisible(o.Item(id)); }
  // Sends the parent the UDN_DELTAPOS notice an up-down control sends before it moves. A positive
  // delta lowers the field and a negative one raises it, as the tests below rely on.
  void Spin(Flyout::StudyOptions& o, int spinId, int delta) {
    NMUPDOWN change{};
    change.hdr.hwndFrom = o.Item(spinId);
    change.hdr.idFrom = static_cast<UINT_PTR>(spinId);
    change.hdr.code = UDN_DELTAPOS;
    change.iDelta = delta;
    ::SendMessageW(::GetParent(o.Item(spinId)), WM_NOTIFY, static_cast<WPARAM>(spinId),
                   reinterpret_cast<LPARAM>(&change));
  }
  boost::shared_ptr<IZNQParametricStudyFlyoutStudyOptions> options;
};

// Opens the options once per study mode and compares the rows shown, before any record has been
// set.
TEST_F(OptionsTest, RowsFollowTheStudyMode) {
  struct Row {
    int mode;
    bool iterations, final, method;
  };
  // Columns are mode, iterations row, final-project box and method row. The external optimizer has
  // none of the three, and the method row belongs to the engine mode alone among these.
  const Row rows[] = {{modeGoalOptimization, true, true, false},
                      {modeExternalOptimizer, false, false, false},
                      {modeVANTOR, true, false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    Flyout::StudyOptions& o = Open(row.mode);
    EXPECT_EQ(Visible(o, Flyout::StudyOptions::kIterations), row.iterations);
    EXPECT_EQ(Visible(o, Flyout::StudyOptions::kFinal), row.final);
    EXPECT_EQ(Visible(o, Flyout::StudyOptions::kMethod), row.method);
    // The Pareto row stays hidden at opening even in the mode that has a method; it waits for
    // method 1 to be chosen.
    EXPECT_FALSE(Visible(o, Flyout::StudyOptions::kPareto));
    EXPECT_TRUE(Visible(o, Flyout::StudyOptions::kComputer));
    // The old control goes before the next pass adds one for another mode, so each mode is judged
    // on freshly made rows.
    options.reset();
  }
}

// Every label of the options, shown or waiting for its row, holds its text on one line: the
// Pareto count's row shows with the method without its label cut.
TEST_F(OptionsTest, EveryLabelHoldsItsTextWhateverTheMode) {
  using O = Flyout::StudyOptions;
  for (const int mode : {modeGoalOptimization, modeExternalOptimizer, modeVANTOR}) {
    SCOPED_TRACE(mode);
    O& o = Open(mode);
    // Measures every label as it stands at the time of the call, so that it can run again after
    // the rows have changed. The argument names the moment in a failure message.
    auto check = [&](const char* when) {
      SCOPED_TRACE(when);
      // Hidden labels are measured as well: a window has its size whether it is shown or not, so a
      // label too narrow for its text is found before its row appears.
      for (const int id : {int(O::kIterationsLabel), int(O::kMethodLabel), int(O::kParetoLabel), int(O::kComputerLabel),
                           int(O::kCoresLabel), int(O::kReuseLabel), int(O::kSaveLabel), int(O::kFinalLabel),
                           int(O::kMonitorLabel)}) {
        HWND label = o.Item(id);
        wchar_t text[128] = {};
        ::GetWindowTextW(label, text, 128);
        HDC dc = ::GetDC(label);
        // A fresh device context holds the system font, so the label's own font is selected first;
        // otherwise the measured width would belong to other letters.
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)));
        SIZE needed{};
        ::GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), &needed);
        ::SelectObject(dc, old);
        ::ReleaseDC(label, dc);
        // A client rectangle starts at 0,0, so its right and bottom are the width and height to
        // compare with the text.
        RECT r{};
        ::GetClientRect(label, &r);
        EXPECT_GE(r.right, needed.cx) << std::wstring(text).size() << " characters of label " << id;
        EXPECT_GE(r.bottom, needed.cy) << "label " << id;
      }
    };
    check("as opened");
    // Of the three modes only this one shows the method, so only here can the Pareto row be
    // brought up and the labels measured a second time.
    if (mode == modeVANTOR) {
      StudyOptionsRecord record;
      record.OptimizationMethod = 1;
      ASSERT_EQ(options->SetOptions(Computers(), record), 0);
      ASSERT_TRUE(Visible(o, O::kPareto));
      check("with the Pareto row");
    }
    options.reset();
  }
}

// The core limit's no-limit entry and the two engine modes are UI strings 6381, 5804 and 5805.
TEST_F(OptionsTest, ChoicesReadTheirUiStrings) {
  // Every UI string now reads as # and its number, so the lists show which strings were asked for,
  // whatever the library's wording is.
  auto oldSource = services::SetUIStringSource([](unsigned id) { return L"#" + std::to_wstring(id); });
  Flyout::StudyOptions& o = Open(modeVANTOR);
  // The result is kept and checked after the next line. An ASSERT failing here would leave the
  // test with the replaced string source still in place for later tests.
  const long filled = options->SetOptions(Computers(), StudyOptionsRecord());
  services::SetUIStringSource(oldSource);
  ASSERT_EQ(filled, 0);
  // Copies a combo box's entries in list order. The texts were stored when the lists were filled,
  // so they can be read after the old string source is back.
  auto entries = [&](int id) {
    std::vector<std::wstring> texts;
    HWND combo = o.Item(id);
    const auto count = ::SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      wchar_t text[64] = {};
      ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      texts.emplace_back(text);
    }
    return texts;
  };
  // The no-limit entry comes first, then one entry per core up to 6, the larger of the two
  // computers' counts.
  EXPECT_EQ(entries(Flyout::StudyOptions::kCores),
            (std::vector<std::wstring>{L"#6381", L"1", L"2", L"3", L"4", L"5", L"6"}));
  EXPECT_EQ(entries(Flyout::StudyOptions::kMethod), (std::vector<std::wstring>{L"#5804", L"#5805"}));
}

// The Pareto row has to follow both ways of setting the method: by a record and by the user's
// choice in the list.
TEST_F(OptionsTest, EngineParetoRowFollowsTheMethod) {
  Flyout::StudyOptions& o = Open(modeVANTOR);
  StudyOptionsRecord record;
  record.OptimizationMethod = 1;
  record.ParetoCount = 12;
  ASSERT_EQ(options->SetOptions(Computers(), record), 0);
  // Method 1 from the record shows the row. Below, CB_SETCURSEL changes the choice but raises no
  // CBN_SELCHANGE, so the notification is sent by hand.
  EXPECT_TRUE(Visible(o, Flyout::StudyOptions::kPareto));
  ::SendMessageW(o.Item(Flyout::StudyOptions::kMethod), CB_SETCURSEL, 0, 0);
  ::SendMessageW(::GetParent(o.Item(Flyout::StudyOptions::kMethod)), WM_COMMAND,
                 MAKEWPARAM(Flyout::StudyOptions::kMethod, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(o.Item(Flyout::StudyOptions::kMethod)));
  EXPECT_FALSE(Visible(o, Flyout::StudyOptions::kPareto));

  ::SetWindowTextW(o.Item(Flyout::StudyOptions::kPareto), L"many");
  // The hidden Pareto field now holds a word. Reading goes on past it: the count comes back as 0
  // and the options stay valid, unlike a bad iteration count.
  StudyOptionsRecord read;
  bool valid = false;
  ASSERT_EQ(options->GetOptions(read, valid), 0);
  EXPECT_TRUE(valid) << "a Pareto count that is no number does not make the options invalid";
  EXPECT_EQ(read.ParetoCount, 0);
  EXPECT_EQ(read.OptimizationMethod, 0);
}

// Fills the rows from a record, reads them back and then tries iteration texts that cannot be
// read.
TEST_F(OptionsTest, FillingAndReadingBack) {
  Flyout::StudyOptions& o = Open(modeGoalOptimization);
  StudyOptionsRecord record;
  record.MaxIterations = 25;
  // The record names node7 but clears the flag that goes with the name, so the name must be
  // ignored when the list is filled.
  record.UseComputer = false;
  record.Computer = L"node7";
  record.UseCPULimit = true;
  record.CPULimit = 3;
  // Without saving, the final-project box is disabled, yet the check given to it in the next line
  // must survive the round trip.
  record.SaveProject = false;
  record.SaveOnlyFinalProject = true;
  ASSERT_EQ(options->SetOptions(Computers(), record), 0);
  EXPECT_EQ(::SendMessageW(o.Item(Flyout::StudyOptions::kComputer), CB_GETCURSEL, 0, 0), 0)
      << "without the named flag the first computer is chosen";
  EXPECT_EQ(::SendMessageW(o.Item(Flyout::StudyOptions::kCores), CB_GETCOUNT, 0, 0), 7) << "all, then 1 to 6";
  EXPECT_FALSE(::IsWindowEnabled(o.Item(Flyout::StudyOptions::kFinal)));
  // A second fill appends to the cores list without emptying it: 7 entries become 14. A caller
  // that refills an open control sees the doubled list.
  ASSERT_EQ(options->SetOptions(Computers(), record), 0);
  EXPECT_EQ(::SendMessageW(o.Item(Flyout::StudyOptions::kCores), CB_GETCOUNT, 0, 0), 14) << "the cores choice grows";

  StudyOptionsRecord read;
  // Set beforehand to show that GetOptions leaves a field without a row in this mode as the caller
  // had it.
  read.Recalculate = true;
  bool valid = false;
  ASSERT_EQ(options->GetOptions(read, valid), 0);
  ASSERT_TRUE(valid);
  EXPECT_EQ(read.MaxIterations, 25);
  EXPECT_TRUE(read.UseCPULimit);
  // The limit still reads 3 after the second fill, although the list now holds two entries for it.
  EXPECT_EQ(read.CPULimit, 3);
  EXPECT_FALSE(read.UseComputer);
  // Reading returns the computer chosen in the list, so the record's node7 does not come back.
  EXPECT_EQ(read.Computer, CZNQString(L"This computer"));
  EXPECT_TRUE(read.SaveOnlyFinalProject) << "a disabled box keeps its check";
  EXPECT_TRUE(read.Recalculate) << "not shown, left as it was";

  // An empty text, trailing letters, a number beyond 32 bits and a lone sign are each refused.
  for (const wchar_t* bad : {L"", L"12a", L"99999999999", L"-"}) {
    ::SetWindowTextW(o.Item(Flyout::StudyOptions::kIterations), bad);
    StudyOptionsRecord untouched;
    // A recognisable start value. The call itself returns 0, so a caller learns of the bad text
    // from the flag alone, and the record's count must stay 77.
    untouched.MaxIterations = 77;
    ASSERT_EQ(options->GetOptions(untouched, valid), 0);
    EXPECT_FALSE(valid) << platform::ToUtf8(bad);
    EXPECT_EQ(untouched.MaxIterations, 77);
  }
}

// Follows the iterations field through typing, arrows and loss of focus, then the saving boxes and
// the disabled state.
TEST_F(OptionsTest, EditsRaiseChangedAndSpinsStayAboveZero) {
  Flyout::StudyOptions& o = Open(modeGoalOptimization);
  ASSERT_EQ(options->SetOptions(Computers(), StudyOptionsRecord{}), 0);
  int changes = 0;
  FlyoutConnection c = options->ConnectChanged([&] { ++changes; });
  HWND iterations = o.Item(Flyout::StudyOptions::kIterations);
  ::SetWindowTextW(iterations, L"1");
  // Only the count so far is kept, since one SetWindowTextW may raise more than one change; the
  // later check asks just for a further one.
  const int afterTyping = changes;
  EXPECT_GE(afterTyping, 1);
  // A delta of +1 is the down arrow. The field holds 1, the lowest value the arrows give, so it
  // stays.
  Spin(o, Flyout::StudyOptions::kIterationsSpin, 1);
  EXPECT_EQ(TextOf(iterations), L"1") << "spinning down from 1 leaves 1";
  ::SetWindowTextW(iterations, L"");
  // The empty field counts as 0, so one step up gives 1.
  Spin(o, Flyout::StudyOptions::kIterationsSpin, -1);
  EXPECT_EQ(TextOf(iterations), L"1") << "spinning an empty field up writes 1";
  EXPECT_GT(changes, afterTyping);

  ::SetWindowTextW(iterations, L"x");
  ::SendMessageW(::GetParent(iterations), WM_COMMAND, MAKEWPARAM(Flyout::StudyOptions::kIterations, EN_KILLFOCUS),
                 reinterpret_cast<LPARAM>(iterations));
  // The mark was set by the loss of focus, not by typing x; the next new text takes it away
  // without another loss of focus.
  EXPECT_TRUE(o.IterationsInvalid());
  ::SetWindowTextW(iterations, L"5");
  EXPECT_FALSE(o.IterationsInvalid()) << "a new text clears the mark";

  ::SendMessageW(o.Item(Flyout::StudyOptions::kSave), BM_SETCHECK, BST_UNCHECKED, 0);
  // BM_SETCHECK changes the mark without telling the parent. The click notice makes the control
  // look at the box again and disable the one that depends on it.
  Click(::GetParent(iterations), Flyout::StudyOptions::kSave);
  EXPECT_FALSE(::IsWindowEnabled(o.Item(Flyout::StudyOptions::kFinal)));
  ASSERT_EQ(options->Enable(false), 0);
  EXPECT_FALSE(::IsWindowEnabled(o.Item(Flyout::StudyOptions::kComputer)));
  EXPECT_EQ(o.GetMinPaneWidth(), 500);
}

// Base for the two controls with a count field. Both derive from CountOptionsBase, so one Spin
// helper and one set of item ids serve both.
class CountTest : public FlyoutTest {
 protected:
  void TearDown() override {
    // Both holders are emptied before the base tears down; the one a test did not use is already
    // empty and resetting it does nothing.
    experiments.reset();
    characterization.reset();
    FlyoutTest::TearDown();
  }
  // Like the arrows above: a positive delta lowers the count.
  void Spin(CountOptionsBase& o, int delta) {
    NMUPDOWN change{};
    change.hdr.hwndFrom = o.Item(CountOptionsBase::kSpin);
    change.hdr.idFrom = CountOptionsBase::kSpin;
    change.hdr.code = UDN_DELTAPOS;
    change.iDelta = delta;
    ::SendMessageW(::GetParent(o.Item(CountOptionsBase::kSpin)), WM_NOTIFY, CountOptionsBase::kSpin,
                   reinterpret_cast<LPARAM>(&change));
  }
  boost::shared_ptr<IZNQParametricStudyFlyoutExperimentsOptions> experiments;
  boost::shared_ptr<IZNQParametricStudyFlyoutCharacterizationOptions> characterization;
};

// Separates two judgements on the count: whether the text can be read, and whether the number is
// good enough to enable the design button.
TEST_F(CountTest, CountFieldValidityAndTheDesignButton) {
  ASSERT_EQ(dialog->AddExperimentsOptions(experiments, modeDesignOfExperiments), 0);
  auto& o = *dynamic_cast<ExperimentsOptions*>(experiments.get());
  HWND count = o.Item(CountOptionsBase::kCount), design = o.Item(CountOptionsBase::kDesign);
  // SetCount takes the number by address, so a named variable is needed.
  const int five = 5;
  ASSERT_EQ(experiments->SetCount(&five), 0);
  EXPECT_TRUE(::IsWindowEnabled(design));

  ::SetWindowTextW(count, L"");
  // Starts at -1 so that the 0 read from an empty field is known to have been written by the call.
  int n = -1;
  bool valid = false;
  ASSERT_EQ(experiments->GetCount(&n, &valid), 0);
  EXPECT_TRUE(valid);
  EXPECT_EQ(n, 0) << "an empty field reads 0";
  // The reading was valid, but a count of 0 still marks the field and disables the button. Code
  // that looks at the valid flag alone would miss this.
  EXPECT_TRUE(o.CountInvalid());
  EXPECT_FALSE(::IsWindowEnabled(design));

  ::SetWindowTextW(count, L"ten");
  // A word fails in both ways: the call returns 3 and the flag is cleared.
  EXPECT_EQ(experiments->GetCount(&n, &valid), 3);
  EXPECT_FALSE(valid);

  ::SetWindowTextW(count, L"1");
  EXPECT_TRUE(::IsWindowEnabled(design));
  // Connected after the texts above were set, so the tally covers just the spin step that follows.
  int entered = 0;
  FlyoutConnection c = experiments->ConnectChanged([&] { ++entered; });
  // One step down from 1 gives 0. The iterations field of the run options would have stopped at 1.
  Spin(o, 1);
  EXPECT_EQ(TextOf(count), L"0") << "no lower bound on the arrows";
  EXPECT_FALSE(::IsWindowEnabled(design));
  EXPECT_EQ(entered, 1);

  // Nobody handles the design button: the focus goes to the count.
  ::SetWindowTextW(count, L"3");
  Click(::GetParent(design), CountOptionsBase::kDesign);
  EXPECT_EQ(::GetFocus(), count);
  bool optimizeSeen = false;
  // The handler sets the flag to tell the control that the click has been dealt with; the design
  // click above had no handler and fell back to focusing the count.
  FlyoutConnection opt = experiments->ConnectOptimizeClicked([&](bool& handled) {
    optimizeSeen = true;
    handled = true;
  });
  Click(::GetParent(design), CountOptionsBase::kOptimize);
  EXPECT_TRUE(optimizeSeen);

  // Made without a dialog: a valid count is still refused with 3 and no connection is made.
  ExperimentsOptions loose(0);
  EXPECT_EQ(loose.SetCount(&five), 3);
  EXPECT_FALSE(loose.ConnectDesignClicked([](bool&) {}));
}

// The command buttons show their pictures beside their captions and carry their tips.
TEST_F(CountTest, CommandButtonsShowTheirPicturesAndTips) {
  // Records each picture name in the order asked, which also shows that no further picture is
  // requested.
  std::vector<std::wstring> asked;
  // Hands out a 16 by 16 bitmap for whatever name is asked, so the test does not depend on the
  // picture library.
  SetFlyoutPictureLoader([&](const wchar_t* name) -> HBITMAP {
    asked.emplace_back(name);
    HDC screen = ::GetDC(nullptr);
    HBITMAP b = ::CreateCompatibleBitmap(screen, 16, 16);
    ::ReleaseDC(nullptr, screen);
    return b;
  });
  // Strings now carry their numbers, so the tips below can be compared by id. The source is put
  // back as soon as the control is made, since the tips are already stored.
  auto oldSource = services::SetUIStringSource([](unsigned id) { return L"text " + std::to_wstring(id); });
  ASSERT_EQ(dialog->AddCharacterizationOptions(characterization, modeCharacterization), 0);
  services::SetUIStringSource(oldSource);
  // The loader refers to a local list, so it has to be taken out before the test ends; the
  // pictures were fetched while the control was made.
  SetFlyoutPictureLoader({});
  auto& o = *dynamic_cast<CharacterizationOptions*>(characterization.get());
  EXPECT_EQ(asked, (std::vector<std::wstring>{L"IDB_DB_TREE_PARAMETRIC_STUDY_DESIGN_OF_EXPERIMENTS",
                                              L"IDB_DB_TREE_PARAMETRIC_STUDY_CHARACTERIZATION",
                                              L"IDB_DB_MORVANT_UNITAK"}));
  const struct {
    int id;
    const wchar_t* tip;
  } buttons[] = {{CountOptionsBase::kDesign, L"text 32448"},
                 {CountOptionsBase::kCharacterize, L"text 7145"},
                 {CountOptionsBase::kExport, L"text 7147"}};
  ASSERT_NE(o.TipWindow(), nullptr);
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.id);
    ASSERT_NE(o.IconButton(b.id), nullptr);
    EXPECT_TRUE(o.IconButton(b.id)->HasIcon());
    // The low four bits of a button's style hold its type, and the mask drops the other style bits
    // before the comparison.
    EXPECT_EQ(::GetWindowLongW(o.Item(b.id), GWL_STYLE) & 0xF, BS_OWNERDRAW) << "drawn with its picture";
    wchar_t buffer[64]{};
    // A tooltip finds a tool by its owner window and its id. Here the owner is the button's parent
    // and the id is the button's own window handle.
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = ::GetParent(o.Item(b.id));
    tool.uId = reinterpret_cast<UINT_PTR>(o.Item(b.id));
    tool.lpszText = buffer;
    ::SendMessageW(o.TipWindow(), TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(std::wstring(buffer), b.tip);
  }
}

// The design button depends on the count, while characterizing and exporting do not; after that
// the pane is made too narrow for the fields.
TEST_F(CountTest, CharacterizationButtonsAndNarrowPanes) {
  ASSERT_EQ(dialog->AddCharacterizationOptions(characterization, modeCharacterization), 0);
  auto& o = *dynamic_cast<CharacterizationOptions*>(characterization.get());
  ::SetWindowTextW(o.Item(CountOptionsBase::kCount), L"x");
  // The word x is no count, which disables this button and leaves the two below usable.
  EXPECT_FALSE(::IsWindowEnabled(o.Item(CountOptionsBase::kDesign)));
  EXPECT_TRUE(::IsWindowEnabled(o.Item(CountOptionsBase::kCharacterize)));
  EXPECT_TRUE(::IsWindowEnabled(o.Item(CountOptionsBase::kExport)));
  int built = 0, exported = 0;
  FlyoutConnection a = characterization->ConnectCharacterizeClicked([&] { ++built; });
  FlyoutConnection b = characterization->ConnectExportClicked([&] { ++exported; });
  HWND parent = ::GetParent(o.Item(CountOptionsBase::kCount));
  Click(parent, CountOptionsBase::kCharacterize);
  Click(parent, CountOptionsBase::kExport);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(exported, 1);
  // The minimum width is 300 here against 500 for the run options.
  EXPECT_EQ(o.GetMinPaneWidth(), 300);

  // A width of 30 is far below the minimum, so the fields are hidden and not laid out at useless
  // sizes.
  o.SetRect(RECT{0, 0, 30, 200});
  EXPECT_FALSE(::IsWindowVisible(o.Item(CountOptionsBase::kCount))) << "too narrow: hidden, not squeezed";
  EXPECT_FALSE(::IsWindowVisible(o.Item(CountOptionsBase::kExport)));
}

// Base for the spin edit, the combo box and the optimize properties. Each test fills just the
// holder it needs.
class FieldsTest : public FlyoutTest {
 protected:
  void TearDown() override {
    // Released before the base's teardown for the same reason as in the other fixtures: members
    // outlive TearDown.
    spin.reset();
    combo.reset();
    optimize.reset();
    FlyoutTest::TearDown();
  }
  // Takes the spin window itself and not a control, so the spin edit and the optimize properties
  // can share it. A negative delta is a step up.
  static void Delta(HWND spinWindow, int id, int delta) {
    NMUPDOWN change{};
    change.hdr.hwndFrom = spinWindow;
    change.hdr.idFrom = static_cast<UINT_PTR>(id);
    change.hdr.code = UDN_DELTAPOS;
    change.iDelta = delta;
    ::SendMessageW(::GetParent(spinWindow), WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&change));
  }
  boost::shared_ptr<IZNQParametricStudyFlyoutSpinEdit> spin;
  boost::shared_ptr<IZNQParametricStudyFlyoutComboBox> combo;
  boost::shared_ptr<IZNQParametricStudyFlyoutOptimizeProperties> optimize;
};

TEST_F(FieldsTest, ASpinEditAndTheBottomButtonsNameThemselvesWhenTheMouseRestsOnThem) {
  ASSERT_EQ(dialog->AddSpinEdit(spin), 0);
  auto& s = *dynamic_cast<SpinEdit*>(spin.get());
  ASSERT_EQ(spin->SetTooltip(L"Minimum"), 0);
  // The first button has a tooltip and the second passes null, to show which words each of them
  // displays.
  ASSERT_EQ(dialog->AddButton(1, L"IDB_DB_OK", L"Apply the values", 1), 0);
  ASSERT_EQ(dialog->AddButton(2, L"IDB_A_CANCEL", nullptr, 1), 0);
  // The hover points are worked out from the windows' places, so the layout must be done first.
  dialog->LayoutFlyout();
  ASSERT_NE(s.TipWindow(), nullptr);

  // Over the edit box, then over the picture beside it: the field's words.
  RECT edit{};
  ::GetClientRect(s.Item(SpinEdit::kEdit), &edit);
  // The mouse rests long enough for the tip to come up. Later hovers first visit the dialog's
  // corner, so that the pointer enters the field or button anew.
  ui::test::Input::Hover(ui::test::Input::At(s.Item(SpinEdit::kEdit), edit.right / 2, edit.bottom / 2), 800);
  ui::test::TipState tip = ui::test::ReadTooltip(s.TipWindow());
  EXPECT_TRUE(tip.shown);
  EXPECT_EQ(tip.text, L"Minimum");
  // A new text reaches every part of the field.
  ASSERT_EQ(spin->SetTooltip(L"Lower end"), 0);
  ui::test::Input::Hover(ui::test::Input::At(dialog->m_hWnd, 1, 1), 200);
  ui::test::Input::Hover(ui::test::Input::At(s.Item(SpinEdit::kEdit), edit.right / 2, edit.bottom / 2), 800);
  EXPECT_EQ(ui::test::ReadTooltip(s.TipWindow()).text, L"Lower end");

  // The bottom buttons: OK by its tooltip, Cancel by its caption.
  ASSERT_NE(dialog->ButtonTips(), nullptr);
  // Button 1 shows the tooltip it was given. Button 2 was given none, so its caption stands in.
  for (const auto& [id, words] : {std::pair<int, const wchar_t*>{1, L"Apply the values"}, {2, L"Cancel"}}) {
    ui::test::Input::Hover(ui::test::Input::At(dialog->m_hWnd, 1, 1), 200);
    HWND button = dialog->Button(id)->m_hWnd;
    RECT r{};
    ::GetClientRect(button, &r);
    // Real pointer input at the button's middle, since the tip window decides by itself when to
    // show.
    ui::test::Input::Hover(ui::test::Input::At(button, r.right / 2, r.bottom / 2), 800);
    tip = ui::test::ReadTooltip(dialog->ButtonTips());
    EXPECT_TRUE(tip.shown) << id;
    EXPECT_EQ(tip.text, words) << id;
  }
}

// Collects the events in one list, so that their order is checked as well as their number.
TEST_F(FieldsTest, SpinEditReportsStepsEditsAndItsInvalidMark) {
  ASSERT_EQ(dialog->AddSpinEdit(spin), 0);
  auto& s = *dynamic_cast<SpinEdit*>(spin.get());
  std::vector<std::string> seen;
  FlyoutConnection a = spin->ConnectStepUp([&] { seen.push_back("up"); });
  FlyoutConnection b = spin->ConnectStepDown([&] { seen.push_back("down"); });
  FlyoutConnection c = spin->ConnectEditFinished([&] { seen.push_back("entered"); });
  Delta(s.Item(SpinEdit::kSpin), SpinEdit::kSpin, -1);
  // A delta of 0 is reported as a step up, hence the two "up" entries before the "down".
  Delta(s.Item(SpinEdit::kSpin), SpinEdit::kSpin, 0);
  Delta(s.Item(SpinEdit::kSpin), SpinEdit::kSpin, 1);
  ::SendMessageW(::GetParent(s.Item(SpinEdit::kEdit)), WM_COMMAND, MAKEWPARAM(SpinEdit::kEdit, EN_KILLFOCUS),
                 reinterpret_cast<LPARAM>(s.Item(SpinEdit::kEdit)));
  // The loss of focus reports an edit as finished although the text was never changed.
  EXPECT_EQ(seen, (std::vector<std::string>{"up", "up", "down", "entered"}));

  EXPECT_EQ(spin->SetText(nullptr), 11);
  // The text is passed through as it is, unit included; the control does not turn it into a
  // number.
  ASSERT_EQ(spin->SetText(L"2.5 mm"), 0);
  CZNQString text;
  ASSERT_EQ(spin->GetText(text), 0);
  EXPECT_EQ(text, CZNQString(L"2.5 mm"));
  // The mark is set by the caller, who judges the text, and is dropped as soon as the text
  // changes.
  ASSERT_EQ(spin->MarkInvalid(), 0);
  EXPECT_TRUE(s.Invalid());
  ::SetWindowTextW(s.Item(SpinEdit::kEdit), L"3 mm");
  EXPECT_FALSE(s.Invalid()) << "a new text clears the mark";

  ASSERT_EQ(spin->ShowFxButton(true), 0);
  // Locking disables the edit and its arrows but not the f(x) button, which was shown just before.
  ASSERT_EQ(spin->SetLocked(true), 0);
  EXPECT_FALSE(::IsWindowEnabled(s.Item(SpinEdit::kEdit)));
  EXPECT_FALSE(::IsWindowEnabled(s.Item(SpinEdit::kSpin)));
  EXPECT_TRUE(::IsWindowEnabled(s.Item(SpinEdit::kFx))) << "f(x) stays usable on a locked field";
  EXPECT_EQ(s.GetHeight(), RowHeight() + 6);

  // Without a window even Enable answers 3, where an unsupported Enable on other controls answers
  // 14.
  SpinEdit loose;
  EXPECT_EQ(loose.SetText(L"1"), 3);
  EXPECT_EQ(loose.Enable(true), 3);
  EXPECT_FALSE(loose.ConnectStepUp([] {}));
}

// Covers filling, choosing, the tip and emptying, together with what the getters answer on an
// empty list.
TEST_F(FieldsTest, ComboBoxItemsAndSelection) {
  ASSERT_EQ(dialog->AddComboBox(combo), 0);
  auto& box = *dynamic_cast<ComboBox*>(combo.get());
  znq_shared_array<CZNQString> items;
  for (const wchar_t* t : {L"No bounds", L"Lower bound", L"Upper bound"}) items.push_back(CZNQString(t));
  ASSERT_EQ(combo->SetItems(items), 0);
  ASSERT_EQ(combo->SetCurSel(2), 0);
  int selected = -1;
  ASSERT_EQ(combo->GetCurSel(selected), 0);
  EXPECT_EQ(selected, 2);
  int changes = 0;
  // Choosing by message does not notify the parent, so CBN_SELCHANGE is sent by hand to stand for
  // the user's choice.
  FlyoutConnection c = combo->ConnectSelectionChanged([&] { ++changes; });
  ::SendMessageW(::GetParent(box.List()), WM_COMMAND, MAKEWPARAM(ComboBox::kList, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(box.List()));
  EXPECT_EQ(changes, 1);
  // The same three items again leave 3 entries and not 6, unlike the cores list of the run
  // options.
  ASSERT_EQ(combo->SetItems(items), 0);
  EXPECT_EQ(::SendMessageW(box.List(), CB_GETCOUNT, 0, 0), 3) << "items replace the old ones";

  // Box 41300; Enable is not offered; the text is the chosen entry's.
  EXPECT_EQ(::GetDlgCtrlID(box.List()), 41300);
  EXPECT_EQ(combo->Enable(false), 14);
  EXPECT_TRUE(::IsWindowEnabled(box.List()));
  ASSERT_EQ(combo->SetCurSel(1), 0);
  CZNQString text;
  ASSERT_EQ(combo->GetText(text), 0);
  EXPECT_EQ(text.str(), L"Lower bound");
  // The row's height follows the combo box as it really came out, plus the margin of 6, so a
  // larger font gives a taller row.
  RECT field{};
  ::GetWindowRect(box.List(), &field);
  EXPECT_EQ(box.GetHeight(), field.bottom - field.top + 6);

  // A tip over the pane and the box; an empty text takes it away, a new one brings it back.
  EXPECT_EQ(combo->SetTooltip(nullptr), 11);
  ASSERT_EQ(combo->SetTooltip(L"The bound kind"), 0);
  ASSERT_NE(box.TipWindow(), nullptr);
  // The tip is registered twice, for the list and for the pane around it, so both places must
  // answer with the text.
  EXPECT_EQ(FlyoutTipText(box.TipWindow(), box.Pane(), box.List()), L"The bound kind");
  EXPECT_EQ(FlyoutTipText(box.TipWindow(), box.Pane(), box.Pane()), L"The bound kind");
  ASSERT_EQ(combo->SetTooltip(L""), 0);
  EXPECT_EQ(box.TipWindow(), nullptr);
  ASSERT_EQ(combo->SetTooltip(L"Again"), 0);
  EXPECT_EQ(FlyoutTipText(box.TipWindow(), box.Pane(), box.List()), L"Again");

  // After emptying, the getters still succeed: the selection reads -1 and the text is empty, with
  // no error for the caller to handle.
  ASSERT_EQ(combo->ResetContent(), 0);
  EXPECT_EQ(::SendMessageW(box.List(), CB_GETCOUNT, 0, 0), 0);
  ASSERT_EQ(combo->GetCurSel(selected), 0);
  EXPECT_EQ(selected, -1);
  ASSERT_EQ(combo->GetText(text), 0);
  EXPECT_TRUE(text.str().empty());
}

// Callers built against these interfaces reach an operation by its position in the table of
// virtual functions. Moving or inserting a declaration would send their calls to another
// operation, which these lists are meant to catch.
TEST(SingleRowInterfaces, OperationsHoldTheirSlots) {
  using tarnwell_test::VirtualSlot;
  using R = IZNQParametricStudyFlyoutRadioBtn;
  const int radio[] = {VirtualSlot(&R::Enable),   VirtualSlot(&R::Show),           VirtualSlot(&R::SetText),
                       VirtualSlot(&R::SetCheck), VirtualSlot(&R::GetCheck),       VirtualSlot(&R::ConnectClicked),
                       VirtualSlot(&R::SetBackgroundColor)};
  // The index in the list is the expected slot: SetCheck stands fourth and must report slot 3.
  for (int i = 0; i < static_cast<int>(std::size(radio)); ++i) EXPECT_EQ(radio[i], i) << "radio operation " << i;
  using C = IZNQParametricStudyFlyoutCheckBox;
  const int check[] = {VirtualSlot(&C::Enable),   VirtualSlot(&C::Show),     VirtualSlot(&C::SetText),
                       VirtualSlot(&C::SetCheck), VirtualSlot(&C::GetCheck), VirtualSlot(&C::ConnectClicked)};
  for (int i = 0; i < static_cast<int>(std::size(check)); ++i) EXPECT_EQ(check[i], i) << "check operation " << i;
  using S = IZNQParametricStudyFlyoutStaticBox;
  const int text[] = {VirtualSlot(&S::Enable), VirtualSlot(&S::Show), VirtualSlot(&S::SetText),
                      VirtualSlot(&S::SetBackgroundColor)};
  for (int i = 0; i < static_cast<int>(std::size(text)); ++i) EXPECT_EQ(text[i], i) << "static operation " << i;
  using E = IZNQParametricStudyFlyoutSpinEdit;
  // The spin edit has thirteen operations, with its four Connect functions at the end, in slots 9
  // to 12.
  const int spin[] = {VirtualSlot(&E::Enable),           VirtualSlot(&E::Show),          VirtualSlot(&E::SetIcon),
                      VirtualSlot(&E::SetText),          VirtualSlot(&E::GetText),       VirtualSlot(&E::MarkInvalid),
                      VirtualSlot(&E::ShowFxButton),     VirtualSlot(&E::SetLocked),     VirtualSlot(&E::SetTooltip),
                      VirtualSlot(&E::ConnectEditFinished), VirtualSlot(&E::ConnectStepUp), VirtualSlot(&E::ConnectStepDown),
                      VirtualSlot(&E::ConnectFxClicked)};
  for (int i = 0; i < static_cast<int>(std::size(spin)); ++i) EXPECT_EQ(spin[i], i) << "spin operation " << i;
}

// The same check for the combo box: ResetContent, for instance, must stay in slot 7, ahead of
// ConnectSelectionChanged in slot 8.
TEST(ComboBoxInterface, OperationsHoldTheirSlots) {
  using I = IZNQParametricStudyFlyoutComboBox;
  using tarnwell_test::VirtualSlot;
  const int order[] = {VirtualSlot(&I::Enable),  VirtualSlot(&I::Show),       VirtualSlot(&I::SetItems),
                       VirtualSlot(&I::SetCurSel), VirtualSlot(&I::GetCurSel), VirtualSlot(&I::GetText),
                       VirtualSlot(&I::SetTooltip), VirtualSlot(&I::ResetContent),
                       VirtualSlot(&I::ConnectSelectionChanged)};
  for (int i = 0; i < static_cast<int>(std::size(order)); ++i) EXPECT_EQ(order[i], i) << "operation " << i;
}

// Follows the chosen option and the factor through the interface, the arrows, the focus and a real
// click.
TEST_F(FieldsTest, OptimizePropertiesKindAndFactor) {
  ASSERT_EQ(dialog->AddOptimizeProperties(optimize), 0);
  auto& o = *dynamic_cast<COptimizeProperties*>(optimize.get());
  // The three labels read strings 41711 to 41713 of the UI library.
  for (int id : {41711, 41712, 41713}) {
    // The numbers serve both as string ids and as the labels' control ids. The emptiness check
    // comes first because a missing string would otherwise equal an empty label.
    EXPECT_FALSE(services::LoadUIString(static_cast<unsigned>(id)).empty()) << id;
    EXPECT_EQ(TextOf(o.Item(id)), services::LoadUIString(static_cast<unsigned>(id))) << id;
  }
  // A start value that is no option, so that a refused GetMode can be seen to leave the argument
  // alone.
  int kind = 7;
  EXPECT_EQ(optimize->GetMode(kind), 3) << "no option chosen yet";
  EXPECT_EQ(kind, 7);
  ASSERT_EQ(optimize->SetMode(0), 0);
  // The factor is of no use with option 0, so its field is disabled; option 2 enables it again
  // below.
  EXPECT_FALSE(::IsWindowEnabled(o.Item(COptimizeProperties::kFactor)));
  ASSERT_EQ(optimize->GetMode(kind), 0);
  EXPECT_EQ(kind, 0);
  ::SendMessageW(o.Item(COptimizeProperties::kFirst), BM_SETCHECK, BST_UNCHECKED, 0);
  ASSERT_EQ(optimize->SetMode(2), 0);
  EXPECT_TRUE(::IsWindowEnabled(o.Item(COptimizeProperties::kFactor)));

  // Enable does nothing once the control is made: the factor follows the chosen option alone.
  EXPECT_EQ(optimize->Enable(false), 0);
  EXPECT_TRUE(::IsWindowEnabled(o.Item(COptimizeProperties::kFactor)));
  ::SetWindowTextW(o.Item(COptimizeProperties::kFactor), L"1,25");
  double factor = 0;
  ASSERT_EQ(optimize->GetValue(factor), 0);
  EXPECT_DOUBLE_EQ(factor, 1.25) << "a comma reads as the decimal point";
  ::SetWindowTextW(o.Item(COptimizeProperties::kFactor), L"abc");
  ASSERT_EQ(optimize->GetValue(factor), 0);
  // A text that is no number still reads with result 0 and gives the factor 0, so the caller gets
  // no error to tell the two apart.
  EXPECT_DOUBLE_EQ(factor, 0);
  ASSERT_EQ(optimize->SetValue(2), 0);
  // Connected after SetValue, so only the arrow steps and the later click are counted.
  int changes = 0;
  FlyoutConnection c = optimize->ConnectChanged([&] { ++changes; });
  // A step up from the upper limit leaves 2.00, but it still raises changed: the count below is 2
  // after this step and the next.
  Delta(o.Item(COptimizeProperties::kSpin), COptimizeProperties::kSpin, -1);
  EXPECT_EQ(TextOf(o.Item(COptimizeProperties::kFactor)), L"2.00") << "the factor stays within 1 to 2";
  // One step is 0.01 and the text keeps two decimals, so 2.00 goes to 1.99.
  Delta(o.Item(COptimizeProperties::kSpin), COptimizeProperties::kSpin, 1);
  EXPECT_EQ(TextOf(o.Item(COptimizeProperties::kFactor)), L"1.99");
  EXPECT_EQ(changes, 2);

  // The factor edit losing the focus tells nothing: the typed value is read when asked.
  ::SetFocus(o.Item(COptimizeProperties::kFactor));
  ::SetFocus(o.Item(COptimizeProperties::kFirst));
  // Handles the messages the focus change may have queued, so that a late event would still be
  // counted by the next check.
  ui::test::Pump();
  EXPECT_EQ(changes, 2);
  // A click on the first option: changed first, then the factor and its picture go grey.
  ui::test::Input::Click(ui::test::Input::At(o.Item(COptimizeProperties::kFirst), 3, 3));
  ui::test::Pump();
  EXPECT_EQ(changes, 3);
  // Looping over the three ids makes sure the warning picture and the arrows are disabled along
  // with the edit.
  for (int id : {int(COptimizeProperties::kPicture), int(COptimizeProperties::kFactor), int(COptimizeProperties::kSpin)})
    EXPECT_FALSE(::IsWindowEnabled(o.Item(id))) << id;
  EXPECT_EQ(optimize->Unsupported6(), 14);
  EXPECT_EQ(optimize->Unsupported7(), 14);
}

// Recomputes the layout from measured sizes, so the test holds for other fonts and picture sizes
// than those at hand.
TEST_F(FieldsTest, OptimizePropertiesLabelsPictureAndLayout) {
  ASSERT_EQ(dialog->AddOptimizeProperties(optimize), 0);
  auto& o = *dynamic_cast<COptimizeProperties*>(optimize.get());
  dialog->LayoutFlyout();
  int lw = 0, lh = 0;
  for (int id : {int(COptimizeProperties::kFirstLabel), int(COptimizeProperties::kSecondLabel),
                 int(COptimizeProperties::kThirdLabel)}) {
    HWND label = o.Item(id);
    ASSERT_NE(label, nullptr) << id;
    EXPECT_FALSE(TextOf(label).empty()) << id;
    wchar_t cls[32]{};
    ::GetClassNameW(label, cls, 32);
    EXPECT_EQ(std::wstring(cls), std::wstring(WC_STATICW)) << id;
    // The widest of the three texts sets the width of every label, so the labels line up as one
    // column.
    lw = std::max(lw, MeasureFlyoutText(label, TextOf(label).c_str()));
  }
  const RECT first = PlaceOf(o.Item(COptimizeProperties::kFirstLabel));
  lh = first.bottom - first.top;
  const SIZE image = FlyoutImageSize();
  const RECT edit = PlaceOf(o.Item(COptimizeProperties::kFactor));
  const int eh = edit.bottom - edit.top;
  // With a label height of 13 and an edit height of 20 this is 39 + 20 + 122 = 181.
  EXPECT_EQ(o.GetHeight(), 3 * lh + eh + 122);
  // Each row starts one label height and 16 below the one before: with a height of 13 the tops are
  // 13, 42 and 71.
  const int tops[] = {lh, 2 * lh + 16, 3 * lh + 32};
  const int radios[] = {COptimizeProperties::kFirst, COptimizeProperties::kSecond, COptimizeProperties::kThird};
  const int labels[] = {COptimizeProperties::kFirstLabel, COptimizeProperties::kSecondLabel,
                        COptimizeProperties::kThirdLabel};
  for (int i = 0; i < 3; ++i) {
    const RECT radio = PlaceOf(o.Item(radios[i])), label = PlaceOf(o.Item(labels[i]));
    EXPECT_EQ(radio.left, 4);
    EXPECT_EQ(radio.top, tops[i]);
    EXPECT_EQ(radio.right - radio.left, image.cx);
    EXPECT_EQ(radio.bottom - radio.top, image.cy);
    // The labels start 16 to the right of the radio button's picture; the factor edit further down
    // uses the same left edge.
    EXPECT_EQ(label.left, image.cx + 16);
    EXPECT_EQ(label.top, tops[i]);
    EXPECT_EQ(label.right - label.left, lw);
  }
  const RECT picture = PlaceOf(o.Item(COptimizeProperties::kPicture));
  EXPECT_EQ(picture.left, 0);
  // With a label height of 13 the picture and the edit start at 52 + 64 = 116, below the third
  // row's top of 71.
  EXPECT_EQ(picture.top, 4 * lh + 64);
  EXPECT_EQ(edit.left, image.cx + 16);
  EXPECT_EQ(edit.top, 4 * lh + 64);
  // The warning picture may be absent where its library cannot be loaded; its window is checked
  // only when there is one.
  if (o.WarningPicture()) {
    EXPECT_TRUE(::IsWindowVisible(o.Item(COptimizeProperties::kPicture)));
    EXPECT_EQ(reinterpret_cast<HBITMAP>(::SendMessageW(o.Item(COptimizeProperties::kPicture), STM_GETIMAGE, IMAGE_BITMAP, 0)),
              o.WarningPicture());
  }
}

// The two operations that answer 14 still need their places: they fill slots 6 and 7 and so keep
// ConnectChanged in slot 8.
TEST(OptimizePropertiesInterface, OperationsHoldTheirSlots) {
  using I = IZNQParametricStudyFlyoutOptimizeProperties;
  using tarnwell_test::VirtualSlot;
  const int order[] = {VirtualSlot(&I::Enable),       VirtualSlot(&I::Show),     VirtualSlot(&I::SetMode),
                       VirtualSlot(&I::GetMode),      VirtualSlot(&I::GetValue), VirtualSlot(&I::SetValue),
                       VirtualSlot(&I::Unsupported6), VirtualSlot(&I::Unsupported7),
                       VirtualSlot(&I::ConnectChanged)};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(order[i], i) << "operation " << i;
}

// Base for the selection box tests. It holds two boxes, since making one active takes the activity
// from the other.
class BoxesTest : public FlyoutTest {
 protected:
  void TearDown() override {
    first.reset();
    second.reset();
    FlyoutTest::TearDown();
  }
  /// The colour painted at a point of a window.
  static COLORREF Pixel(HWND window, int x, int y) {
    // Draws the whole window into an image on each call, so the colour read is what is painted now
    // and not a value the control remembers.
    const QImage image = gdi::RenderWindow(window);
    const QRgb c = image.pixel(x, y);
    // Qt and GDI keep red and blue in opposite places, so the colour is rebuilt channel by
    // channel.
    return RGB(qRed(c), qGreen(c), qBlue(c));
  }
  boost::shared_ptr<IZNQParametricStudyFlyoutSelectionBox> first, second;
};

// Follows the order of the items, the activity shared between two boxes, the colours and the
// removal of an item.
TEST_F(BoxesTest, ItemsAreSortedAndTheActiveBoxIsBlue) {
  ASSERT_EQ(dialog->AddSelectionBox(first, 0), 0);
  ASSERT_EQ(dialog->AddSelectionBox(second, 1), 0);
  int b = 0, a = 0, c = 0;
  // Added as b, a, c: the ids rise in the order of adding while the list is sorted, so a row
  // number cannot be worked out from an id.
  ASSERT_EQ(first->AddItem(L"b", &b), 0);
  ASSERT_EQ(first->AddItem(L"a", &a), 0);
  ASSERT_EQ(first->AddItem(L"c", &c), 0);
  EXPECT_EQ(first->AddItem(nullptr, &c), 11);
  EXPECT_LT(b, a);
  znq_shared_array<int> ids;
  ASSERT_EQ(first->GetItems(ids), 0);
  EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), (std::vector<int>{a, b, c})) << "in list order";

  auto& one = *dynamic_cast<SelectionBox*>(first.get());
  auto& two = *dynamic_cast<SelectionBox*>(second.get());
  int activated = 0;
  FlyoutConnection conn = two.ConnectActivated([&] { ++activated; });
  ASSERT_EQ(first->Activate(false), 0);
  // The colours are checked twice, as the control reports them and as they are painted, because a
  // missing repaint would show only in the second.
  EXPECT_EQ(one.BandColor(), SelectionBox::kActiveBand);
  EXPECT_EQ(one.ListColor(), SelectionBox::kActiveList);
  EXPECT_EQ(Pixel(::GetParent(one.List()), 1, 1), SelectionBox::kActiveBand) << "the band as painted";
  // Activating the second box raises its event once and takes the first box back to the plain
  // colours; the repeated call below changes nothing.
  ASSERT_EQ(second->Activate(true), 0);
  EXPECT_EQ(activated, 1);
  ASSERT_EQ(second->Activate(true), 0);
  EXPECT_EQ(activated, 1) << "an active box fires nothing";
  EXPECT_FALSE(one.IsActive());
  EXPECT_EQ(one.ListColor(), ::GetSysColor(COLOR_WINDOW));
  EXPECT_NE(Pixel(::GetParent(one.List()), 1, 1), SelectionBox::kActiveBand);
  ASSERT_EQ(first->Enable(false), 0);
  EXPECT_EQ(one.ListColor(), ::GetSysColor(COLOR_BTNFACE)) << "a disabled box whatever its state";

  int removed = 0;
  FlyoutConnection r = first->ConnectItemsRemoved([&] { ++removed; });
  // With no current item the call must do nothing and raise no event.
  one.RemoveCurrent();
  EXPECT_EQ(removed, 0) << "no current item: nothing goes";
  ::SendMessageW(one.List(), LB_SETCURSEL, 1, 0);
  // Row 1 was made current just above, which is b in the sorted list, so a and c remain.
  one.RemoveCurrent();
  EXPECT_EQ(removed, 1);
  ASSERT_EQ(first->GetItems(ids), 0);
  EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), (std::vector<int>{a, c}));
}

// A picture of one colour, as the loader hands the bitmap library's pictures out.
HBITMAP FilledPicture(int size, COLORREF colour) {
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  // Made from the screen's context and not the memory one: a new memory context holds a
  // one-colour-bit bitmap and would give a monochrome picture.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, size, size);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  HBRUSH brush = ::CreateSolidBrush(colour);
  const RECT all{0, 0, size, size};
  ::FillRect(memory, &all, brush);
  ::DeleteObject(brush);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  // Already selected out of the memory context, which could not be deleted cleanly otherwise.
  // Whoever receives the bitmap has to delete it.
  return bitmap;
}

TEST_F(BoxesTest, APictureAndACaptionHeadTheBoxAboveItsList) {
  std::vector<std::wstring> asked;
  constexpr COLORREF kRed = RGB(200, 0, 0);
  // Knows a single name and answers null for the others, so one loader serves both the found and
  // the missing picture.
  SetFlyoutPictureLoader([&](const wchar_t* name) -> HBITMAP {
    asked.emplace_back(name);
    return std::wstring(name) == L"IDB_PM_FAN_INLET" ? FilledPicture(20, kRed) : nullptr;
  });
  ASSERT_EQ(dialog->AddSelectionBox(first, 0), 0);
  ASSERT_EQ(dialog->AddSelectionBox(second, 0), 0);
  auto& one = *dynamic_cast<SelectionBox*>(first.get());
  auto& two = *dynamic_cast<SelectionBox*>(second.get());
  dialog->LayoutFlyout();
  // Taken before there is a header, to measure later how far the header moves the list and
  // enlarges the box.
  const int plainHeight = one.GetHeight();
  const RECT plainList = PlaceOf(one.List());
  EXPECT_EQ(one.HeaderRect().bottom, 0) << "a box without either keeps no header line";

  // Pictures by flyout picture kind; a kind without a picture name is refused.
  struct PictureCase {
    int kind;
    long result;
    const wchar_t* name;  // the name asked of the library; null: none asked
  };
  // Kind 13 has a name but no picture and gives 3. Kinds -1, 23 and 26 have no name and give 11
  // before the library is asked. Kind 12 comes last because the box must keep its picture for the
  // checks that follow.
  const PictureCase pictures[] = {{13, 3, L"IDB_PM_FAN_OUTLET"}, {-1, 11, nullptr}, {23, 11, nullptr},
                                  {26, 11, nullptr},            {12, 0, L"IDB_PM_FAN_INLET"}};
  for (const auto& c : pictures) {
    // Emptied for each case, so the comparison shows exactly what this one call asked for.
    asked.clear();
    EXPECT_EQ(one.SetPicture(c.kind), c.result) << c.kind;
    EXPECT_EQ(asked, c.name ? std::vector<std::wstring>{c.name} : std::vector<std::wstring>{}) << c.kind;
  }
  EXPECT_TRUE(one.HasPicture());
  EXPECT_EQ(one.SetCaption(nullptr), 11);
  ASSERT_EQ(one.SetCaption(L"Inner face"), 0);
  EXPECT_EQ(one.Caption(), L"Inner face");
  dialog->LayoutFlyout();

  // The header line takes the picture's height at least, and the list moves below it.
  const RECT header = one.HeaderRect();
  // The header is the larger of picture and text height plus 4, so with a 20 high picture it is at
  // least 24.
  EXPECT_GE(header.bottom - header.top, 20);
  // The header's height is added on top of the old one and not taken from the list, whose own
  // height is checked below.
  EXPECT_EQ(one.GetHeight(), plainHeight + (header.bottom - header.top));
  const RECT list = PlaceOf(one.List());
  EXPECT_GE(list.top, header.bottom);
  EXPECT_EQ(list.bottom - list.top, plainList.bottom - plainList.top) << "the list keeps its height";
  const RECT picture = one.PictureRect(), caption = one.CaptionRect();
  EXPECT_EQ(picture.right - picture.left, 20);
  // The caption starts 4 to the right of the picture, so the two cannot overlap.
  EXPECT_GE(caption.left, picture.right);
  EXPECT_GE(caption.right - caption.left, MeasureFlyoutText(one.List(), L"Inner face"))
      << "the whole caption fits";

  // As painted: the picture at its place, dark caption letters beside it.
  HWND band = ::GetParent(one.List());
  const QImage image = gdi::RenderWindow(band);
  // White is the colour left out when the picture is drawn, so the red of the middle must arrive
  // unchanged.
  const QRgb centre = image.pixel((picture.left + picture.right) / 2, (picture.top + picture.bottom) / 2);
  EXPECT_EQ(RGB(qRed(centre), qGreen(centre), qBlue(centre)), kRed);
  int dark = 0;
  // Searches the caption's rectangle alone: the picture's red has a grey value of 68, below the
  // limit of 80, and would be counted as letters.
  for (int y = caption.top; y < caption.bottom; ++y)
    for (int x = caption.left; x < caption.right; ++x)
      if (qGray(image.pixel(x, y)) < 80) ++dark;
  EXPECT_GT(dark, 10) << "the caption is drawn";

  // The other box keeps its plain look: no header, its list at the band's top.
  EXPECT_EQ(two.HeaderRect().bottom, 0);
  // Without a header the list starts right below the band's margin of 3.
  EXPECT_EQ(PlaceOf(two.List()).top, 3);
  // A picture the library lacks leaves the caption alone in the line.
  EXPECT_EQ(one.SetPicture(13), 3);
  // A picture that does not load still replaces the old one: the former is dropped, and the
  // caption moves to the header's left edge.
  EXPECT_FALSE(one.HasPicture());
  EXPECT_EQ(one.CaptionRect().left, one.HeaderRect().left);
}

// Uses the default loader with real pictures, which the made-up bitmaps of the other tests do not
// cover.
TEST_F(BoxesTest, TheBitmapLibrarysPictureIsDrawnInTheHeader) {
  SetFlyoutPictureLoader({});
  ASSERT_EQ(dialog->AddSelectionBox(first, 0), 0);
  auto& one = *dynamic_cast<SelectionBox*>(first.get());
  // Skips where the picture library cannot be loaded, since that says nothing about the drawing.
  if (one.SetPicture(12) != 0) GTEST_SKIP() << "the bitmap library is not at hand";
  dialog->LayoutFlyout();
  // The library's pictures are 24-bit: the box shows them all the same, over its band.
  const RECT at = one.PictureRect();
  const QImage image = gdi::RenderWindow(::GetParent(one.List()));
  // White parts of the picture show the band, so a pixel counts as drawn when it differs from the
  // band's colour.
  const COLORREF band = one.BandColor();
  int drawn = 0;
  for (int y = at.top; y < at.bottom; ++y)
    for (int x = at.left; x < at.right; ++x) {
      const QRgb c = image.pixel(x, y);
      if (RGB(qRed(c), qGreen(c), qBlue(c)) != band) ++drawn;
    }
  // More than half of the picture's area must differ: for 16 by 16 that is more than 128 of the
  // 256 pixels.
  EXPECT_GT(drawn, (at.right - at.left) * (at.bottom - at.top) / 2);
}

// Twenty operations are held here; SetPicture and SetCaption stand last, in slots 18 and 19.
TEST(SelectionBoxInterface, OperationsHoldTheirSlots) {
  using I = IZNQParametricStudyFlyoutSelectionBox;
  using tarnwell_test::VirtualSlot;
  const int order[] = {VirtualSlot(&I::Enable),       VirtualSlot(&I::Show),
                       VirtualSlot(&I::ResetContent), VirtualSlot(&I::AddItem),
                       VirtualSlot(&I::GetItems),     VirtualSlot(&I::ConnectItemsRemoved),
                       VirtualSlot(&I::Activate),     VirtualSlot(&I::IsActive),
                       VirtualSlot(&I::GetActive),    VirtualSlot(&I::ConnectActivated),
                       VirtualSlot(&I::ConnectSelectionChanged), VirtualSlot(&I::GetSelected),
                       VirtualSlot(&I::ClearSelection), VirtualSlot(&I::GetCount),
                       VirtualSlot(&I::SetIcon),      VirtualSlot(&I::SetTooltip),
                       VirtualSlot(&I::Deactivate),   VirtualSlot(&I::ConnectContextCommand),
                       VirtualSlot(&I::SetPicture),   VirtualSlot(&I::SetCaption)};
  for (int i = 0; i < static_cast<int>(std::size(order)); ++i) EXPECT_EQ(order[i], i) << "operation " << i;
}

// The icon is separate from the header picture: it takes room beside the list and not above it.
// The test then goes through the rest of the interface.
TEST_F(BoxesTest, TheIconStandsLeftOfTheListAndTheTipCoversBoxAndList) {
  constexpr COLORREF kGreen = RGB(0, 160, 0);
  std::vector<std::wstring> asked;
  SetFlyoutPictureLoader([&](const wchar_t* name) -> HBITMAP {
    asked.emplace_back(name);
    return std::wstring(name) == L"IDB_PM_FAN_INLET" ? FilledPicture(16, kGreen) : nullptr;
  });
  boost::shared_ptr<IZNQParametricStudyFlyoutSelectionBox> unadmitted;
  ASSERT_EQ(dialog->AddSelectionBox(first, 1), 0);
  auto& one = *dynamic_cast<SelectionBox*>(first.get());
  dialog->LayoutFlyout();
  const RECT plain = PlaceOf(one.List());
  EXPECT_EQ(plain.left, 3) << "p = g = 0";

  // A picture that cannot be loaded gives 11 here, where SetPicture answers 3 for the same kind.
  EXPECT_EQ(first->SetIcon(13), 11) << "a picture that does not load";
  EXPECT_FALSE(one.HasIcon());
  ASSERT_EQ(first->SetIcon(12), 0);
  EXPECT_EQ(asked.back(), L"IDB_PM_FAN_INLET");
  dialog->LayoutFlyout();
  const RECT list = PlaceOf(one.List());
  // Picture width 16, gap 2 and margin 3 put the list's left edge at 21.
  EXPECT_EQ(list.left, 16 + 2 + 3) << "the list starts at p + g + 3";
  // The list gives up the 18 taken by picture and gap, so its right edge stays where it was.
  EXPECT_EQ(list.right - list.left, (plain.right - plain.left) - 16 - 2);
  const RECT icon = one.IconRect();
  EXPECT_EQ(icon.left, 0);
  EXPECT_EQ(icon.top, 0);
  const QImage image = gdi::RenderWindow(::GetParent(one.List()));
  const QRgb c = image.pixel(8, 8);
  EXPECT_EQ(RGB(qRed(c), qGreen(c), qBlue(c)), kGreen) << "the picture at the top-left corner";
  // The point at x = 19 lies past the picture and the gap but before the list at 21, so it must
  // show the band.
  const QRgb b = image.pixel(16 + 2 + 1, 1);
  EXPECT_EQ(RGB(qRed(b), qGreen(b), qBlue(b)), one.BandColor()) << "the band right of the picture";

  EXPECT_EQ(first->SetTooltip(nullptr), 11);
  ASSERT_EQ(first->SetTooltip(L"Faces of the inlet"), 0);
  ASSERT_NE(one.TipWindow(), nullptr);
  EXPECT_EQ(::SendMessageW(one.TipWindow(), TTM_GETTOOLCOUNT, 0, 0), 2) << "the box and its list";

  // Count, selection and activity through the interface.
  int bId = 0, aId = 0, count = -1;
  ASSERT_EQ(first->AddItem(L"b", &bId), 0);
  ASSERT_EQ(first->AddItem(L"a", &aId), 0);
  ASSERT_EQ(first->GetCount(&count), 0);
  EXPECT_EQ(count, 2);
  znq_shared_array<int> selected;
  ASSERT_EQ(first->GetSelected(selected), 0);
  // Adding items selects none of them. LB_SETSEL below works on a multiple-selection list, while
  // the earlier test used LB_SETCURSEL, which is for single selection.
  EXPECT_EQ(selected.size(), 0u);
  ::SendMessageW(one.List(), LB_SETSEL, TRUE, 1);
  ::SendMessageW(one.List(), LB_SETCARETINDEX, 1, 0);
  ASSERT_EQ(first->GetSelected(selected), 0);
  ASSERT_EQ(selected.size(), 1u);
  // Row 1 is selected, and the answer is the item's id and not its row.
  EXPECT_EQ(selected[0], bId) << "b sorts second";
  ASSERT_EQ(first->ClearSelection(), 0);
  EXPECT_EQ(::SendMessageW(one.List(), LB_GETSELCOUNT, 0, 0), 0);
  // Starts as true so that the false of an inactive box is known to have been written.
  bool active = true;
  ASSERT_EQ(first->GetActive(&active), 0);
  EXPECT_FALSE(active);
  ASSERT_EQ(first->Activate(false), 0);
  EXPECT_TRUE(first->IsActive());
  ASSERT_EQ(first->Deactivate(), 0);
  EXPECT_FALSE(first->IsActive());
  ASSERT_EQ(first->ResetContent(), 0);
  ASSERT_EQ(first->GetCount(&count), 0);
  EXPECT_EQ(count, 0);
}

// Tries both ends of the range and the texts just outside it, along with signs and trailing
// letters.
TEST(ComputerPort, OnlyPortsOfTheTcpRangeAreTaken) {
  const std::pair<const wchar_t*, int> good[] = {{L"1", 1}, {L"30951", 30951}, {L"65535", 65535}, {L"+80", 80}};
  for (const auto& [text, port] : good) {
    int read = 0;
    EXPECT_TRUE(ParseComputerPort(text, read)) << platform::ToUtf8(text);
    EXPECT_EQ(read, port);
  }
  // The last text is 2^32 + 81: cut to 32 bits it would pass as port 81, so the range has to be
  // checked before the value is narrowed.
  for (const wchar_t* text : {L"65536", L"70000", L"0", L"-1", L"", L"80a", L"4294967377"}) {
    // A start value that must survive, since a refused text may not touch the caller's port.
    int read = 5;
    EXPECT_FALSE(ParseComputerPort(text, read)) << platform::ToUtf8(text);
    EXPECT_EQ(read, 5);
  }
}

TEST(ItemTree, IdsStayUniqueAndNonZeroPastTheSixteenBitRange) {
  // The counter belongs to the class and is shared by its trees, so the test sets its own starting
  // point instead of relying on what ran before.
  ItemTree::ContinueCountingFrom(65534);
  ItemTree tree;
  // The ids are made from left to right, so a exists before it serves as the parent of b and c.
  // The parent 0 puts an item at the top level.
  const std::uint32_t a = tree.Add(0, 1), b = tree.Add(a, 2), c = tree.Add(a, 3);
  EXPECT_EQ(a, 65535u);
  // 65536 cut to 16 bits would be 0, the value that stands for no item.
  EXPECT_EQ(b, 65536u) << "no wrap to the refused 0";
  EXPECT_EQ(c, 65537u);
  EXPECT_EQ(tree.Find(c)->parent, a);
  EXPECT_EQ(tree.AtRow(2), b);
  // Refused with 0, which is why no real item may ever be given that id.
  EXPECT_EQ(tree.Add(424242, 4), 0u) << "an unknown parent";
  ItemTree::ContinueCountingFrom(0xFFFFFFFFu);
  // Past the largest 32-bit value the counter would reach 0; it skips that and goes on with 1.
  EXPECT_EQ(ItemTree::NextId(), 1u);
}

}  // namespace
}  // namespace flyout_ui_test
