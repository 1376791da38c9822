// Numeric workbooks written by the office writer, by the C workbook writer and by the Python
// workbook writer, the same cells each. Every write runs in a child process, so the peak
// resident memory of each writer is its own; the ratios of the real times are printed.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "bench/common/bench_support.h"
#include "office/tabulon.h"
#include "platform/base/text.h"

namespace fs = std::filesystem;

namespace {

// Rows and columns count from 1, so Value(2, 3) is 3 + 2/7, about 3.286. The sevenths have no
// finite binary form unless r is a multiple of 7.
double Value(int r, int c) { return r * c * 0.5 + r / 7.0; }  // from 1

// The directory is created on the first call and shared by the whole process. Run calls this
// before it forks, so a child inherits the same path.
const fs::path& Work() {
  static const bench::ScratchDir dir("office_bench_");
  return dir.path();
}

// What a workbook holds, read back: the numeric cells of its first sheet and their sum.
struct Content {
  double cells = 0, sum = 0;
};
// An archive that does not open or has no first sheet gives zero cells and a zero sum instead of
// an error.
Content ReadBack(const fs::path& path) {
  Content content;
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!archive) return content;
  zip_stat_t st;
  if (zip_stat(archive, "xl/worksheets/sheet1.xml", 0, &st) == 0) {
    std::string xml(st.size, '\0');
    if (zip_file_t* f = zip_fopen(archive, "xl/worksheets/sheet1.xml", 0)) {
      zip_fread(f, xml.data(), st.size);
      zip_fclose(f);
    }
    // The query compares local names, so it matches with or without a namespace prefix on the
    // elements. A cell with no value element is not counted.
    pugi::xml_document doc;
    if (doc.load_buffer(xml.data(), xml.size()))
      for (const pugi::xpath_node& v : doc.select_nodes("//*[local-name()='c']/*[local-name()='v']")) {
        content.cells += 1;
        content.sum += v.node().text().as_double();
      }
  }
  zip_close(archive);
  return content;
}

// The key is the writer's name and the size, as in "tabulon/4000x50". InChild keeps the largest
// peak over all iterations and rounds; Run and main read it.
std::map<std::string, long> peakKiB;

// Runs `write` in a child; false when it failed. Keeps the child's peak resident memory.
bool InChild(const std::string& name, const std::function<bool()>& write) {
  const pid_t pid = fork();
  // _exit skips static destructors and the flushing of inherited stdio buffers, so the child
  // neither cleans up objects the parent still uses nor prints its pending output twice.
  if (pid == 0) _exit(write() ? 0 : 1);
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this one child, where getrusage would combine all children waited
  // for so far.
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  peakKiB[name] = std::max(peakKiB[name], usage.ru_maxrss);
  // A child ended by a signal counts as failed, although its peak has already been recorded.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool WriteTabulon(const fs::path& path, int rows, int columns) {
  auto book = CreateZNQExcelOfficeManager();
  if (!book->CreateWorkbook(nullptr, platform::WidePath(path).c_str())) return false;
  book->AddSheet();
  book->SetSheetName(L"Data");
  // SetCellValue takes the column before the row, both from 1, the reverse of the order in Value.
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= columns; ++c) book->SetCellValue(c, r, Value(r, c));
  return book->SaveWorkbook(nullptr, nullptr, false, nullptr);
}

bool WriteLibxlsxwriter(const fs::path& path, int rows, int columns) {
  lxw_workbook* book = workbook_new(path.c_str());
  if (!book) return false;
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Data");
  // This library counts rows and columns from 0, so Value(1, 1) lands in A1 as it does for the
  // other writer.
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= columns; ++c) worksheet_write_number(sheet, r - 1, static_cast<lxw_col_t>(c - 1), Value(r, c), nullptr);
  // Closing is what assembles and writes the file, so a failure to write shows up here.
  return workbook_close(book) == LXW_NO_ERROR;
}

// Call this only inside InChild: a successful execl replaces the whole process, and the script's
// exit status becomes the child's. The return is reached only if the interpreter could not be
// started. Interpreter start-up is part of the measured time.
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
    // Removing the old workbook keeps ReadBack from counting a file left by an earlier iteration.
    fs::remove(path);
    if (!InChild(key, [&] { return Write(path, rows, columns); })) {
      state.SkipWithError("the writer failed");
      return;
    }
  }
  // Reading back happens after the timed loop and sees the last iteration's file.
  const Content content = ReadBack(path);
  state.counters["cells"] = content.cells;
  state.counters["sum"] = std::round(content.sum * 1e3) / 1e3;  // the writers' shortest forms may differ in the last bit
  state.counters["peak_MiB"] = peakKiB[key] / 1024.0;
  state.counters["file_KiB"] = fs::file_size(path) / 1024.0;
  state.SetItemsProcessed(state.iterations() * rows * columns);
}

void BM_Tabulon(benchmark::State& state) { Run<WriteTabulon>(state, "tabulon"); }
void BM_Libxlsxwriter(benchmark::State& state) { Run<WriteLibxlsxwriter>(state, "libxlsxwriter"); }
void BM_PythonXlsxwriter(benchmark::State& state) { Run<WritePython>(state, "python-xlsxwriter"); }

// The sizes are 200,000 and 1,000,000 cells. Real time is needed because the work runs in a child,
// whose processor time is not charged to this process. Main spells out these sizes, the iteration
// count and the real_time suffix, so they must change together.
#define SIZES Args({4000, 50})->Args({100000, 10})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)
BENCHMARK(BM_Tabulon)->SIZES;
BENCHMARK(BM_Libxlsxwriter)->SIZES;
BENCHMARK(BM_PythonXlsxwriter)->SIZES;

}  // namespace

int main(int argc, char** argv) {
  bench::RecordingReporter reporter;
  if (!bench::RunAlternating(argc, argv, reporter, {"BM_Tabulon", "BM_Libxlsxwriter", "BM_PythonXlsxwriter"},
                             bench::kMinRounds))
    return 1;
  std::printf("\noffice writer / peer, time:\n");
  // Only the counters decide the exit code after a completed run; the time ratios are just
  // printed. SameWork stands before && so that it still runs after an earlier mismatch.
  bool same = true;
  for (const char* size : {"4000/50", "100000/10"}) {
    const std::string suffix = std::string("/") + size + "/iterations:3/real_time";
    const std::string ours = "BM_Tabulon" + suffix;
    bench::PrintTimeRatio(reporter, std::string("  C workbook writer, ") + size + " cells", ours, "BM_Libxlsxwriter" + suffix,
                          "<= 1.2");
    bench::PrintTimeRatio(reporter, std::string("  Python workbook writer, ") + size + " cells", ours,
                          "BM_PythonXlsxwriter" + suffix, "none");
    // A peer with no recorded result is skipped and does not count as a mismatch.
    for (const char* peer : {"BM_Libxlsxwriter", "BM_PythonXlsxwriter"})
      for (const char* counter : {"cells", "sum"})
        if (reporter.Find(peer + suffix)) same = bench::SameWork(reporter, ours, peer + suffix, counter) && same;
  }
  for (const auto& [key, kib] : peakKiB) std::printf("peak resident memory %s: %.1f MiB\n", key.c_str(), kib / 1024.0);
  benchmark::Shutdown();
  return same ? 0 : 1;
}
