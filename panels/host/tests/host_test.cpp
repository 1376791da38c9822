// The panel host against the host fakes: the factory's probe order, fractions and fall-through,
// the control's life in its site, deferred layout, collapse and restore, command routing, the
// idle update and keyboard routing through the get-message hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "common/services/product_settings.h"
#include "panels/host/hooks.h"
#include "panels/host/tabrix_app.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_module.h"
#include "panels/host/tests/tabrix_fakes.h"
#include "platform/base/text.h"
#include "platform/uitest/input.h"
#include "platform/uitest/readers.h"
#include "platform/uitest/uitest.h"

namespace {

using namespace tabrix_test;

class TabrixHost : public ui::test::Desktop {
 protected:
  boost::shared_ptr<TallViewContainer> container;
  ITabrixCtrl::InitializeData data;

  void SetUp() override {
    ui::test::Desktop::SetUp();
    container = MakeTallContainer();
  }
  void TearDown() override {
    // The sites close as the host would close them; the controls go with them.
    for (const auto& name : opened) {
      boost::shared_ptr<host::IZNQModelViewControlSite> site;
      if (container->FindSite(site, name) == znq_result::ok && site)
        container->CloseSite(site->GetSiteWindow());
    }
    container.reset();
    ui::test::Desktop::TearDown();
  }

  std::vector<std::wstring> opened;

  CTabrixCtrl* Open(const char16_t* name, boost::shared_ptr<IZNQUnknown> hostObject) {
    opened.push_back(platform::FromUtf16(std::u16string_view(name)));
    data.hostObject = std::move(hostObject);
    boost::shared_ptr<IZNQUnknown> exposed;
    Tabrix::CreateTabrix(name, u"bmp", container, data, exposed);
    auto found = Tabrix::FindTabrix(name, container);
    return dynamic_cast<CTabrixCtrl*>(found.get());
  }

  static int FrameHeight(CTabrixCtrl* control) {
    RECT r;
    GetWindowRect(control->Frame()->m_hWnd, &r);
    return r.bottom - r.top;
  }

