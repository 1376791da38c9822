// The viewer runner with a stub viewer (a shell script) that records its arguments and how it ended.
#include "study/rsm/view_runner.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "study/rsm/tests/test_support.h"

namespace fs = std::filesystem;

namespace {

const wchar_t kModel[] =
    L"Polynomial Models:\n\n1\nT [K]\n\nResponse T [K]\n\nConstant term\n  1.0\n\nLinear terms\n"
    L"                   Design par.                         Value\n"
    L"                             x             2.000000000000000\n\nQuadratic terms\n"
    L"                                                           x\n"
    L"                             x             0.000000000000000\n\n\nKriging Models:\n\n0\n\n"
    L"Design values:\nx;\n  0.0\n  1.0\n\nBounds\nx;     0;     1\nT [K];     1;     3\n\n"
    L"Response Errors\nT [K];     0.01\n\nOptimum Values\nx;     0.5\n";

// A viewer stand-in: records its arguments, notes SIGTERM, runs until told otherwise.
void WriteStub(const fs::path& folder, bool ignoreTerm) {
  const fs::path stub = folder / "Plenaro";
  // The trap comes first and argv.txt appears whole (renamed into place), so a test that sees
  // the file also knows the stub answers SIGTERM as it should.
  std::ofstream(stub) << "#!/bin/sh\n"
                      << "d=$(dirname \"$0\")\n"
                      << (ignoreTerm ? "trap '' TERM\n"
                                     : "trap 'echo term > \"$d/ended.txt\"; exit 0' TERM\n")
                      << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$d/argv.tmp\"\n"
                      << "mv \"$d/argv.tmp\" \"$d/argv.txt\"\n"
                      << "[ -f \"$d/exit-now\" ] && exit 0\n"
                      << "while :; do sleep 0.05; done\n";
  fs::permissions(stub, fs::perms::owner_all);
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// Wide text of a path, as the runner takes its folders.
const wchar_t* W(const fs::path& p) {
  static thread_local std::vector<std::wstring> keep;
  keep.push_back(p.wstring());
  return keep.back().c_str();
}

bool Alive(int pid) { return pid > 0 && kill(pid, 0) == 0; }

}  // namespace

TEST(ViewRunner, PlacementInset) {
  auto r = rsm::ViewerPlacement({100, 50, 1600, 900});
  EXPECT_EQ(r.left, 162);
  EXPECT_EQ(r.top, 112);
  EXPECT_EQ(r.width, 1476);
  EXPECT_EQ(r.height, 776);
  r = rsm::ViewerPlacement({0, 0, 100, 100});
  EXPECT_EQ(r.width, 90);
  EXPECT_EQ(r.height, 90);
}

TEST(ViewRunner, StartsTheViewerPlacedAndAsksItToQuit) {
  rsm_test::ScratchDir install, work;
  WriteStub(install.path, false);
  const fs::path workFolder = work.path / "study folder";
  fs::create_directories(workFolder);
  auto runner = std::unique_ptr<rsm::ViewRunner>(rsm::CreateViewRunner(
      [] {
        return std::optional<rsm::WindowRect>(rsm::WindowRect{10, 20, 100, 100});
      },
      install.path.wstring()));
  ASSERT_EQ(runner->Run(W(install.path), W(workFolder), kModel), 0);
  const int pid = runner->RunningPid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitFor([&] { return fs::exists(install.path / "argv.txt"); }));
  WaitFor(
      [&] { return rsm_test::ReadFile(install.path / "argv.txt").find("rsmresults") != std::string::npos; });
  EXPECT_EQ(rsm_test::ReadFile(install.path / "argv.txt"),
            "-geometry\n90x90+15+25\n3D\n" + (workFolder / "rsmresults.dat").string() + "\n");
  const std::string data = rsm_test::ReadFile(workFolder / "rsmresults.dat");
  EXPECT_NE(data.find("Response Cost Function"), std::string::npos);
  EXPECT_NE(data.find("T (K)"), std::string::npos);
  runner.reset();
  EXPECT_EQ(rsm_test::ReadFile(install.path / "ended.txt"), "term\n");
  EXPECT_FALSE(Alive(pid));
}

