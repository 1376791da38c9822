// The host fakes record every operation, answer as a host would, and a probe module with its
// own static MFC-like layer makes its control window in a fake site.
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/host/host_fakes.h"
#include "platform/host/service_fakes.h"
#include "platform/host/menu_handler.h"
#include "platform/host/znq_res.h"
#include "platform/host/panel_module.h"
#include "platform/host/progress_strip.h"
#include "platform/mfc/afx.h"
#include "platform/uitest/modals.h"
#include "platform/uitest/uitest.h"
#include "platform/winapi/module.h"

namespace {

using namespace host;
using namespace host::testing;
using ::testing::_;
using ::testing::DoAll;
using ::testing::Return;
using ::testing::SetArgReferee;

// The fixture adds nothing of its own; it gives the tests below the desktop that the base class
// sets up and takes down around each test.
class HostFakes : public ui::test::Desktop {};

// The calls made here and the list of operations near the end go together: a recorded call added,
// dropped or moved in between needs the same change in the list. Activate, the query and the reads
// of TaskPane, ViewArea and HostWindow leave no line there.
TEST_F(HostFakes, TheRecordingContainerRecordsEveryOperation) {
  auto container = MakeRecordingContainer();
  boost::shared_ptr<IZNQModelViewControlSite> site;
  ASSERT_EQ(container->CreateSite(site, L"Study", L"study_bmp"), 0);
  ASSERT_TRUE(site);
  HWND w = site->GetSiteWindow();
  EXPECT_EQ(GetParent(w), container->TaskPane());
  EXPECT_EQ(GetParent(container->ViewArea()), container->HostWindow());
  int closed = 0;
  Subscription close_sub = site->SubscribeClose([&] { ++closed; });
  std::vector<std::pair<std::wstring, HWND>> activations;
  // This subscription shows in the record as plain "op 14". The handler keeps both arguments, so
  // the test can see that the window given here comes back with the activation.
  Subscription act = container->SubscribeActivation(
      L"Study", w, [&](const CZNQString& n, HWND h) { activations.emplace_back(n.str(), h); });
  boost::shared_ptr<IZNQModelViewControlSite> found;
  EXPECT_EQ(container->FindSite(found, L"Study"), 0);
  EXPECT_EQ(found, site);
  EXPECT_NE(container->FindSite(found, L"Other"), 0);
  container->SiteCreated(L"Study");
  container->ControlComplete(w);
  container->SetMaximized(false);
  // Neither the position nor the view rectangle is checked; the two calls are made for their lines
  // in the record.
  int x = -1, y = -1;
  container->GetHostWindowPosition(x, y);
  RECT view;
  container->GetViewRect(view);
  int ww = 0, wh = 0;
  // The fake host's frame takes 16 across and 39 down, so a client area of 300x200 asks for a
  // window of 300 + 16 = 316 by 200 + 39 = 239.
  container->WindowSizeForClient(300, 200, ww, wh);
  EXPECT_EQ(ww, 316);
  EXPECT_EQ(wh, 239);
  container->PlaceHostWindow(10, 20, 800, 600);
  // Activate plays the host's part: it runs the handler subscribed above at once, so the result
  // can be read without pumping messages.
  container->Activate(L"Study");
  ASSERT_EQ(activations.size(), 1u);
  EXPECT_EQ(activations[0].second, w);
  // The query protocol answers with the container itself.
  auto asked = QueryZNQInterface<IZNQModelViewControlContainerForActiveX>(
      static_cast<IZNQUnknown&>(*container));
  EXPECT_EQ(asked.get(), container.get());
  // Closing by window handle calls the close handler once and destroys the window. The handle in w
  // is just a value by then, which IsWindow can still be asked about.
  container->CloseSite(w);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(IsWindow(w));
  // Each entry is the start of a recorded line, not the whole of it. A site numbers its operations
  // apart from the container, so "op 3" stands for GetSiteWindow in a site's line and for
  // CloseSite in the container's.
  const std::vector<std::string> ops = {"op 0 CreateSite name=Study bitmap=study_bmp", "site Study op 3 GetSiteWindow",
                                        "site Study op 5 SubscribeClose", "op 14", "op 1 FindSite name=Study",
                                        "op 1 FindSite name=Other", "op 2 SiteCreated name=Study", "op 4 ControlComplete",
                                        "op 6 SetMaximized false", "op 7 GetHostWindowPosition", "op 9 GetViewRect",
                                        "op 10 WindowSizeForClient 300x200", "op 11 PlaceHostWindow 10,20 800x600",
                                        "op 3 CloseSite"};
  const auto& calls = container->Calls();
  // The counts must agree before the loop, which indexes the record by the list's length. In the
  // loop, rfind with position 0 can match only at the start of the line, so it works as a
  // starts-with test.
  ASSERT_EQ(calls.size(), ops.size());
  for (std::size_t i = 0; i < ops.size(); ++i) EXPECT_EQ(calls[i].rfind(ops[i], 0), 0u) << calls[i];
}

TEST_F(HostFakes, TheMockContainerScriptsAnswers) {
  MockContainer container;
  auto site = std::make_shared<MockSite>();
  EXPECT_CALL(container, CreateSite(_, _, _)).WillOnce(Return(3));
  // Argument indexes count from 0, so 2 and 3 are the width and height references after the client
  // size 100x50. They receive 110 and 80, the values read back below.
  EXPECT_CALL(container, WindowSizeForClient(100, 50, _, _)).WillOnce(DoAll(SetArgReferee<2>(110), SetArgReferee<3>(80)));
  boost::shared_ptr<IZNQModelViewControlSite> s;
  EXPECT_EQ(container.CreateSite(s, L"x", L"y"), 3);
  int w = 0, h = 0;
  container.WindowSizeForClient(100, 50, w, h);
  EXPECT_EQ(w, 110);
  EXPECT_EQ(h, 80);
}

TEST_F(HostFakes, AProbeModuleWithItsOwnLayerMakesAControlWindowInAFakeSite) {
  std::vector<std::wstring> lines;
  // The observer writes to the local vector, so the previous one is put back before the test ends.
  // It has to be in place before the library loads, because the module logs from its InitInstance.
  auto previous = platform::SetProductLogObserver([&](int, const std::wstring& text) { lines.push_back(text); });
  // A library once loaded may stay loaded (the loader decides): its start-up is seen only the
  // first time.
  const bool first_load = GetModuleHandleW(L"host_probe.dll") == nullptr;
  HMODULE probe = LoadLibraryW(L"host_probe.dll");
  ASSERT_TRUE(probe) << "libhost_probe.so beside the test";
  using Create = HWND (*)(IZNQModelViewControlContainerForActiveX*, const wchar_t*);
  using Owns = bool (*)(HWND);
  // GetProcAddress gives an untyped address, so the compiler can't compare these signatures with
  // the probe's exported functions. A change to a parameter or result there must be repeated here
  // by hand.
  auto create = reinterpret_cast<Create>(GetProcAddress(probe, "ProbeCreatePanel"));
  auto owns = reinterpret_cast<Owns>(GetProcAddress(probe, "ProbeOwns"));
  ASSERT_TRUE(create && owns);
  auto has_app = reinterpret_cast<bool (*)()>(GetProcAddress(probe, "ProbeHasApp"));
  ASSERT_TRUE(has_app);
  // The same question is put to both copies of the layer: the probe switches to its own module
  // state before it answers, while the direct call below asks the test's copy, which has no
  // application object.
  EXPECT_TRUE(has_app()) << "the module's own application object";
  EXPECT_EQ(mfc::AfxGetApp(), nullptr) << "not ours";
  {
    // The inner block lets go of the container and site before FreeLibrary. The panel's window
    // procedure and destructor are code of the probe, so no panel may outlive the loaded module.
    auto container = MakeRecordingContainer();
    HWND panel = create(container.get(), L"Probe");
    ASSERT_TRUE(panel);
    boost::shared_ptr<IZNQModelViewControlSite> site;
    ASSERT_EQ(container->FindSite(site, L"Probe"), 0);
    EXPECT_EQ(GetParent(panel), site->GetSiteWindow());
    EXPECT_TRUE(IsWindowVisible(panel));
    // One window tree, two handle maps: the probe's layer owns the panel, ours does not.
    EXPECT_TRUE(owns(panel));
    // Both checks pass the same handle. FromHandlePermanent looks it up in the map of the layer it
    // is called in, so null here and an object in the probe show that the maps are separate.
    EXPECT_EQ(mfc::CWnd::FromHandlePermanent(panel), nullptr);
    const auto& calls = container->Calls();
    // The SiteCreated line is searched for because its place depends on the calls around it, while
    // CreateSite has to be the very first thing the probe asks of the container.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "op 2 SiteCreated name=Probe"), calls.end());
    EXPECT_EQ(calls[0], "op 0 CreateSite name=Probe bitmap=probe_bitmap");
    // Closing the site destroys the panel, which deletes its object in its own module.
    container->CloseSite(site->GetSiteWindow());
    EXPECT_FALSE(IsWindow(panel));
    EXPECT_FALSE(owns(panel));
  }
  FreeLibrary(probe);
  platform::SetProductLogObserver(previous);
  // Loading ran the module's InitInstance.
  if (first_load) {
    // The first line is checked rather than the count, since freeing the library may add the
    // module's detach line after it. front() needs a line to be there, hence the assertion before
    // it.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), L"probe module attached");
  }
}

// The host opens a panel module through its CreateTabrix entry; each way it can fail says why
// and leaves no panel.
TEST_F(HostFakes, APanelModuleOpensThroughItsEntryOrSaysWhyNot) {
  // An empty error marks the case that must succeed; any other text must match the reported error
  // exactly.
  struct Case {
    const wchar_t* module;
    bool refuse;
    const char* error;
  };
  // The failures come from successive stages: the library does not load, it loads but lacks the
  // entry, or the entry runs and fails. In the last case the refused site makes ProbeCreatePanel
  // return null, which CreateTabrix turns into 3, and that number ends up in the message.
  const Case cases[] = {{L"host_probe.dll", false, ""},
                        {L"no_such_panel.dll", false, "cannot load no_such_panel.dll"},
                        {L"ComCtl32.dll", false, "ComCtl32.dll has no CreateTabrix entry"},
                        {L"host_probe.dll", true, "CreateTabrix answered 3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.module));
    auto container = MakeRecordingContainer();
    // The refusal must be set before the module is opened, because the entry asks for its site
    // during that call.
    container->RefuseSites(c.refuse);
    auto opened = OpenPanelModule(*container, c.module, u"Probe \u00e9");
    EXPECT_EQ(opened.error, c.error);
    if (*c.error == 0) {
      ASSERT_TRUE(opened.panel);
      EXPECT_EQ(opened.result, 0);
      // Two steps up from the panel: its parent is the site's window, and the site's parent is the
      // task pane.
      EXPECT_EQ(GetParent(GetParent(opened.panel)), container->TaskPane());
      // The name goes in as UTF-16 and is recorded as UTF-8, so the single unit 00E9 becomes the
      // bytes C3 A9. The space after A9 also ends the hex escape, which would otherwise take in
      // the "b" of "bitmap".
      EXPECT_EQ(container->Calls().front(), "op 0 CreateSite name=Probe \xC3\xA9 bitmap=probe_bitmap");
    } else {
      EXPECT_FALSE(opened.panel);
    }
    // The container goes first, with the windows it holds, while the module's code is still there
    // to handle their destruction. A module that did not load leaves nothing to free.
    container.reset();
    if (opened.module) FreeLibrary(opened.module);
  }
}

// A worker sets the strip while the window's thread pumps; values outside 0..1 are kept in it.
TEST_F(HostFakes, TheProgressStripTakesItsStateFromAnyThread) {
  auto container = MakeRecordingContainer();
  // A value that holds no window handle gives no strip, rather than one without a parent.
  EXPECT_FALSE(znq_controls::CreateProgressCtrl(boost::any(42)));
  auto strip = znq_controls::CreateProgressCtrl(boost::any(container->HostWindow()));
  ASSERT_TRUE(strip);
  std::thread worker([&] {
    strip->SetText(L"Loading components");
    strip->SetPos(0.4);
    strip->SetStopRequested(true);
  });
  // This thread is blocked in join and handles no messages, so the setters must not wait for the
  // window's thread; one that did would hang the test here. Pump afterwards lets the window take
  // up what the worker left for it.
  worker.join();
  ui::test::Pump();
  EXPECT_TRUE(strip->IsStopRequested());
  auto state = ReadProgress(*strip);
  EXPECT_DOUBLE_EQ(state.fraction, 0.4);
  wchar_t text[64] = {};
  GetWindowTextW(ProgressWindow(*strip), text, 64);
  EXPECT_EQ(std::wstring(text), L"Loading components");
  // Not-a-number needs its own case: it compares false with both bounds, so a plain range check
  // would let it through. It is kept as 0.
  const std::pair<double, double> clamps[] = {{-0.5, 0.0}, {1.5, 1.0}, {std::nan(""), 0.0}, {1.0, 1.0}};
  for (auto [in, kept] : clamps) {
    strip->SetPos(in);
    EXPECT_DOUBLE_EQ(ReadProgress(*strip).fraction, kept) << in;
  }
  strip->SetStopRequested(false);
  EXPECT_FALSE(strip->IsStopRequested());
}

// The menu returns the chosen command, or sends it to the owner as a command, and knows the
// chosen item's text; a dismissed menu answers 0 and sends nothing.
std::vector<WPARAM> g_commands;
// A window procedure is a plain function and can't capture a local, so the commands go to a global
// list. A command from a menu has a zero high word, so the recorded value equals the item's
// number, such as 5064.
LRESULT CALLBACK CommandOwnerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) g_commands.push_back(wp);
  return DefWindowProcW(h, msg, wp, lp);
}

