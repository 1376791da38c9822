// The study panel's toolbars over the real controller and the stand-in core: the main toolbar's
// buttons, tips, command states, study-type drop-down and name box; the tab toolbars built from
// the pages' tables, their visibility per study type and their commands reaching the controller.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "common/services/help_strings.h"
#include "panels/host/tabrix_app.h"
#include "panels/study/panel_strings.h"
#include "panels/study/study_toolbars.h"
#include "panels/study/tests/panel_fixture.h"
#include "platform/core/product_functions.h"
#include "platform/uitest/uitest.h"
#include "platform/uitest/input.h"
#include "platform/uitest/modals.h"
#include "study/controller/study_runner.h"
#include "study/rsm/view_runner.h"
#include "panels/host/tests/fixed_ui_style.h"

using namespace ParametricStudy;
using ui::test::Input;
using ui::test::Modal;

namespace {

// Passes everything to the controller's handler and keeps the buttons and study types that
// went through it.
class ToolbarTestTap : public IZNQParametricStudyEventsHandler {
 public:
  explicit ToolbarTestTap(std::function<IZNQParametricStudyEventsHandler*()> real)
      : m_real(std::move(real)) {}
  std::vector<int> buttons, modes;

  void OnTabActivated(int tab) override { Real().OnTabActivated(tab); }
  void OnButton(VaristadButton button) override {
    buttons.push_back(button);
    Real().OnButton(button);
  }
  void OnParameterSelectionChanged() override { Real().OnParameterSelectionChanged(); }
  void OnGoalSelectionChanged() override { Real().OnGoalSelectionChanged(); }
  void SetScenarioRunOptions(int row, StudyRunOptions& options, bool keep) override {
    Real().SetScenarioRunOptions(row, options, keep);
  }
  bool SetScenarioValue(int row, int column, const wchar_t* text) override {
    return Real().SetScenarioValue(row, column, text);
  }
  bool CheckScenarioValue(int row, int column, const wchar_t* text, CZNQString& error) override {
    return Real().CheckScenarioValue(row, column, text, error);
  }
  void OnScenarioSelectionChanged() override { Real().OnScenarioSelectionChanged(); }
  void OnRemoveParameterColumns() override { Real().OnRemoveParameterColumns(); }
  void OnRemoveGoalColumns() override { Real().OnRemoveGoalColumns(); }
  void OnRemoveScenarios() override { Real().OnRemoveScenarios(); }
  void GetScenarioValueFlag(int row, int column, bool& fixed,
                            znq_shared_array<CZNQString>& choices) override {
    Real().GetScenarioValueFlag(row, column, fixed, choices);
  }
  void SetStudyMode(VaristadMode mode) override {
    modes.push_back(mode);
    Real().SetStudyMode(mode);
  }
  ZNQMessageBoxResults_e ShowMessage(const wchar_t* text, ZNQMessageBoxOptions_e options) override {
    return Real().ShowMessage(text, options);
  }
  void QueryClose(bool& busy) override { Real().QueryClose(busy); }
  void QueryCommand5502(bool& busy) override { Real().QueryCommand5502(busy); }
  void StopCalculation(int mode) override { Real().StopCalculation(mode); }

 private:
  IZNQParametricStudyEventsHandler& Real() { return *m_real(); }
  std::function<IZNQParametricStudyEventsHandler*()> m_real;
};

// A command-update record: what the toolbar asked of one command.
class ToolbarTestCmdUI : public mfc::CCmdUI {
 public:
  int enabled = -1;
  void Enable(BOOL on) override { enabled = on ? 1 : 0; }
  void SetCheck(int) override {}
  void SetText(const wchar_t*) override {}
};

RECT ToolbarTestButtonRect(const mfc::CToolBar& bar, int command) {
  RECT r{0, 0, 0, 0};
  const int index = bar.CommandToIndex(static_cast<UINT>(command));
  if (index >= 0) bar.SendMessage(TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
  return r;
}

enum class ToolbarTestPart { kMiddle, kBody, kArrow };
void ToolbarTestClick(const mfc::CToolBar& bar, int command,
                      ToolbarTestPart part = ToolbarTestPart::kMiddle) {
  const RECT r = ToolbarTestButtonRect(bar, command);
  const int x = part == ToolbarTestPart::kBody    ? r.left + 3
                : part == ToolbarTestPart::kArrow ? r.right - 3
                                                  : (r.left + r.right) / 2;
  Input::Click(Input::At(bar.m_hWnd, x, (r.top + r.bottom) / 2));
}

bool ToolbarTestHidden(const mfc::CToolBar& bar, int command) {
  return bar.SendMessage(TB_ISBUTTONHIDDEN, command) != 0;
}

std::vector<int> ToolbarTestVisibleTypes(const mfc::CToolBar& bar) {
  std::vector<int> out;
  for (int type = 0; type <= 6; ++type)
    if (!ToolbarTestHidden(bar, StudyTypeCommand(type))) out.push_back(StudyTypeCommand(type));
  return out;
}

std::wstring ToolbarTestTip(CToolBarEx& bar, UINT id, bool byWindow = false, HWND window = nullptr) {
  NMTTDISPINFOW info{};
  info.hdr.code = TTN_NEEDTEXTW;
  info.hdr.idFrom = byWindow ? reinterpret_cast<UINT_PTR>(window) : id;
  info.uFlags = byWindow ? TTF_IDISHWND : 0;
  if (!bar.AnswerTipRequest(info)) return L"<none>";
  return bar.LastTipTitle() + L"|" + (info.lpszText ? info.lpszText : L"");
}

std::wstring ToolbarTestTitleAndBody(int string) {
  const std::wstring text = PanelText(string);
  const auto lf = text.find(L'\n');
  return lf == std::wstring::npos ? L"|" + text : text.substr(0, lf) + L"|" + text.substr(lf + 1);
}

znq_shared_array<int> ToolbarTestInts(std::vector<int> v) { return znq_shared_array<int>(std::move(v)); }
znq_shared_array<CZNQString> ToolbarTestTexts(const std::vector<std::wstring>& v) {
  znq_shared_array<CZNQString> out;
  for (const auto& s : v) out.push_back(CZNQString(s));
  return out;
}

class StudyToolbarsTest : public StudyPanelTest {
 public:
  void OpenWithTap() {
    ASSERT_NO_FATAL_FAILURE(OpenStudy());
    tap = std::make_unique<ToolbarTestTap>([this] { return frame->Handler(); });
    frame->MainBar().SetEventsSource([this] { return tap.get(); });
  }
  MainToolbar& Bar() { return frame->MainBar(); }
  std::unique_ptr<ToolbarTestTap> tap;
};

}  // namespace

// ---- viewer -------------------------------------------------------------------------------------

namespace {

// The command line of a running process, one entry per argument; a process that has only just
// been started shows its line once its loader has set it up, so it is read until it is there.
std::vector<std::string> ToolbarTestCommandLine(int pid) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::vector<std::string> out;
  while (out.empty() && std::chrono::steady_clock::now() < until) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string argument;
    while (std::getline(in, argument, '\0')) out.push_back(argument);
    if (out.empty()) std::this_thread::yield();
  }
  return out;
}

}  // namespace

