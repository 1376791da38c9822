/*
 * Turns printf-style calls into text, thins out runs of identical text and passes the rest to one
 * sink. Both entry points share VReport, which holds g_lock through formatting, filtering and the
 * sink's Print, so Print must not report or change the sink itself.
 */
#include "fileio/report_printf.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

// The lock stands for the process-wide critical section around formatting and the filter.
std::mutex g_lock;
report::IReportSink* g_sink = nullptr;
std::string g_previous;
// Zero means no previous text, so an empty first text is not taken for a repeat.
long g_repeats = 0;  // copies of g_previous seen so far

constexpr long kPassedCopies = 10;

void Emit(const std::string& text) {
  try {
    g_sink->Print(text);
  } catch (...) {
    // A report must never fail its caller (destructors and catch handlers call it).
  }
}

void FilterAndEmit(const std::string& text) {
  if (g_repeats > 0 && text == g_previous) {
    ++g_repeats;
    if (g_repeats <= kPassedCopies)
      Emit(text);
    else if (g_repeats == kPassedCopies + 1)
      Emit("... Skipping verbiage ...");
    return;
  }
  // The total waits for a different text: 25 copies give ten prints, the skip notice, then " Total
  // 25 lines".
  if (g_repeats > kPassedCopies) Emit(" Total " + std::to_string(g_repeats) + " lines\n");
  g_previous = text;
  g_repeats = 1;
  Emit(text);
}

void VReport(const char* format, va_list args) {
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_sink == nullptr || format == nullptr) return;
  try {
    va_list copy;
    // The first pass consumes the copy, which keeps args usable for the second.
    va_copy(copy, args);
    char small[512];
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return;
    std::string text;
    // n excludes the terminator: 511 characters fit, 512 need the second pass.
    if (static_cast<size_t>(n) < sizeof small) {
      text.assign(small, static_cast<size_t>(n));
    } else {
      std::vector<char> big(static_cast<size_t>(n) + 1);
      std::vsnprintf(big.data(), big.size(), format, args);
      text.assign(big.data(), static_cast<size_t>(n));
    }
    FilterAndEmit(text);
  } catch (...) {
  }
}

}  // namespace

namespace report {

void SetReportSink(IReportSink* sink) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_sink = sink;
  // A pending total is dropped, not sent to either sink.
  g_previous.clear();
  g_repeats = 0;
}

}  // namespace report

void report_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  VReport(format, args);
  va_end(args);
}

void ReportPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  VReport(format, args);
  va_end(args);
}
