// The results copier against rsync over loopback, on the same results tree (in 1,000 files and
// in 10 files) served by the dispatcher and by an rsync daemon; and queue commands per second
// over the socket. The copier flushes every file to disk and reads it back to check it, which
// plain rsync does not; the fair peer is rsync followed by an fsync of every file and folder it
// copied, the same durability (a sync of the whole file system would also flush what other
// programs wrote). Size: TARNWELL_QUEUE_BENCH_MIB (default 1024).
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>

#include "bench/common/bench_support.h"
#include "bench/common/recording_reporter.h"
#include "remote/queue/commands.h"
#include "remote/queue/events.h"
#include "remote/queue/pipe_channel.h"
#include "wire/results_copier.h"
#include "platform/base/text.h"

namespace fs = std::filesystem;

namespace {

// Only the first 30 characters are used; make_tree() puts six digits of its own in place of the
// last six.
const std::string kGuid = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";

// Created on the first call and the same folder from then on. The trees, the servers' files and
// the copies all lie under it, and main() removes it at the end.
fs::path work() {
  static const fs::path p = bench::MakeScratchFolder("queue-bench-");
  return p;
}

std::uint64_t total_bytes() {
  const char* v = std::getenv("TARNWELL_QUEUE_BENCH_MIB");
  // The variable counts MiB, so the shift by 20 turns 1024 into 1,073,741,824 bytes. A text that
  // does not start with a number reads as 0 and gives empty files.
  return (v ? std::strtoull(v, nullptr, 10) : 1024ull) << 20;
}

// The tree <res>/<guid>-<files>/a/b/c with `files` files of equal size.
std::string make_tree(int files) {
  // The name keeps the length of a GUID: 1,000 files end it in 101000 and 10 files in 100010, so
  // the two trees never share a folder.
  const std::string top = kGuid.substr(0, 30) + std::to_string(100000 + files);
  const fs::path dir = work() / "res" / top / "a" / "b" / "c";
  // A later round, or another peer, finds the tree already made and copies the very same files.
  if (fs::exists(dir)) return top;
  fs::create_directories(dir);
  // The division drops the remainder: 1 GiB in 1,000 files gives 1,073,741 bytes each, 824 bytes
  // short of the total in all. Every copy benchmark reports its throughput from total_bytes(), so
  // the ratios between them are not affected.
  const std::uint64_t each = total_bytes() / static_cast<std::uint64_t>(files);
  // Seeded with the file count, so a tree of a given shape and size has the same contents in every
  // run.
  std::mt19937_64 gen(files);
  // 131,072 words of 8 bytes, a block of 1 MiB.
  std::vector<std::uint64_t> block(1 << 17);
  for (int i = 0; i < files; ++i) {
    std::ofstream out(dir / ("r" + std::to_string(i) + ".fld"), std::ios::binary);
    for (std::uint64_t left = each; left > 0;) {
      for (auto& w : block) w = gen();
      // The last piece of a file may be shorter than the block: a file of 1,073,741 bytes is
      // written as 1,048,576 and then 25,165.
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size() * 8));
      out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
      left -= n;
    }
  }
  // The new tree on disk before any peer is timed: whichever runs first would otherwise be
  // slowed by its write-back.
  bench::RunQuiet({"sync", "-f", dir.string()});
  return top;
}

// The same work on both sides: the files and bytes that arrived.
void count_tree(benchmark::State& state, const fs::path& dest) {
  double files = 0, bytes = 0;
  for (const auto& e : fs::recursive_directory_iterator(dest))
    if (e.is_regular_file()) {
      files += 1;
      bytes += static_cast<double>(e.file_size());
    }
  state.counters["files"] = files;
  state.counters["bytes"] = bytes;
}

