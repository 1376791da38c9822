// The computer pool: free cores, the choice of a computer against a table of cases with fake
// remote computers, reservations, and a failed computer blocked for 300 s of virtual time.
#include <gtest/gtest.h>

#include <map>

#include <boost/signals2/connection.hpp>

#include "platform/runtime/clock.h"
#include "platform/runtime/executor.h"
#include "study/run/computer_pool.h"

namespace {

using platform::runtime::Executor;

// Port and memory are the same in each record, so the cases differ only in name, cores, limit and
// run mode.
VaristadComputer Computer(const wchar_t* name, int cores, int limit, int runMode = 0) {
  VaristadComputer c;
  c.name = name;
  c.port = 30951;
  c.cores = cores;
  c.cpuLimit = limit;
  c.memory = 8;
  c.runMode = runMode;
  return c;
}

// Fake remote computers: each answers with its record, or not at all.
struct Remotes {
  // A host without an entry in status counts as connected. A connected host without a record
  // leaves the caller's output as it was.
  std::map<std::wstring, VaristadComputer> records;
  std::map<std::wstring, ZNQ_ComputerConnectionStatus> status;
  int tests = 0;
  ComputerTester Tester() {
    // The tester keeps a pointer to this object, so a Remotes must outlive the pool that holds its
    // tester. The tests declare it before the pool for that reason.
    return [this](const CZNQString& host, int, VaristadComputer& out) {
      ++tests;
      auto s = status.count(host.str()) ? status[host.str()] : ccsConnected;
      if (s == ccsConnected && records.count(host.str())) out = records[host.str()];
      return s;
    };
  }
};

TEST(ComputerPoolTest, FreeCoresAndSettings) {
  // With run mode 0 the cores in use count against the limit, not against all cores: 4 - 3 = 1.
  // With run mode 1 they are not subtracted, so the second computer still has 4 free.
  CComputer c(Computer(L"a", 8, 4));
  c.UseCores(3);
  EXPECT_EQ(c.FreeCores(), 1);
  CComputer remote(Computer(L"b", 8, 4, 1));
  remote.UseCores(3);
  EXPECT_EQ(remote.FreeCores(), 4);
  // A limit equal to all cores of a computer whose core count changed becomes this one's cores.
  CComputer d(Computer(L"d", 8, 8));
  d.CopySettings(Computer(L"d", 16, 16));
  EXPECT_EQ(d.GetCpuLimit(), 8);
  // A limit below the source's core count is a real restriction and is taken over as it stands,
  // here 6 of 8.
  d.CopySettings(Computer(L"d", 8, 6));
  EXPECT_EQ(d.GetCpuLimit(), 6);
}

TEST(ComputerPoolTest, ListKeepsEntriesAndThePlaceholder) {
  CComputerPull pool;
  int changed = 0;
  auto connection = pool.ConnectComputersChanged([&] { ++changed; });
  // Even an empty list leaves one entry, the placeholder, and still signals the change.
  pool.SetComputers({});
  EXPECT_EQ(pool.GetAllComputers().size(), 1u);
  EXPECT_EQ(changed, 1);
  // A placeholder passed in by the caller is not doubled: the two entries are the placeholder and
  // a.
  pool.SetComputers({Computer(PlaceholderComputerName().c_str(), 0, 0), Computer(L"a", 4, 4)});
  EXPECT_EQ(pool.GetAllComputers().size(), 2u);
  auto a = pool.FindComputer(L"a");
  a->UseCores(2);
  // Setting the list again keeps the object of a computer that stays in it. Its 2 used cores
  // survive, so reservations made before the change still count.
  pool.SetComputers({Computer(L"a", 4, 4)});
  EXPECT_EQ(pool.FindComputer(L"a"), a);
  EXPECT_EQ(a->GetUsedCores(), 2);
  znq_shared_array<VaristadComputer> listed;
  // GetComputers leaves the placeholder out, unlike GetAllComputers.
  pool.GetComputers(listed);
  EXPECT_EQ(listed.size(), 1u);
}

TEST(ComputerPoolTest, ChoiceTable) {
  struct Case {
    const char* what;
    std::vector<VaristadComputer> computers;
    // Cores already taken on each computer before the pool is asked.
    std::map<std::wstring, int> used;
    std::map<std::wstring, ZNQ_ComputerConnectionStatus> failing;
    std::optional<CZNQString> requested;
    std::optional<int> cores;
    const wchar_t* chosen;  // nullptr: none
    int reserved;
  };
  // Being idle counts before the number of free cores. In the first case a has 8 - 2 = 6 free and
  // b only 4, yet b wins because nothing runs on it. Among partly used computers the free cores
  // decide: with 6 and 4 of 8 used, b wins by 4 to 2.
  const std::vector<Case> cases = {
      {"idle later entry beats a partly used earlier one",
       {Computer(L"a", 8, 8), Computer(L"b", 4, 4)},
       {{L"a", 2}},
       {},
       {},
       {},
       L"b",
       4},
      {"between partly used entries with equal free cores the earlier wins",
       {Computer(L"a", 8, 8), Computer(L"b", 8, 8)},
       {{L"a", 4}, {L"b", 4}},
       {},
       {},
       {},
       L"a",
       4},
      {"partly used entry with more free cores wins",
       {Computer(L"a", 8, 8), Computer(L"b", 8, 8)},
       {{L"a", 6}, {L"b", 4}},
       {},
       {},
       {},
       L"b",
       4},
      {"requested computer without free cores gives none",
       {Computer(L"a", 4, 4), Computer(L"b", 4, 4)},
       {{L"a", 4}},
       {},
       CZNQString(L"a"),
       {},
       nullptr,
       0},
      {"requested computer failing its test gives none",
       {Computer(L"a", 4, 4), Computer(L"b", 4, 4)},
       {},
       {{L"a", ccsNoDescription}},
       CZNQString(L"a"),
       {},
       nullptr,
       0},
      {"a failing computer is skipped for the next",
       {Computer(L"a", 4, 4), Computer(L"b", 4, 4)},
       {},
       {{L"a", ccsNotConnected}},
       {},
       {},
       L"b",
       4},
      {"a core limit of 0 is ignored", {Computer(L"a", 6, 6)}, {}, {}, {}, 0, L"a", 6},
      {"a core limit of 2 reserves 2", {Computer(L"a", 6, 6)}, {}, {}, {}, 2, L"a", 2},
      {"a negative core limit is ignored", {Computer(L"a", 4, 4)}, {}, {}, {}, -3, L"a", 4},
      {"all failing gives none", {Computer(L"a", 4, 4)}, {}, {{L"a", ccsNotConnected}}, {}, {}, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Remotes remotes;
    // The remote answers with the same record the pool was given, so a successful test does not
    // shift the core numbers a case expects.
    for (const auto& computer : c.computers) remotes.records[computer.name.str()] = computer;
    remotes.status = c.failing;
    CComputerPull pool(remotes.Tester());
    pool.SetComputers(znq_shared_array<VaristadComputer>(c.computers.begin(), c.computers.end()));
    for (const auto& [name, n] : c.used) pool.FindComputer(name)->UseCores(n);
    int blockedSignals = 0;
    auto connection = pool.ConnectComputersBlocked([&] { ++blockedSignals; });
    // The lease is declared after the pool and so is destroyed before it, while the computer it
    // gives back its cores to is still there.
    auto lease = pool.AcquireComputer(c.requested, c.cores);
    if (!c.chosen) {
      EXPECT_FALSE(lease);
    } else {
      ASSERT_TRUE(lease);
      EXPECT_EQ(lease->GetComputer()->GetName(), CZNQString(c.chosen));
      EXPECT_EQ(lease->GetCores(), c.reserved);
    }
    // No case has more than one failing computer, so one signal is expected. It comes whether the
    // failing computer was requested by name or merely tried first.
    EXPECT_EQ(blockedSignals, c.failing.empty() ? 0 : 1);
    for (const auto& [name, s] : c.failing) EXPECT_TRUE(pool.FindComputer(name)->IsBlocked());
    pool.ResetComputers();
  }
}

TEST(ComputerPoolTest, FailedComputerIsReleasedAfterFiveVirtualMinutes) {
  auto& ex = Executor::Main();
  auto clock = std::make_shared<platform::runtime::VirtualClock>();
  auto previous = ex.clock();
  // The block runs out on the main executor's clock, so the virtual clock must be in place before
  // the pool blocks anything. The inner scope ends the pool's life before the previous clock
  // returns.
  ex.set_clock(clock);
  {
    Remotes remotes;
    remotes.records[L"a"] = Computer(L"a", 4, 4);
    remotes.status[L"a"] = ccsNotConnected;
    CComputerPull pool(remotes.Tester());
    pool.SetComputers({Computer(L"a", 4, 4)});
    int changed = 0;
    auto connection = pool.ConnectComputersChanged([&] { ++changed; });
    EXPECT_FALSE(pool.AcquireComputer({}, {}));
    auto a = pool.FindComputer(L"a");
    EXPECT_TRUE(a->IsBlocked());
    remotes.status[L"a"] = ccsConnected;
    // The remote would answer again by now, but a blocked computer is not chosen until its time is
    // up.
    EXPECT_FALSE(pool.AcquireComputer({}, {}));  // skipped while blocked
    // One millisecond short of 300000: the block must still hold and no change may have been
    // signalled. The next single millisecond releases it.
    clock->advance(std::chrono::milliseconds(299999));
    EXPECT_TRUE(a->IsBlocked());
    EXPECT_EQ(changed, 0);
    clock->advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(a->IsBlocked());
    EXPECT_EQ(changed, 1);
    {
      // Without a core limit the lease takes all 4 free cores, and gives them back at the end of
      // this scope.
      auto lease = pool.AcquireComputer({}, {});
      ASSERT_TRUE(lease);
      EXPECT_EQ(a->GetUsedCores(), 4);
    }
    EXPECT_EQ(a->GetUsedCores(), 0);
    // A reset lifts a block at once without the signal.
    remotes.status[L"a"] = ccsNotConnected;
    pool.AcquireComputer({}, {});
    EXPECT_TRUE(a->IsBlocked());
    pool.ResetComputers();
    EXPECT_FALSE(a->IsBlocked());
    // The full blocking time passes after the reset, and the count stays at 1: the lifted block
    // does not signal later.
    clock->advance(std::chrono::milliseconds(300000));
    EXPECT_EQ(changed, 1);
  }
  ex.set_clock(previous);
}

}  // namespace
