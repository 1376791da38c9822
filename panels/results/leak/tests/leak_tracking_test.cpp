// The leak-tracking panel opened by the panel host's factory over the stand-in core's leak
// tracking of a drilled housing part, driven by synthesised picks, clicks and keys; and its
// toolbar's update rule as one table.
#include <memory>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>

#include "controls/flex_grid.h"
#include "panels/flyout/flyout_controls.h"
#include "panels/flyout/flyout_pictures.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"
#include "panels/results/leak/leak_tracking_frame.h"
#include "panels/results/leak/leak_tracking_toolbar.h"
#include "panels/results/tests/panel_commands.h"
#include "panels/host/tests/open_panel.h"
#include "platform/cadhost/cadhost.h"
#include "platform/flexgrid/grid.h"
#include "platform/flexgrid/grid_model.h"
#include "platform/host/check_geometry.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"
#include "platform/host/znq_res.h"
#include "platform/uitest/readers.h"
#include "platform/uitest/uitest.h"
#include "standin/leak_tracking.h"

namespace leak_tracking_panel {
namespace {

using standin::SampleFace;
using ui::test::Input;

// The host's window states are process-wide: every test starts and ends with them closed.
struct HostWindowsClosed {
  HostWindowsClosed() { Reset(); }
  ~HostWindowsClosed() { Reset(); }
  static void Reset() {
    ZNQ_UI::SetPMWindowVisible(false);
    ZNQ_UI::SetCheckGeometryWindowVisible(false);
  }
};

TEST(LeakTrackingToolbar, TheUpdateRuleAsOneTable) {
  HostWindowsClosed closed;
  struct Case {
    int id;
    int stored;  // -1: never stored
    bool pmWindow, checkWindow;
    bool enabled;
  };
  const Case cases[] = {
      // A command never stored is off.
      {kCmdClose, -1, true, true, false},          {kCmdFind, -1, false, false, false},
      {kCmdFind, 0, false, false, false},          {kCmdFind, 1, true, true, true},
      {kCmdStop, -1, false, false, false},         {kCmdStop, 0, false, false, false},
      {kCmdLids, -1, false, false, false},         {kCmdLids, 1, false, true, true},
      {kCmdLids, 1, true, false, false},           {kCmdLids, 0, false, false, false},
      {kCmdCheckGeometry, -1, false, false, false}, {kCmdCheckGeometry, 1, false, true, false},
      {kCmdCheckGeometry, 1, true, false, false},  {kCmdCheckGeometry, 0, false, false, false},
      {kCmdHelp, -1, false, false, false},         {kCmdMaximize, -1, false, false, false},
  };
  for (const auto& c : cases) {
    CLeakTrackingToolBar bar;
    if (c.stored >= 0) bar.SetCommandEnabled(c.id, c.stored == 1);
    ZNQ_UI::SetPMWindowVisible(c.pmWindow);
    ZNQ_UI::SetCheckGeometryWindowVisible(c.checkWindow);
    EXPECT_EQ(bar.IsCommandEnabled(c.id), c.enabled) << c.id << " stored " << c.stored << " pm " << c.pmWindow
                                                     << " check " << c.checkWindow;
  }
}

class LeakTrackingPanelTest : public ui::test::Desktop {
 protected:
  void SetUp() override {
    ui::test::Desktop::SetUp();
    container = boost::shared_ptr<host::RecordingContainer>(new host::RecordingContainer);
    RegisterLeakTrackingTabrixEntry();
  }
  void TearDown() override {
    if (SiteOpen()) Close();
    UnregisterLeakTrackingTabrixEntry();
    container.reset();
    setup.reset();
    cadhost::testing::ResetView();
    ui::test::Desktop::TearDown();
  }
  CLeakTrackingFrame* Open(const std::string& recipe = standin::SampleLeakRecipe(), bool withSelection = true) {
    std::string error;
    setup = standin::MakeLeakTrackingSetup(recipe, error, withSelection);
    EXPECT_TRUE(setup) << error;
    if (!setup || !Create()) return nullptr;
    // The user widens the task pane to see the boxes and the paths side by side.
    ::MoveWindow(container->HostWindow(), 0, 0, 1280, 800, TRUE);
    container->SetTaskPaneWidth(1000);
    // The host lays out again: the view gives the pane its width.
    ::MoveWindow(container->HostWindow(), 0, 0, 1281, 800, TRUE);
    ui::test::Pump();
    tabrix::CurrentTable() = control->Frame();
    Refresh();
    return frame;
  }
  /// The panel made by the host's factory over the setup's host object, with its frame and
  /// toolbar; false when any of them is missing.
  bool Create() {
    services = host::MakeScriptedServices();
    ITabrixCtrl::InitializeData data;
    data.hostObject = setup->hostObject;
    data.viewService = services.view_service;
    control = tabrix_test::OpenPanel(container, u"leak", data);
    if (!control || !control->Frame() || control->Frame()->GetPanels().frames.empty()) return false;
    frame = dynamic_cast<CLeakTrackingFrame*>(control->Frame()->GetPanels().frames[0]);
    toolbar = dynamic_cast<CLeakTrackingToolBar*>(control->Frame()->GetPanels().toolbar.get());
    return frame && toolbar;
  }
  void Close() {
    tabrix_test::CloseSite(container, L"leak");
    frame = nullptr;
  }
  bool SiteOpen() {
    boost::shared_ptr<host::IZNQModelViewControlSite> s;
    return container && container->FindSite(s, L"leak") == znq_result::ok && s;
  }
  // The outer frame's periodic command update, which greys the buttons.
  void Refresh() {
    tabrix::CurrentTable() = control->Frame();
    ui::test::Advance(600);
  }
  bool Enabled(int id) { return results_test::CommandEnabled(control, id); }
  // A command as the host's menus send it, without a button.
  void Command(int id) { results_test::SendCommand(control, id); }
  // A click on the toolbar button of the command (a close, maximise or help button included).
  void ClickTool(int id) {
    Refresh();
    tabrix::CurrentTable() = control->Frame();
    if (HWND system = toolbar->SystemButton(id)) {
      ASSERT_TRUE(::IsWindowEnabled(system)) << "the button " << id << " is greyed";
      RECT r{};
      ::GetClientRect(system, &r);
      Input::Click(Input::At(system, r.right / 2, r.bottom / 2));
      ui::test::Pump();
      return;
    }
    const int index = toolbar->CommandToIndex(id);
    ASSERT_GE(index, 0) << id;
    ASSERT_TRUE(toolbar->SendMessage(TB_ISBUTTONENABLED, static_cast<WPARAM>(id), 0)) << "the button " << id << " is greyed";
    RECT r{};
    toolbar->SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    Input::Click(Input::At(toolbar->m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ui::test::Pump();
  }
  void Pick(SampleFace which) { setup->Pick(setup->Face(which)); }
  std::vector<std::wstring> Items(int slot) {
    std::vector<std::wstring> items;
    HWND list = frame->Box(slot)->List();
    const auto n = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      wchar_t text[256] = {};
      ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items.emplace_back(text);
    }
    return items;
  }
  void ClickItem(int slot, int index) {
    HWND list = frame->Box(slot)->List();
    RECT r{};
    ASSERT_NE(::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)), LB_ERR);
    Input::Click(Input::At(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }
  void ClickRow(int row) {
    RECT cell{};
    ASSERT_TRUE(frame->Grid()->GetCellRect(row, 0, cell)) << row;
    Input::Click(Input::At(frame->Grid()->GetHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
  }
  std::vector<std::wstring> Rows() {
    std::vector<std::wstring> rows;
    for (int r = 0; r < frame->Grid()->GetRows(); ++r) rows.push_back(frame->Grid()->GetText(r, 0).str());
    return rows;
  }
  // The text colour of the grid's first row below the header.
  long FirstRowColour() {
    VARIANT v;
    VariantInit(&v);
    frame->Grid()->GetGrid()->get_Cell(gridkit::kCellForeColor, 1, 0, 1, 0, &v);
    const long colour = v.vt == VT_I4 ? v.lVal : -1;
    VariantClear(&v);
    return colour;
  }
  std::wstring StatusText() { return host::ReadProgress(*frame->Progress()).text; }
  std::wstring FaceItem(SampleFace which) {
    znq_shared_array<int> ids;
    boost::shared_ptr<IZNQUILeakTracking> core = QueryZNQInterface<IZNQUILeakTracking>(setup->hostObject);
    core->GetFaceIds(setup->Face(which), ids);
    return L"Item<" + std::to_wstring(ids.empty() ? 0 : ids[0]) + L">@Housing@Enclosure";
  }
  const standin::LeakTrackingRecord& Record() { return setup->Record(); }
  // Both boxes filled: the cavity's floor and the housing's outer bottom.
  void PickBoth() {
    Pick(SampleFace::kCavityFloor);
    Pick(SampleFace::kOuterBottom);
  }

  HostWindowsClosed closed;
  std::unique_ptr<standin::LeakTrackingSetup> setup;
  host::ScriptedServices services;
  boost::shared_ptr<host::RecordingContainer> container;
  CTabrixCtrl* control = nullptr;
  CLeakTrackingFrame* frame = nullptr;
  CLeakTrackingToolBar* toolbar = nullptr;
};

TEST_F(LeakTrackingPanelTest, PickingFillsTheActiveBoxThenTheOtherAndIgnoresTheSameFaceTwice) {
  ASSERT_TRUE(Open());
  EXPECT_STREQ(frame->GetRuntimeClass()->m_lpszClassName, "CLeakTrackingFrame");
  EXPECT_EQ(frame->ActiveSlot(), 0);
  EXPECT_EQ(StatusText(), Text(13606));
  EXPECT_FALSE(Enabled(kCmdFind));
  // The first pick fills the first box and moves on to the second.
  Pick(SampleFace::kCavityFloor);
  EXPECT_EQ(Items(0), std::vector<std::wstring>{FaceItem(SampleFace::kCavityFloor)});
  EXPECT_EQ(frame->ActiveSlot(), 1);
  EXPECT_EQ(StatusText(), Text(13607));
  // The same face again: ignored, the second box stays empty, find stays off.
  Pick(SampleFace::kCavityFloor);
  EXPECT_TRUE(Items(1).empty());
  EXPECT_FALSE(Enabled(kCmdFind));
  // Another face fills the second box; both filled, find is on.
  Pick(SampleFace::kOuterBottom);
  EXPECT_EQ(Items(1), std::vector<std::wstring>{FaceItem(SampleFace::kOuterBottom)});
  EXPECT_EQ(frame->ActiveSlot(), 1);
  EXPECT_EQ(StatusText(), Text(13609));
  EXPECT_TRUE(Enabled(kCmdFind));
  // Picking again while the second box is active replaces only the second.
  Pick(SampleFace::kOuterTop);
  EXPECT_EQ(Items(0), std::vector<std::wstring>{FaceItem(SampleFace::kCavityFloor)});
  EXPECT_EQ(Items(1), std::vector<std::wstring>{FaceItem(SampleFace::kOuterTop)});
}

TEST_F(LeakTrackingPanelTest, RemovingABoxsItemClearsTheHostSelectionAndFindAndNamesTheMissingFace) {
  ASSERT_TRUE(Open());
  PickBoth();
  // The first box's item goes with the Delete key.
  ClickItem(0, 0);
  EXPECT_EQ(frame->ActiveSlot(), 0);
  EXPECT_EQ(Record().selection.back(), "Select 1") << "choosing the item selects its face in the view";
  Input::Key(VK_DELETE);
  EXPECT_TRUE(Items(0).empty());
  EXPECT_FALSE(frame->Slot(0).face);
  EXPECT_EQ(Record().selection.back(), "Clear");
  EXPECT_FALSE(Enabled(kCmdFind));
  EXPECT_EQ(StatusText(), Text(13608));
  // The emptied box takes the next pick.
  Pick(SampleFace::kOuterTop);
  EXPECT_EQ(Items(0), std::vector<std::wstring>{FaceItem(SampleFace::kOuterTop)});
  EXPECT_TRUE(Enabled(kCmdFind));
}

TEST_F(LeakTrackingPanelTest, TheGridTakingTheFocusEndsPickingUntilABoxIsChosenAgain) {
  ASSERT_TRUE(Open());
  Pick(SampleFace::kCavityFloor);
  ClickRow(1);
  EXPECT_EQ(frame->ActiveSlot(), -1);
  Pick(SampleFace::kOuterBottom);
  EXPECT_TRUE(Items(1).empty()) << "no box is active: the pick fills nothing";
  ClickItem(0, 0);
  EXPECT_EQ(frame->ActiveSlot(), 0);
}

TEST_F(LeakTrackingPanelTest, TheFaceFilterIsSetWhenABoxIsActivatedAndLiftedWhenThePanelCloses) {
  ASSERT_TRUE(Open());
  ASSERT_FALSE(Record().selection.empty());
  EXPECT_EQ(Record().selection.front(), "Filter CLeakTrackingFrame 2");
  ClickTool(kCmdClose);
  EXPECT_FALSE(SiteOpen());
  ASSERT_TRUE(setup);
  EXPECT_EQ(Record().selection.back(), "Filter CLeakTrackingFrame");
}

TEST_F(LeakTrackingPanelTest, WithoutASelectionManagerTheBoxesNeverFillAndNoFilterIsSet) {
  ASSERT_TRUE(Open(standin::SampleLeakRecipe(), false));
  EXPECT_EQ(frame->Grid()->GetRows(), 6);
  EXPECT_EQ(frame->ActiveSlot(), -1);
  EXPECT_TRUE(Record().selection.empty());
  // No state was ever stored: every command is off, close, maximise and help included.
  Refresh();
  for (int id : {kCmdFind, kCmdStop, kCmdLids, kCmdCheckGeometry, kCmdClose, kCmdMaximize, kCmdHelp})
    EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_FALSE(::IsWindowEnabled(toolbar->SystemButton(kCmdClose)));
  EXPECT_TRUE(SiteOpen());
  EXPECT_TRUE(Record().selection.empty());
}

TEST_F(LeakTrackingPanelTest, TheFindResultTable) {
  const double slitSide[6] = {-0.011, 0.0001, -0.002, 0.011, 0.0003, 0.006};
  struct Case {
    std::string recipe;
    bool slitFirst, slitSecond;
    std::vector<std::wstring> rows;
    int status;
  };
  CZNQString inner, outer;
  inner.Format(Text(13104).c_str(), Text(13101).c_str());
  outer.Format(Text(13104).c_str(), Text(13102).c_str());
  const Case cases[] = {
      {standin::SampleLeakRecipe(), false, false, {Text(232), L"Item<1>", L"Item<2>"}, 13610},
      {standin::SealedLeakRecipe(), false, false, {Text(232), Text(13105)}, 13611},
      {standin::SlitLeakRecipe(), true, false, {Text(232), inner.str()}, 13611},
      {standin::SlitLeakRecipe(), false, true, {Text(232), outer.str()}, 13611},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Open(c.recipe)) << c.recipe;
    EXPECT_EQ(FirstRowColour(), 0x7F7F7F) << "the hint row is grey";
    auto slit = setup->FaceWithin(slitSide);
    ASSERT_TRUE(!(c.slitFirst || c.slitSecond) || slit);
    setup->Pick(c.slitFirst ? slit : setup->Face(SampleFace::kCavityFloor));
    setup->Pick(c.slitSecond ? slit : setup->Face(SampleFace::kOuterBottom));
    ClickTool(kCmdFind);
    EXPECT_EQ(Rows(), c.rows) << c.recipe;
    EXPECT_EQ(StatusText(), Text(c.status)) << c.recipe;
    EXPECT_EQ(Record().searches, 1);
    EXPECT_EQ(FirstRowColour(), 0) << "the result row is black";
    Close();
  }
}

TEST_F(LeakTrackingPanelTest, ChoosingARowShowsItsPathAndAMessageRowShowsNothing) {
  ASSERT_TRUE(Open());
  PickBoth();
  ClickTool(kCmdFind);
  ASSERT_EQ(frame->Grid()->GetRows(), 3);
  const auto before = cadhost::ViewDrawings().size();
  ClickRow(2);
  EXPECT_EQ(Record().shown, std::vector<int>{1});
  ASSERT_EQ(cadhost::ViewDrawings().size(), before + 1);
  EXPECT_EQ(cadhost::ViewDrawings().back().kind, cadhost::Drawing::Polyline);
  Close();
  // A search without a leak: its message row stands for no path.
  ASSERT_TRUE(Open(standin::SealedLeakRecipe()));
  PickBoth();
  ClickTool(kCmdFind);
  ASSERT_EQ(Rows().size(), 2u);
  ClickRow(1);
  EXPECT_TRUE(Record().shown.empty()) << "asked to show path " << Record().shown.front();
}

TEST_F(LeakTrackingPanelTest, EachFaceBoxShowsItsPictureAndCaptionAboveItsList) {
  // The bitmap library as the flyouts reach it: it hands out every picture asked for.
  std::vector<std::wstring> asked;
  struct LoaderGuard {
    ~LoaderGuard() { ParametricStudy::Flyout::SetFlyoutPictureLoader({}); }
  } guard;
  ParametricStudy::Flyout::SetFlyoutPictureLoader([&](const wchar_t* name) -> HBITMAP {
    asked.emplace_back(name);
    HDC screen = ::GetDC(nullptr);
    HBITMAP picture = ::CreateCompatibleBitmap(screen, 20, 20);
    ::ReleaseDC(nullptr, screen);
    return picture;
  });
  ASSERT_TRUE(Open());
  EXPECT_EQ(asked, (std::vector<std::wstring>{L"IDB_PM_FAN_INLET", L"IDB_PM_FAN_OUTLET"}));
  const int captions[2] = {13101, 13102};
  for (int slot = 0; slot < 2; ++slot) {
    auto* box = frame->Box(slot);
    ASSERT_TRUE(box) << slot;
    EXPECT_EQ(box->Caption(), Text(captions[slot])) << slot;
    EXPECT_TRUE(box->HasPicture()) << slot;
    // The header line holds both, the list starts below it.
    const RECT header = box->HeaderRect();
    EXPECT_GE(header.bottom - header.top, 20) << slot;
    RECT list{};
    ::GetWindowRect(box->List(), &list);
    ::MapWindowPoints(nullptr, ::GetParent(box->List()), reinterpret_cast<POINT*>(&list), 2);
    EXPECT_GE(list.top, header.bottom) << slot;
  }
  // The boxes are the flyout's only controls: no caption lines of their own stand above them.
  EXPECT_EQ(frame->Flyout()->GetContent().Controls().size(), 2u);
  // A pick still lands in the first box, under its caption.
  Pick(SampleFace::kCavityFloor);
  EXPECT_EQ(Items(0), std::vector<std::wstring>{FaceItem(SampleFace::kCavityFloor)});
}

TEST_F(LeakTrackingPanelTest, TheGridsMenuAndKeysCopyItsTextToTheClipboard) {
  ASSERT_TRUE(Open());
  PickBoth();
  ClickTool(kCmdFind);
  ASSERT_EQ(Rows(), (std::vector<std::wstring>{Text(232), L"Item<1>", L"Item<2>"}));
  auto* grid = frame->Grid();
  RECT cell{};
  ASSERT_TRUE(grid->GetCellRect(2, 0, cell));
  const POINT second = Input::At(grid->GetHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  struct Case {
    const char* how;
    UINT choice;  // the menu command chosen; 0: no menu
    std::vector<std::wstring> copied, left;
  };
  const Case cases[] = {
      {"right button, copy all", 5064, {L"Item<1>", L"Item<2>"}, {}},
      {"menu key, copy", 5062, {L"Item<2>"}, {L"Item<1>"}},
      {"control and C", 0, {L"Item<2>"}, {L"Item<1>"}},
  };
  for (const auto& c : cases) {
    ::OpenClipboard(nullptr);
    ::EmptyClipboard();
    ::CloseClipboard();
    Input::Click(second);
    if (c.choice) ui::test::Modal().ExpectMenu().Choose(c.choice);
    if (std::string(c.how).starts_with("right"))
      Input::RightClick(second);
    else if (c.choice)
      Input::Key(VK_APPS);
    else
      Input::Key('C', Input::kCtrl);
    ui::test::Pump();
    if (c.choice) {
      const auto& records = ui::test::Modal().Records();
      ASSERT_FALSE(records.empty()) << c.how;
      // Copy and copy all, their texts the UI library's strings of those ids.
      std::vector<UINT> items;
      for (const auto& item : records.back().items)
        if (!item.separator) items.push_back(item.id);
      EXPECT_EQ(items, (std::vector<UINT>{5062, 5064})) << c.how;
      // With the bitmap library at hand each item shows its picture.
      if (znq_res::GetBitmapsResDLL()) {
        for (const auto& item : records.back().items)
          EXPECT_TRUE(item.check_picture) << c.how << " " << item.id;
      }
    }
    ui::test::Modal().VerifyAndReset();
    const std::wstring text = ui::test::ReadClipboardText();
    for (const auto& row : c.copied) EXPECT_NE(text.find(row), std::wstring::npos) << c.how << ": " << text;
    for (const auto& row : c.left) EXPECT_EQ(text.find(row), std::wstring::npos) << c.how << ": " << text;
  }
}

TEST_F(LeakTrackingPanelTest, LidsAndCheckGeometryRunTheHostsCommandsAndGreyWhileItsWindowsAreOpen) {
  ASSERT_TRUE(Open());
  EXPECT_TRUE(Enabled(kCmdLids));
  EXPECT_TRUE(Enabled(kCmdCheckGeometry));
  ClickTool(kCmdCheckGeometry);
  ASSERT_EQ(Record().commands, std::vector<std::string>{"CheckGeometry no results false"});
  // The host's check-geometry window is open now: check geometry greys, lids stays.
  EXPECT_FALSE(Enabled(kCmdCheckGeometry));
  EXPECT_TRUE(Enabled(kCmdLids));
  ZNQ_UI::SetCheckGeometryWindowVisible(false);
  ClickTool(kCmdLids);
  EXPECT_EQ(Record().commands.back(), "NewCreateLids no results");
  // The lids' property window greys both.
  EXPECT_FALSE(Enabled(kCmdLids));
  EXPECT_FALSE(Enabled(kCmdCheckGeometry));
}

TEST_F(LeakTrackingPanelTest, CloseHelpAndMaximiseAreAvailableFromTheStart) {
  ASSERT_TRUE(Open());
  for (int id : {kCmdClose, kCmdMaximize, kCmdHelp}) {
    EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_TRUE(::IsWindowEnabled(toolbar->SystemButton(id))) << id;
  }
  ClickTool(kCmdClose);
  EXPECT_FALSE(SiteOpen());
}

TEST_F(LeakTrackingPanelTest, DuringASearchStopIsOnAndFindAndCloseAreOff) {
  ASSERT_TRUE(Open());
  PickBoth();
  bool ran = false;
  setup->DuringNextSearch([&] {
    ran = true;
    EXPECT_TRUE(frame->IsSearching());
    EXPECT_TRUE(Enabled(kCmdStop));
    EXPECT_FALSE(Enabled(kCmdFind));
    EXPECT_FALSE(Enabled(kCmdLids));
    EXPECT_FALSE(Enabled(kCmdClose));
    // The user picks in the view meanwhile: close stays off.
    Pick(SampleFace::kOuterTop);
    EXPECT_FALSE(Enabled(kCmdClose));
    // The host's menu sends find again: the running search is the only one.
    Command(kCmdFind);
  });
  ClickTool(kCmdFind);
  ASSERT_TRUE(ran);
  EXPECT_EQ(Record().searches, 1);
  EXPECT_EQ(Record().refusedSearches, 0);
  EXPECT_FALSE(frame->IsSearching());
  EXPECT_TRUE(Enabled(kCmdClose));
  EXPECT_TRUE(Enabled(kCmdFind));
  EXPECT_FALSE(Enabled(kCmdStop));
  EXPECT_TRUE(Enabled(kCmdLids));
}

TEST_F(LeakTrackingPanelTest, StopEndsTheSearchAndSaysSo) {
  ASSERT_TRUE(Open());
  PickBoth();
  setup->DuringNextSearch([&] { ClickTool(kCmdStop); });
  ClickTool(kCmdFind);
  EXPECT_EQ(Record().stops, 1);
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{Text(232), Text(707)}));
  ClickRow(1);
  EXPECT_TRUE(Record().shown.empty());
}

// The close button is off during a search; a close the host sends meanwhile stops the search and
// closes the panel when it has ended.
TEST_F(LeakTrackingPanelTest, AHostsCloseDuringASearchStopsItAndClosesWhenItHasEnded) {
  ASSERT_TRUE(Open());
  PickBoth();
  bool openDuring = false;
  setup->DuringNextSearch([&] {
    Refresh();
    EXPECT_FALSE(::IsWindowEnabled(toolbar->SystemButton(kCmdClose)));
    Command(kCmdClose);
    openDuring = SiteOpen();
  });
  ClickTool(kCmdFind);
  EXPECT_TRUE(openDuring) << "the panel went while the search still ran";
  EXPECT_EQ(Record().stops, 1);
  EXPECT_FALSE(SiteOpen());
  EXPECT_EQ(Record().selection.back(), "Filter CLeakTrackingFrame");
}

}  // namespace
}  // namespace leak_tracking_panel

namespace leak_tracking_panel {
namespace {

TEST_F(LeakTrackingPanelTest, TheHostClosingThePanelDuringASearchStopsIt) {
  ASSERT_TRUE(Open());
  PickBoth();
  setup->DuringNextSearch([&] { Close(); });
  // Find from the host's menu: the panel goes while the search runs.
  Command(kCmdFind);
  EXPECT_FALSE(SiteOpen());
  EXPECT_EQ(Record().stops, 1);
  EXPECT_EQ(Record().lastResult, 2);
  EXPECT_EQ(Record().selection.back(), "Filter CLeakTrackingFrame");
}

}  // namespace
}  // namespace leak_tracking_panel

namespace leak_tracking_panel {
namespace {

// The product core answering every search with a given result: the stand-in core's selection,
// faces and commands, with the search's outcome scripted.
class ScriptedCore : public IZNQUILeakTracking,
                     public boost::enable_shared_from_this<ScriptedCore>,
                     public CZNQAPIBaseClass<ScriptedCore> {
 public:
  ScriptedCore(boost::shared_ptr<IZNQUILeakTracking> real, int result, bool withPaths)
      : real_(std::move(real)), result_(result), withPaths_(withPaths) {}
  /// How often the panel asked the empty path list to show a path.
  int ShowRequests() const { return *showRequests_; }
  long QueryInterface(boost::any& request) override { return AnswerQuery<IZNQUnknown, IZNQUILeakTracking>(request); }
  long GetSelectionOwner(boost::shared_ptr<IZNQSelectionOwner>& owner) override { return real_->GetSelectionOwner(owner); }
  long FindLeak(const boost::shared_ptr<HostEntity>&, const boost::shared_ptr<HostEntity>&, int& result,
                boost::shared_ptr<IZNQLeakPaths>& paths) override {
    result = result_;
    paths.reset();
    if (withPaths_) {
      struct NoPaths : IZNQLeakPaths, boost::enable_shared_from_this<NoPaths>, CZNQAPIBaseClass<NoPaths> {
        explicit NoPaths(std::shared_ptr<int> requests) : requests_(std::move(requests)) {}
        long QueryInterface(boost::any& request) override { return AnswerQuery<IZNQUnknown, IZNQLeakPaths>(request); }
        long GetPathCount(int& count) override {
          count = 0;
          return 0;
        }
        long ShowPath(int) override {
          ++*requests_;
          return znq_result::bad_argument;
        }
        std::shared_ptr<int> requests_;
      };
      paths = boost::make_shared<NoPaths>(showRequests_);
    }
    return 0;
  }
  long StopSearch() override { return 0; }
  long GetFaceIds(const boost::shared_ptr<HostEntity>& entity, znq_shared_array<int>& ids) override {
    return real_->GetFaceIds(entity, ids);
  }
  long GetCommandHost(boost::shared_ptr<IZNQHostCommands>& host) override { return real_->GetCommandHost(host); }

 private:
  boost::shared_ptr<IZNQUILeakTracking> real_;
  int result_;
  bool withPaths_;
  std::shared_ptr<int> showRequests_ = std::make_shared<int>(0);
};

TEST_F(LeakTrackingPanelTest, EveryResultCodeGivesItsRow) {
  CZNQString inner, outer;
  inner.Format(Text(13104).c_str(), Text(13101).c_str());
  outer.Format(Text(13104).c_str(), Text(13102).c_str());
  struct Case {
    int result;
    bool withPaths;
    std::wstring row;
  };
  const Case cases[] = {
      {0, false, Text(13105)}, {0, true, Text(13105)}, {1, false, Text(13105)}, {2, false, Text(707)},
      {3, false, inner.str()},  {4, false, outer.str()}, {5, false, Text(13105)}, {6, false, Text(13106)},
      {9, false, Text(13105)},
  };
  for (const auto& c : cases) {
    std::string error;
    auto made = standin::MakeLeakTrackingSetup(standin::SampleLeakRecipe(), error);
    ASSERT_TRUE(made) << error;
    auto real = QueryZNQInterface<IZNQUILeakTracking>(made->hostObject);
    auto core = boost::make_shared<ScriptedCore>(real, c.result, c.withPaths);
    made->hostObject = core;
    setup = std::move(made);
    ASSERT_TRUE(Create()) << "result " << c.result;
    PickBoth();
    Command(kCmdFind);
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{Text(232), c.row})) << "result " << c.result;
    EXPECT_EQ(StatusText(), Text(13611)) << "result " << c.result;
    EXPECT_EQ(FirstRowColour(), 0) << "result " << c.result;
    // The message row stands for no path, even with an (empty) path list behind it.
    ClickRow(1);
    ui::test::Pump();
    EXPECT_EQ(core->ShowRequests(), 0) << "result " << c.result;
    Close();
  }
}

}  // namespace
}  // namespace leak_tracking_panel
