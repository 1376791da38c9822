// The particle study's trajectory grid and markers, and the tracer monitor's sink and frame: the
// slots of the monitor's interface, the posting to the UI thread, calls after the panel went, the
// attach codes, the questions without a client, the file-name and log-time rules.
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "panels/results/particle_study.h"
#include "panels/results/tests/results_fixture.h"
#include "panels/results/tracer_monitor.h"
#include "platform/host/monitor_proxy.h"
#include "platform/runtime/executor.h"

namespace results_test {
namespace {

class ParticleTest : public ResultsPanelTest {
 protected:
  CParticleStudyFrame* OpenStudy(bool withView) {
    if (withView) {
      view = boost::make_shared<host::ScriptedAuxiliaryView>();
      auxiliary = view;
    }
    CTabrixCtrl* control = Open(standin::MakeResultsHostObject(standin::ResultsPanel::kParticleStudy));
    return Panel<CParticleStudyFrame>(control, 0);
  }
  // The grid row whose first cell starts with the text.
  static int RowStarting(FlexGrid::IFlexGrid& grid, const std::wstring& text, int from = 1) {
    for (int r = from; r < grid.GetRows(); ++r)
      if (grid.GetText(r, 0).str().rfind(text, 0) == 0) return r;
    return -1;
  }
  boost::shared_ptr<host::ScriptedAuxiliaryView> view;
};

TEST_F(ParticleTest, TrajectoriesKeepTheirNumbersAndAnUncalculatedInjectionShowsItsMessage) {
  CParticleStudyFrame* frame = OpenStudy(true);
  ASSERT_NE(frame, nullptr);
  auto& grid = *frame->Grid().grid;
  const int air = RowStarting(grid, L"Inlet air");
  ASSERT_GT(air, 0);
  // The second trajectory has one point: #1 and #3 follow the injection row.
  EXPECT_EQ(grid.GetText(air + 1, 0).str().rfind(L"#1 (", 0), 0u);
  EXPECT_EQ(grid.GetText(air + 2, 0).str().rfind(L"#3 (", 0), 0u);
  EXPECT_EQ(RowStarting(grid, L"#2 ("), -1);
  EXPECT_EQ(frame->Rows().at(air + 2).trajectory, 2);
  // Status 2: one merged message row under the injection, in every column.
  const int outlet = RowStarting(grid, L"Outlet recirculation");
  ASSERT_GT(outlet, 0);
  for (int c = 0; c < grid.GetCols(); ++c)
    EXPECT_EQ(grid.GetText(outlet + 1, c).str(), L"The trajectories of this injection are not calculated.");
  EXPECT_EQ(frame->Rows().count(outlet + 1), 0u);
  // Each injection's row is collapsed once its trajectory set was handled, a message row's too.
  EXPECT_EQ(grid.GetIsCollapsed(air), 2) << "injections start collapsed";
  EXPECT_EQ(grid.GetIsCollapsed(outlet), 2);
  EXPECT_EQ(services.view_service->panel_states, (std::vector<int>{0}));
}

TEST_F(ParticleTest, SelectedTrajectoriesAreMarkedAtTheirStartAndEnd) {
  CParticleStudyFrame* frame = OpenStudy(true);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(view->sets.size(), 2u);
  EXPECT_EQ(view->sets[0]->name, L"Trajectories_start_end_points_0");
  EXPECT_EQ(view->sets[1]->name, L"Trajectories_start_end_points_1");
  EXPECT_EQ(view->sets[0]->style, 7);
  EXPECT_EQ(view->sets[0]->optionB, 3);
  EXPECT_TRUE(view->sets[0]->visible);
  auto& grid = *frame->Grid().grid;
  const int air = RowStarting(grid, L"Inlet air");
  grid.SetIsCollapsed(air, 0);
  ClickRow(grid, air + 1);
  ASSERT_EQ(view->sets[0]->points.size(), 1u);
  ASSERT_EQ(view->sets[1]->points.size(), 1u);
  EXPECT_EQ(view->sets[0]->points[0].colour, RGB(0, 255, 0));
  EXPECT_EQ(view->sets[1]->points[0].colour, RGB(255, 255, 0));
  EXPECT_FLOAT_EQ(view->sets[0]->points[0].size, 5.0f);
  EXPECT_FLOAT_EQ(view->sets[0]->points[0].x, static_cast<float>(results.injections[0].trajectories[0].x.front()));
  EXPECT_FLOAT_EQ(view->sets[1]->points[0].x, static_cast<float>(results.injections[0].trajectories[0].x.back()));
  // A trajectory without coordinate arrays: only the green start marker.
  const int gaps = RowStarting(grid, L"Fin gaps");
  grid.SetIsCollapsed(gaps, 0);
  ClickRow(grid, gaps + 1);
  EXPECT_EQ(view->sets[0]->points.size(), 1u);
  EXPECT_TRUE(view->sets[1]->points.empty());
  EXPECT_FLOAT_EQ(view->sets[0]->points[0].x, static_cast<float>(results.injections[1].trajectories[0].startX));
  // An injection row clears and adds nothing, and the view is redrawn each time.
  const int redraws = view->redraws;
  ClickRow(grid, gaps);
  EXPECT_TRUE(view->sets[0]->points.empty());
  EXPECT_GT(view->redraws, redraws);
}

TEST_F(ParticleTest, WithoutTheAuxiliaryViewThereAreNoMarkers) {
  CParticleStudyFrame* frame = OpenStudy(false);
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(frame->Markers()[0]);
  EXPECT_FALSE(frame->Markers()[1]);
  auto& grid = *frame->Grid().grid;
  grid.SetIsCollapsed(1, 0);
  ClickRow(grid, 2);  // nothing to mark, nothing to redraw: no crash either
  EXPECT_FALSE(frame->Rows().empty());
}

TEST_F(ParticleTest, WithoutTheExporterOnlyTheHeaderStays) {
  view = boost::make_shared<host::ScriptedAuxiliaryView>();
  auxiliary = view;
  CTabrixCtrl* control = Open(standin::MakeResultsHostObject(standin::ResultsPanel::kParticleStudy), u"bare", false);
  auto* frame = Panel<CParticleStudyFrame>(control, 0);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Grid().grid->GetRows(), 1);
  EXPECT_TRUE(frame->Rows().empty());
}

// ---- Tracer monitor ----

class TracerTest : public ResultsPanelTest {
 protected:
  CTracerMonitorFrame* OpenTracer() {
    CTabrixCtrl* control = Open(standin::MakeResultsHostObject(standin::ResultsPanel::kTracerStudy));
    sinkHandle = boost::dynamic_pointer_cast<IZNQMonitorSink>(exposedObject);
    return Panel<CTracerMonitorFrame>(control, 0);
  }
  static std::wstring Line(CTracerMonitorFrame& f, int line) {
    const int row = f.LineRow(line);
    return row > 0 ? f.InfoGrid().grid->GetText(row, 1).str() : L"<none>";
  }
  static void Pump() { platform::runtime::Executor::Main().run_pending(); }
  boost::shared_ptr<IZNQMonitorSink> sinkHandle;
};

TEST_F(TracerTest, TheSinksSlotsFillTheInformationLinesOnTheUIThread) {
  CTracerMonitorFrame* frame = OpenTracer();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(sinkHandle && sinkHandle->GetMonitor());
  IQjMonitor& sink = *sinkHandle->GetMonitor();
  EXPECT_EQ(Line(*frame, 5098), L"Tracer study 1 (heatsink)");
  EXPECT_EQ(frame->LineRow(5100), 0) << "no variant: no line 5100";
  // Calls from the monitor's own thread are carried to the UI thread, which handles them while
  // it waits for messages; the sink queues their work there.
  std::atomic<bool> done{false};
  std::thread monitor([&] {
    sink.OnInfoInt(6, 17);
    BSTR path = SysAllocString(L"/projects/heatsink/p1/heatsink.sproj");
    sink.OnInfoText(42, path);
    SysFreeString(path);
    sink.OnInfoDouble(43, 0.25);
    done = true;
  });
  while (!done) {
    MSG msg;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  }
  monitor.join();
  Pump();
  EXPECT_EQ(Line(*frame, 5101), L"17");
  EXPECT_EQ(Line(*frame, 5099), L"heatsink.sproj");
  EXPECT_EQ(Line(*frame, 5103), znq_units::MakeUnitsConverter()->FormatValue(25.0, 74, true, false).str());
  sink.OnInfoDouble(31, 12.0);  // no line 5100 without the variant
  Pump();
  EXPECT_EQ(frame->LineRow(5100), 0);
  // A log message without time: column 1 stays empty; OnLogMessageAt at time 0 gets the clock.
  sink.OnLogMessage(1, VARIANT_FALSE, 0);
  auto& log = *frame->LogGrid().grid;
  ASSERT_EQ(log.GetRows(), 2);
  EXPECT_EQ(log.GetText(1, 0).str(), L"Calculation started");
  EXPECT_EQ(log.GetText(1, 1).str(), L"");
  sink.OnLogMessageAt(2, VARIANT_TRUE, 0, 0);
  Pump();
  ASSERT_EQ(log.GetRows(), 3);
  EXPECT_FALSE(log.GetText(2, 1).str().empty());
}

// Status, position and the secondary position reach the toolbar's progress control.
TEST_F(TracerTest, TheMonitorsProgressReachesTheToolbarsProgressControl) {
  CTracerMonitorFrame* frame = OpenTracer();
  ASSERT_TRUE(frame && sinkHandle && sinkHandle->GetMonitor());
  ASSERT_TRUE(frame->Toolbar() && frame->Toolbar()->GetProgressCtrl());
  IQjMonitor& sink = *sinkHandle->GetMonitor();
  sink.OnInfoInt(11, 2);
  sink.OnInfoInt(13, 4000);
  sink.OnInfoInt(14, 2500);
  Pump();
  const host::ProgressState state = host::ReadProgress(*frame->Toolbar()->GetProgressCtrl());
  EXPECT_DOUBLE_EQ(state.fraction, 0.4);
  EXPECT_DOUBLE_EQ(state.secondary, 0.25);
  EXPECT_EQ(state.text, results_panel::GetMonitorStatusText(2).str());
  EXPECT_EQ(Line(*frame, 5096), state.text);
}

// In the 320-pixel pane each grid's headers fit their cells on one line, the columns are as
// wide as their longest texts, and the grid's scroll bar brings every column into view.
TEST_F(TracerTest, InANarrowPaneTheHeadersFitAndTheScrollBarReachesEveryColumn) {
  container->SetTaskPaneWidth(320);
  CTracerMonitorFrame* frame = OpenTracer();
  ASSERT_TRUE(frame && sinkHandle && sinkHandle->GetMonitor());
  sinkHandle->GetMonitor()->OnLogMessageAt(2, VARIANT_TRUE, 0, 0);
  Pump();
  for (FlexGrid::IFlexGrid* grid : {frame->InfoGrid().grid.get(), frame->LogGrid().grid.get()}) {
    ASSERT_NE(grid, nullptr);
    ASSERT_GE(grid->GetRows(), 2);
    const GridTextMeter meter(*grid);
    ASSERT_TRUE(meter.Ready());
    RECT header{}, data{};
    ASSERT_TRUE(grid->GetCellRect(0, 0, header));
    ASSERT_TRUE(grid->GetCellRect(1, 0, data));
    EXPECT_EQ(header.bottom - header.top, data.bottom - data.top) << "headers of one line";
    for (int c = 0; c < grid->GetCols(); ++c) {
      RECT cell{};
      ASSERT_TRUE(grid->GetCellRect(0, c, cell));
      for (int r = 0; r < grid->GetRows(); ++r)
        EXPECT_LE(meter.Width(grid->GetText(r, c).str()), cell.right - cell.left - 5) << "row " << r << ", column " << c;
    }
    EXPECT_TRUE(ScrollThroughColumns(*grid, [](int, const RECT&, const QImage&) {}).empty());
  }
}

// The platform client library's proxy of another type: the panel opens and exposes nothing.
TEST_F(TracerTest, AMonitorProxyOfAnotherTypeIsRefused) {
  TEQPlatformClientInterfacesImpl::SetProxyObjectMaker(
      [](IUnknown*, const IID&) { return boost::any(std::wstring(L"not a proxy")); });
  CTracerMonitorFrame* frame = OpenTracer();
  TEQPlatformClientInterfacesImpl::SetProxyObjectMaker({});
  EXPECT_NE(frame, nullptr);
  EXPECT_FALSE(exposedObject);
}

TEST_F(TracerTest, CallsAfterThePanelWentAnswerOkAndAttachFalse) {
  OpenTracer();
  ASSERT_TRUE(sinkHandle);
  IQjMonitor& sink = *sinkHandle->GetMonitor();
  Close(u"results");
  EXPECT_EQ(sink.OnInfoInt(6, 1), S_OK);
  EXPECT_EQ(sink.OnLogMessage(1, VARIANT_TRUE, 0), S_OK);
  EXPECT_EQ(sink.RequestClose(0), S_OK);
  VARIANT_BOOL attached = VARIANT_TRUE;
  BSTR name = SysAllocString(L"monitor");
  int pointer = 0;
  EXPECT_EQ(sink.Attach(name, 1, &pointer, &attached), S_FALSE);
  EXPECT_EQ(attached, VARIANT_FALSE);
  // Without a client nobody is asked: the calculation cancels.
  short cancel = 0;
  EXPECT_EQ(sink.AskRetry(name, &cancel), S_OK);
  EXPECT_EQ(cancel, 1);
  cancel = 0;
  EXPECT_EQ(sink.AskDiskSpace(name, name, 1048576.0, &cancel), S_OK);
  EXPECT_EQ(cancel, 1);
  SysFreeString(name);
  Pump();
}

TEST_F(TracerTest, AttachAnswersItsCodes) {
  OpenTracer();
  IQjMonitor& sink = *sinkHandle->GetMonitor();
  BSTR name = SysAllocString(L"calc\u0141");
  int pointer = 0;
  EXPECT_EQ(sink.Attach(name, 1, &pointer, nullptr), E_POINTER);
  VARIANT_BOOL attached = VARIANT_TRUE;
  EXPECT_EQ(sink.Attach(nullptr, 1, &pointer, &attached), E_INVALIDARG);
  EXPECT_EQ(attached, VARIANT_FALSE);
  EXPECT_EQ(sink.Attach(name, 0, &pointer, &attached), E_INVALIDARG);
  EXPECT_EQ(sink.Attach(name, 1, nullptr, &attached), E_INVALIDARG);
  // No running product knows the monitor: false.
  const auto previous = SetMonitorConnector({});
  EXPECT_EQ(sink.Attach(name, 1, &pointer, &attached), S_FALSE);
  // A product that connects: the narrowed name, the value and pointer, and a wrapped sink.
  struct Monitor : IZNQCalculationMonitor {
    void command(const int&) override {}
    boost::signals2::connection SubscribeGone(std::function<void(bool)>) override { return {}; }
    long GetSolverProcessId(unsigned&) override { return 1; }
  };
  std::string seen;
  SetMonitorConnector([&](const std::string& n, int value, void* p, IQjMonitor* wrapped) {
    seen = n;
    EXPECT_EQ(value, 1);
    EXPECT_EQ(p, &pointer);
    EXPECT_NE(wrapped, nullptr);
    return boost::shared_ptr<IZNQCalculationMonitor>(new Monitor);
  });
  EXPECT_EQ(sink.Attach(name, 1, &pointer, &attached), S_OK);
  EXPECT_EQ(attached, VARIANT_TRUE);
  EXPECT_EQ(seen, std::string("calc") + static_cast<char>(0x41));
  SetMonitorConnector(previous);
  SysFreeString(name);
}

// A client whose calls are counted per object, to see a queued call reach only the client it was
// queued for.
class CountingClient : public CMonitorClient {
 public:
  void OnCloseConfirmed() override {}
  void OnMonitorEvent(InfoIDs, int) override { ++events; }
  void OnInfoText(InfoIDs, const CZNQString&) override {}
  void OnInfoFlag(InfoIDs, bool) override {}
  void OnSolverLogMessage(ZNQSlvLogMsgs, bool, unsigned long long, int) override {}
  void OnInfoValue(InfoIDs, double) override {}
  int events = 0;
};

TEST_F(TracerTest, AQueuedCallForAClientThatWentIsDropped) {
  alignas(CountingClient) unsigned char storage[sizeof(CountingClient)];
  auto* first = new (storage) CountingClient;
  PostMonitorEvent(first, 6, 1);
  first->~CountingClient();
  // Another client at the same place: the call queued for the first must not reach it.
  auto* second = new (storage) CountingClient;
  Pump();
  EXPECT_EQ(second->events, 0);
  PostMonitorEvent(second, 6, 1);
  Pump();
  EXPECT_EQ(second->events, 1);
  second->~CountingClient();
}

TEST(TracerRules, FileNamesOfPaths) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"C:\\projects\\heatsink\\run.fld", L"run.fld"}, {L"/home/u/heatsink.sproj", L"heatsink.sproj"},
      {L"C:\\projects\\", L"."},                        {L"/home/u/", L"."},
      {L"C:\\", L"\\"},                                 {L"/", L"/"},
      {L"C:", L"C:"},                                   {L"name", L"name"},
      {L"", L""}};
  for (const auto& [path, name] : cases) EXPECT_EQ(PathFileName(path), name) << path;
}