  int CountCalls(const std::string& prefix) const {
    const auto& calls = container->Calls();
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
  }
};

TEST_F(TabrixHost, ProbeOrderFractionsAndFallThrough) {
  auto app = boost::make_shared<FakeHostApplication>();
  data.hostApplication = app;
  struct Case {
    const char16_t* site;
    boost::shared_ptr<IZNQUnknown> object;
    std::size_t frames;
    int height;
  };
  const Case cases[] = {
      // Goals before XY: the grid and the chart frames, a quarter of the view.
      {u"goals", MakeHostObject<IZNQXYPlot, IZNQGoalsPlot>(), 2, 200},
      {u"xy", MakeHostObject<IZNQXYPlot>(), 1, 200},
      {u"study", MakeHostObject<StudyController, IZNQFluxBalance>(), 1, 264},
      {u"equation", MakeHostObject<IZNQUIEquationGoalUserInterface>(), 1, 216},
      // CAD to 1D without the host application's objects falls through to the flux balance.
      {u"cad-missing", MakeHostObject<IZNQUICadTo1D, IZNQFluxBalance>(), 1, 264},
  };
  for (const auto& c : cases) {
    CTabrixCtrl* control = Open(c.site, c.object);
    ASSERT_NE(control, nullptr) << platform::ToUtf8(
        std::wstring(c.site, c.site + std::char_traits<char16_t>::length(c.site)));
    EXPECT_EQ(control->Frame()->GetPanels().frames.size(), c.frames);
    EXPECT_EQ(FrameHeight(control), c.height);
  }
  // One of the two objects is not enough: the walk goes on to the flux balance.
  struct Half {
    const char16_t* site;
    bool first, second;
  } halves[] = {{u"cad-first-only", true, false}, {u"cad-second-only", false, true}};
  for (const auto& h : halves) {
    app->first = h.first ? MakeHostObject<>() : nullptr;
    app->second = h.second ? MakeHostObject<>() : nullptr;
    CTabrixCtrl* control = Open(h.site, MakeHostObject<IZNQUICadTo1D, IZNQFluxBalance>());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(FrameHeight(control), 264) << (h.first ? "first only" : "second only");
  }
  app->first = MakeHostObject<>();
  app->second = MakeHostObject<>();
  CTabrixCtrl* cad = Open(u"cad", MakeHostObject<IZNQUICadTo1D, IZNQFluxBalance>());
  ASSERT_NE(cad, nullptr);
  EXPECT_EQ(FrameHeight(cad), 320);
  // Nothing answered: no control, and the site is never reported as created.
  container->ClearCalls();
  EXPECT_EQ(Open(u"none", MakeHostObject<>()), nullptr);
  EXPECT_EQ(CountCalls("op 2 SiteCreated"), 0);
  EXPECT_EQ(CountCalls("op 0 CreateSite"), 1);
}

TEST_F(TabrixHost, ExtraFrameFlagStacksTwoParameterFrames) {
  auto view = boost::make_shared<FakeViewService>();
  data.viewService = view;
  EXPECT_EQ(Open(u"one", MakeHostObject<IZNQPointParametersPlot>())->Frame()->GetPanels().frames.size(), 1u);
  view->extra = true;
  EXPECT_EQ(Open(u"two", MakeHostObject<IZNQPointParametersPlot>())->Frame()->GetPanels().frames.size(), 2u);
}

TEST_F(TabrixHost, NullArgumentsMakeNothing) {
  boost::shared_ptr<IZNQUnknown> exposed;
  data.hostObject = MakeHostObject<IZNQXYPlot>();
  Tabrix::CreateTabrix(u"x", nullptr, container, data, exposed);
  Tabrix::CreateTabrix(nullptr, u"b", container, data, exposed);
  Tabrix::CreateTabrix(u"x", u"b", nullptr, data, exposed);
  EXPECT_EQ(CountCalls("op 0"), 0) << "a null bitmap name does not ask for a site";
  EXPECT_FALSE(Tabrix::FindTabrix(nullptr, container));
  EXPECT_FALSE(Tabrix::FindTabrix(u"x", nullptr));
  EXPECT_FALSE(Tabrix::FindTabrix(u"x", container));
}

// The host's C entries: the request with its host object makes the panel and gives its window;
// a request without one (the bare entry every panel module has) makes none and asks for no site.
TEST_F(TabrixHost, TheCEntriesMakeAPanelOnlyForAHostObject) {
  HWND panel = reinterpret_cast<HWND>(1);
  EXPECT_EQ(CreateTabrix(container.get(), u"bare", &panel), znq_result::failed);
  EXPECT_EQ(panel, nullptr);
  const boost::shared_ptr<IZNQUnknown> none;
  EXPECT_EQ(CreateTabrixFor(container.get(), u"none", u"bmp", &none, &panel), znq_result::failed);
  EXPECT_EQ(CountCalls("op 0 CreateSite"), 0);
  const boost::shared_ptr<IZNQUnknown> object = MakeHostObject<IZNQXYPlot>();
  opened.push_back(L"xy");
  ASSERT_EQ(CreateTabrixFor(container.get(), u"xy", u"bmp", &object, &panel), znq_result::ok);
  auto* control = dynamic_cast<CTabrixCtrl*>(Tabrix::FindTabrix(u"xy", container).get());
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(panel, control->m_hWnd);
  // A host object nothing answers: the site is made, but no panel and no window.
  const boost::shared_ptr<IZNQUnknown> mute = MakeHostObject<>();
  opened.push_back(L"mute");
  EXPECT_EQ(CreateTabrixFor(container.get(), u"mute", u"bmp", &mute, &panel), znq_result::failed);
  EXPECT_EQ(panel, nullptr);
}

TEST_F(TabrixHost, FindIsEmptyAfterTheSiteClosesWhileAHandleKeepsTheControl) {
  CTabrixCtrl* control = Open(u"panel", MakeHostObject<IZNQXYPlot>());
  ASSERT_NE(control, nullptr);
  auto held = Tabrix::FindTabrix(u"panel", container);
  boost::shared_ptr<host::IZNQModelViewControlSite> site;
  container->FindSite(site, L"panel");
  ASSERT_TRUE(site);
  container->CloseSite(site->GetSiteWindow());
  EXPECT_FALSE(Tabrix::FindTabrix(u"panel", container));
  EXPECT_TRUE(held) << "the host's handle keeps the control";
  boost::shared_ptr<IZNQUnknown> object;
  held->GetObject(object);
  EXPECT_FALSE(object) << "the frame went with the site's window";
}

TEST_F(TabrixHost, GetObjectAnswersTheRecordsHostObject) {
  auto hostObject = MakeHostObject<IZNQXYPlot>();
  CTabrixCtrl* control = Open(u"panel", hostObject);
  ASSERT_NE(control, nullptr);
  control->SetObject(MakeHostObject<>());
  boost::shared_ptr<IZNQUnknown> out;
  control->GetObject(out);
  EXPECT_EQ(out.get(), static_cast<IZNQUnknown*>(hostObject.get()));
}

TEST_F(TabrixHost, ASizeBurstGivesOneLayout) {
  CTabrixCtrl* control = Open(u"panel", MakeHostObject<IZNQXYPlot>());
  ASSERT_NE(control, nullptr);
  ui::test::Pump();
  const int before = control->layouts;
  for (int w : {300, 310, 320, 330}) control->MoveWindow(0, 0, w, 500, TRUE);
  EXPECT_EQ(control->layouts, before);
  ui::test::Pump();
  EXPECT_EQ(control->layouts, before + 1);
  RECT r;
  GetClientRect(control->Frame()->m_hWnd, &r);
  EXPECT_EQ(r.right, 330);
  EXPECT_EQ(r.bottom, 500);
}

TEST_F(TabrixHost, CollapseAndRestore) {
  CTabrixCtrl* control = Open(u"panel", MakeHostObject<IZNQXYPlot>());
  ASSERT_NE(control, nullptr);
  control->MoveWindow(0, 0, 320, 400, TRUE);
  ui::test::Pump();
  CTabrixFrame* frame = control->Frame();
  const SIZE saved = frame->SavedSize();
  EXPECT_EQ(saved.cx, 320);
  container->ClearCalls();
  frame->OnCmdMsg(5090, mfc::CN_COMMAND, nullptr, nullptr);
  EXPECT_FALSE(frame->PanelsShown());
  EXPECT_FALSE(IsWindowVisible(frame->Stack()->m_hWnd));
  SIZE collapsed = frame->GetCollapsedSize();
  ASSERT_GE(container->Calls().size(), 4u);
  EXPECT_EQ(container->Calls()[0], "op 6 SetMaximized false");
  EXPECT_EQ(container->Calls()[1],
            "op 10 WindowSizeForClient " + std::to_string(collapsed.cx) + "x" + std::to_string(collapsed.cy));
  container->ClearCalls();
  frame->OnCmdMsg(5090, mfc::CN_COMMAND, nullptr, nullptr);
  EXPECT_TRUE(frame->PanelsShown());
  EXPECT_TRUE(IsWindowVisible(frame->Stack()->m_hWnd));
  EXPECT_EQ(container->Calls()[0], "op 6 SetMaximized true");
  EXPECT_EQ(container->Calls()[1], "op 10 WindowSizeForClient 320x400");
}

// A panel whose content needs more height than its share asks for it in its initial update
// (twice here: only the first counts).
class TallFrame : public CEmptyPanelFrame {
 public:
  explicit TallFrame(int extra) : CEmptyPanelFrame(L"tall"), extra_(extra) {}
  void UpdateContent() override {
    CEmptyPanelFrame::UpdateContent();
    Owner()->AddToSavedHeight(extra_);
    Owner()->AddToSavedHeight(extra_);
  }

