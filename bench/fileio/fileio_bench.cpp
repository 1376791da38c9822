// Reading and identifying 200 result files of one project folder.
// The folder is FILEIO_BENCH_DIR when set (kept, so that compare_with_cat.sh can
// time a plain cat of the same files), else a temporary folder removed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/guid.h"
#include "study/fileio/c_file_io.h"
#include "study/fileio/dynamic_settings.h"
#include "study/fileio/results_file_info.h"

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
      std::string name = std::to_string(1000 + i);  // "r" + std::to_string(...) trips GCC 12's -Wrestrict at -O3
      name.insert(name.begin(), 'r');
      name += ".cpt";
      const fs::path p = path / name;
      if (!fs::exists(p)) WriteResultFile(p, i);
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

// Identity of every file: format word, GUIDs, time and time step; sorted listing.
void BM_ListAndIdentify200(benchmark::State& state) {
  const std::wstring folder = TheFolder().path.wstring();
  for (auto _ : state) {
    znq_shared_array<vwr_io::RESULTS_FILE_INFO> list;
    ListCptResultFiles(folder, list);
    if (list.size() != kFiles) state.SkipWithError("not every file was identified");
    benchmark::DoNotOptimize(list);
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ListAndIdentify200)->Unit(benchmark::kMillisecond);

// Identity plus the whole field block of every file, so that every byte is read as cat does.
void BM_ReadAllAndIdentify200(benchmark::State& state) {
  const fs::path folder = TheFolder().path;
  std::vector<double> field(kFieldBytes / sizeof(double));
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      vwr_io::RESULTS_FILE_INFO record;
      ReadResultFileConfig(entry.path().wstring(), 1, record);
      C_FLD_header_io f;
      f.open(entry.path(), "rb");
      if (f.dft_begin_r(4000)) f.read(field.data(), field.size());
      benchmark::DoNotOptimize(field.data());
      bytes += fs::file_size(entry.path());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_ReadAllAndIdentify200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