TEST(TracerRules, LogTimesInLocalTime) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  const std::pair<std::int64_t, const wchar_t*> cases[] = {
      {0, L"00:00:00 , Jan 01"}, {1700000000, L"22:13:20 , Nov 14"}, {1750000000, L"15:06:40 , Jun 15"}};
  for (const auto& [t, text] : cases) EXPECT_EQ(FormatLogTime(t), text) << t;
  if (old)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
}  // namespace results_test

namespace results_test {
namespace {

TEST_F(TracerTest, AttachedToTheSolvedRunThePanelFollowsItsFeed) {
  std::string error;
  const auto solved = results_panel::SolveHeatsink(ExampleFolder(), Folder(), error);
  ASSERT_TRUE(solved) << error;
  ASSERT_FALSE(solved->feed.empty());
  CTracerMonitorFrame* frame = OpenTracer();
  ASSERT_TRUE(frame && sinkHandle);
  auto commands = std::make_shared<std::vector<int>>();
  const auto previous = SetMonitorConnector(results_panel::MakeFeedConnector("heatsink", solved->feed, commands));
  BSTR name = SysAllocString(L"heatsink");
  int run = 0;
  VARIANT_BOOL attached = VARIANT_FALSE;
  EXPECT_EQ(sinkHandle->GetMonitor()->Attach(name, 1, &run, &attached), S_OK);
  EXPECT_EQ(attached, VARIANT_TRUE);
  SysFreeString(name);
  SetMonitorConnector(previous);
  Pump();
  int last = 0;
  for (const auto& e : solved->feed)
    if (e.type == "step") last = e.body.value("it", 0);
  EXPECT_EQ(Line(*frame, 5101), std::to_wstring(last)) << "the last iteration";
  EXPECT_EQ(Line(*frame, 5096), L"Finished");
  EXPECT_EQ(Line(*frame, 5103), znq_units::MakeUnitsConverter()->FormatValue(100.0, 74, true, false).str());
  EXPECT_TRUE(frame->IsFinished());
  EXPECT_GE(frame->LogGrid().grid->GetRows(), 3) << "started, finished";
}

}  // namespace
}  // namespace results_test