// Tells whether something listens on the loopback port by connecting to it and closing the
// connection at once, without sending anything.
bool port_open(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

bool wait_port(int port) {
  // 500 tries with 10 ms between them give a server about five seconds to start listening.
  for (int i = 0; i < 500; ++i) {
    if (port_open(port)) return true;
    ::usleep(10000);
  }
  return false;
}

// The two servers that the copies read from, both serving the folder "res". A port left at 0 means
// that its server did not come up; the benchmarks test for that and skip with an error.
struct servers {
  pid_t dispatcher = -1, rsyncd = -1;
  int dport = 0, rport = 0;
  servers() {
    fs::create_directories(work() / "res");
    dport = bench::FreeLoopbackPort();
    dispatcher = bench::SpawnQuiet({(bench::BinDir() / "dispatcher").string()},
                                   {"PathForStandAloneResults=" + (work() / "res").string(),
                                    "PortForStandAloneSolver=" + std::to_string(dport), "disable_temp_clean=1",
                                    "TARNWELL_LOG_FILE=" + (work() / "dispatcher.log").string(),
                                    "TARNWELL_REGISTRY_DIR=" + (work() / "registry").string()});
    rport = bench::FreeLoopbackPort();
    // The stream is a temporary, closed at the end of this statement, so the configuration is
    // complete on disk before the daemon starts and reads it.
    std::ofstream(work() / "rsyncd.conf") << "use chroot = no\n[res]\npath = " << (work() / "res").string()
                                          << "\nread only = yes\n";
    // With --no-detach the daemon stays the process spawned here, so the pid kept is the one that
    // stop() must signal and wait for.
    rsyncd = bench::SpawnQuiet({"rsync", "--daemon", "--no-detach", "--address=127.0.0.1",
                                "--port=" + std::to_string(rport), "--config=" + (work() / "rsyncd.conf").string()});
    if (!wait_port(dport)) dport = 0;
    if (rsyncd <= 0 || !wait_port(rport)) rport = 0;
  }
  ~servers() { stop(); }
  // Ends each server and waits until it is gone. The pid is then set to -1, so the destructor can
  // call this again after main() has done so.
  void stop() {
    for (pid_t* p : {&dispatcher, &rsyncd})
      if (*p > 0) {
        ::kill(*p, SIGTERM);
        ::waitpid(*p, nullptr, 0);
        *p = -1;
      }
  }
};

servers& srv() {
  static servers s;
  return s;
}

void BM_CopyTree_Calvora(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const std::string top = make_tree(files);
  if (!srv().dport) return state.SkipWithError("the dispatcher did not start");
  remote_results_copier::copier_options o;
  o.max_delay = std::chrono::milliseconds(50);
  o.max_attempts = 20;
  remote_results_copier::set_options(o);
  // The copier is asked for the contents of a/b/c alone, so the same subfolders are made here to
  // give its copy the layout that rsync's has.
  const fs::path dest = work() / "dest" / "a" / "b" / "c";
  for (auto _ : state) {
    // Clearing the previous copy is not timed, and every iteration starts from an empty
    // destination.
    state.PauseTiming();
    fs::remove_all(work() / "dest");
    fs::create_directories(dest);
    state.ResumeTiming();
    // The copy reports its end through a callback. Waiting on the future keeps the whole copy
    // inside the timed part, and a promise can be set only once, so each iteration needs a new
    // one.
    std::promise<long> done;
    remote_results_copier::copy_results("127.0.0.1", srv().dport, platform::WidePath(dest),
                                        std::wstring(top.begin(), top.end()) + L"/a/b/c", L".*",
                                        [&](long code) { done.set_value(code); });
    if (done.get_future().get() != 0) return state.SkipWithError("the copy failed");
  }
  count_tree(state, work() / "dest");
  // This yields the bytes_per_second counter from which main() takes its ratios.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total_bytes()));
}

void BM_CopyTree_Rsync(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const std::string top = make_tree(files);
  if (!srv().rport) return state.SkipWithError("no rsync daemon");
  const fs::path dest = work() / "rdest";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dest);
    fs::create_directories(dest);
    state.ResumeTiming();
    // The slash after the source folder makes rsync copy what is in it and not the folder itself,
    // so the files land in rdest/a/b/c.
    if (!bench::RunQuiet({"rsync", "-a", "rsync://127.0.0.1:" + std::to_string(srv().rport) + "/res/" + top + "/",
                          dest.string() + "/"}))
      return state.SkipWithError("rsync did not run");
  }
  count_tree(state, dest);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total_bytes()));
}

// Flushes every file and folder under `dest` to the disk, the folders after their files; false
// when one cannot be flushed.
bool fsync_tree(const fs::path& dest) {
  // The walk meets a folder before those inside it, giving dest, a, a/b, a/b/c. Going through the
  // list backwards later flushes the deepest folder first and dest last.
  std::vector<fs::path> folders{dest};
  bool ok = true;
  auto flush = [&](const fs::path& p, int flags) {
    const int fd = ::open(p.c_str(), flags | O_CLOEXEC);
    // A failure is remembered but does not stop the walk, so the remaining files are still
    // flushed.
    if (fd < 0 || ::fsync(fd) != 0) ok = false;
    if (fd >= 0) ::close(fd);
  };
  for (const auto& e : fs::recursive_directory_iterator(dest)) {
    if (e.is_directory()) folders.push_back(e.path());
    else if (e.is_regular_file()) flush(e.path(), O_RDONLY);
  }
  for (auto f = folders.rbegin(); f != folders.rend(); ++f) flush(*f, O_RDONLY | O_DIRECTORY);
  return ok;
}