 private:
  int extra_;
};

// The added height is asked of the host when the control sizes its window, and stays in the
// remembered size once the host has given it; nothing is added for a height not above zero.
TEST_F(TabrixHost, APanelAddsToTheRememberedHeightOnceInItsInitialUpdate) {
  for (const int extra : {70, 0, -30}) {
    tabrix::RegisterPanelEntry(11, [&](tabrix::PanelBuild& b) {
      b.record.toolbar.reset(new CMVToolBarEx(0x7));
      b.record.frames.push_back(new TallFrame(extra));
    });
    const std::u16string name = u"tall" + platform::ToUtf16(std::to_wstring(extra + 100));
    container->ClearCalls();
    CTabrixCtrl* control = Open(name.c_str(), MakeHostObject<IZNQXYPlot>());
    tabrix::RegisterPanelEntry(11, {});
    ASSERT_NE(control, nullptr);
    // The frame starts at a quarter of the 800-pixel view: 200 pixels.
    const int height = 200 + std::max(extra, 0);
    const SIZE saved = control->Frame()->SavedSize();
    EXPECT_EQ(saved.cy, height) << extra;
    EXPECT_EQ(
        CountCalls("op 10 WindowSizeForClient " + std::to_string(saved.cx) + "x" + std::to_string(height)), 1)
        << extra;
    // The host gives the control that size; the layout that follows keeps it.
    control->MoveWindow(0, 0, saved.cx, height, TRUE);
    ui::test::Pump();
    EXPECT_EQ(control->Frame()->SavedSize().cy, height) << extra;
    EXPECT_EQ(FrameHeight(control), height) << extra;
  }
}

// A panel that closes its control while a command is routed stops the routing.
class ClosingFrame : public CEmptyPanelFrame {
 public:
  explicit ClosingFrame(int* seen) : CEmptyPanelFrame(L"closing"), seen_(seen) {}
  void OnCommand(int id) override {
    ++*seen_;
    if (id == 777) ClosePanel();
  }