TEST_F(StudyToolbarsTest, TheViewerButtonShowsACharacterizationsSurfaceInsideTheProductsWindow) {
  namespace fs = std::filesystem;
  ASSERT_NO_FATAL_FAILURE(OpenStudy("characterise-inlet.qjps", "heatsink-component"));
  ASSERT_EQ(study->GetStudyMode(), modeCharacterization);
  // The product's main window, which the viewer is placed in.
  const HWND product = CreateWindowExW(0, L"Static", L"Product", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40,
                                       1200, 900, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(product, nullptr);
  struct Gone {
    HWND window;
    ~Gone() { DestroyWindow(window); }
  } gone{product};
  ASSERT_EQ(study->RunCommand(L"run", platform::WidePath(dir / "run.txt").c_str(), 0), 0);
  study->BuildCharacterizationSurfaces();
  ASSERT_FALSE(study->GetScenarioTable().GetResponseSurface().pressureDropText.empty());

  frame->ClickTab(tabScenarios);
  Toolbar* scenarios = frame->TabToolbar(tabScenarios);
  ASSERT_FALSE(ToolbarTestHidden(*scenarios, 6474));
  ASSERT_TRUE(scenarios->IsEnabled(6474));
  ToolbarTestClick(*scenarios, 6474);
  const int first = study->Runner().ViewerProcessId();
  ASSERT_NE(first, 0) << "the viewer runs";
  // The product's viewer, placed inside its window, shows the kept surface from the study folder.
  std::wstring why;
  const auto folder = study->Runner().StudyFolder(why);
  ASSERT_TRUE(folder) << platform::ToUtf8(why);
  const auto bin = platform::core::GetProductDependentFunctionsInterface()->BinFolder();
  const rsm::WindowRect at = rsm::ViewerPlacement({50, 40, 1200, 900});
  EXPECT_EQ(ToolbarTestCommandLine(first),
            (std::vector<std::string>{platform::ToUtf8(bin) + "/Plenaro", "-geometry",
                                      std::to_string(at.width) + "x" + std::to_string(at.height) + "+" +
                                          std::to_string(at.left) + "+" + std::to_string(at.top),
                                      "3D", (*folder / "rsmresults.dat").string()}));
  EXPECT_TRUE(fs::is_regular_file(*folder / "rsmresults.dat"));
  // Pressed again, the first viewer ends and a new one shows the surface.
  ToolbarTestClick(*scenarios, 6474);
  const int second = study->Runner().ViewerProcessId();
  EXPECT_NE(second, 0);
  EXPECT_NE(second, first);
  EXPECT_NE(::kill(first, 0), 0) << "the first viewer is gone";
}

// ---- main toolbar -----------------------------------------------------------------------------

TEST_F(StudyToolbarsTest, MainToolbarHoldsTheTypeGroupTheStudyButtonsAndTheSystemButtons) {
  ASSERT_NO_FATAL_FAILURE(OpenWithTap());
  MainToolbar& bar = Bar();
  ASSERT_NE(bar.m_hWnd, nullptr);
  std::vector<int> commands;
  for (int i = 0; i < bar.GetCount(); ++i) commands.push_back(static_cast<int>(bar.GetItemID(i)));
  const int sep = static_cast<int>(mfc::ID_SEPARATOR);
  EXPECT_EQ(commands,
            (std::vector<int>{6411, 6412, 6445, 6447, 6491, 5801, 6448, sep, 6404, 6405, sep, 16366, sep}));
  for (int id : {5091, 5090, 5132, 5502}) EXPECT_NE(bar.SystemButton(id), nullptr) << id;
  EXPECT_EQ(bar.SystemButton(5503), nullptr) << "no pin button on the study panel";
  // The type buttons show their names; only the current type's button is visible.
  EXPECT_EQ(ToolbarTestVisibleTypes(bar), std::vector<int>{StudyTypeCommand(frame->StudyType())});
  EXPECT_EQ(bar.TypeGroup().Identifier(), 6401);
  const auto* group = bar.TypeGroup().GroupOf(6411);
  ASSERT_NE(group, nullptr);
  std::vector<int> members;
  for (const auto& item : group->items) members.push_back(item.command);
  EXPECT_EQ(members, (std::vector<int>{6411, 6412, 6445, 6447, 5801, 6491, 6448}));
  EXPECT_FALSE(bar.TypeGroup().IsComboCommand(6404));
}

// The load, save and save-all buttons show their pictures, no caption; in a wide pane the name
// box stands 2 pixels right of and below the save-all button's top-right corner, 260 wide and
// the button's height less 3.
TEST_F(StudyToolbarsTest, StudyButtonsShowPicturesAndTheNameStandsBesideSaveAll) {
  ASSERT_NO_FATAL_FAILURE(OpenWithTap());
  MainToolbar& bar = Bar();
  frame->Layout(1200, 480, false);
  ui::test::Pump();
  for (int command : {6404, 6405, 16366}) {
    SCOPED_TRACE(command);
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_IMAGE | TBIF_STYLE;
    ASSERT_GE(bar.SendMessage(TB_GETBUTTONINFOW, command, reinterpret_cast<LPARAM>(&info)), 0);
    EXPECT_NE(info.iImage, I_IMAGENONE) << "a picture";
    EXPECT_EQ(info.fsStyle & BTNS_SHOWTEXT, 0) << "no caption";
  }
  RECT save{};
  bar.SendMessage(TB_GETITEMRECT, bar.CommandToIndex(16366), reinterpret_cast<LPARAM>(&save));
  RECT box{};
  GetWindowRect(bar.NameBox(), &box);
  MapWindowPoints(nullptr, bar.m_hWnd, reinterpret_cast<POINT*>(&box), 2);
  EXPECT_EQ(box.left, save.right + 2);
  EXPECT_EQ(box.top, save.top + 2);
  EXPECT_EQ(box.right - box.left, MainToolbar::NameBoxWidth());
  EXPECT_EQ(MainToolbar::NameBoxWidth(), services::ScaleForDpi(260));
  EXPECT_EQ(box.bottom - box.top, save.bottom - save.top - 3);
  // A characterization study shows no save-all button: the box stands at the save button's edge.
  ASSERT_EQ(bar.SetStudyType(4), 0);
  frame->Layout(1200, 480, false);
  ui::test::Pump();
  EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONHIDDEN, 16366));
  bar.SendMessage(TB_GETITEMRECT, bar.CommandToIndex(6405), reinterpret_cast<LPARAM>(&save));
  GetWindowRect(bar.NameBox(), &box);
  MapWindowPoints(nullptr, bar.m_hWnd, reinterpret_cast<POINT*>(&box), 2);
  EXPECT_EQ(box.left, save.right + 2);
  EXPECT_EQ(box.top, save.top + 2);
  EXPECT_EQ(box.right - box.left, MainToolbar::NameBoxWidth());
  EXPECT_EQ(box.bottom - box.top, save.bottom - save.top - 3);
}