// rsync, then every file it copied flushed: its data on disk as the copier's is.
void BM_CopyTree_RsyncSynced(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const std::string top = make_tree(files);
  if (!srv().rport) return state.SkipWithError("no rsync daemon");
  const fs::path dest = work() / "rdest";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dest);
    fs::create_directories(dest);
    state.ResumeTiming();
    // The flush lies inside the timed part, as its cost is what this peer adds to plain rsync. It
    // is not tried when rsync failed.
    if (!bench::RunQuiet({"rsync", "-a", "rsync://127.0.0.1:" + std::to_string(srv().rport) + "/res/" + top + "/",
                          dest.string() + "/"}) ||
        !fsync_tree(dest))
      return state.SkipWithError("rsync did not run or its files could not be flushed");
  }
  count_tree(state, dest);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total_bytes()));
}

// Times one client making one call after another, each waiting for its reply, so the rate is that
// of full round trips and not of commands sent in parallel.
void BM_QueueCommands(benchmark::State& state) {
  ::setenv("XDG_RUNTIME_DIR", work().c_str(), 1);
  auto group = std::make_shared<calvora::transport_group>();
  group->set_handler(calvora::dispatch_command);
  calvora::pipe_server server("bench", group);
  if (!server.start()) return state.SkipWithError(server.error().c_str());
  calvora::pipe_client c;
  c.connect(server.path());
  std::string request;
  // The request is encoded once, before the loop, so its encoding is not part of the time.
  calvora::put_pipe_string(request, L"bench-queue");
  for (auto _ : state) {
    auto reply = c.call(9, request);
    benchmark::DoNotOptimize(reply);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  c.close();
  server.stop();
}

// Iterations(3) and UseRealTime() become part of the reported name, as in
// BM_CopyTree_Calvora/1000/iterations:3/real_time. main() looks the results up by these names, so
// a change here needs the same change there. Wall time matters because much of the work is done in
// other processes, whose CPU time would not be counted.
BENCHMARK(BM_CopyTree_Calvora)->Arg(1000)->Arg(10)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyTree_Rsync)->Arg(1000)->Arg(10)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyTree_RsyncSynced)->Arg(1000)->Arg(10)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QueueCommands)->MinTime(1.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench::RecordingReporter reporter;
  if (!bench::RunAlternating(argc, argv, reporter,
                             {"BM_CopyTree_Calvora", "BM_CopyTree_Rsync", "BM_CopyTree_RsyncSynced", "BM_QueueCommands"},
                             bench::kMinRounds))
    return 1;
  std::printf("\nresults copier / rsync over loopback, throughput (the copier's aim: at least 0.67 of rsync whose\n"
              "files are flushed, i.e. at most 1.5 of its time; plain rsync keeps nothing on disk and has no aim):\n");
  bool same = true;
  // These must match the Arg() values of the registrations.
  for (const char* files : {"1000", "10"}) {
    const std::string ours = std::string("BM_CopyTree_Calvora/") + files + "/iterations:3/real_time";
    const std::string rsync = std::string("BM_CopyTree_Rsync/") + files + "/iterations:3/real_time";
    const std::string synced = std::string("BM_CopyTree_RsyncSynced/") + files + "/iterations:3/real_time";
    // Without a result of the copier, for example when a filter left it out, there is nothing to
    // compare for this size.
    if (!reporter.Find(ours)) continue;
    bench::PrintSpread(std::string("  ") + files + " files, / rsync",
                       bench::SpreadOf(bench::CounterRatios(reporter, ours, rsync, "bytes_per_second")), "none");
    // Throughput is the inverse of time, so 1.5 times the peer's time is 1 / 1.5, or about 0.67 of
    // its throughput.
    bench::PrintSpread(std::string("  ") + files + " files, / (rsync + sync)",
                       bench::SpreadOf(bench::CounterRatios(reporter, ours, synced, "bytes_per_second")),
                       "0.67 or above");
    // SameWork() stands before "&& same", so every comparison is made even after one has failed. A
    // single mismatch makes the program return 1.
    for (const char* counter : {"files", "bytes"})
      for (const std::string& peer : {rsync, synced}) same = bench::SameWork(reporter, ours, peer, counter) && same;
  }
  remote_results_copier::shutdown();
  srv().stop();  // the servers end before their folder goes
  bench::RemoveScratchFolder(work());
  benchmark::Shutdown();
  return same ? 0 : 1;
}
