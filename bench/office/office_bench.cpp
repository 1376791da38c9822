// Numeric workbooks written by the office writer, by the C workbook writer and by the Python
// workbook writer, the same cells each. Every write runs in a child process, so the peak
// resident memory of each writer is its own; the ratios of the real times are printed.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "bench/common/recording_reporter.h"
#include "office/tabulon.h"

namespace fs = std::filesystem;

namespace {

double Value(int r, int c) { return r * c * 0.5 + r / 7.0; }  // from 1

const fs::path& Work() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "office_bench_XXXXXX").string();
    return fs::path(mkdtemp(pattern.data()));
  }();
  return dir;
}

std::map<std::string, long> peakKiB;

// Runs `write` in a child; false when it failed. Keeps the child's peak resident memory.
bool InChild(const std::string& name, const std::function<bool()>& write) {
  const pid_t pid = fork();
  if (pid == 0) _exit(write() ? 0 : 1);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  peakKiB[name] = std::max(peakKiB[name], usage.ru_maxrss);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool WriteTabulon(const fs::path& path, int rows, int columns) {
  auto book = CreateZNQExcelOfficeManager();
  if (!book->CreateWorkbook(nullptr, path.wstring().c_str())) return false;
  book->AddSheet();
  book->SetSheetName(L"Data");
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= columns; ++c) book->SetCellValue(c, r, Value(r, c));
  return book->SaveWorkbook(nullptr, nullptr, false, nullptr);
}

bool WriteLibxlsxwriter(const fs::path& path, int rows, int columns) {
  lxw_workbook* book = workbook_new(path.c_str());
  if (!book) return false;
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Data");
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= columns; ++c) worksheet_write_number(sheet, r - 1, static_cast<lxw_col_t>(c - 1), Value(r, c), nullptr);
  return workbook_close(book) == LXW_NO_ERROR;
}

bool WritePython(const fs::path& path, int rows, int columns) {
  const std::string script = std::string(OFFICE_BENCH_DIR) + "/write_xlsxwriter.py";
  execl("/usr/bin/python3", "python3", script.c_str(), path.c_str(), std::to_string(rows).c_str(),
        std::to_string(columns).c_str(), static_cast<char*>(nullptr));
  return false;
}

template <bool (*Write)(const fs::path&, int, int)>
void Run(benchmark::State& state, const char* name) {
  const int rows = static_cast<int>(state.range(0)), columns = static_cast<int>(state.range(1));
  const std::string key = std::string(name) + "/" + std::to_string(rows) + "x" + std::to_string(columns);
  const fs::path path = Work() / (std::string(name) + ".xlsx");
  for (auto _ : state) {
    fs::remove(path);
    if (!InChild(key, [&] { return Write(path, rows, columns); })) {
      state.SkipWithError("the writer failed");
      return;
    }
  }
  state.counters["peak_MiB"] = peakKiB[key] / 1024.0;
  state.counters["file_KiB"] = fs::file_size(path) / 1024.0;
  state.SetItemsProcessed(state.iterations() * rows * columns);
}

void BM_Tabulon(benchmark::State& state) { Run<WriteTabulon>(state, "tabulon"); }
void BM_Libxlsxwriter(benchmark::State& state) { Run<WriteLibxlsxwriter>(state, "libxlsxwriter"); }
void BM_PythonXlsxwriter(benchmark::State& state) { Run<WritePython>(state, "python-xlsxwriter"); }

#define SIZES Args({4000, 50})->Args({100000, 10})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)
BENCHMARK(BM_Tabulon)->SIZES;
BENCHMARK(BM_Libxlsxwriter)->SIZES;
BENCHMARK(BM_PythonXlsxwriter)->SIZES;

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* size : {"4000/50", "100000/10"}) {
    const double ours = reporter.RealTime(std::string("BM_Tabulon/") + size + "/iterations:3/real_time");
    const double c = reporter.RealTime(std::string("BM_Libxlsxwriter/") + size + "/iterations:3/real_time");
    const double py = reporter.RealTime(std::string("BM_PythonXlsxwriter/") + size + "/iterations:3/real_time");
    if (ours > 0 && c > 0)
      std::printf("ratio (real time) office writer / C workbook writer, %s cells: %.2f (target <= 1.2)\n", size, ours / c);
    if (ours > 0 && py > 0)
      std::printf("ratio (real time) office writer / Python workbook writer, %s cells: %.2f\n", size, ours / py);
  }
  for (const auto& [key, kib] : peakKiB) std::printf("peak resident memory %s: %.1f MiB\n", key.c_str(), kib / 1024.0);
  benchmark::Shutdown();
  fs::remove_all(Work());
  return 0;
}
