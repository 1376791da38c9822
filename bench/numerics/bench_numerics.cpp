// Speed of the compact-model numerics: kriging fits, stepwise regression, Latin-hypercube designs
// and Cholesky factorisation. Also the worker of compare_peers.py ("--peer" modes), which runs
// the same fits and designs as its peers on files it writes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "numerics/kriging.h"
#include "numerics/lhd.h"
#include "numerics/matrix.h"
#include "numerics/polynomial.h"
#include "numerics/stepwise_regression.h"

namespace {

// The fixed seed gives the same points on every run. Values are drawn row by row, so for one seed
// and d the first rows of a larger set equal those of a smaller one.
std::vector<std::vector<double>> uniformPoints(int n, int d, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<std::vector<double>> x(n, std::vector<double>(d));
  for (auto& row : x)
    for (double& v : row) v = u(gen);
  return x;
}

// A smooth test response in any dimension.
double response(const std::vector<double>& x) {
  // The product term pairs each coordinate with the next and wraps, so the last one multiplies the
  // first; with one coordinate it becomes a square. An empty point returns 0 and never reaches the
  // modulo by zero. For {0, 0} the sum is sin(0) + 1.1 sin(1), about 0.926.
  double s = 0.0;
  for (size_t j = 0; j < x.size(); ++j)
    s += std::sin(3.0 * x[j] + j) * (1.0 + 0.1 * j) + 0.5 * x[j] * x[(j + 1) % x.size()];
  return s;
}

// Points and responses are prepared ahead of the loop, so the time is that of the model's
// constructor alone.
void BM_KrigingFit(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), d = static_cast<int>(state.range(1));
  auto x = uniformPoints(n, d, 7);
  std::vector<double> y;
  for (const auto& row : x) y.push_back(response(row));
  for (auto _ : state) {
    ZOR::Kriging model(x, y);
    benchmark::DoNotOptimize(model.C0());
  }
}
// The product gives 12 cases, with n as range(0) and d as range(1). Fixing one iteration stops the
// library from repeating a fit until its minimum time is reached.
BENCHMARK(BM_KrigingFit)
    ->ArgsProduct({{20, 50, 100, 200}, {2, 6, 10}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_StepwiseRegression(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), dims = static_cast<int>(state.range(1));
  auto x = uniformPoints(n, dims, 11);
  std::mt19937 gen(3);
  std::normal_distribution<double> noise(0.0, 0.05);
  std::vector<std::vector<double>> y;
  for (const auto& row : x) {
    // The noise-free part has a constant, linear, square and neighbouring product terms. For {0.5,
    // 0.5} it is 1 + 0.45 + 0.95 = 2.4, and noise with a standard deviation of 0.05 is added to
    // that.
    double v = 1.0;
    for (int j = 0; j < dims; ++j)
      v += (j + 1) * row[j] - 0.5 * row[j] * row[j] + 0.3 * row[j] * row[(j + 1) % dims];
    // A row of y holds a single value, hence the one response that index 0 reads below.
    y.push_back({v + noise(gen)});
  }
  for (auto _ : state) {
    ZOR::StepwiseQuadraticRegression regression(x, y, 0);
    benchmark::DoNotOptimize(regression.cvrms()[0]);
  }
}
BENCHMARK(BM_StepwiseRegression)
    ->ArgsProduct({{50, 100, 200, 400}, {2, 6, 12}})
    ->Unit(benchmark::kMillisecond);

void BM_LatinHypercube(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), d = static_cast<int>(state.range(1));
  for (auto _ : state) {
    int status = 0;
    ZOR::LHD20 lhd(n, std::vector<double>(d, 0.0), std::vector<double>(d, 1.0), std::vector<int>(d, 0), {},
                   {}, status);
    benchmark::DoNotOptimize(lhd.designValue(0, 0));
  }
}
BENCHMARK(BM_LatinHypercube)->Args({100, 6})->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Cholesky(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ZOR::Matrix g(n, n);
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) g(i, j) = u(gen);
  // G times its transpose is symmetric with no negative eigenvalue. Adding n to the diagonal lifts
  // every eigenvalue to about n or more, so the factorisation exists for any random G.
  ZOR::Matrix a = g * g.transpose();
  for (int i = 0; i < n; ++i) a(i, i) += n;
  for (auto _ : state) {
    bool ok = false;
    ZOR::LTMatrix l = a.cholesky(ok);
    benchmark::DoNotOptimize(l(n - 1, n - 1));
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_Cholesky)->Arg(125)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// --peer-kriging train test out: fits on "x... y" rows of train, writes "seconds" then one prediction per
// test row.
int peerKriging(const char* train, const char* test, const char* out) {
  // The file starts with n and d, then has n rows of d coordinates and a response: a header of "2
  // 3" is followed by eight numbers. The test file needs the response column too, though only its
  // points are used later.
  auto read = [](const char* path, std::vector<std::vector<double>>& x, std::vector<double>& y) {
    std::ifstream in(path);
    int n = 0, d = 0;
    in >> n >> d;
    x.assign(n, std::vector<double>(d));
    y.assign(n, 0.0);
    for (int i = 0; i < n; ++i) {
      for (double& v : x[i]) in >> v;
      in >> y[i];
    }
    // One check at the end is enough, because a stream that has failed stays failed; a missing
    // file, a short file and a malformed number all end here as false.
    return static_cast<bool>(in);
  };
  std::vector<std::vector<double>> xt, xs;
  std::vector<double> yt, ys;
  if (!read(train, xt, yt) || !read(test, xs, ys)) return 2;
  auto t0 = std::chrono::steady_clock::now();
  ZOR::Kriging model(xt, yt);
  // The clock stops before the output is opened, so neither reading nor prediction counts as
  // fitting time.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::FILE* f = std::fopen(out, "w");
  if (!f) return 2;
  // Seventeen significant digits let a double be read back with its exact value.
  std::fprintf(f, "%.17g\n", seconds);
  for (const auto& row : xs) std::fprintf(f, "%.17g\n", model.value(row));
  std::fclose(f);
  return 0;
}