TEST_F(StudyToolbarsTest, TipsOfTheMainAndTabToolbars) {
  ASSERT_NO_FATAL_FAILURE(OpenWithTap());
  MainToolbar& bar = Bar();
  const struct {
    UINT id;
    std::wstring tip;
  } mainTips[] = {
      {5091, ToolbarTestTitleAndBody(7114)}, {16366, ToolbarTestTitleAndBody(16364)},
      {6404, ToolbarTestTitleAndBody(6404)}, {6405, ToolbarTestTitleAndBody(6405)},
      {6447, ToolbarTestTitleAndBody(6447)}, {5801, ToolbarTestTitleAndBody(5801)},
  };
  for (const auto& t : mainTips) EXPECT_EQ(ToolbarTestTip(bar, t.id), t.tip) << t.id;
  // The system buttons keep the panel host's tips.
  for (UINT id : {5132u, 5090u}) {
    mfc::CString own, base;
    ASSERT_TRUE(bar.GetButtonText(id, own));
    bar.CMVToolBarEx::GetButtonText(id, base);
    EXPECT_EQ(std::wstring(own.GetString()), std::wstring(base.GetString())) << id;
  }
  // The name box's tip: the name joins it once the user owns the name.
  ASSERT_EQ(bar.SetStudyNames(ToolbarTestInts({0, 3}), ToolbarTestTexts({L"Fins what-if", L"Fins DOE"}),
                              CZNQString(L"heatsink"), CZNQString(L"Default"), true),
            0);
  EXPECT_EQ(ToolbarTestTip(bar, 0, true, bar.NameBox()), L"|Study name");
  SetWindowTextW(bar.NameBox(), L"Mine");
  EXPECT_EQ(ToolbarTestTip(bar, 0, true, bar.NameBox()), L"Study name|Mine: heatsink[Default]");
  ASSERT_EQ(bar.SetStudyNames(ToolbarTestInts({0}), ToolbarTestTexts({L"A"}), CZNQString(L"heatsink"),
                              CZNQString(), false),
            0);
  EXPECT_EQ(ToolbarTestTip(bar, 0, true, bar.NameBox()), L"Study name|A: heatsink");
  ASSERT_EQ(bar.SetStudyNames(ToolbarTestInts({0}), ToolbarTestTexts({L"A"}), CZNQString(), CZNQString(L"x"),
                              false),
            0);
  EXPECT_EQ(ToolbarTestTip(bar, 0, true, bar.NameBox()), L"Study name|A") << "no bracket without a detail";

  // The scenario toolbar's remove button speaks of experiments where the study has them.
  Toolbar* scenarios = frame->TabToolbar(tabScenarios);
  ASSERT_NE(scenarios, nullptr);
  for (int mode : {0, 1, 2, 3, 4, 5, 6}) {
    frame->Handler()->SetStudyMode(static_cast<VaristadMode>(mode));
    ASSERT_EQ(frame->StudyType(), mode);
    const bool experiments = mode == 3 || mode == 4 || mode == 5;
    EXPECT_EQ(ToolbarTestTip(*scenarios, 6357), ToolbarTestTitleAndBody(experiments ? 32333 : 32311))
        << "type " << mode;
  }
  EXPECT_EQ(ToolbarTestTip(*frame->TabToolbar(tabInput), 6295), ToolbarTestTitleAndBody(6295));

  // Resting the mouse on a tab toolbar's button shows its tip with the title line.
  frame->ClickTab(tabInput);
  Toolbar* input = frame->TabToolbar(tabInput);
  ASSERT_TRUE(IsWindowVisible(input->m_hWnd));
  const RECT add = ToolbarTestButtonRect(*input, 6297);
  Input::Hover(Input::At(input->m_hWnd, (add.left + add.right) / 2, (add.top + add.bottom) / 2), 800);
  HWND tip = input->TipWindow();
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(IsWindowVisible(tip));
  EXPECT_EQ(input->LastTipTitle(), L"Add design table");
  // And on the name box of the main toolbar: its tip shows the user's name.
  SetWindowTextW(bar.NameBox(), L"Mine");
  Input::Hover(Input::At(bar.NameBox(), 10, 5), 800);
  ASSERT_NE(bar.TipWindow(), nullptr);
  EXPECT_TRUE(IsWindowVisible(bar.TipWindow()));
  EXPECT_EQ(bar.LastTipTitle(), L"Study name");
}