TEST_F(HostFakes, TheMenuAnswersOrSendsTheChosenCommand) {
  WNDCLASSEXW wc;
  wc.lpfnWndProc = CommandOwnerProc;
  wc.lpszClassName = L"TarnwellMenuOwner";
  RegisterClassExW(&wc);
  HWND owner = CreateWindowExW(0, L"TarnwellMenuOwner", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                               nullptr, nullptr, nullptr);
  struct Case {
    bool return_choice;
    UINT choose;  // 0: dismissed
    const wchar_t* text;
    std::vector<WPARAM> sent;
  };
  // Track answers the chosen number in both modes; the flag decides whether the owner is told as
  // well. Choosing 5062 with the flag set sends nothing, while choosing 5064 without it returns
  // 5064 and also sends that command.
  const Case cases[] = {{true, 5062, L"Copy", {}},
                        {false, 5064, L"Copy all", {5064}},
                        {true, 0, L"", {}},
                        {false, 0, L"", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choose);
    // The list is global and would otherwise carry the commands of the case before into this one.
    g_commands.clear();
    auto menu = znq_controls::CreateMenu();
    menu->AddItem(L"Copy", L"IDB_A_COPY", 5062, false, true, false);
    menu->AddItem(L"Copy all", L"IDB_A_COPY_ALL", 5064, true, true, false);
    menu->AddItem(L"Paste", nullptr, 5057, false, false, false);
    // The answer has to be scripted before Track, which does not return until the menu is chosen
    // from or dismissed.
    if (c.choose)
      ui::test::Modal().ExpectMenu().Choose(c.choose);
    else
      ui::test::Modal().ExpectMenu().Dismiss();
    EXPECT_EQ(menu->Track(owner, c.return_choice, 30, 40), c.choose);
    EXPECT_EQ(menu->GetChosenText(), c.text);
    // Items named with a picture of the bitmap library show it; the one without shows none.
    const auto& shown = ui::test::Modal().Records();
    // One record per round holds because VerifyAndReset at the end of the loop clears the former
    // round's. The size checks guard the indexing that follows.
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].items.size(), 3u);
    ASSERT_NE(znq_res::GetBitmapsResDLL(), nullptr);
    EXPECT_NE(shown[0].items[0].picture, nullptr);
    EXPECT_NE(shown[0].items[1].picture, nullptr);
    EXPECT_EQ(shown[0].items[2].picture, nullptr);
    // Queued messages are delivered before the list is compared, so a posted command is counted
    // too, and an empty list means that none was waiting.
    ui::test::Pump();
    EXPECT_EQ(g_commands, c.sent);
    ui::test::Modal().VerifyAndReset();
  }
  DestroyWindow(owner);
}

}  // namespace

