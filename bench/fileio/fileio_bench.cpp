// Reading and identifying 200 result files of one project folder, side by side with cat reading
// the same files (the tool a user would time instead) and an in-process read loop, in alternating
// rounds through the shared harness: min / median / max of the paired ratios with their aims, and
// the same files checked on both sides. Every byte is read on both sides of a ratio; identifying
// alone (a header read) has no peer that does that work, so its time is given without a ratio.
// Every file is in the page cache: the first pass warms it.
// The folder is FILEIO_BENCH_DIR when set (kept), else a temporary folder removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/common/bench_support.h"
#include "bench/common/paired.h"
#include "platform/base/guid.h"
#include "fileio/c_file_io.h"
#include "fileio/dynamic_settings.h"
#include "fileio/results_file_info.h"
#include "platform/base/text.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 200;
constexpr std::size_t kFieldBytes = 1 << 20;  // one solution field per file

void WriteResultFile(const fs::path& path, int index) {
  C_FLD_header_io f;
  f.open(path, "wb");
  const std::uint8_t word[2] = {7, 0};
  f.write(word, 2);
  {
    C_file_DFT_scope block(f, 123, false);
    for (int i = 0; i < 2; ++i) {
      const auto bytes = platform::GuidToBytes(platform::NewGuid());
      f.write(bytes.data(), bytes.size());
    }
  }
  {
    C_file_DFT_scope block(f, 4000, false);  // the field data the identity reader skips
    std::vector<double> field(kFieldBytes / sizeof(double));
    for (std::size_t i = 0; i < field.size(); ++i) field[i] = static_cast<double>(i % 977) * 0.5 + index;
    f.write(field.data(), field.size());
  }
  {
    C_file_DFT_scope block(f, 508, false);
    C_file_ZIP_scope zip(f, false);
    CProjectDynamicCalculationSettings s(nullptr);
    s.start_t_step = static_cast<std::uint32_t>(index % 7 == 0 ? 0 : index);
    s.time = index * 0.25;
    s.Write(f);
  }
}

struct Folder {
  fs::path path;
  std::vector<std::string> files;
  std::uint64_t bytes = 0;
  bool remove = false;
  Folder() {
    const char* env = std::getenv("FILEIO_BENCH_DIR");
    if (env != nullptr && *env) {
      path = env;
    } else {
      path = fs::temp_directory_path() / ("fileio_bench_" + std::to_string(::getpid()));
      remove = true;
    }
    fs::create_directories(path);
    for (int i = 0; i < kFiles; ++i) {
      std::string name =
          std::to_string(1000 + i);  // "r" + std::to_string(...) trips GCC 12's -Wrestrict at -O3
      name.insert(name.begin(), 'r');
      name += ".cpt";
      const fs::path p = path / name;
      if (!fs::exists(p)) WriteResultFile(p, i);
      files.push_back(p.string());
      bytes += fs::file_size(p);
    }
  }
  ~Folder() {
    std::error_code ec;
    if (remove) fs::remove_all(path, ec);
  }
};

Folder& TheFolder() {
  static Folder folder;
  return folder;
}

// The peer: one cat process reading every file to /dev/null, as a user would time it.
void BM_Cat200(benchmark::State& state) {
  const Folder& folder = TheFolder();
  std::vector<char*> argv;
  static char cat[] = "cat";
  argv.push_back(cat);
  for (const auto& f : folder.files) argv.push_back(const_cast<char*>(f.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cat", &actions, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("cat could not be started");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("cat failed");
  }
  posix_spawn_file_actions_destroy(&actions);
  // cat read every file it was given, or it failed above.
  state.counters["files"] = static_cast<double>(folder.files.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder.bytes));
}
BENCHMARK(BM_Cat200)->Unit(benchmark::kMillisecond)->UseRealTime();

