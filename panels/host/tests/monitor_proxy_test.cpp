// The monitor panels' exposed object through the factory: the platform client library's proxy of
// the frame's COM monitor sink. Calls through it reach the frame's monitor client; a proxy of a
// type the host cannot expose leaves the exposed object empty and the panel open.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>

#include "panels/host/monitor_sink.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tests/tabrix_fakes.h"
#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/host/monitor_proxy.h"
#include "platform/host/results_plots.h"
#include "platform/host/rom_interfaces.h"
#include "platform/uitest/uitest.h"

namespace {

using namespace tabrix_test;
namespace client = TEQPlatformClientInterfacesImpl;

// Opens monitor panels through the factory and keeps what the factory exposed. Open records each
// site name and TearDown closes those sites before it lets the container go, so a test need not
// close its panels itself.
class MonitorProxy : public ui::test::Desktop {
 protected:
  boost::shared_ptr<TallViewContainer> container;
  ITabrixCtrl::InitializeData data;
  std::vector<std::wstring> opened;

  void SetUp() override {
    ui::test::Desktop::SetUp();
    container = MakeTallContainer();
  }
  void TearDown() override {
    // The maker goes first: one set by a test captures that test's locals by reference, and they
    // are already gone when TearDown runs. Nothing done while the sites close may call it.
    client::SetProxyObjectMaker({});
    for (const auto& name : opened) {
      boost::shared_ptr<host::IZNQModelViewControlSite> site;
      // A recorded name may have no site, because the factory made none or it was closed already;
      // such names are skipped.
      if (container->FindSite(site, name) == znq_result::ok && site) container->CloseSite(site->GetSiteWindow());
    }
    container.reset();
    ui::test::Desktop::TearDown();
  }

