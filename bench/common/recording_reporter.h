// The console table of a benchmark program, with every figure it prints kept, so that the
// program can set its own runs beside their peer's and print the ratios after the table.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace bench {

/// Prints as the console reporter does and records, per benchmark, the times of its iteration
/// runs, its median when it is repeated, and the counters of its last run. Runs that failed are
/// not recorded. A benchmark is found by its full run name ("BM_X/8/real_time") or, failing
/// that, by its function name ("BM_X").
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  struct Figures {
    std::vector<double> real, cpu;  // per iteration run, in the benchmark's time unit
    double median_real = 0, median_cpu = 0;
    bool has_median = false;
    std::map<std::string, double> counters;
    std::map<std::string, std::vector<double>> counter_runs;  // per iteration run
  };

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      for (Figures* f : {&by_name_[run.run_name.str()], &by_function_[run.run_name.function_name]}) {
        if (run.run_type == Run::RT_Iteration) {
          f->real.push_back(run.GetAdjustedRealTime());
          f->cpu.push_back(run.GetAdjustedCPUTime());
          for (const auto& [key, counter] : run.counters) {
            f->counters[key] = counter.value;
            f->counter_runs[key].push_back(counter.value);
          }
        } else if (run.aggregate_name == "median") {
          f->median_real = run.GetAdjustedRealTime();
          f->median_cpu = run.GetAdjustedCPUTime();
          f->has_median = true;
        }
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  /// The figures of a benchmark, or null when it did not run.
  const Figures* Find(const std::string& name) const {
    if (auto it = by_name_.find(name); it != by_name_.end()) return &it->second;
    if (auto it = by_function_.find(name); it != by_function_.end()) return &it->second;
    return nullptr;
  }
  /// Median real time when repeated, else the median of its runs; 0 when it did not run.
  double RealTime(const std::string& name) const {
    return Typical(name, &Figures::real, &Figures::median_real);
  }
  /// Median CPU time when repeated, else the median of its runs; 0 when it did not run.
  double CpuTime(const std::string& name) const { return Typical(name, &Figures::cpu, &Figures::median_cpu); }
  /// The shortest real time of its runs; 0 when it did not run.
  double BestRealTime(const std::string& name) const {
    const Figures* f = Find(name);
    return f && !f->real.empty() ? *std::min_element(f->real.begin(), f->real.end()) : 0;
  }
  /// A counter of its last run ("items_per_second"…); 0 when absent.
  double Counter(const std::string& name, const std::string& counter) const {
    const Figures* f = Find(name);
    if (!f) return 0;
    const auto it = f->counters.find(counter);
    return it == f->counters.end() ? 0 : it->second;
  }
  /// A counter's value in every iteration run, in run order; empty when absent.
  std::vector<double> CounterRuns(const std::string& name, const std::string& counter) const {
    const Figures* f = Find(name);
    if (!f) return {};
    const auto it = f->counter_runs.find(counter);
    return it == f->counter_runs.end() ? std::vector<double>{} : it->second;
  }

 private:
  double Typical(const std::string& name, std::vector<double> Figures::*runs, double Figures::*median) const {
    const Figures* f = Find(name);
    if (!f) return 0;
    if (f->has_median) return f->*median;
    std::vector<double> sorted = f->*runs;
    if (sorted.empty()) return 0;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }

  std::map<std::string, Figures> by_name_, by_function_;
};

}  // namespace bench