TEST_F(StudyToolbarsTest, StudyButtonsReachTheControllerAsFifteenSixteenAndTwentyNine) {
  ASSERT_NO_FATAL_FAILURE(OpenWithTap());
  MainToolbar& bar = Bar();
  // Load and save open the controller's file choosers; closed unanswered they change nothing.
  Modal().ExpectOpenFile().Cancel();
  ToolbarTestClick(bar, 6404);
  Modal().ExpectSaveFile().Cancel();
  ToolbarTestClick(bar, 6405);
  ToolbarTestClick(bar, 16366);
  Modal().VerifyAndReset();
  EXPECT_EQ(tap->buttons, (std::vector<int>{btnOpenStudy, btnSaveStudy, btnSaveAllResults}));
  // Other commands are not the main toolbar's to send.
  for (int command : {6411, 5091, 41703, 6337}) bar.OnCommand(command);
  EXPECT_EQ(tap->buttons.size(), 3u);
  // Without an events handler nothing is sent, and nothing breaks.
  bar.SetEventsSource({});
  bar.OnCommand(6404);
  EXPECT_EQ(tap->buttons.size(), 3u);
}

TEST_F(StudyToolbarsTest, CommandStatesFollowTheButtonAndTypeStates) {
  ASSERT_NO_FATAL_FAILURE(OpenWithTap());
  MainToolbar& bar = Bar();
  EXPECT_EQ(frame->SetButtonState(btnSaveStudy, 0), 0) << "the main toolbar's button through the frame";
  EXPECT_EQ(frame->SetStudyTypeState(modeCalibration, 0), 0);
  EXPECT_EQ(frame->SetStudyTypeState(7, 1), 3) << "no type 7";
  EXPECT_EQ(bar.SetStudyTypeState(-1, 1), 3);
  EXPECT_FALSE(bar.SetButtonState(btnRun, 1)) << "run is no main-toolbar button";
  const struct {
    UINT command;
    int enabled;  // -1: left alone
  } rows[] = {{6405, 0}, {6404, 1}, {16366, 1}, {6491, 0}, {6411, 1}, {5801, 1}, {5091, -1}, {6337, -1}};
  for (const auto& r : rows) {
    ToolbarTestCmdUI ui;
    ui.m_nID = r.command;
    bar.UpdateCommandUI(&ui);
    EXPECT_EQ(ui.enabled, r.enabled) << r.command;
  }
  // The buttons themselves show it, also after the refresh the host's idle update does.
  bar.RefreshButtons();
  EXPECT_FALSE(bar.SendMessage(TB_ISBUTTONENABLED, 6405));
  EXPECT_FALSE(bar.SendMessage(TB_ISBUTTONENABLED, 6491));
  EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONENABLED, 6404));
  // A disabled button sends nothing when clicked.
  ToolbarTestClick(bar, 6405);
  EXPECT_TRUE(tap->buttons.empty());
  EXPECT_EQ(frame->SetButtonState(btnSaveStudy, 1), 0);
  EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONENABLED, 6405));
}

TEST_F(StudyToolbarsTest, TheTypeDropDownChoosesATypeThroughTheController) {
  ASSERT_NO_FATAL_FAILURE(OpenWithTap());
  MainToolbar& bar = Bar();
  ASSERT_EQ(frame->StudyType(), modeWhatIf);
  // Calibration is not offered before the first drop-down: its item stays greyed in the menu.
  ASSERT_EQ(bar.SetStudyTypeState(modeCalibration, 0), 0);
  Modal().ExpectMenu().Choose(6447);
  ToolbarTestClick(bar, 6411);
  Modal().VerifyAndReset();
  EXPECT_EQ(tap->modes, std::vector<int>{modeDesignOfExperiments});
  EXPECT_EQ(frame->StudyType(), modeDesignOfExperiments) << "the controller answered with the type";
  EXPECT_EQ(ToolbarTestVisibleTypes(bar), std::vector<int>{6447});
  EXPECT_EQ(bar.StudyType(), modeDesignOfExperiments);
  EXPECT_TRUE(bar.buttonUp) << "the state refresh goes on after the menu";

  // The menu: every type in group order, with the enabled state of the first drop-down.
  ASSERT_EQ(bar.SetStudyTypeState(modeCalibration, 1), 0);
  Modal().ExpectMenu().Dismiss();
  ToolbarTestClick(bar, 6447);
  ASSERT_FALSE(Modal().Records().empty());
  const auto& items = Modal().Records().back().items;
  std::vector<int> ids;
  for (const auto& item : items) {
    ids.push_back(static_cast<int>(item.id));
    EXPECT_EQ(item.grayed, item.id == 6491) << item.id;
  }
  EXPECT_EQ(ids, (std::vector<int>{6411, 6412, 6445, 6447, 5801, 6491, 6448}));
  EXPECT_EQ(items.front().text, L"What If Analysis");
  Modal().VerifyAndReset();
  EXPECT_EQ(tap->modes.size(), 1u) << "a dismissed menu sends nothing";

  // The menu keeps those first states, but a type disabled since is not sent when chosen.
  ASSERT_EQ(bar.SetStudyTypeState(modeCharacterization, 0), 0);
  Modal().ExpectMenu().Choose(6448);
  ToolbarTestClick(bar, 6447);
  ASSERT_FALSE(Modal().Records().empty());
  EXPECT_FALSE(Modal().Records().back().items.back().grayed);
  Modal().VerifyAndReset();
  EXPECT_EQ(tap->modes.size(), 1u);
  EXPECT_EQ(ToolbarTestVisibleTypes(bar), std::vector<int>{6447});
  ASSERT_EQ(bar.SetStudyTypeState(modeCharacterization, 1), 0);

  // Choosing the type already shown sends nothing either.
  Modal().ExpectMenu().Choose(6447);
  ToolbarTestClick(bar, 6447);
  Modal().VerifyAndReset();
  EXPECT_EQ(tap->modes.size(), 1u);
  EXPECT_EQ(frame->StudyType(), modeDesignOfExperiments);
}