// --peer-lhd n d out: writes "seconds" then the n design rows in [0, 1]^d.
int peerLhd(int n, int d, const char* out) {
  auto t0 = std::chrono::steady_clock::now();
  int status = 0;
  ZOR::LHD20 lhd(n, std::vector<double>(d, 0.0), std::vector<double>(d, 1.0), std::vector<int>(d, 0), {}, {},
                 status);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // A design that reports a nonzero status gives exit code 3 and leaves no output file; code 2
  // means the file could not be opened.
  if (status != 0) return 3;
  std::FILE* f = std::fopen(out, "w");
  if (!f) return 2;
  std::fprintf(f, "%.17g\n", seconds);
  for (int r = 0; r < n; ++r) {
    for (int j = 0; j < d; ++j) std::fprintf(f, "%.17g ", lhd.designValue(r, j));
    std::fprintf(f, "\n");
  }
  std::fclose(f);
  return 0;
}

// --peer-stepwise data repeats out: fits the "x... y" rows of data repeats times, writes "seconds" (processor
// time per fit), then the cross-validated RMS error and the number of terms of the model.
int peerStepwise(const char* data, int repeats, const char* out) {
  std::ifstream in(data);
  int n = 0, d = 0;
  in >> n >> d;
  std::vector<std::vector<double>> x(n, std::vector<double>(d)), y(n, std::vector<double>(1));
  for (int i = 0; i < n; ++i) {
    for (double& v : x[i]) in >> v;
    in >> y[i][0];
  }
  // Fewer than one repeat is refused because the time is divided by repeats and the results come
  // from the last fit.
  if (!in || repeats < 1) return 2;
  double cvrms = 0.0;
  int terms = 0;
  // Processor time: a fit takes milliseconds, and on a busy machine waiting would swamp it.
  const std::clock_t c0 = std::clock();
  for (int r = 0; r < repeats; ++r) {
    ZOR::StepwiseQuadraticRegression regression(x, y, 0);
    ModelRecord record;
    regression.getModel(0, record);
    cvrms = record.cvrmse;
    // The cast is to a reference, so a model of another type throws std::bad_cast instead of
    // giving a null pointer.
    terms = static_cast<int>(dynamic_cast<ZOR::Polynomial&>(*record.model).exponents().size());
  }
  // With 1,000,000 ticks per second, 2,000,000 ticks over 100 repeats give 0.02 s per fit.
  // Fetching the model and counting its terms are part of that time.
  const double seconds = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC / repeats;
  std::FILE* f = std::fopen(out, "w");
  if (!f) return 2;
  std::fprintf(f, "%.17g\n%.17g\n%d\n", seconds, cvrms, terms);
  std::fclose(f);
  return 0;
}

}  // namespace

// A peer mode needs exactly three values after its name. With another count the arguments fall
// through to the benchmark library, which rejects the unknown option with exit code 1. Text that
// is no number becomes 0 through atoi, which the stepwise mode then refuses.
int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--peer-kriging") == 0) return peerKriging(argv[2], argv[3], argv[4]);
  if (argc == 5 && std::strcmp(argv[1], "--peer-stepwise") == 0)
    return peerStepwise(argv[2], std::atoi(argv[3]), argv[4]);
  if (argc == 5 && std::strcmp(argv[1], "--peer-lhd") == 0)
    return peerLhd(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
