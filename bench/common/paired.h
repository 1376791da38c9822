// Side-by-side figures of a benchmark and its peer, run in alternating pairs (RunAlternating):
// the ratio of the k-th run of ours to the k-th run of the peer, and the spread of those ratios.
// Pairs rather than two medians, so that a busy spell of a shared machine falls on both sides
// of one pair instead of widening the spread.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/common/recording_reporter.h"

namespace bench {

/// The fewest rounds whose spread says anything.
inline constexpr int kMinRounds = 5;

struct Spread {
  double min = 0, median = 0, max = 0;
  std::size_t pairs = 0;
  bool valid() const { return pairs > 0; }
};

/// min / median / max of some ratios; pairs = 0 when there are none.
inline Spread SpreadOf(std::vector<double> ratios) {
  Spread s;
  if (ratios.empty()) return s;
  std::sort(ratios.begin(), ratios.end());
  const std::size_t n = ratios.size();
  s.min = ratios.front();
  s.max = ratios.back();
  s.median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
  s.pairs = n;
  return s;
}

/// Pair ratios ours_k / peer_k of the real times; empty when either side did not run or their
/// counts of runs differ (a side failed in some round: no pairing is honest then).
inline std::vector<double> TimeRatios(const RecordingReporter& reporter, const std::string& ours,
                                      const std::string& peer) {
  const auto* a = reporter.Find(ours);
  const auto* b = reporter.Find(peer);
  if (!a || !b || a->real.size() != b->real.size()) return {};
  std::vector<double> r;
  for (std::size_t k = 0; k < a->real.size(); ++k)
    if (b->real[k] > 0) r.push_back(a->real[k] / b->real[k]);
  return r;
}

/// Pair ratios of sums: (sum of ours_i's k-th runs) / (sum of peers_j's k-th runs), for work that
/// each side does in several benchmarks (save, then load); empty when any side cannot be paired.
inline std::vector<double> SumTimeRatios(const RecordingReporter& reporter, const std::vector<std::string>& ours,
                                         const std::vector<std::string>& peers) {
  auto sums = [&](const std::vector<std::string>& names, std::vector<double>& out) {
    for (const std::string& name : names) {
      const auto* f = reporter.Find(name);
      if (!f || f->real.empty() || (!out.empty() && f->real.size() != out.size())) return false;
      if (out.empty()) out.assign(f->real.size(), 0.0);
      for (std::size_t k = 0; k < out.size(); ++k) out[k] += f->real[k];
    }
    return !out.empty();
  };
  std::vector<double> a, b;
  if (!sums(ours, a) || !sums(peers, b) || a.size() != b.size()) return {};
  std::vector<double> r;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (b[k] > 0) r.push_back(a[k] / b[k]);
  return r;
}

/// Pair ratios of a counter (a rate such as "items_per_second"), ours_k / peer_k.
inline std::vector<double> CounterRatios(const RecordingReporter& reporter, const std::string& ours,
                                         const std::string& peer, const std::string& counter) {
  const auto a = reporter.CounterRuns(ours, counter);
  const auto b = reporter.CounterRuns(peer, counter);
  if (a.empty() || a.size() != b.size()) return {};
  std::vector<double> r;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (b[k] > 0) r.push_back(a[k] / b[k]);
  return r;
}

/// The machine's load averages over 1, 5 and 15 minutes and its processor count, as printed
/// beside the ratios ("load 3.10 / 2.05 / 1.20 on 16 cores"), so that a reader tells a busy
/// machine's noise from a miss; "load unknown" when /proc cannot be read.
inline std::string LoadText() {
  double one = 0, five = 0, fifteen = 0;
  std::FILE* f = std::fopen("/proc/loadavg", "r");
  const bool read = f && std::fscanf(f, "%lf %lf %lf", &one, &five, &fifteen) == 3;
  if (f) std::fclose(f);
  if (!read) return "load unknown";
  char text[96];
  std::snprintf(text, sizeof text, "load %.2f / %.2f / %.2f on %ld cores", one, five, fifteen,
                ::sysconf(_SC_NPROCESSORS_ONLN));
  return text;
}

/// One line with the machine's load (LoadText), for a table of ratios printed otherwise.
inline void PrintLoad() { std::printf("machine %s (1 / 5 / 15 min)\n", LoadText().c_str()); }

/// One line of the summary: "label: min / median / max over N pairs (aim), load", or that it
/// could not be paired.
inline void PrintSpread(const std::string& label, const Spread& s, const std::string& aim) {
  if (!s.valid()) {
    std::printf("%s: not paired (a side failed or did not run); %s\n", label.c_str(), LoadText().c_str());
    return;
  }
  std::printf("%s: %.3g / %.3g / %.3g (min / median / max of %zu pairs; aim %s); %s\n", label.c_str(), s.min,
              s.median, s.max, s.pairs, aim.c_str(), LoadText().c_str());
}

/// Times of ours over the peer's, paired and printed; returns the spread.
inline Spread PrintTimeRatio(const RecordingReporter& reporter, const std::string& label, const std::string& ours,
                             const std::string& peer, const std::string& aim) {
  const Spread s = SpreadOf(TimeRatios(reporter, ours, peer));
  PrintSpread(label, s, aim);
  return s;
}

}  // namespace bench

namespace bench {

/// Whether both sides reported the counter, with the same value (the work checked equal: rows
/// written, cells read back, a checksum); says so when not.
inline bool SameWork(const RecordingReporter& reporter, const std::string& ours, const std::string& peer,
                     const std::string& counter) {
  const bool reported = !reporter.CounterRuns(ours, counter).empty() && !reporter.CounterRuns(peer, counter).empty();
  const double a = reporter.Counter(ours, counter), b = reporter.Counter(peer, counter);
  if (reported && a == b) return true;
  std::printf("%s and %s did not do the same work: %s %.17g against %.17g\n", ours.c_str(), peer.c_str(),
              counter.c_str(), a, b);
  return false;
}

/// As SameWork, within a relative tolerance: for peers whose own decoding may round a few
/// borderline values the other way.
inline bool SameWorkWithin(const RecordingReporter& reporter, const std::string& ours, const std::string& peer,
                           const std::string& counter, double relative) {
  const bool reported = !reporter.CounterRuns(ours, counter).empty() && !reporter.CounterRuns(peer, counter).empty();
  const double a = reporter.Counter(ours, counter), b = reporter.Counter(peer, counter);
  if (reported && std::abs(a - b) <= relative * std::max(std::abs(a), std::abs(b))) return true;
  std::printf("%s and %s did not do the same work: %s %.17g against %.17g (allowed %.3g relative)\n", ours.c_str(),
              peer.c_str(), counter.c_str(), a, b, relative);
  return false;
}

}  // namespace bench