TEST_F(StudyToolbarsTest, OnlyTheSelectedMemberOfAGroupShows) {
  ASSERT_NO_FATAL_FAILURE(OpenWithTap());
  MainToolbar& bar = Bar();
  for (int type : {4, 0, 1, 2, 3, 5, 6, 4}) {
    ASSERT_EQ(frame->SetStudyType(static_cast<VaristadMode>(type)), 0);
    EXPECT_EQ(ToolbarTestVisibleTypes(bar), std::vector<int>{StudyTypeCommand(type)}) << "type " << type;
    // Characterization has no results to save in a folder: the name box moves up to save.
    EXPECT_EQ(ToolbarTestHidden(bar, 16366), type == 4) << "type " << type;
    RECT box;
    GetWindowRect(bar.NameBox(), &box);
    MapWindowPoints(nullptr, bar.m_hWnd, reinterpret_cast<POINT*>(&box), 2);
    // The box takes its placeholder's width, which follows the last study button shown; it
    // stands at the edge of the reference button.
    const RECT ref = ToolbarTestButtonRect(bar, type == 4 ? 6405 : 16366);
    const RECT place = ToolbarTestButtonRect(bar, 41702);
    EXPECT_GE(place.left, ref.right) << "type " << type;
    EXPECT_EQ(box.left, ref.right + 2) << "type " << type;
    EXPECT_EQ(box.right - box.left, place.right - place.left - 4) << "type " << type;
    EXPECT_EQ(box.top, ref.top + 2) << "type " << type;
    EXPECT_EQ(box.bottom - box.top, ref.bottom - ref.top - 3) << "type " << type;
  }
  EXPECT_EQ(bar.SetStudyType(7), 3);
  EXPECT_EQ(bar.SetStudyType(-1), 3);
  EXPECT_EQ(ToolbarTestVisibleTypes(bar), std::vector<int>{StudyTypeCommand(4)})
      << "a refused type changes nothing";

  // A group keeps only members that are on its toolbar; selecting outside the group does nothing.
  ToolbarComboButtons other;
  other.AddComboButton({{6411, L""}}, true);
  EXPECT_FALSE(other.IsComboCommand(6411)) << "no toolbar attached";
  EXPECT_EQ(other.ShowMenu(6411, true), 0);
  other.Attach(&bar, 1);
  other.AddComboButton({{9990, L""}, {9991, L""}}, false);
  EXPECT_FALSE(other.IsComboCommand(9990));
  other.Select(9990);
  EXPECT_EQ(other.ShowMenu(9990, true), 0);
}

TEST_F(StudyToolbarsTest, TheNameBoxFollowsTheTypeUntilTheUserNamesTheStudy) {
  ASSERT_NO_FATAL_FAILURE(OpenWithTap());
  MainToolbar& bar = Bar();
  HWND box = bar.NameBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(GetParent(box), bar.m_hWnd);
  EXPECT_EQ(GetDlgCtrlID(box), 41703);
  EXPECT_TRUE(bar.OwnsWindow(box));
  EXPECT_TRUE(bar.OwnsWindow(bar.SystemButton(5091)));
  EXPECT_FALSE(bar.OwnsWindow(frame->TabToolbar(tabInput)->m_hWnd));
  SIZE base{0, 0}, size{0, 0};
  bar.CMVToolBarEx::GetRequiredSize(base);
  bar.GetRequiredSize(size);
  EXPECT_EQ(size.cx, base.cx - bar.PlaceholderWidth() + MainToolbar::NameBoxWidth() + 80)
      << "the name counts at its whole width";
  EXPECT_EQ(size.cy, base.cy);

  EXPECT_EQ(frame->SetStudyNames(ToolbarTestInts({}), ToolbarTestTexts({}), CZNQString(), CZNQString(), true),
            3);
  // More types than names: only as many entries as there are names; the smallest type's name shows.
  ASSERT_EQ(frame->SetStudyNames(ToolbarTestInts({3, 0, 1}), ToolbarTestTexts({L"Fins DOE", L"Fins what-if"}),
                                 CZNQString(L"d"), CZNQString(L"b"), true),
            0);
  EXPECT_EQ(bar.NameText(), L"Fins what-if");
  EXPECT_EQ(bar.TypeName(1), L"");
  EXPECT_TRUE(bar.AutomaticName());
  ASSERT_EQ(frame->SetStudyType(modeDesignOfExperiments), 0);
  EXPECT_EQ(bar.NameText(), L"Fins DOE");
  EXPECT_TRUE(bar.AutomaticName()) << "the type's own change keeps the name automatic";
  CZNQString name;
  bool differs = true;
  ASSERT_EQ(frame->GetStudyName(name, differs), 0);
  EXPECT_EQ(name.str(), L"Fins DOE");
  EXPECT_FALSE(differs);

  // The user types a name: from then on the type no longer replaces it.
  Input::Click(Input::At(box, 5, 5));
  Input::Type(L"x");
  EXPECT_FALSE(bar.AutomaticName());
  const std::wstring typed = bar.NameText();
  EXPECT_NE(typed, L"Fins DOE");
  ASSERT_EQ(frame->SetStudyType(modeWhatIf), 0);
  EXPECT_EQ(bar.NameText(), typed);
  ASSERT_EQ(frame->GetStudyName(name, differs), 0);
  EXPECT_EQ(name.str(), typed);
  EXPECT_TRUE(differs);

  EXPECT_FALSE(bar.NameReadOnly());
  ASSERT_EQ(frame->SetStudyNameReadOnly(), 0);
  EXPECT_TRUE(bar.NameReadOnly());
  // A user-named study that is not automatic is read-only at once, and true does not undo it.
  ASSERT_EQ(
      frame->SetStudyNames(ToolbarTestInts({0}), ToolbarTestTexts({L"A"}), CZNQString(), CZNQString(), true),
      0);
  EXPECT_TRUE(bar.NameReadOnly());
}

