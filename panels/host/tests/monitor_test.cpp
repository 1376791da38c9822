// The calculation monitor client: finished notifications, the stop and close questions with
// the commands they send, the monitor's going, and a kill that reaches the solver only when
// the process is proven to be it (a stale id never ends an unrelated process).
#include "platform/testgroup/product_functions_stub.h"
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <boost/make_shared.hpp>
#include <thread>

#include "panels/host/monitor_client.h"
#include "panels/host/tabrix_app.h"
#include "platform/base/message_box.h"
#include "platform/base/text.h"
#include "platform/core/product_functions.h"
#include "platform/runtime/executor.h"

extern char** environ;

namespace {

class FakeMonitor : public IZNQCalculationMonitor {
 public:
  std::vector<int> commands;
  unsigned pid = 0;
  unsigned long long startTime = 0;
  boost::signals2::signal<void(bool)> gone;
  void command(const int& code) override { commands.push_back(code); }
  boost::signals2::connection SubscribeGone(std::function<void(bool)> h) override { return gone.connect(h); }
  long GetSolverProcessId(unsigned& out) override {
    out = pid;
    return 0;
  }
  unsigned long long GetSolverStartTime() override { return startTime; }
};

class Panel : public CMonitorClient {
 public:
  int closes = 0, finishedWhich = -1, finishedValue = -1;
  std::vector<std::pair<int, bool>> flags;
  void OnCloseConfirmed() override { ++closes; }
  void OnInfoText(InfoIDs, const CZNQString&) override {}
  void OnInfoFlag(InfoIDs id, bool flag) override { flags.emplace_back(id, flag); }
  void OnSolverLogMessage(ZNQSlvLogMsgs, bool, unsigned long long, int) override {}
  void OnInfoValue(InfoIDs, double) override {}
  void OnCalculationFinished(int which, int value) override {
    finishedWhich = which;
    finishedValue = value;
  }
};

class Functions : public tarnwell_test::ProductFunctionsStub {
 public:
  std::wstring VersionText() override { return L"1"; }
  std::wstring ProductName() override { return L"Flow"; }
};

class MonitorClient : public ::testing::Test {
 protected:
  Functions functions;
  platform::core::IZNQProductDependentFunctions* previous = nullptr;
  platform::MessageBoxSink previousSink;
  int answer = IDYES;
  int questions = 0;
  boost::shared_ptr<FakeMonitor> monitor = boost::make_shared<FakeMonitor>();
  Panel panel;

  void SetUp() override {
    previous = platform::core::SetProductDependentFunctionsInterface(&functions);
    previousSink = platform::SetMessageBoxSink([this](const platform::MessageBoxRequest& r) {
      ++questions;
      EXPECT_EQ(r.caption, L"Flow");
      return answer;
    });
    panel.AttachMonitor(monitor);
  }
  void TearDown() override {
    platform::SetMessageBoxSink(previousSink);
    platform::core::SetProductDependentFunctionsInterface(previous);
  }
};

// A real process to stop: "sleep" from the system.
pid_t StartSleeper() {
  pid_t pid = 0;
  char arg0[] = "sleep", arg1[] = "30";
  char* argv[] = {arg0, arg1, nullptr};
  if (posix_spawnp(&pid, "sleep", nullptr, nullptr, argv, environ) != 0) return 0;
  return pid;
}

bool Running(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == 0;
}

TEST_F(MonitorClient, FinishedIdsAndOthers) {
  panel.OnMonitorEvent(46, 7);
  EXPECT_FALSE(panel.IsFinished());
  panel.OnMonitorEvent(45, 7);
  EXPECT_TRUE(panel.IsFinished());
  EXPECT_EQ(panel.finishedWhich, 1);
  EXPECT_EQ(panel.finishedValue, 7);
}

TEST_F(MonitorClient, StopQuestionSendsItsCommands) {
  struct Case {
    int answer;
    bool kill;
    std::vector<int> commands;
    bool canStop;
  };
  for (const Case& c : {Case{IDNO, false, {2, 3}, true}, Case{IDYES, false, {2, 3, 0}, false}}) {
    Panel p;
    auto m = boost::make_shared<FakeMonitor>();
    p.AttachMonitor(m);
    answer = c.answer;
    p.StopCalculation(c.kill);
    EXPECT_EQ(m->commands, c.commands);
    EXPECT_EQ(p.CanStop(), c.canStop);
  }
  answer = IDYES;
  panel.ConfirmClose();
  EXPECT_EQ(monitor->commands, (std::vector<int>{2, 3, 0}));
  EXPECT_FALSE(panel.CanClose());
}

TEST_F(MonitorClient, AfterTheMonitorIsGoneCloseClosesAtOnce) {
  monitor->gone(true);
  EXPECT_FALSE(panel.HasMonitor());
  platform::runtime::Executor::Main().pump_until([&] { return !panel.CanStop(); }, std::chrono::seconds(5));
  EXPECT_FALSE(panel.CanStop());
  const int asked = questions;
  panel.ConfirmClose();
  EXPECT_EQ(panel.closes, 1);
  EXPECT_EQ(questions, asked);
}

TEST_F(MonitorClient, KillEndsTheSolverWhenItsStartTimeMatches) {
  const pid_t solver = StartSleeper();
  ASSERT_GT(solver, 0);
  monitor->pid = static_cast<unsigned>(solver);
  monitor->startTime = tabrix::ProcessStartTime(solver);
  ASSERT_NE(monitor->startTime, 0u);
  panel.StopCalculation(true);
  int status = 0;
  ASSERT_EQ(waitpid(solver, &status, 0), solver);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(monitor->commands, (std::vector<int>{2}));
  EXPECT_EQ(panel.flags, (std::vector<std::pair<int, bool>>{{24, true}}));
}

// A stale id (or one the dispatcher's solver reused) names another process: it survives, and
// the monitor is asked to stop its solver instead.
TEST_F(MonitorClient, KillLeavesAnUnrelatedProcessAlone) {
  const pid_t unrelated = StartSleeper();
  ASSERT_GT(unrelated, 0);
  for (unsigned long long start : {tabrix::ProcessStartTime(unrelated) + 1, 0ull}) {
    Panel p;
    auto m = boost::make_shared<FakeMonitor>();
    p.AttachMonitor(m);
    m->pid = static_cast<unsigned>(unrelated);
    m->startTime = start;
    p.StopCalculation(true);
    EXPECT_TRUE(Running(unrelated)) << start;
    EXPECT_EQ(m->commands, (std::vector<int>{2, 3, 0})) << start;
    EXPECT_TRUE(p.flags.empty());
    EXPECT_FALSE(p.CanStop());
  }
  kill(unrelated, SIGKILL);
  waitpid(unrelated, nullptr, 0);
}

TEST_F(MonitorClient, WithoutProductFunctionsNothingIsAsked) {
  platform::core::SetProductDependentFunctionsInterface(nullptr);
  panel.StopCalculation(false);
  panel.ConfirmClose();
  EXPECT_TRUE(monitor->commands.empty());
  EXPECT_EQ(questions, 0);
  EXPECT_TRUE(panel.CanStop());
}

}  // namespace