// What cat does inside one process (no start-up, no output): read() in 128 KiB steps.
// A stricter yardstick than the cat process where starting a process is costly.
void BM_ReadLoop200(benchmark::State& state) {
  const Folder& folder = TheFolder();
  std::vector<char> buffer(128 << 10);
  double files = 0;
  for (auto _ : state) {
    files = 0;
    for (const auto& file : folder.files) {
      const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      while (::read(fd, buffer.data(), buffer.size()) > 0) {
      }
      ::close(fd);
      ++files;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["files"] = files;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder.bytes));
}
BENCHMARK(BM_ReadLoop200)->Unit(benchmark::kMillisecond)->UseRealTime();

// Identity of every file: format word, GUIDs, time and time step; sorted listing.
void BM_ListAndIdentify200(benchmark::State& state) {
  const std::wstring folder = platform::WidePath(TheFolder().path);
  double files = 0;
  for (auto _ : state) {
    znq_shared_array<vwr_io::RESULTS_FILE_INFO> list;
    ListCptResultFiles(folder, list);
    if (list.size() != kFiles) state.SkipWithError("not every file was identified");
    files = static_cast<double>(list.size());
    benchmark::DoNotOptimize(list);
  }
  state.counters["files"] = files;
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ListAndIdentify200)->Unit(benchmark::kMillisecond)->UseRealTime();

// Identity plus the whole field block of every file, so that every byte is read as cat does.
void BM_ReadAllAndIdentify200(benchmark::State& state) {
  const Folder& folder = TheFolder();
  std::vector<double> field(kFieldBytes / sizeof(double));
  double files = 0;
  for (auto _ : state) {
    files = 0;
    for (const auto& file : folder.files) {
      const std::wstring path = platform::WidePath(file);
      vwr_io::RESULTS_FILE_INFO record;
      if (!ReadResultFileConfig(path, 1, record)) state.SkipWithError("a file was not identified");
      C_FLD_header_io f;
      f.open(path, "rb");
      // A file counts once its field block was read whole, as cat reads it.
      if (f.dft_begin_r(4000) && f.read(field.data(), field.size()) == field.size()) ++files;
      benchmark::DoNotOptimize(field.data());
    }
  }
  state.counters["files"] = files;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder.bytes));
}
BENCHMARK(BM_ReadAllAndIdentify200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  TheFolder();
  // Warm the page cache so that every contender reads from memory.
  for (const auto& file : TheFolder().files) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) continue;
    static char buffer[1 << 16];
    while (std::fread(buffer, 1, sizeof buffer, f) == sizeof buffer) {
    }
    std::fclose(f);
  }
  bench::RecordingReporter reporter;
  // cat, the read loop and ours in turn, so that a busy spell does not land on one side only.
  if (!bench::RunAlternating(argc, argv, reporter,
                             {"BM_Cat200", "BM_ReadLoop200", "BM_ListAndIdentify200", "BM_ReadAllAndIdentify200"},
                             bench::kMinRounds))
    return 1;
  std::printf("\n200 result files of 1 MiB, read whole and identified, time:\n");
  bench::PrintTimeRatio(reporter, "  / cat of the same files", "BM_ReadAllAndIdentify200", "BM_Cat200", "<= 1.0");
  bench::PrintTimeRatio(reporter, "  / in-process read loop (reference)", "BM_ReadAllAndIdentify200",
                        "BM_ReadLoop200", "none");
  if (const auto* identify = reporter.Find("BM_ListAndIdentify200"); identify && !identify->real.empty()) {
    std::vector<double> times = identify->real;
    std::sort(times.begin(), times.end());
    std::printf("200 result files identified (headers only; no peer reads just those), time: %.3g / %.3g / %.3g ms "
                "(min / median / max of %zu rounds; aim none)\n",
                times.front(), times[times.size() / 2], times.back(), times.size());
  }
  const bool same = bench::SameWork(reporter, "BM_ReadAllAndIdentify200", "BM_Cat200", "files") &&
                    bench::SameWork(reporter, "BM_ReadAllAndIdentify200", "BM_ReadLoop200", "files") &&
                    bench::SameWork(reporter, "BM_ListAndIdentify200", "BM_Cat200", "files");
  benchmark::Shutdown();
  return same ? 0 : 1;
}
