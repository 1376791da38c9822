// FMU export of 10 inputs, 10 outputs and 10 kriging models of 200 runs: time to export, time to
// compile the package's sources, and outputs per second through the compiled FMU next to the
// viewer core's evaluation of the same model text (its peer); prints the ratio.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <numeric>
#include <cmath>
#include <dlfcn.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>

#include "bench/common/bench_support.h"
#include "numerics/model_file.h"
#include "study/rsm/fmu_c_sources.h"
#include "study/rsm/fmu_export.h"
#include "viewer/core/compact_model.h"
#include "platform/base/text.h"

namespace fs = std::filesystem;

namespace {

constexpr int kInputs = 10, kOutputs = 10, kRuns = 200;

struct Fixture {
  fs::path dir;
  fmu::proj::ResponseSurface surface;
  fmu::ModelInfo model;
  fmu::DesignSpaceMatrix rows;
  std::string text;

  Fixture() {
    dir = bench::MakeScratchFolder("rsm-fmu-bench-");  // removed after a kill too
    std::mt19937 random(11);
    // Design values are multiples of 1/1024: exact in binary and in the model file's ten decimals.
    std::uniform_int_distribution<int> grid(0, 1024);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int r = 0; r < kRuns; ++r) {
      std::vector<double> x;
      for (int j = 0; j < kInputs; ++j) x.push_back(grid(random) / 1024.0);
      rows.push_back(x);
    }
    std::ostringstream s;
    s << "Polynomial Models:\n\n0\n\nKriging Models:\n\n" << kOutputs << "\n";
    for (int k = 0; k < kOutputs; ++k) s << "r" << k << "\n";
    for (int k = 0; k < kOutputs; ++k) {
      s << "Response r" << k << "\n\nC_0\n" << ZOR::formatFixedColumn(unit(random), 30, 15) << "\n\n";
      s << "                    Experiment                  C(Experiment)\n";
      for (int r = 0; r < kRuns; ++r)
        s << ZOR::padModelName(std::to_string(r)) << ZOR::formatFixedColumn(unit(random), 30, 15) << "\n";
      s << "\n                   Design par.                          Theta\n";
      for (int j = 0; j < kInputs; ++j)
        s << ZOR::padModelName("x" + std::to_string(j)) << ZOR::formatFixedColumn(1 + unit(random), 30, 15)
          << "\n";
      s << "\n\n                   Design par.                          P\n";
      for (int j = 0; j < kInputs; ++j)
        s << ZOR::padModelName("x" + std::to_string(j))
          << ZOR::formatFixedColumn(k % 2 ? 2.0 : 1.5 + 0.25 * (1 + unit(random)), 30, 15) << "\n";
      s << "\n\n";
    }
    s << "\nDesign values:\n";
    for (int j = 0; j < kInputs; ++j) s << "x" << j << ";";
    s << "\n";
    char buffer[32];
    for (const auto& x : rows) {
      for (double v : x) {
        std::snprintf(buffer, sizeof buffer, "%20.10f", v);
        s << buffer;
      }
      s << "\n";
    }
    s << "\nBounds\n";
    for (int j = 0; j < kInputs; ++j) s << "x" << j << ";     0.0000000;     1.0000000\n";
    for (int k = 0; k < kOutputs; ++k) s << "r" << k << ";     -1.0000000;     1.0000000\n";
    s << "\nResponse Errors\n";
    for (int k = 0; k < kOutputs; ++k) s << "r" << k << ";     0.010000000\n";
    s << "\nOptimum Values\n";
    for (int j = 0; j < kInputs; ++j) s << "x" << j << ";     0.50000000\n";
    text = s.str();
    surface.pressureDropText = text;
    for (int j = 0; j < kInputs; ++j)
      model.inputs.push_back({0, 1, L"x" + std::to_wstring(j), L"", 0.5, 1.0});
    for (int k = 0; k < kOutputs; ++k)
      model.outputs.push_back({0, 0, 2, L"r" + std::to_wstring(k), L"", 0, 0});
    model.surface = &surface;
    for (int i = 0; i < 16; ++i) model.guid[i] = static_cast<unsigned char>(i * 13);
  }
  ~Fixture() { bench::RemoveScratchFolder(dir); }
};

Fixture& F() {
  static Fixture f;
  return f;
}

bool Export(const fs::path& to) {
  fmu::CharacterisationMetadata metadata;
  std::string error;
  fmu::ModelInfo model = F().model;
  if (!fmu::ExportRsmFmu(platform::WidePath(to), model, metadata, F().rows, nullptr, &error)) {
    std::cerr << "export failed: " << error << "\n";
    return false;
  }
  return true;
}

// Unpacks the package and compiles its sources into a shared library; the library's path.
fs::path Compile() {
  static fs::path library;
  if (!library.empty()) return library;
  const fs::path fmuFile = F().dir / "model.fmu", unpacked = F().dir / "unpacked";
  if (!Export(fmuFile)) return {};
  int err = 0;
  zip_t* z = zip_open(fmuFile.c_str(), ZIP_RDONLY, &err);
  for (zip_int64_t i = 0; z && i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, i, 0, &st);
    const fs::path out = unpacked / st.name;
    if (std::string(st.name).back() == '/') {
      fs::create_directories(out);
      continue;
    }
    fs::create_directories(out.parent_path());
    std::string data(st.size, '\0');
    zip_file_t* f = zip_fopen_index(z, i, 0);
    zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    std::ofstream(out, std::ios::binary) << data;
  }
  if (z) zip_close(z);
  const fs::path lib = F().dir / "model.so";
  const std::string command = "gcc -O2 -shared -fPIC -I'" + (unpacked / "sources").string() + "' -o '" +
                              lib.string() + "' '" + (unpacked / "sources" / "Veltra_RSMFmu.c").string() +
                              "' -lm";
  if (std::system(command.c_str()) != 0) return {};
  library = lib;
  return library;
}

