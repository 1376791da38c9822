// The queue's side of a remote run, with a product core of the test's making: a run that ends on
// a dispatcher's computer reads as copying (2) while its results come back, and leaves the queue
// once the copier is through; when that dispatcher stays unreachable it leaves the queue and
// keeps its run information for a later attach.
#include <gtest/gtest.h>

#include <future>

#include "platform/base/text.h"
#include "platform/core/core_interfaces.h"
#include "remote/queue/calculation_queue.h"
#include "wire/queue_log.h"
#include "wire/results_copier.h"
#include "remote/queue/run_info.h"
#include "remote/queue/tests/calvora_process.h"
#include "wire/tests/fake_dispatcher.h"

using namespace calvora;
using namespace calvora_test;

namespace {

class remote_calculation : public platform::core::IZNQCalculation {
 public:
  bool Start() override { return true; }
  long Start(const std::wstring&, int, bool, bool, bool, const std::string&, int) override { return 0; }
  void Activate() override {}
  int GetPort() const override { return port; }
  std::wstring GetHost() const override { return L"127.0.0.1"; }
  GUID GetGuid() const override { return guid; }
  std::uint64_t SubscribeFinished(platform::core::FinishedCallback cb) override {
    std::lock_guard g(m);
    finished = std::move(cb);
    subscribed.set_value();
    return 1;
  }
  bool UnsubscribeFinished(std::uint64_t) override {
    std::lock_guard g(m);
    finished = nullptr;
    return true;
  }
  int GetSolverProcessId() const override { return 0; }
  void finish(int code) {
    platform::core::FinishedCallback cb;
    {
      std::lock_guard g(m);
      cb = finished;
    }
    if (cb) cb(code);
  }
  GUID guid = platform::NewGuid();
  int port = 0;
  std::mutex m;
  platform::core::FinishedCallback finished;
  std::promise<void> subscribed;
};

class remote_system : public platform::core::IZNQSystem {
 public:
  int StartPreparedCalculation(const std::wstring&, int, const GUID&, int&,
                               std::shared_ptr<platform::core::IZNQCalculation>&) override {
    return 4;
  }
  std::shared_ptr<platform::core::IZNQCalculation> CreateCalculation() override { return calc; }
  std::shared_ptr<remote_calculation> calc = std::make_shared<remote_calculation>();
};

TEST(RemoteFinish, CopyingWhileTheResultsComeBackThenGone) {
  temp_dir t;
  const fs::path folder = t.path / "study" / "s1" / "proj";
  fs::create_directories(folder);
  std::ofstream(folder / "p.xmlconfig") << "<run/>";
  run_info r;
  r.computer_name = L"127.0.0.1";
  ASSERT_TRUE(write_run_info(folder.wstring(), r));
  remote_system system;
  auto* before = platform::core::SetZNQInstance(&system);

  // The copy stops at the space question until the test answers it.
  std::promise<void> asked;
  std::promise<bool> answer;
  auto answer_f = answer.get_future().share();
  // Whatever way the test ends, the copier stops before the answers it was given go away.
  struct restore {
    platform::core::IZNQSystem* before;
    ~restore() {
      remote_results_copier::shutdown();
      remote_results_copier::set_options({});
      platform::core::SetZNQInstance(before);
    }
  } restore_after{before};
  remote_results_copier::copier_options o;
  o.max_delay = std::chrono::milliseconds(20);
  o.max_attempts = 100;
  o.free_bytes = [](const std::wstring&) { return std::uint64_t{0}; };
  o.on_space = [&](std::uint64_t, const std::wstring&) {
    asked.set_value();
    return answer_f.get();
  };
  remote_results_copier::set_options(o);
  // A dispatcher that lists one file for the run's remote folder.
  const std::wstring remote = guid_text(system.calc->guid, false) + L"/study/s1/proj";
  fake_dispatcher fake({{L"/" + remote + L"/r.fld", 5}}, {{L"/" + remote + L"/r.fld", "12345"}});
  system.calc->port = fake.port();

  auto q = calculation_queue_impl::create(L"remote-q");
  ASSERT_TRUE(q->add_project(folder.wstring()));
  ASSERT_EQ(system.calc->subscribed.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(q->running_state(system.calc->guid), running);
  system.calc->finish(0);
  ASSERT_EQ(asked.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(q->running_state(system.calc->guid), copying_results);
  EXPECT_TRUE(fs::exists(folder / "RunInfo.dat"));
  answer.set_value(false);  // Cancel: the copy ends (36) and the entry leaves the queue
  EXPECT_TRUE(eventually([&] { return q->running_count() == 0; }));
  EXPECT_EQ(q->running_state(system.calc->guid), 0);
  EXPECT_TRUE(fs::exists(folder / "RunInfo.bak"));
  q->close();
}

TEST(RemoteFinish, AnUnreachableDispatcherFreesThePlaceAndKeepsTheRunInformation) {
  temp_dir t;
  const fs::path folder = t.path / "study" / "s2" / "proj";
  fs::create_directories(folder);
  std::ofstream(folder / "p.xmlconfig") << "<run/>";
  run_info r;
  r.computer_name = L"127.0.0.1";
  ASSERT_TRUE(write_run_info(folder.wstring(), r));
  remote_system system;
  auto* before = platform::core::SetZNQInstance(&system);
  struct restore {
    platform::core::IZNQSystem* before;
    ~restore() {
      remote_results_copier::shutdown();
      remote_results_copier::set_options({});
      platform::core::SetZNQInstance(before);
    }
  } restore_after{before};
  remote_results_copier::copier_options o;
  o.max_delay = std::chrono::milliseconds(4);
  o.max_attempts = 2;
  remote_results_copier::set_options(o);
  fake_dispatcher gone({}, {});
  gone.hang_up_on_greeting = true;
  system.calc->port = gone.port();

  auto q = calculation_queue_impl::create(L"remote-gone");
  ASSERT_TRUE(q->add_project(folder.wstring()));
  ASSERT_EQ(system.calc->subscribed.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  system.calc->finish(0);
  EXPECT_TRUE(eventually([&] { return q->running_count() == 0; }));
  EXPECT_TRUE(fs::exists(folder / "RunInfo.dat"));  // attaching the folder later copies again
  EXPECT_FALSE(fs::exists(folder / "RunInfo.bak"));
  q->close();
}

}  // namespace