TEST_F(StudyToolbarsTest, HelpOpensTheStudyTopic) {
  ASSERT_NO_FATAL_FAILURE(OpenWithTap());
  std::vector<std::string> topics;
  const auto previous = services::SetHelpSystem(
      {[](const std::wstring&) {}, [&](const std::string& topic) { topics.push_back(topic); }});
  EXPECT_TRUE(Bar().ShowHelp());
  services::SetHelpSystem(previous);
  EXPECT_EQ(topics, std::vector<std::string>{"hlp_parametric_study"});
}

// ---- tab toolbars -----------------------------------------------------------------------------

TEST_F(StudyToolbarsTest, TabToolbarsAreBuiltFromThePagesTables) {
  ASSERT_NO_FATAL_FAILURE(OpenWithTap());
  const int g = kGroupSeparator;
  const std::map<int, std::vector<int>> expected = {
      {tabInput, {6295, 6518, 6296, 6297, 6298, g, 7118, 7119, 2, 6299}},
      {tabOutput, {6331, 6339, 6525, 6409, g, 6418, 6419, 6446}},
      {tabCriteria, {6331, 6339, 6523, g, 6418, 6419, 6446}},
      {tabScenarios,
       {6455, 6337, 6338, 6333, 6433, g, 6332, 6334, 6335, 6336, 6357, 2, 6442, 3, 7093, 6413, 6414, 6453,
        6474}},
      {tabCalibration, {6493, 6504}},
      {tabPlots, {}},
  };
  for (const auto& [tab, commands] : expected) {
    Toolbar* bar = frame->TabToolbar(tab);
    ASSERT_NE(bar, nullptr) << tab;
    EXPECT_EQ(bar->Commands(), commands) << "tab " << tab;
    EXPECT_EQ(bar->ToolbarId(), frame->Page(tab).ToolbarId());
    EXPECT_EQ(bar->StudyType(), tab == tabCalibration || tab == tabPlots ? 0 : frame->StudyType());
  }
  EXPECT_EQ(frame->TabToolbar(tabPlots)->ToolbarId(), kPlotsToolbar);
  // The separator map: ordinals after the index of the button they follow.
  Toolbar* input = frame->TabToolbar(tabInput);
  EXPECT_EQ(input->SeparatorAfter(4), 1);
  EXPECT_EQ(input->SeparatorAfter(7), 2);
  EXPECT_EQ(input->SeparatorAfter(0), 0);
  // Each page holds its toolbar in the top row.
  RECT r;
  GetWindowRect(input->m_hWnd, &r);
  MapWindowPoints(nullptr, GetParent(input->m_hWnd), reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 3);
  EXPECT_EQ(r.top, 3);
  EXPECT_EQ(r.bottom - r.top, 22);
  EXPECT_EQ(input->ButtonHeight(), HIWORD(static_cast<DWORD>(input->SendMessage(TB_GETBUTTONSIZE))));
  EXPECT_NE(input->ImageList(), nullptr);
  // With a UI style the buttons show the bitmap library's pictures; without one their captions.
  EXPECT_EQ(input->Bitmaps().Count() > 0, GetProductUIStyle() != nullptr);
  // The scenario toolbar names run and save-task; the other buttons show their pictures (or
  // their captions without them), remove's tip naming what the study type removes.
  Toolbar* scenarios = frame->TabToolbar(tabScenarios);
  const auto text = [&](int command) {
    wchar_t buffer[64] = {};
    scenarios->SendMessage(TB_GETBUTTONTEXTW, command, reinterpret_cast<LPARAM>(buffer));
    return std::wstring(buffer);
  };
  const auto tip = [&](int command) {
    mfc::CString t;
    scenarios->GetButtonText(static_cast<UINT>(command), t);
    const std::wstring whole(t.GetString());
    return whole.substr(0, whole.find(L'\n'));
  };
  const auto pictured = [&](int command) {
    TBBUTTON b{};
    scenarios->SendMessage(TB_GETBUTTON, scenarios->CommandToIndex(static_cast<UINT>(command)),
                           reinterpret_cast<LPARAM>(&b));
    return b.iBitmap >= 0;
  };
  EXPECT_EQ(text(6337), PanelText(255));
  EXPECT_EQ(text(6455), PanelText(46020));
  for (int command : {6338, 6357}) EXPECT_TRUE(pictured(command) || !text(command).empty()) << command;
  EXPECT_EQ(tip(6338), L"Stop");
  frame->Handler()->SetStudyMode(modeDesignOfExperiments);
  EXPECT_EQ(tip(6357), PanelText(32333));
  EXPECT_EQ(text(6337), PanelText(255));
  frame->Handler()->SetStudyMode(modeWhatIf);
  EXPECT_EQ(tip(6357), PanelText(32311));
}

