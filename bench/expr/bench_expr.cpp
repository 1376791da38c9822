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

#include "bench/common/bench_support.h"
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

// The same work on both sides: the values at one point, to twelve significant digits (the
// lambda's pow and the program's power may differ in the last bit).
double Digits(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.12g", v);
  return std::strtod(text, nullptr);
}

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
  slots[0] = 0.7;
  state.counters["value"] = Digits(program->evaluate(slots).value_or(NAN));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Expression);

void BM_Lambda(benchmark::State& state) {
  // Read through volatile each round so that the compiler cannot fold them in. (Passing them to
  // DoNotOptimize by reference let this compiler clobber a double: y came back as 1.)
  volatile double vy = 2.0, vz = 3.0, vp = 100.0;
  unsigned i = 0;
  for (auto _ : state) {
    const double x = 0.5 + (i++ & 1023) * 1e-3;
    benchmark::DoNotOptimize(lambda(x, vy, vz, vp));
  }
  state.counters["value"] = Digits(lambda(0.7, vy, vz, vp));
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
  slots[0] = 0.7;
  state.counters["value"] = Digits(program->evaluate(slots).value_or(NAN));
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
  parser->Set(L"x", 0.7);
  const ExpressionValue v = parser->Evaluate(expression, nullptr);
  state.counters["value"] = v.valid ? Digits(v.value) : NAN;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ArithmeticSetEvaluate);

void BM_ArithmeticLambda(benchmark::State& state) {
  volatile double vy = 2.0, vz = 3.0, vp = 100.0;  // as in BM_Lambda
  unsigned i = 0;
  for (auto _ : state) {
    const double x = 0.5 + (i++ & 1023) * 1e-3;
    benchmark::DoNotOptimize(arithmetic_lambda(x, vy, vz, vp));
  }
  state.counters["value"] = Digits(arithmetic_lambda(0.7, vy, vz, vp));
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
  bench::RecordingReporter reporter;
  if (!bench::RunAlternating(argc, argv, reporter,
                             {"BM_Expression", "BM_Lambda", "BM_ArithmeticExpression", "BM_ArithmeticSetEvaluate",
                              "BM_ArithmeticLambda"},
                             bench::kMinRounds))
    return 1;
  std::printf("\nours / a C++ lambda of the same formula, time:\n");
  bench::PrintTimeRatio(reporter, "  20 terms with functions", "BM_Expression", "BM_Lambda", "none");
  bench::PrintTimeRatio(reporter, "  20 arithmetic terms", "BM_ArithmeticExpression", "BM_ArithmeticLambda", "<= 3");
  bench::PrintTimeRatio(reporter, "  20 arithmetic terms through Set + Evaluate", "BM_ArithmeticSetEvaluate",
                        "BM_ArithmeticLambda", "<= 5");
  const bool same = bench::SameWork(reporter, "BM_Expression", "BM_Lambda", "value") &&
                    bench::SameWork(reporter, "BM_ArithmeticExpression", "BM_ArithmeticLambda", "value") &&
                    bench::SameWork(reporter, "BM_ArithmeticSetEvaluate", "BM_ArithmeticLambda", "value");
  double pythonValue = 0.0;
  const double pythonRate = PythonRate(pythonValue);
  if (pythonRate > 0)
    std::printf("python: %.0f evaluations/s (eval of one compiled code object), value at the start point %.17g\n",
                pythonRate, pythonValue);
  benchmark::Shutdown();
  return same ? 0 : 1;
}