  // The panel's control, with what the factory exposed.
  CTabrixCtrl* Open(const char16_t* name, boost::shared_ptr<IZNQUnknown> hostObject,
                    boost::shared_ptr<IZNQUnknown>& exposed) {
    // Recorded before the factory runs, so a site that was made is closed even when no panel came
    // of it.
    opened.push_back(platform::FromUtf16(std::u16string_view(name)));
    data.hostObject = std::move(hostObject);
    Tabrix::CreateTabrix(name, u"bmp", container, data, exposed);
    // The handle from FindTabrix ends with this statement, so the caller gets a borrowed pointer,
    // good only while the site stays open. It is null when there is no control or it is of another
    // class.
    return dynamic_cast<CTabrixCtrl*>(Tabrix::FindTabrix(name, container).get());
  }
};

// A host object that answers one of the monitor panels' interfaces; the stand-in panels never
// call through it.
template <class I, class Asked = I>
class Answering : public I, public boost::enable_shared_from_this<Answering<I, Asked>> {
 public:
  // The request must hold exactly a pointer to a shared_ptr of Asked; any_cast matches the stored
  // type and does not follow inheritance. The object must already be owned by a shared_ptr, or
  // shared_from_this fails.
  long QueryInterface(boost::any& request) override {
    auto** slot = boost::any_cast<boost::shared_ptr<Asked>*>(&request);
    // Two nulls are possible: the request holds another type, or it holds the right pointer type
    // with a null value.
    if (!slot || !*slot) return znq_result::not_supported;
    **slot = this->shared_from_this();
    return znq_result::ok;
  }
};

// An export manager that does nothing. Its getters write their out parameter, with zero, false or
// an empty string, so a caller never reads an unset value. QueryInterface is left to Answering.
class IdleExportManager : public IZNQExportROMManager {
 public:
  bool IsKindAvailable(int) override { return false; }
  void SetKind(int) override {}
  void GetKind(int& kind) override { kind = 0; }
  bool IsOutputSelected(int) override { return false; }
  bool IsNetlistFormatSelected(int) override { return false; }
  void SetName(const wchar_t*) override {}
  void GetName(CZNQString& name) override { name = CZNQString(); }
  void SetFolder(const wchar_t*) override {}
  void GetFolder(CZNQString& folder) override { folder = CZNQString(); }
  void GetOutputPath(CZNQString& path) override { path = CZNQString(); }
  void GetResultPath(CZNQString& path) override { path = CZNQString(); }
  void CheckSettings(bool& ok) override { ok = false; }
  void Run(const boost::shared_ptr<IZNQMonitor>&) override {}
  void StopRun() override {}
  // The callback is dropped and an unconnected connection returned; disconnecting that does
  // nothing.
  boost::signals2::connection ConnectChanged(std::function<void()>) override { return {}; }
  boost::signals2::connection ConnectNameCheck(std::function<bool()>) override { return {}; }
  void SetMode(int) override {}
  void GetMode(int& mode) override { mode = 0; }
};

struct MonitorEntry {
  const char16_t* site;
  // A function rather than an object, so each call gives a fresh host object and no state passes
  // between tests.
  boost::shared_ptr<IZNQUnknown> (*object)();
};
// The export entry names its interface as Asked. With the default, the slot type would be a
// shared_ptr to IdleExportManager and a request for IZNQExportROMManager would be turned down.
const MonitorEntry kEntries[] = {
    {u"tracer", [] { return boost::shared_ptr<IZNQUnknown>(boost::make_shared<Answering<IZNQUITracerStudy>>()); }},
    {u"export", [] { return boost::shared_ptr<IZNQUnknown>(boost::make_shared<Answering<IdleExportManager, IZNQExportROMManager>>()); }},
};

TEST_F(MonitorProxy, TheStandInPanelsExposeTheProxyOfTheirFramesMonitor) {
  for (const auto& e : kEntries) {
    SCOPED_TRACE(platform::ToUtf8(platform::FromUtf16(std::u16string_view(e.site))));
    boost::shared_ptr<IZNQUnknown> exposed;
    CTabrixCtrl* control = Open(e.site, e.object(), exposed);
    ASSERT_NE(control, nullptr);
    // Stops the test before frames[0] is read from an empty list.
    ASSERT_EQ(control->Frame()->GetPanels().frames.size(), 1u);
    auto* frame = dynamic_cast<CMonitorClient*>(control->Frame()->GetPanels().frames[0]);
    ASSERT_NE(frame, nullptr) << "the stand-in frame is a monitor client";
    auto sink = QueryZNQInterface<IZNQMonitorSink>(exposed);
    ASSERT_TRUE(sink) << "the exposed object is the monitor proxy";
    IQjMonitor* monitor = sink->GetMonitor();
    ASSERT_NE(monitor, nullptr);
    // All three ids must give the same pointer. An answer passed on from the wrapped sink would
    // let a caller get round the proxy.
    for (const IID& iid : {IQjMonitor::kIid, IID_IDispatch, IID_IUnknown}) {
      void* answer = nullptr;
      ASSERT_EQ(monitor->QueryInterface(iid, &answer), S_OK);
      EXPECT_EQ(answer, static_cast<void*>(monitor)) << "the proxy answers for itself";
      // Gives back the reference that the successful QueryInterface added.
      monitor->Release();
    }
    // The calculation's end, told through the proxy, reaches the frame's monitor client.
    EXPECT_FALSE(frame->IsFinished());
    EXPECT_EQ(monitor->OnInfoInt(44, 0), S_OK);
    // The finished state is read only after the messages have run, so the test does not require it
    // to change inside the call.
    ui::test::Pump();
    EXPECT_TRUE(frame->IsFinished());
  }
}

TEST_F(MonitorProxy, TheProxyAnswersOnlyTheMonitorsInterface) {
  CComObject<CMonitor>* sink = CMonitor::CreateInstance(nullptr);
  ASSERT_NE(sink, nullptr);
  // The test's own reference, held while the proxy is being made and released further down.
  sink->AddRef();
  const IID other{0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
  EXPECT_TRUE(client::CreateProxyObject(sink, other).empty()) << "no proxy for another interface";
  EXPECT_TRUE(client::CreateProxyObject(nullptr, IQjMonitor::kIid).empty());
  const boost::any made = client::CreateProxyObject(sink, IQjMonitor::kIid);
  // The pointer form of any_cast gives null on a mismatch instead of throwing, and only a
  // shared_ptr to IZNQUnknown itself matches, not one to a derived class.
  const auto* object = boost::any_cast<boost::shared_ptr<IZNQUnknown>>(&made);
  ASSERT_NE(object, nullptr) << "a shared IZNQUnknown";
  auto handle = QueryZNQInterface<IZNQMonitorSink>(*object);
  ASSERT_TRUE(handle);
  // The sink is cast to IQjMonitor before void, because its other base classes may sit at other
  // addresses and the comparison would then differ even for the same object.
  EXPECT_NE(static_cast<void*>(handle->GetMonitor()), static_cast<void*>(static_cast<IQjMonitor*>(sink)))
      << "the sink is wrapped, not handed out";
  sink->Release();  // the proxy keeps the sink alive
  // Starts at 0, so the 1 expected below can only have been written by the call.
  short cancel = 0;
  EXPECT_EQ(handle->GetMonitor()->AskRetry(nullptr, &cancel), S_OK);
  EXPECT_EQ(cancel, 1) << "a sink without a client cancels";
}

TEST_F(MonitorProxy, AProxyOfAnotherTypeIsRefusedAndThePanelStillOpens) {
  int made = 0;
  // The result is not empty but holds a shared_ptr to int, so the refusal tested is that of a
  // wrong type, not of a missing proxy.
  client::SetProxyObjectMaker([&](IUnknown*, const IID&) {
    ++made;
    return boost::any(boost::shared_ptr<int>(new int(7)));
  });
  std::vector<std::wstring> problems;
  const auto previous = platform::SetProductLogObserver([&](int level, const std::wstring& text) {
    if (level == platform::kLogProblem) problems.push_back(text);
  });
  for (const auto& e : kEntries) {
    SCOPED_TRACE(platform::ToUtf8(platform::FromUtf16(std::u16string_view(e.site))));
    // Starts out holding an object, so the check that it is empty fails if the factory leaves it
    // alone.
    boost::shared_ptr<IZNQUnknown> exposed = e.object();  // emptied by the factory
    const int before = made;
    CTabrixCtrl* control = Open(e.site, e.object(), exposed);
    // One request for each panel opened: made goes from 0 to 1 for the tracer and from 1 to 2 for
    // the export.
    EXPECT_EQ(made, before + 1) << "the library was asked";
    ASSERT_NE(control, nullptr) << "the panel opens without its proxy";
    EXPECT_EQ(control->Frame()->GetPanels().frames.size(), 1u);
    EXPECT_FALSE(exposed);
  }
  platform::SetProductLogObserver(previous);
  // Only lines naming the monitor proxy count, so other problems logged meanwhile do not matter.
  // The expected 2 is one for each entry of kEntries and changes with that table.
  const auto reported = std::count_if(problems.begin(), problems.end(), [](const std::wstring& line) {
    return line.find(L"monitor proxy") != std::wstring::npos;
  });
  EXPECT_EQ(reported, 2) << "each refusal is reported";
}

}  // namespace