TEST_F(StudyToolbarsTest, TabToolbarVisibilityFollowsTheStudyType) {
  ASSERT_NO_FATAL_FAILURE(OpenWithTap());
  struct Row {
    int tab, type;
    std::vector<int> shown, hidden;
  };
  const int g = kGroupSeparator;
  const Row rows[] = {
      {tabScenarios, 0, {6332, 6334, 6335, 6357, 6337, 6413, g}, {6433, 6453, 6455, 6474, 7093, 6414}},
      {tabScenarios, 1, {6337, 6338, 6413}, {6332, 6334, 6335, 6357, 6453, 6474, g, 6414, 7093}},
      {tabScenarios, 2, {6453, 6455}, {6337, 6332, 6357, 6414}},
      {tabScenarios, 3, {6335, 6336, 6357, 6474, 6337, g}, {6332, 6334, 6453}},
      {tabScenarios, 6, {6334, 6357, 6453, 6337}, {6335, 6474, 6455, g}},
      {tabInput, 0, {6518, 6296, 6297, 7118, 7119, g}, {}},
      {tabInput, 4, {6295, 6298, 6299}, {6518, 6296, 6297, 7118, 7119, g}},
      {tabInput, 3, {6518, 6296, 6297}, {7118, 7119, g}},
      {tabOutput, 2, {6418, 6446, g}, {6419}},
      {tabOutput, 0, {6331}, {6418, 6446, 6419, g}},
      {tabCriteria, 1, {6418, 6419, g}, {6446, 6339}},
  };
  for (const Row& r : rows) {
    frame->Handler()->SetStudyMode(static_cast<VaristadMode>(r.type));
    ASSERT_EQ(frame->StudyType(), r.type);
    const Toolbar* bar = frame->TabToolbar(r.tab);
    for (int c : r.shown)
      EXPECT_FALSE(ToolbarTestHidden(*bar, c)) << "tab " << r.tab << " type " << r.type << " " << c;
    for (int c : r.hidden)
      EXPECT_TRUE(ToolbarTestHidden(*bar, c)) << "tab " << r.tab << " type " << r.type << " " << c;
    // Relabelled buttons leave the toolbar where its page put it.
    RECT at;
    GetWindowRect(bar->m_hWnd, &at);
    MapWindowPoints(nullptr, GetParent(bar->m_hWnd), reinterpret_cast<POINT*>(&at), 2);
    EXPECT_EQ(at.left, 3) << "tab " << r.tab << " type " << r.type;
    EXPECT_EQ(at.top, 3) << "tab " << r.tab << " type " << r.type;
  }
}

TEST_F(StudyToolbarsTest, TabToolbarButtonsReachTheControllerAndShowItsStates) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  frame->Handler()->SetStudyMode(modeWhatIf);
  ASSERT_EQ(frame->StudyType(), modeWhatIf);
  Toolbar* scenarios = frame->TabToolbar(tabScenarios);
  frame->ClickTab(tabScenarios);
  ASSERT_TRUE(IsWindowVisible(scenarios->m_hWnd));
  // Insert: the controller adds a scenario to the panel's table.
  ASSERT_TRUE(frame->Page(tabScenarios).IsCommandEnabled(6334));
  ASSERT_TRUE(scenarios->IsEnabled(6334));
  const int before = Table().N();
  ToolbarTestClick(*scenarios, 6334);
  EXPECT_EQ(Table().N(), before + 1);
  // The controller's states reach the buttons.
  ASSERT_EQ(frame->SetButtonState(btnInsertScenario, 0), 0);
  EXPECT_FALSE(scenarios->IsEnabled(6334));
  ToolbarTestClick(*scenarios, 6334);
  EXPECT_EQ(Table().N(), before + 1) << "a disabled button sends nothing";
  ASSERT_EQ(frame->SetButtonState(btnInsertScenario, 1), 0);
  EXPECT_TRUE(scenarios->IsEnabled(6334));
  // Unmapped commands are disabled; the idle update applies the page's states too.
  EXPECT_FALSE(scenarios->IsEnabled(6433));
  frame->Page(tabScenarios).SetButtonState(btnRun, 0);
  scenarios->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
  EXPECT_FALSE(scenarios->IsEnabled(6337));

  // A check button: the page's check table decides, the click flips it before the controller reads.
  frame->Handler()->SetStudyMode(modeExternalOptimizer);
  bool checked = true;
  ASSERT_EQ(frame->IsButtonChecked(btnHideNonOptimal, checked), 0);
  ASSERT_FALSE(checked);
  ASSERT_FALSE(scenarios->IsChecked(6453));
  ToolbarTestClick(*scenarios, 6453);
  ASSERT_EQ(frame->IsButtonChecked(btnHideNonOptimal, checked), 0);
  EXPECT_TRUE(checked);
  EXPECT_TRUE(scenarios->IsChecked(6453));
  ASSERT_EQ(frame->SetButtonChecked(btnHideNonOptimal, false), 0);
  EXPECT_FALSE(scenarios->IsChecked(6453));
  // After a click the button shows the page's check, whatever the control toggled to.
  frame->Page(tabScenarios).SetChecked(btnHideNonOptimal, true);
  ASSERT_FALSE(scenarios->IsChecked(6453));
  ToolbarTestClick(*scenarios, 6453);
  ASSERT_EQ(frame->IsButtonChecked(btnHideNonOptimal, checked), 0);
  EXPECT_FALSE(checked);
  EXPECT_FALSE(scenarios->IsChecked(6453));
}