 private:
  int* seen_;
};

TEST_F(TabrixHost, RoutingStopsWhenAPanelCloses) {
  int first = 0, second = 0;
  tabrix::RegisterPanelEntry(11, [&](tabrix::PanelBuild& b) {
    b.record.toolbar.reset(new CMVToolBarEx(0x7));
    b.record.frames.push_back(new ClosingFrame(&first));
    b.record.frames.push_back(new ClosingFrame(&second));
  });
  CTabrixCtrl* control = Open(u"panel", MakeHostObject<IZNQXYPlot>());
  tabrix::RegisterPanelEntry(11, {});
  ASSERT_NE(control, nullptr);
  CTabrixFrame* frame = control->Frame();
  frame->Stack()->GetPanel(1)->ActivateFrame(SW_SHOW);  // both shown: both would see the command
  tabrix::CurrentTable() = frame;
  frame->OnCmdMsg(776, mfc::CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  container->ClearCalls();
  EXPECT_TRUE(frame->OnCmdMsg(777, mfc::CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 1) << "the second panel is not asked after the first closed the control";
  EXPECT_EQ(CountCalls("op 3 CloseSite"), 1);
}

// A panel that counts the help requests it answers.
class HelpFrame : public CEmptyPanelFrame {
 public:
  explicit HelpFrame(int* asked) : CEmptyPanelFrame(L"help"), asked_(asked) {}
  bool ShowHelp() override {
    ++*asked_;
    return true;
  }

 private:
  int* asked_;
};

// A panel in the host's task pane takes the mouse: the point over a toolbar button finds that
// button, and a click on it runs its command (the panel answers the help button once).
TEST_F(TabrixHost, AClickOnAPanelInTheTaskPaneReachesItsButton) {
  int seen = 0;
  tabrix::RegisterPanelEntry(11, [&](tabrix::PanelBuild& b) {
    b.record.toolbar.reset(new CMVToolBarEx(0x7));
    b.record.frames.push_back(new HelpFrame(&seen));
  });
  CTabrixCtrl* control = Open(u"panel", MakeHostObject<IZNQXYPlot>());
  tabrix::RegisterPanelEntry(11, {});
  ASSERT_NE(control, nullptr);
  ShowWindow(container->HostWindow(), SW_SHOW);
  ui::test::Pump();
  CTabrixFrame* frame = control->Frame();
  tabrix::CurrentTable() = frame;
  const HWND help = frame->GetPanels().toolbar->SystemButton(5132);
  ASSERT_NE(help, nullptr);
  RECT r;
  GetWindowRect(help, &r);
  ASSERT_GT(r.right - r.left, 0);
  const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  EXPECT_EQ(WindowFromPoint(centre), help);
  ui::test::Input::Click(centre);
  EXPECT_EQ(seen, 1) << "the help button's command reached the panel";
  tabrix::CurrentTable() = nullptr;
}

// A toolbar with one command button of its own.
class CopyToolBar : public CMVToolBarEx {
 public:
  CopyToolBar() : CMVToolBarEx(0x7) {}
  void InitButtons(const bool& withSystemButtons) override {
    if (withSystemButtons) AddButton(5044, 0, L"IDB_A_COPY", nullptr);
    CMVToolBarEx::InitButtons(withSystemButtons);
  }
};

// While a modal box owns the host (its window disabled), the panel's buttons are disabled at the
// next idle update and take no clicks; once the host is enabled again they come back.
TEST_F(TabrixHost, ToolbarButtonsAreDisabledWhileTheirOwnerIs) {
  int seen = 0;
  tabrix::RegisterPanelEntry(11, [&](tabrix::PanelBuild& b) {
    b.record.toolbar.reset(new CopyToolBar);
    b.record.frames.push_back(new ClosingFrame(&seen));
  });
  CTabrixCtrl* control = Open(u"panel", MakeHostObject<IZNQXYPlot>());
  tabrix::RegisterPanelEntry(11, {});
  ASSERT_NE(control, nullptr);
  ShowWindow(container->HostWindow(), SW_SHOW);
  CTabrixFrame* frame = control->Frame();
  tabrix::CurrentTable() = frame;
  const HWND bar = frame->GetPanels().toolbar->m_hWnd;
  auto copyEnabled = [&] {
    for (const auto& b : ui::test::ReadToolbar(bar))
      if (b.id == 5044) return (b.state & TBSTATE_ENABLED) != 0;
    ADD_FAILURE() << "no copy button";
    return false;
  };
  ui::test::Advance(600);
  EXPECT_TRUE(copyEnabled());
  EnableWindow(container->HostWindow(), FALSE);
  ui::test::Advance(600);
  EXPECT_FALSE(copyEnabled()) << "the owner is disabled";
  RECT r{};
  SendMessageW(bar, TB_GETRECT, 5044, reinterpret_cast<LPARAM>(&r));
  ui::test::Input::Click(ui::test::Input::At(bar, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
  EXPECT_EQ(seen, 0) << "a disabled button takes no click";
  EnableWindow(container->HostWindow(), TRUE);
  ui::test::Advance(600);
  EXPECT_TRUE(copyEnabled());
  tabrix::CurrentTable() = nullptr;
}

// A panel that closes on its own command 777 as on the close button's.
class CommandClosingFrame : public CEmptyPanelFrame {
 public:
  CommandClosingFrame() : CEmptyPanelFrame(L"closing") {}
  void OnCommand(int id) override {
    if (id == 777)
      ClosePanel();
    else
      CEmptyPanelFrame::OnCommand(id);
  }
};

// A toolbar whose button 777 sends a command that closes the panel and whose whole drop-down
// 778 closes it from its drop-down (its refresh button's data source may close it too). Its
// memory, once deleted, stays reserved and filled with a pattern, so that anything written into
// the deleted toolbar shows as a changed byte.
class ClosingToolBar : public CMVToolBarRefresh {
 public:
  static constexpr unsigned char kFreed = 0xA5;
  static inline unsigned char* freed = nullptr;
  static inline std::size_t freedSize = 0;

  ClosingToolBar() : CMVToolBarRefresh(0x7) {}
  void InitButtons(const bool& withSystemButtons) override {
    if (withSystemButtons) {
      AddButton(777, 0, L"IDB_A_COPY", nullptr);
      AddButton(778, BTNS_WHOLEDROPDOWN, L"IDB_A_COPY_ALL", nullptr);
    }
    CMVToolBarRefresh::InitButtons(withSystemButtons);
  }
  void OnDropDown(NMTOOLBARW& nm) override {
    if (nm.iItem == 778 && owner && !owner->GetPanels().frames.empty())
      owner->GetPanels().frames[0]->ClosePanel();
  }
  static void* operator new(std::size_t size) { return ::operator new(size); }
  static void operator delete(void* p, std::size_t size) {
    std::memset(p, kFreed, size);
    freed = static_cast<unsigned char*>(p);
    freedSize = size;
  }
  /// Whether the deleted toolbar's memory still holds only the pattern; hands it back.
  static bool FreedUntouched() {
    if (!freed) return false;
    const bool untouched = std::all_of(freed, freed + freedSize, [](unsigned char b) { return b == kFreed; });
    ::operator delete(freed);
    freed = nullptr;
    return untouched;
  }
};

// A click on a toolbar button whose command closes the panel: the panel, its frame and its
// toolbar go inside the click, and nothing of them is read or written after that (the click's
// handlers stop once the toolbar's window is gone).
TEST_F(TabrixHost, AToolbarClickThatClosesThePanelLeavesTheDeletedToolbarAlone) {
  struct Case {
    const char* what;
    int button;
    bool system;
  };
  const Case cases[] = {
      {"a button whose command closes the panel", 777, false},
      {"a whole drop-down that closes the panel", 778, false},
      {"the close button", 5091, true},
      {"a refresh whose data source closes the panel", 16045, false},
  };
  auto source = boost::make_shared<FakeDataSource>();
  data.dataSource = source;
  tabrix::RegisterPanelEntry(11, [&](tabrix::PanelBuild& b) {
    b.record.toolbar.reset(new ClosingToolBar);
    b.record.frames.push_back(new CommandClosingFrame);
  });
  struct Unregister {
    ~Unregister() { tabrix::RegisterPanelEntry(11, {}); }
  } unregister;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    container->ClearCalls();
    CTabrixCtrl* control = Open(u"closing", MakeHostObject<IZNQXYPlot>());
    ASSERT_NE(control, nullptr);
    ShowWindow(container->HostWindow(), SW_SHOW);
    ui::test::Pump();
    CTabrixFrame* frame = control->Frame();
    tabrix::CurrentTable() = frame;
    const auto& toolbar = frame->GetPanels().toolbar;
    ASSERT_TRUE(dynamic_cast<ClosingToolBar*>(toolbar.get()));
    static_cast<ClosingToolBar*>(toolbar.get())->refreshNeeded = true;
    source->onRefresh = [frame] { frame->GetPanels().frames[0]->ClosePanel(); };
    const HWND bar = toolbar->m_hWnd;
    POINT at{};
    if (c.system) {
      RECT r{};
      GetWindowRect(toolbar->SystemButton(c.button), &r);
      at = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    } else {
      RECT r{};
      ASSERT_TRUE(
          toolbar->SendMessage(TB_GETRECT, static_cast<WPARAM>(c.button), reinterpret_cast<LPARAM>(&r)));
      at = ui::test::Input::At(bar, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    ui::test::Input::Click(at);
    ui::test::Pump();
    EXPECT_EQ(CountCalls("op 3 CloseSite"), 1);
    EXPECT_FALSE(IsWindow(bar));
    EXPECT_FALSE(Tabrix::FindTabrix(u"closing", container));
    EXPECT_EQ(tabrix::CurrentTable(), nullptr);
    EXPECT_TRUE(ClosingToolBar::FreedUntouched()) << "the deleted toolbar was written to";
    source->onRefresh = nullptr;
  }
  EXPECT_EQ(source->refreshes, 1);
}

TEST_F(TabrixHost, NoIdleUpdateWhileAToolbarButtonIsHeld) {
  CTabrixCtrl* control = Open(u"panel", MakeHostObject<IZNQXYPlot>());
  ASSERT_NE(control, nullptr);
  CTabrixFrame* frame = control->Frame();
  tabrix::CurrentTable() = frame;
  ui::test::Advance(500);
  const int after_first = frame->idleUpdatesSent;
  EXPECT_GE(after_first, 1);
  auto toolbar = frame->GetPanels().toolbar;
  SendMessageW(toolbar->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  ui::test::Advance(1000);
  EXPECT_EQ(frame->idleUpdatesSent, after_first);
  SendMessageW(toolbar->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  ui::test::Advance(500);
  EXPECT_GT(frame->idleUpdatesSent, after_first);
  tabrix::CurrentTable() = nullptr;
  ui::test::Advance(500);
  const int idle = frame->idleUpdatesSent;
  ui::test::Advance(1000);
  EXPECT_EQ(frame->idleUpdatesSent, idle) << "no current table, no idle update";
}

// The host's loop takes a key for a registered input window: the window gets it once, straight,
// and the host retrieves a null message in its place.
TEST_F(TabrixHost, ARoutedKeyReachesTheWindowOnceAndTheHostSeesNull) {
  static int keys = 0;
  keys = 0;
  const std::wstring cls = L"TabrixKeyInput";
  RegisterClass(cls.c_str(), [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_KEYDOWN) ++keys;
    return DefWindowProcW(h, m, w, l);
  });
  HWND input =
      CreateWindowExW(0, cls.c_str(), L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND parent =
      CreateWindowExW(0, cls.c_str(), L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(tabrix::CGlobalWindowHook<3>::Installed()) << "installed when the module started";
  {
    std::unique_ptr<tabrix::KeyboardInputRegistration> reg(tabrix::RegisterKeyboardInputWindow(input));
    std::unique_ptr<tabrix::KeyboardInputRegistration> again(tabrix::RegisterKeyboardInputWindow(input));
    EXPECT_EQ(tabrix::KeyboardInputWindows().count(input), 1u);
    PostMessageW(input, WM_KEYDOWN, 'A', 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_NULL);
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(keys, 1);
    // The key was translated: its character follows for the window.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_CHAR);
    EXPECT_EQ(msg.hwnd, input);
    // Only the exact handle counts.
    PostMessageW(parent, WM_KEYDOWN, 'B', 0);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    // An open menu leaves keys to the host.
    CWPSTRUCT idle{0, MSGF_MENU, WM_ENTERIDLE, nullptr};
    tabrix::MenuLoopWatchHook(0, 0, reinterpret_cast<LPARAM>(&idle));
    PostMessageW(input, WM_KEYDOWN, 'C', 0);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    EXPECT_EQ(keys, 1);
    CWPSTRUCT select{0, 0, WM_MENUSELECT, nullptr};
    tabrix::MenuLoopWatchHook(0, 0, reinterpret_cast<LPARAM>(&select));
    EXPECT_FALSE(tabrix::InMenuLoop());
    again.reset();
    EXPECT_TRUE(tabrix::KeyboardInputWindows().empty()) << "the first unregistration removes it";
    EXPECT_FALSE(tabrix::CGlobalWindowHook<4>::Installed());
  }
  DestroyWindow(input);
  DestroyWindow(parent);
}

TEST_F(TabrixHost, WorkAreaClampKeepsTheSize) {
  RECT wide{-50, 100, 2050, 300};
  FitRectIntoWorkArea(wide);
  EXPECT_EQ(wide.right, 1920);
  EXPECT_EQ(wide.left, 1920 - 2100);
  RECT low{100, 1000, 300, 1100};
  FitRectIntoWorkArea(low);
  EXPECT_EQ(low.bottom, 1040);
  EXPECT_EQ(low.top, 940);
}

class Bar : public IBottomBar {
 public:
  RECT placed{0, 0, 0, 0};
  int shows = 0, hides = 0;
  void Show(bool show) override { ++(show ? shows : hides); }
  void Place(const RECT& r) override { placed = r; }
};

TEST_F(TabrixHost, BottomBarIsScaledByDpiAndFollowsCollapse) {
  const char* old = std::getenv("QVD_SCREEN_LOG_PIXELS");
  const std::string saved = old ? old : "";
  ::setenv("QVD_SCREEN_LOG_PIXELS", "144", 1);
  services::internal::ForgetDpiAwareness();
  CTabrixCtrl* control = Open(u"panel", MakeHostObject<IZNQXYPlot>());
  ASSERT_NE(control, nullptr);
  auto bar = boost::make_shared<Bar>();
  control->Frame()->SetBottomBar(bar);
  control->Frame()->LayoutChildren(false);
  EXPECT_EQ(bar->placed.bottom - bar->placed.top, 36);
  control->Frame()->ToggleMaximized();
  EXPECT_EQ(bar->hides, 1);
  control->Frame()->ToggleMaximized();
  EXPECT_EQ(bar->shows, 1);
  if (old)
    ::setenv("QVD_SCREEN_LOG_PIXELS", saved.c_str(), 1);
  else
    ::unsetenv("QVD_SCREEN_LOG_PIXELS");
  services::internal::ForgetDpiAwareness();
}

// The panels' stack fills the frame from below the toolbar strip to the client's foot, or to the
// bottom bar's top: none of it lies under the frame's edge or under the bar.
TEST_F(TabrixHost, TheStackEndsAtTheClientsFootOrTheBottomBar) {
  CTabrixCtrl* control = Open(u"panel", MakeHostObject<IZNQXYPlot>());
  ASSERT_NE(control, nullptr);
  CTabrixFrame* frame = control->Frame();
  for (const bool withBar : {false, true}) {
    SCOPED_TRACE(withBar ? "with a bottom bar" : "without a bottom bar");
    auto bar = boost::make_shared<Bar>();
    if (withBar) frame->SetBottomBar(bar);
    control->MoveWindow(0, 0, 320, 500, TRUE);
    ui::test::Pump();
    frame->LayoutChildren(false);
    RECT client{}, stack{};
    GetClientRect(frame->m_hWnd, &client);
    GetWindowRect(frame->Stack()->m_hWnd, &stack);
    MapWindowPoints(nullptr, frame->m_hWnd, reinterpret_cast<POINT*>(&stack), 2);
    EXPECT_EQ(stack.top, frame->StripHeight() + 2);
    EXPECT_EQ(stack.bottom, withBar ? bar->placed.top : client.bottom);
    EXPECT_EQ(stack.right, client.right);
  }
}

TEST_F(TabrixHost, MouseMovesOverTheCurrentControlArePreTranslated) {
  CTabrixCtrl* first = Open(u"first", MakeHostObject<IZNQXYPlot>());
  CTabrixCtrl* second = Open(u"second", MakeHostObject<IZNQXYPlot>());
  ASSERT_TRUE(first && second);
  tabrix::CurrentTable() = first->Frame();
  HWND firstBar = first->Frame()->GetPanels().toolbar->m_hWnd;
  HWND secondBar = second->Frame()->GetPanels().toolbar->m_hWnd;
  auto seen = [](HWND h, UINT m) {
    const int before = TabrixApp().preTranslated;
    PostMessageW(h, m, 0, MAKELPARAM(3, 3));
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    return TabrixApp().preTranslated - before;
  };
  EXPECT_EQ(seen(firstBar, WM_MOUSEMOVE), 1);
  EXPECT_EQ(seen(firstBar, WM_LBUTTONDOWN), 0) << "left button down and up never are";
  EXPECT_EQ(seen(firstBar, WM_LBUTTONUP), 0);
  EXPECT_EQ(seen(secondBar, WM_MOUSEMOVE), 0) << "another control's until it becomes current";
  tabrix::CurrentTable() = second->Frame();
  EXPECT_EQ(seen(secondBar, WM_MOUSEMOVE), 1);
}

}  // namespace