namespace {

using namespace host;
using namespace host::testing;

// A panel of the product's own, which the scripted host object answers without knowing it.
class IZNQTestPanel : public virtual IZNQUnknown {};

// The way the panel host walks the services: the view service's flag, project, feature list and
// post feature; the data source's refresh and subscription; the host application's objects and
// state; the host object's queries. Every answer is the scripted one and every call is logged.
TEST_F(HostFakes, TheScriptedServicesAnswerAsScriptedAndRecordEveryCall) {
  // The services share one log, which is why the calls to different services can be checked below
  // as a single sequence.
  ScriptedServices s = MakeScriptedServices();
  s.view_service->extra_time_frames = true;
  auto wall = boost::make_shared<ScriptedUIFeature>(s.log, L"Wall");
  s.feature_list->features[L"Wall"] = wall;
  s.view_service->post_features[L"Cut Plot 1"] = boost::make_shared<ScriptedPostFeature>(s.log, L"Cut Plot 1");
  s.host_application->first_object = wall;
  s.host_application->study_state[6] = 1;
  s.host_application->study_state[8] = 2;
  // AnswerProbe needs only the type and no object, which suits an interface that nothing here
  // implements. Answer, on the next line, hands out a given object instead.
  s.host_object->AnswerProbe<IZNQTestPanel>();
  s.host_object->Answer<IZNQUIFeature>(wall);

  boost::shared_ptr<IZNQViewService> view = s.view_service;
  bool extra = false;
  view->GetExtraTimeFrames(extra);
  EXPECT_TRUE(extra);
  boost::shared_ptr<IZNQGUIProject> project;
  view->GetGUIProject(project);
  ASSERT_TRUE(project);
  auto list = project->GetFeatureList();
  ASSERT_TRUE(list);
  // FindFeature returns the base interface, so a query is needed to reach the feature's own
  // methods. Unlike queries to the host object, this one leaves no line in the log.
  auto feature = QueryZNQInterface<IZNQUIFeature>(list->FindFeature(L"Wall"));
  ASSERT_TRUE(feature);
  EXPECT_EQ(feature->GetFeatureName().str(), L"Wall");
  EXPECT_FALSE(list->FindFeature(L"wall")) << "names are exact";
  boost::shared_ptr<IZNQUnknown> post;
  view->FindPostFeature(post, L"Cut Plot 1");
  auto post_feature = QueryZNQInterface<IZNQPostFeature>(post);
  ASSERT_TRUE(post_feature);
  EXPECT_EQ(post_feature->GetFeature()->GetName().str(), L"Cut Plot 1");
  // The pointer still holds the cut plot from the call before, so this also checks that a failed
  // search clears its out argument.
  view->FindPostFeature(post, L"Nothing");
  EXPECT_FALSE(post);

  boost::shared_ptr<IZNQDataSource> data = s.data_source;
  s.data_source->refresh_answer = false;
  EXPECT_FALSE(data->Refresh());
  std::vector<std::wstring> heard;
  auto sub = data->SubscribeDataChanged([&](const CZNQString& n) { heard.push_back(n.str()); });
  s.data_source->DataChanged(L"Goals");
  sub.disconnect();  // ending the subscription: no more calls
  s.data_source->DataChanged(L"Goals");
  // The second change reached no handler, yet it is logged like the first: the log holds two
  // change lines and the handler heard one.
  EXPECT_EQ(heard, std::vector<std::wstring>{L"Goals"});
  EXPECT_EQ(s.data_source->Subscribers(), 0u);

  boost::shared_ptr<IZNQHostApplication> app = s.host_application;
  boost::shared_ptr<IZNQUnknown> first, second;
  app->GetFirstObject(first);
  app->GetSecondObject(second);
  EXPECT_EQ(first, wall);
  EXPECT_FALSE(second);
  // The array starts zeroed, so the 1 and 2 found at places 6 and 8 can only have come from the
  // call.
  std::array<std::uint8_t, 32> state{};
  app->GetStudyState(state);
  EXPECT_EQ(state[6], 1);
  EXPECT_EQ(state[8], 2);
  EXPECT_EQ(app->GetRawObject(), nullptr);

  EXPECT_TRUE(QueryZNQInterface<IZNQTestPanel>(s.host_object));
  EXPECT_TRUE(QueryZNQInterface<IZNQUIFeature>(s.host_object));
  EXPECT_FALSE(QueryZNQInterface<IZNQPostFeature>(s.host_object));
  // A null object replaces the earlier answer for the same interface, and the next query is then
  // refused.
  s.host_object->Answer<IZNQUIFeature>(boost::shared_ptr<IZNQUIFeature>());
  EXPECT_FALSE(QueryZNQInterface<IZNQUIFeature>(s.host_object)) << "an answer can be withdrawn";

  // The match covers the whole log, with exact text and order, so a logged call added above needs
  // its line here. The first query's line includes the unnamed namespace because the panel type is
  // declared in one; moving the type would change that text.
  EXPECT_THAT(s.log->Lines(), ::testing::ElementsAre(
      "view service op 100 GetExtraTimeFrames -> true",
      "view service op 93 GetGUIProject -> project",
      "GUI project op 9 GetFeatureList -> list",
      "feature list op 0 FindFeature name=Wall -> found",
      "UI feature GetFeatureName -> Wall",
      "feature list op 0 FindFeature name=wall -> none",
      "view service op 63 FindPostFeature name=Cut Plot 1 -> found",
      "post feature op 19 GetFeature",
      "post feature object op 6 GetName -> Cut Plot 1",
      "view service op 63 FindPostFeature name=Nothing -> none",
      "data source op 3 Refresh -> false",
      "data source op 6 SubscribeDataChanged",
      "data source changed name=Goals",
      "data source changed name=Goals",
      "host application op 3 GetFirstObject -> object",
      "host application op 5 GetSecondObject -> none",
      "host application op 22 GetStudyState",
      "host application op 23 GetRawObject -> null",
      "host object query (anonymous namespace)::IZNQTestPanel -> answered",
      "host object query IZNQUIFeature -> answered",
      "host object query IZNQPostFeature -> refused",
      "host object query IZNQUIFeature -> refused"));
}

// Panels subscribe on the UI thread while the host reports changes from its own threads: the
// log and the subscriptions take calls from several threads at once.
TEST_F(HostFakes, TheScriptedDataSourceTakesChangesFromSeveralThreads) {
  ScriptedServices s = MakeScriptedServices();
  // The handler runs on whichever thread reports the change, so up to four threads may add to the
  // count at once and a plain int would lose some.
  std::atomic<int> heard{0};
  auto sub = s.data_source->SubscribeDataChanged([&](const CZNQString&) { ++heard; });
  std::vector<std::thread> hosts;
  for (int t = 0; t < 4; ++t)
    hosts.emplace_back([&] {
      for (int i = 0; i < 50; ++i) s.data_source->DataChanged(L"Results");
    });
  // The threads use the services by reference and must end before these go. Joining them also
  // makes the counts below final without any pumping.
  for (auto& t : hosts) t.join();
  EXPECT_EQ(heard.load(), 200);
  // One line for the subscription and 4 x 50 = 200 for the changes make 201; a lost or torn entry
  // would show as a smaller number.
  EXPECT_EQ(s.log->Lines().size(), 201u);
  sub.disconnect();
}

// The gmock twins script answers call by call, for tests that check the order of the panel
// host's calls themselves.
TEST_F(HostFakes, TheServiceMocksScriptAnswers) {
  auto view = boost::make_shared<MockViewService>();
  auto project = boost::make_shared<MockGUIProject>();
  boost::shared_ptr<IZNQGUIProject> as_project = project;
  // WillOnce allows a single call, so a repeated one fails the test, unlike the scripted services,
  // which answer as often as they are asked.
  EXPECT_CALL(*view, GetExtraTimeFrames(_)).WillOnce(SetArgReferee<0>(true));
  EXPECT_CALL(*view, GetGUIProject(_)).WillOnce(SetArgReferee<0>(as_project));
  EXPECT_CALL(*project, GetFeatureList()).WillOnce(Return(nullptr));
  bool extra = false;
  view->GetExtraTimeFrames(extra);
  boost::shared_ptr<IZNQGUIProject> got;
  view->GetGUIProject(got);
  EXPECT_TRUE(extra);
  ASSERT_EQ(got, as_project);
  EXPECT_FALSE(got->GetFeatureList());
  MockDataSource data;
  EXPECT_CALL(data, Refresh()).WillOnce(Return(true));
  EXPECT_TRUE(data.Refresh());
  MockHostApplication app;
  // The data source mock serves merely as an address to hand out and compare; nothing is called
  // through the returned pointer.
  EXPECT_CALL(app, GetRawObject()).WillOnce(Return(&data));
  EXPECT_EQ(app.GetRawObject(), &data);
}

}  // namespace