namespace {

TEST_F(MonitorClient, RetryQuestions) {
  std::wstring asked;
  platform::SetMessageBoxSink([&](const platform::MessageBoxRequest& r) {
    asked = r.text;
    EXPECT_EQ(r.style & 0xF, 5u) << "Retry and Cancel";
    return 4;  // Retry
  });
  short answer = -1;
  EXPECT_EQ(AskRetry(L"results.fld", answer), 0);
  EXPECT_EQ(answer, 0);
  EXPECT_NE(asked.find(L"results.fld"), std::wstring::npos);
  platform::SetMessageBoxSink([&](const platform::MessageBoxRequest& r) {
    asked = r.text;
    return IDCANCEL;
  });
  AskRetryWithSize(L"The solver", L"disk space", 3.0 * 1024 * 1024, answer);
  EXPECT_EQ(answer, 1);
  EXPECT_NE(asked.find(L"3.0 MB"), std::wstring::npos) << platform::ToUtf8(asked);
  platform::core::SetProductDependentFunctionsInterface(nullptr);
  answer = -1;
  AskRetry(L"x", answer);
  EXPECT_EQ(answer, 1) << "no product functions: no question, no retry";
}

}  // namespace

namespace {

class Style : public IZNQProductUIStyle {
 public:
  bool split = false;
  bool GetColor(int id, int& colour) override {
    colour = id * 1000;
    return true;
  }
  bool GetFlag(int id, bool& flag) override {
    if (id == 68) flag = split;
    return true;
  }
  void GetCadLook(int& look, int& a, int& b) override { look = a = b = 0; }
  void GetIconSize(int& w, int& h) override { w = h = 20; }
};

TEST_F(MonitorClient, StyleColoursByModeAndFlag) {
  auto style = boost::make_shared<Style>();
  const ProductUIStyleProvider previousStyle = SetProductUIStyleProvider([&] { return style; });
  CTabrixApp& app = TabrixApp();
  const int mode = app.colourMode;
  int first = 0, second = 0;
  app.colourMode = 8;
  EXPECT_FALSE(app.GetStyleColors(first, second));
  EXPECT_EQ(first, 0xFFFFFF);
  app.colourMode = 2;
  EXPECT_TRUE(app.GetStyleColors(first, second));
  EXPECT_EQ(first, 99000);
  EXPECT_EQ(second, 99000) << "flag 68 unset: both are colour 99";
  style->split = true;
  EXPECT_TRUE(app.GetStyleColors(first, second));
  EXPECT_EQ(first, 100000);
  EXPECT_EQ(second, 101000);
  EXPECT_EQ(app.GetDefaultFontSettings().color, 123000u);
  int boxes = 0;
  const platform::MessageBoxSink previousSink = platform::SetMessageBoxSink([&](const platform::MessageBoxRequest& r) {
    ++boxes;
    EXPECT_EQ(r.caption, L"Can't load bitmap");
    return IDOK;
  });
  EXPECT_EQ(LoadNamedBitmap(L"IDB_NO_SUCH_PICTURE", false), nullptr);
  EXPECT_EQ(boxes, 1);
  SetProductUIStyleProvider({});
  EXPECT_EQ(LoadNamedBitmap(L"IDB_A_COPY", false), nullptr);
  EXPECT_EQ(boxes, 1) << "no style: no message";
  // The tests after this one find the process as it was.
  platform::SetMessageBoxSink(previousSink);
  SetProductUIStyleProvider(previousStyle);
  app.colourMode = mode;
}

}  // namespace