#include <unistd.h>

#include <fstream>

#include "platform/com/dispatch.h"
#include "platform/com/typelib.h"

namespace results_test {
namespace {

VARIANT I4(int v) {
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_I4;
  x.lVal = v;
  return x;
}
VARIANT Str(const wchar_t* s) {
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_BSTR;
  x.bstrVal = SysAllocString(s);
  return x;
}

// The monitor's calls by name and DISPID: through the registered type library, the same work
// as calls through the interface; without the library, its error.
TEST_F(TracerTest, LateBoundCallsRunThroughTheRegisteredLibraryAndFailWithoutIt) {
  CTracerMonitorFrame* frame = OpenTracer();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(sinkHandle && sinkHandle->GetMonitor());
  IDispatch* sink = sinkHandle->GetMonitor();
  UINT infos = 0;
  EXPECT_EQ(sink->GetTypeInfoCount(&infos), S_OK);
  EXPECT_EQ(infos, 1u);
  ITypeInfo* info = nullptr;
  EXPECT_EQ(sink->GetTypeInfo(0, 0, &info), TYPE_E_LIBNOTREGISTERED);
  VARIANT args[2] = {I4(6), I4(17)};
  EXPECT_EQ(platform::com::InvokeByDispid(sink, 102, DISPATCH_METHOD, args, 2, nullptr), TYPE_E_LIBNOTREGISTERED);
  EXPECT_EQ(platform::com::InvokeByName(sink, L"OnInfoInt", DISPATCH_METHOD, args, 2, nullptr), TYPE_E_LIBNOTREGISTERED);
  Pump();
  EXPECT_EQ(Line(*frame, 5101), L"");

  // The product registers its library.
  platform::com::TypeLibData lib;
  lib.libid = kQjMonitorLibId;
  lib.major = 4;
  lib.minor = 0;
  lib.name = L"QjMonitorLib";
  platform::com::TypeData type;
  type.guid = IQjMonitor::kIid;
  type.name = L"IQjMonitor";
  type.kind = TKIND_DISPATCH;
  const wchar_t* names[] = {L"OnInfoText", L"OnInfoInt",      L"OnInfoDouble", L"OnLogMessage", L"RequestClose",
                            L"Attach",     L"AskDiskSpace",   L"AskRetry",     L"OnLogMessageAt", L"OnProgressShown"};
  for (int i = 0; i < 10; ++i) type.members.push_back({101 + i, names[i], DISPATCH_METHOD, VT_HRESULT, {}, L"", 0});
  lib.types.push_back(type);
  const fs::path folder = fs::temp_directory_path() / ("tracer-typelib-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path file = folder / "monitor.tlb";
  {
    const auto bytes = platform::com::SaveTypeLibBytes(lib);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ITypeLib* loaded = nullptr;
  ASSERT_EQ(LoadTypeLib(file.wstring().c_str(), &loaded), S_OK);
  ASSERT_EQ(RegisterTypeLib(loaded, file.wstring().c_str(), nullptr), S_OK);
  loaded->Release();

  ASSERT_EQ(sink->GetTypeInfo(0, 0, &info), S_OK);
  info->Release();
  DISPID id = 0;
  LPOLESTR name = const_cast<LPOLESTR>(L"oninfoint");
  EXPECT_EQ(sink->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
  EXPECT_EQ(id, 102);
  // By DISPID and by name, as the interface's own slots: queued to the UI thread.
  EXPECT_EQ(platform::com::InvokeByDispid(sink, 102, DISPATCH_METHOD, args, 2, nullptr), S_OK);
  Pump();
  EXPECT_EQ(Line(*frame, 5101), L"17");
  VARIANT text[2] = {I4(42), Str(L"/projects/heatsink/p1/heatsink.sproj")};
  EXPECT_EQ(platform::com::InvokeByName(sink, L"OnInfoText", DISPATCH_METHOD, text, 2, nullptr), S_OK);
  Pump();
  EXPECT_EQ(Line(*frame, 5099), L"heatsink.sproj");
  VARIANT log[2] = {I4(1), I4(0)};
  log[1].vt = VT_BOOL;
  log[1].boolVal = VARIANT_FALSE;
  EXPECT_EQ(platform::com::InvokeByName(sink, L"OnLogMessage", DISPATCH_METHOD, log, 2, nullptr), S_OK);
  ASSERT_EQ(frame->LogGrid().grid->GetRows(), 2);
  EXPECT_EQ(frame->LogGrid().grid->GetText(1, 0).str(), L"Calculation started");
  // Out arguments by reference: Attach's flag is written, the codes are the interface's.
  VARIANT_BOOL attached = VARIANT_TRUE;
  int pointee = 0;
  VARIANT attach[4] = {Str(L"monitor"), I4(0), I4(0), I4(0)};
  attach[2].vt = VT_BYREF | VT_I4;
  attach[2].plVal = reinterpret_cast<LONG*>(&pointee);
  attach[3].vt = VT_BYREF | VT_BOOL;
  attach[3].pboolVal = &attached;
  EXPECT_EQ(platform::com::InvokeByName(sink, L"Attach", DISPATCH_METHOD, attach, 4, nullptr), E_INVALIDARG);
  EXPECT_EQ(attached, VARIANT_FALSE);
  // A member the sink leaves empty answers S_OK; an unknown DISPID and a wrong argument fail.
  EXPECT_EQ(platform::com::InvokeByName(sink, L"OnProgressShown", DISPATCH_METHOD, nullptr, 0, nullptr), S_OK);
  EXPECT_EQ(platform::com::InvokeByDispid(sink, 999, DISPATCH_METHOD, nullptr, 0, nullptr), DISP_E_MEMBERNOTFOUND);
  VARIANT wrong[2] = {Str(L"six"), I4(1)};
  EXPECT_EQ(platform::com::InvokeByName(sink, L"OnInfoInt", DISPATCH_METHOD, wrong, 2, nullptr), DISP_E_TYPEMISMATCH);
  for (auto* group : {text, wrong})
    for (int i = 0; i < 2; ++i) VariantClear(&group[i]);
  VariantClear(&attach[0]);

  EXPECT_EQ(UnRegisterTypeLib(kQjMonitorLibId, 4, 0, 0, SYS_WIN64), S_OK);
  EXPECT_EQ(sink->GetTypeInfo(0, 0, &info), TYPE_E_LIBNOTREGISTERED);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace results_test