TEST_F(StudyToolbarsTest, TheExportDropDownSendsTheChosenCommandThroughThePage) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  // A page over the real controller, with its handler tapped to see the buttons.
  ToolbarTestTap pageTap([this] { return frame->Handler(); });
  Tab page(kScenarioToolbar, tabScenarios, [&] { return &pageTap; });
  HWND top = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED | WS_VISIBLE, 1100, 0, 920, 80, nullptr,
                             nullptr, nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  HWND window = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 900, 40, top, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  {
    std::unique_ptr<Toolbar> bar = MakeTabToolbar(page, window);
    ASSERT_NE(bar, nullptr);
    bar->MoveWindow(3, 3, 880, 22, TRUE);
    auto* custom = dynamic_cast<ScenarioTab::CustomToolbar*>(bar.get());
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->ExportGroup().Identifier(), kScenarioToolbar);
    EXPECT_FALSE(ToolbarTestHidden(*bar, 6413));
    EXPECT_TRUE(ToolbarTestHidden(*bar, 6414));
    // The arrow of the split button opens the group's menu; the chosen export goes to the page.
    Modal().ExpectMenu().Choose(6414);
    ToolbarTestClick(*bar, 6413, ToolbarTestPart::kArrow);
    Modal().VerifyAndReset();
    EXPECT_EQ(pageTap.buttons, std::vector<int>{btnExportExperiments});
    // The button's body sends its own command.
    Modal().ExpectSaveFile().Cancel();
    ToolbarTestClick(*bar, 6413, ToolbarTestPart::kBody);
    Modal().VerifyAndReset();
    EXPECT_EQ(pageTap.buttons, (std::vector<int>{btnExportExperiments, btnExportScenarioTable}));
    // The page's visibility leaves the group alone.
    page.SetStudyType(modeWhatIf);
    ApplyTabVisibility(*bar, page);
    EXPECT_TRUE(ToolbarTestHidden(*bar, 6414));
  }
  // Gone with its toolbar, the page takes no more commands for it.
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(6414, 0), 0);
  EXPECT_EQ(pageTap.buttons.size(), 2u);
  DestroyWindow(top);
}

TEST_F(StudyToolbarsTest, PicturesComeAtTheStylesSizeAndTheirButtonsTipTheirCaptions) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy());
  // A product UI style asking for 24-pixel pictures.
  auto style = boost::make_shared<tabrix_test::FixedUIStyle>(24);
  // The style of the process comes back for the tests after this one.
  const ProductUIStyleProvider previous = SetProductUIStyleProvider([&] { return style; });
  if (!GetProductUIStyle()) {
    SetProductUIStyleProvider(previous);
    GTEST_SKIP() << "no product functions in this process, so no UI style";
  }
  boxes.clear();
  HWND top = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 600, 60, nullptr, nullptr,
                             nullptr, nullptr);
  Tab page(kCalibrationToolbar, tabCalibration, [] { return nullptr; });
  {
    std::unique_ptr<Toolbar> bar = MakeTabToolbar(page, top);
    SetProductUIStyleProvider(previous);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(boxes.empty()) << "the bitmap library has every picture the toolbar names";
    int cx = 0, cy = 0;
    ImageList_GetIconSize(bar->ImageList(), &cx, &cy);
    EXPECT_EQ(cx, 24);
    EXPECT_EQ(cy, 24);
    EXPECT_EQ(bar->Bitmaps().ImageSize().cx, 24);
    TBBUTTON open{};
    bar->SendMessage(TB_GETBUTTON, bar->CommandToIndex(6493), reinterpret_cast<LPARAM>(&open));
    EXPECT_GE(open.iBitmap, 0) << "the button shows its picture";
    mfc::CString tip;
    bar->GetButtonText(6493, tip);
    EXPECT_EQ(std::wstring(tip.GetString()).substr(0, 16), L"Open measurement") << "and names itself in its tip";
  }
  DestroyWindow(top);
}

TEST_F(StudyToolbarsTest, AMainToolbarOfThePanelHostShowsWhatItWasToldBeforeItsWindowCame) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  // The panel host builds the toolbar beside the frame, and makes and places its window itself.
  frame.reset();
  auto hosted = boost::make_shared<MainToolbar>();
  frame = std::make_unique<ParametricStudy::Frame>(container->kept);
  frame->SetMainToolbar(hosted);
  ASSERT_TRUE(frame->Create(host, 1000, 700));
  EXPECT_EQ(&frame->MainBar(), hosted.get());
  EXPECT_EQ(hosted->m_hWnd, nullptr) << "the frame leaves the host's toolbar alone";
  ASSERT_EQ(frame->SetStudyType(modeCharacterization), 0);
  ASSERT_EQ(frame->SetStudyNames(ToolbarTestInts({4}), ToolbarTestTexts({L"Fins sweep"}), CZNQString(),
                                 CZNQString(), false),
            0);
  ASSERT_EQ(frame->SetButtonState(btnOpenStudy, 0), 0);
  CZNQString name;
  bool differs = true;
  ASSERT_EQ(frame->GetStudyName(name, differs), 0);
  EXPECT_EQ(name.str(), L"Fins sweep");
  EXPECT_FALSE(differs);
  EXPECT_TRUE(hosted->NameReadOnly());

  HWND strip = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED | WS_VISIBLE, 0, 720, 1000, 40, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_TRUE(hosted->CreateIn(strip));
  hosted->MoveWindow(2, 2, 990, hosted->RowHeight() - 4, TRUE);
  EXPECT_EQ(ToolbarTestVisibleTypes(*hosted), std::vector<int>{StudyTypeCommand(modeCharacterization)});
  EXPECT_TRUE(ToolbarTestHidden(*hosted, 16366));
  EXPECT_EQ(hosted->NameText(), L"Fins sweep");
  EXPECT_TRUE(hosted->NameReadOnly());
  EXPECT_FALSE(hosted->SendMessage(TB_ISBUTTONENABLED, 6404));
  // Its commands reach the frame's controller.
  Modal().ExpectSaveFile().Cancel();
  ToolbarTestClick(*hosted, 6405);
  Modal().VerifyAndReset();
  frame.reset();
  hosted.reset();
  DestroyWindow(strip);
}
