// Evaluations per second of one 20-term formula: our compiled program, a
// hand-written C++ lambda of the same formula (the natural peer), and Python's
// eval of one compiled code object (run by python_peer.py beside it). Prints
// each figure and the ratios to the lambda.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/common/recording_reporter.h"
#include "platform/expr/expression.h"
#include "platform/expr/expression_parser.h"

namespace {

// Twenty terms over x, y, z and a braced variable, with the functions a thermal formula uses.
const wchar_t* const formula =
    L"1.5*x^2 + 0.3*x - 2 + sqrt(y + 1)*2 - exp(-x/10) + log(y + 2)/3 + x*y - y^2/4 + 0.5*z + z*x/7"
    L" - abs(x - y) + sin(x)*cos(y) + tanh(z/5) + {Heat Power (CPU)}/100 - {Heat Power (CPU)}*x/1000"
    L" + max(x, y) - min(z, 1) + x^3/50 - 1/(1 + y^2) + atan(z)";
const char* const python_formula =
    "1.5*x**2 + 0.3*x - 2 + sqrt(y + 1)*2 - exp(-x/10) + log(y + 2)/3 + x*y - y**2/4 + 0.5*z + z*x/7"
    " - abs(x - y) + sin(x)*cos(y) + tanh(z/5) + P/100 - P*x/1000"
    " + max(x, y) - min(z, 1) + x**3/50 - 1/(1 + y**2) + atan(z)";

const auto lambda = [](double x, double y, double z, double p) {
  return 1.5 * std::pow(x, 2) + 0.3 * x - 2 + std::sqrt(y + 1) * 2 - std::exp(-x / 10) + std::log(y + 2) / 3 +
         x * y - std::pow(y, 2) / 4 + 0.5 * z + z * x / 7 - std::fabs(x - y) + std::sin(x) * std::cos(y) +
         std::tanh(z / 5) + p / 100 - p * x / 1000 + std::max(x, y) - std::min(z, 1.0) + std::pow(x, 3) / 50 -
         1 / (1 + std::pow(y, 2)) + std::atan(z);
};

// Twenty arithmetic terms over the same variables, as the heatsink goals are written: no functions.
const wchar_t* const arithmetic_formula =
    L"1.5*x*x + 0.3*x - 2 + 2*y + x*y - y*y/4 + 0.5*z + z*x/7 - (x - y)*0.25 + x*z*y/9"
    L" + {Heat Power (CPU)}/100 - {Heat Power (CPU)}*x/1000 + (x + y)*(z - 1)/3 - z*z/8 + 4/(1 + y*y)"
    L" + x*x*x/50 - 0.125*y*z + (2*x - z)/(y + 3) + 0.01*{Heat Power (CPU)}*z - 7*x/(z + 2)";

const auto arithmetic_lambda = [](double x, double y, double z, double p) {
  return 1.5 * x * x + 0.3 * x - 2 + 2 * y + x * y - y * y / 4 + 0.5 * z + z * x / 7 - (x - y) * 0.25 +
         x * z * y / 9 + p / 100 - p * x / 1000 + (x + y) * (z - 1) / 3 - z * z / 8 + 4 / (1 + y * y) +
         x * x * x / 50 - 0.125 * y * z + (2 * x - z) / (y + 3) + 0.01 * p * z - 7 * x / (z + 2);
};

std::shared_ptr<const teq_expr::Program> Compiled(const wchar_t* text = formula) {
  teq_expr::SymbolTable symbols;
  symbols.variables = {L"x", L"y", L"z", L"Heat Power (CPU)"};
  auto result = teq_expr::compile(text, symbols);
  if (!result) {
    std::fprintf(stderr, "the formula does not compile\n");
    std::abort();
  }
  return result.program;
}

void BM_Expression(benchmark::State& state) {
  const auto program = Compiled();
  double slots[] = {0.5, 2.0, 3.0, 100.0};
  unsigned i = 0;
  for (auto _ : state) {
    slots[0] = 0.5 + (i++ & 1023) * 1e-3;
    benchmark::DoNotOptimize(program->evaluate(slots));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Expression);

void BM_Lambda(benchmark::State& state) {
  double y = 2.0, z = 3.0, p = 100.0;
  unsigned i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(y);
    benchmark::DoNotOptimize(z);
    const double x = 0.5 + (i++ & 1023) * 1e-3;
    benchmark::DoNotOptimize(lambda(x, y, z, p));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Lambda);

void BM_ArithmeticExpression(benchmark::State& state) {
  const auto program = Compiled(arithmetic_formula);
  double slots[] = {0.5, 2.0, 3.0, 100.0};
  unsigned i = 0;
  for (auto _ : state) {
    slots[0] = 0.5 + (i++ & 1023) * 1e-3;
    benchmark::DoNotOptimize(program->evaluate(slots));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ArithmeticExpression);

// The way the studies evaluate a goal: one Set per changed variable, then Evaluate.
void BM_ArithmeticSetEvaluate(benchmark::State& state) {
  const auto parser = CreateExpressionParser();
  for (const wchar_t* name : {L"x", L"y", L"z", L"{Heat Power (CPU)}"}) parser->Declare(name);
  parser->Set(L"y", 2.0);
  parser->Set(L"z", 3.0);
  parser->Set(L"{Heat Power (CPU)}", 100.0);
  const auto expression = parser->Compile(arithmetic_formula);
  if (!expression) std::abort();
  unsigned i = 0;
  for (auto _ : state) {
    parser->Set(L"x", 0.5 + (i++ & 1023) * 1e-3);
    benchmark::DoNotOptimize(parser->Evaluate(expression, nullptr));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ArithmeticSetEvaluate);

void BM_ArithmeticLambda(benchmark::State& state) {
  double y = 2.0, z = 3.0, p = 100.0;
  unsigned i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(y);
    benchmark::DoNotOptimize(z);
    benchmark::DoNotOptimize(p);
    const double x = 0.5 + (i++ & 1023) * 1e-3;
    benchmark::DoNotOptimize(arithmetic_lambda(x, y, z, p));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ArithmeticLambda);

// Runs python_peer.py (beside this file in the source tree) and reads its rate.
double PythonRate(double& value) {
  const std::string command =
      std::string("python3 '") + TARNWELL_BENCH_DIR + "/python_peer.py' '" + python_formula + "' 1.0";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return 0.0;
  double rate = 0.0;
  char line[256];
  while (std::fgets(line, sizeof line, pipe)) {
    std::sscanf(line, "evals_per_second %lf", &rate);
    std::sscanf(line, "value_at_start %lf", &value);
  }
  pclose(pipe);
  return rate;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // Seconds per evaluation (the default unit is ns).
  const double ours = reporter.RealTime("BM_Expression") * 1e-9;
  const double peer = reporter.RealTime("BM_Lambda") * 1e-9;
  double pythonValue = 0.0;
  const double pythonRate = PythonRate(pythonValue);
  const double start[] = {0.5, 2.0, 3.0, 100.0};
  const double ourValue = Compiled()->evaluate(start).value_or(NAN);
  std::printf("\nformula of 20 terms, value at the start point: ours %.17g, lambda %.17g, python %.17g\n",
              ourValue, lambda(0.5, 2.0, 3.0, 100.0), pythonValue);
  if (ours > 0 && peer > 0) {
    std::printf("ours:   %12.0f evaluations/s\n", 1.0 / ours);
    std::printf("lambda: %12.0f evaluations/s\n", 1.0 / peer);
    if (pythonRate > 0)
      std::printf("python: %12.0f evaluations/s (eval of one compiled code object)\n", pythonRate);
    std::printf("ratio ours/lambda (time): %.2fx\n", ours / peer);
    if (pythonRate > 0) std::printf("ratio python/ours (time): %.2fx\n", (1.0 / pythonRate) / ours);
  }

  const double arith = reporter.RealTime("BM_ArithmeticExpression") * 1e-9;
  const double arithSet = reporter.RealTime("BM_ArithmeticSetEvaluate") * 1e-9;
  const double arithPeer = reporter.RealTime("BM_ArithmeticLambda") * 1e-9;
  const double arithValue = Compiled(arithmetic_formula)->evaluate(start).value_or(NAN);
  std::printf("\narithmetic formula of 20 terms, value at the start point: ours %.17g, lambda %.17g\n", arithValue,
              arithmetic_lambda(0.5, 2.0, 3.0, 100.0));
  if (arith > 0 && arithSet > 0 && arithPeer > 0) {
    std::printf("ours:           %12.0f evaluations/s\n", 1.0 / arith);
    std::printf("Set + Evaluate: %12.0f evaluations/s\n", 1.0 / arithSet);
    std::printf("lambda:         %12.0f evaluations/s\n", 1.0 / arithPeer);
    std::printf("ratio ours/lambda (time): %.2fx\n", arith / arithPeer);
    std::printf("ratio Set + Evaluate/lambda (time): %.2fx\n", arithSet / arithPeer);
  }
  benchmark::Shutdown();
  return 0;
}