void BM_ExportFmu(benchmark::State& state) {
  for (auto _ : state)
    if (!Export(F().dir / "timed.fmu")) state.SkipWithError("export failed");
}
BENCHMARK(BM_ExportFmu)->Unit(benchmark::kMillisecond);

void BM_CompileFmu(benchmark::State& state) {
  Compile();  // unpack once
  const fs::path unpacked = F().dir / "unpacked";
  for (auto _ : state) {
    const std::string command = "gcc -O2 -shared -fPIC -I'" + (unpacked / "sources").string() + "' -o '" +
                                (F().dir / "again.so").string() + "' '" +
                                (unpacked / "sources" / "Veltra_RSMFmu.c").string() + "' -lm";
    if (std::system(command.c_str()) != 0) state.SkipWithError("compile failed");
  }
}
BENCHMARK(BM_CompileFmu)->Unit(benchmark::kMillisecond)->Iterations(3);

struct Callbacks {
  void (*logger)(void*, const char*, int, const char*, const char*, ...);
  void* (*allocateMemory)(size_t, size_t);
  void (*freeMemory)(void*);
};
void Logger(void*, const char*, int, const char*, const char*, ...) {}

double Rounded(double v) { return std::round(v * 1e9) / 1e9; }

void BM_FmuOutputs(benchmark::State& state) {
  const fs::path lib = Compile();
  void* handle = lib.empty() ? nullptr : dlopen(lib.c_str(), RTLD_NOW);
  if (!handle) {
    state.SkipWithError("no compiled FMU");
    return;
  }
  auto instantiate = reinterpret_cast<void* (*)(const char*, const char*, Callbacks, char)>(
      dlsym(handle, "Veltra_RSMFmu_fmiInstantiateModel"));
  auto setReal = reinterpret_cast<int (*)(void*, const unsigned*, size_t, const double*)>(
      dlsym(handle, "Veltra_RSMFmu_fmiSetReal"));
  auto getReal = reinterpret_cast<int (*)(void*, const unsigned*, size_t, double*)>(
      dlsym(handle, "Veltra_RSMFmu_fmiGetReal"));
  auto freeInstance = reinterpret_cast<void (*)(void*)>(dlsym(handle, "Veltra_RSMFmu_fmiFreeModelInstance"));
  const std::string guid = "{" + fmu::c_src::GuidText(F().model.guid) + "}";
  void* c = instantiate("bench", guid.c_str(), Callbacks{Logger, calloc, free}, 0);
  std::vector<unsigned> in, out;
  for (int j = 0; j < kInputs; ++j) in.push_back(2 * kOutputs + j);
  for (int k = 0; k < kOutputs; ++k) out.push_back(2 * k);
  std::vector<double> x(kInputs), y(kOutputs);
  std::mt19937 random(5);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (auto _ : state) {
    for (double& v : x) v = unit(random);
    setReal(c, in.data(), in.size(), x.data());
    getReal(c, out.data(), out.size(), y.data());
    benchmark::DoNotOptimize(y.data());
  }
  // The same work on both sides: the outputs at the design's centre, to nine digits.
  std::fill(x.begin(), x.end(), 0.5);
  setReal(c, in.data(), in.size(), x.data());
  getReal(c, out.data(), out.size(), y.data());
  state.counters["check"] = Rounded(std::accumulate(y.begin(), y.end(), 0.0));
  state.SetItemsProcessed(state.iterations() * kOutputs);
  freeInstance(c);
  dlclose(handle);
}
BENCHMARK(BM_FmuOutputs);

void BM_ViewerOutputs(benchmark::State& state) {
  const fs::path file = F().dir / "viewer.dat";
  std::ofstream(file) << F().text;
  plenaro::CompactModel model;
  if (!model.load(platform::WidePath(file)) || model.designParameters().size() != kInputs) {
    state.SkipWithError("the viewer cannot read the model");
    return;
  }
  std::mt19937 random(5);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (auto _ : state) {
    for (auto* d : model.designParameters()) d->setValue(unit(random));
    double sum = 0;
    for (auto* r : model.responseParameters()) sum += r->value();
    benchmark::DoNotOptimize(sum);
  }
  for (auto* d : model.designParameters()) d->setValue(0.5);
  double centre = 0;
  for (auto* r : model.responseParameters()) centre += r->value();
  state.counters["check"] = Rounded(centre);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(model.responseParameters().size()));
}
BENCHMARK(BM_ViewerOutputs);

}  // namespace

int main(int argc, char** argv) {
  bench::RecordingReporter reporter;
  if (!bench::RunAlternating(argc, argv, reporter, {"BM_ExportFmu", "BM_CompileFmu", "BM_FmuOutputs", "BM_ViewerOutputs"},
                             bench::kMinRounds))
    return 1;
  std::printf("\n");
  bench::PrintSpread("FMU / viewer core, outputs per second",
                     bench::SpreadOf(bench::CounterRatios(reporter, "BM_FmuOutputs", "BM_ViewerOutputs", "items_per_second")),
                     ">= 1");
  const bool same = bench::SameWork(reporter, "BM_FmuOutputs", "BM_ViewerOutputs", "check");
  benchmark::Shutdown();
  return same ? 0 : 1;
}