// A host that reads its stop signals through a descriptor blocks them; the viewer it starts
// must still stop on SIGINT and SIGTERM.
TEST(ViewRunner, TheViewerStartsWithNoSignalBlockedWhateverTheHostBlocks) {
  rsm_test::ScratchDir install, work;
  const fs::path stub = install.path / "Plenaro";
  std::ofstream(stub) << "#!/bin/sh\n"
                      << "d=$(dirname \"$0\")\n"
                      // Read by the shell itself: a shell waiting for a child of its own
                      // blocks every signal meanwhile, which a grep of its status would see.
                      << "while read -r k v; do [ \"$k\" = SigBlk: ] && printf '%s\\t%s\\n' \"$k\" \"$v\" "
                         "> \"$d/mask.tmp\"; done < /proc/$$/status\n"
                      << "mv \"$d/mask.tmp\" \"$d/mask.txt\"\n"
                      << "while :; do sleep 0.05; done\n";
  fs::permissions(stub, fs::perms::owner_all);
  sigset_t stops, before;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &stops, &before), 0);
  auto runner = std::unique_ptr<rsm::ViewRunner>(
      rsm::CreateViewRunner([] { return std::optional<rsm::WindowRect>(); }, install.path.wstring()));
  const int started = runner->Run(W(install.path), W(work.path), kModel);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ASSERT_EQ(started, 0);
  ASSERT_TRUE(WaitFor([&] { return fs::exists(install.path / "mask.txt"); }));
  EXPECT_EQ(rsm_test::ReadFile(install.path / "mask.txt"), "SigBlk:\t0000000000000000\n");
  const int pid = runner->RunningPid();
  ASSERT_GT(pid, 0);
  ::kill(pid, SIGINT);
  EXPECT_TRUE(WaitFor([&] { return runner->RunningPid() <= 0 || !Alive(pid); })) << "SIGINT stops the viewer";
}

TEST(ViewRunner, ASecondRunEndsTheFirstViewerAndAnEndedViewerIsLeftAlone) {
  rsm_test::ScratchDir install, work;
  WriteStub(install.path, false);
  std::unique_ptr<rsm::ViewRunner> runner(rsm::CreateViewRunner({}, install.path.wstring()));
  ASSERT_EQ(runner->Run(W(install.path), W(work.path), kModel), 0);
  const int first = runner->RunningPid();
  ASSERT_TRUE(WaitFor([&] { return fs::exists(install.path / "argv.txt"); }));
  EXPECT_EQ(rsm_test::ReadFile(install.path / "argv.txt").substr(0, 3), "3D\n");  // no host: not placed
  ASSERT_EQ(runner->Run(W(install.path), W(work.path), kModel), 0);
  EXPECT_FALSE(Alive(first));
  EXPECT_TRUE(fs::exists(install.path / "ended.txt"));
  fs::remove(install.path / "ended.txt");
  // A viewer that ended by itself is not signalled again.
  std::ofstream(install.path / "exit-now") << "";
  runner.reset(rsm::CreateViewRunner({}, install.path.wstring()));
  ASSERT_EQ(runner->Run(W(install.path), W(work.path), kModel), 0);
  ASSERT_TRUE(WaitFor([&] { return runner->RunningPid() == 0; }));
  const auto start = std::chrono::steady_clock::now();
  runner.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(ViewRunner, AViewerIgnoringTheQuitRequestIsKilledAfterABoundedWait) {
  rsm_test::ScratchDir install, work;
  WriteStub(install.path, true);
  std::unique_ptr<rsm::ViewRunner> runner(rsm::CreateViewRunner({}, install.path.wstring()));
  ASSERT_EQ(runner->Run(W(install.path), W(work.path), kModel), 0);
  const int pid = runner->RunningPid();
  ASSERT_TRUE(WaitFor([&] { return fs::exists(install.path / "argv.txt"); }));
  const auto start = std::chrono::steady_clock::now();
  runner.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
  EXPECT_FALSE(Alive(pid));
}

TEST(ViewRunner, FailureCases) {
  rsm_test::ScratchDir install, other, work;
  WriteStub(install.path, false);
  WriteStub(other.path, false);
  std::unique_ptr<rsm::ViewRunner> runner(rsm::CreateViewRunner({}, install.path.wstring()));
  // Not our installation folder, even though it holds a program of that name.
  EXPECT_EQ(runner->Run(W(other.path), W(work.path), kModel), rsm::kViewRunnerFailed);
  EXPECT_EQ(runner->Run(nullptr, W(work.path), kModel), rsm::kViewRunnerFailed);
  EXPECT_EQ(runner->Run(W(install.path), W(work.path / "missing"), kModel), rsm::kViewRunnerFailed);
  // A model text of another layout: no data file is left.
  EXPECT_EQ(runner->Run(W(install.path), W(work.path), L"Not a model\n"), rsm::kViewRunnerFailed);
  EXPECT_FALSE(fs::exists(work.path / "rsmresults.dat"));
  // No viewer, or one that cannot be executed.
  fs::permissions(install.path / "Plenaro", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(runner->Run(W(install.path), W(work.path), kModel), rsm::kViewRunnerFailed);
  fs::remove(install.path / "Plenaro");
  EXPECT_EQ(runner->Run(W(install.path), W(work.path), kModel), rsm::kViewRunnerFailed);
  EXPECT_EQ(runner->RunningPid(), 0);
  EXPECT_FALSE(fs::exists(other.path / "argv.txt"));
}
