// Feeds any bytes to the monitor feed reader: cut into lines, each checked, each accepted event
// applied to a run's monitor. Lines never exceed the limit, an accepted event always has its
// type, the monitor's abscissa columns and goal points stay in step, goal samples name rows, and
// the watched parameters' list matches their extremes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "standin/feed.h"
#include "standin/feed_monitor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  standin::FeedSplitter splitter;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // In two pieces, as a pipe may deliver them.
  std::vector<std::string> lines = splitter.Append(bytes.substr(0, size / 2));
  for (auto& l : splitter.Append(bytes.substr(size / 2))) lines.push_back(std::move(l));
  standin::FeedMonitor monitor;
  for (const auto& line : lines) {
    if (line.size() > standin::kMaxFeedLineBytes || line.find('\n') != std::string::npos) __builtin_trap();
    std::string error;
    const auto event = standin::ParseFeedLine(line, error);
    if (event && event->type.empty()) __builtin_trap();
    if (!event && error.empty()) __builtin_trap();
    if (event) monitor.Apply(*event);
  }
  const std::size_t rows = monitor.GetAbscissae().iterations.size();
  for (const auto& id : monitor.GoalIds()) {
    const auto goal = monitor.Goal(id);
    if (goal->values.size() > rows) __builtin_trap();
    // A sample names a row of the abscissa columns, or none.
    if (goal->sample < -1 || (goal->sample >= 0 && static_cast<std::size_t>(goal->sample) >= rows)) __builtin_trap();
  }
  // The watched parameters' list and their extremes describe the same parameters.
  const auto list = monitor.MinMaxList();
  if ((list ? static_cast<std::size_t>(list->Count()) : 0u) != monitor.MinMax().size()) __builtin_trap();
  double chart = 0;
  if (monitor.ChartSize(1, chart) != (rows > 0)) __builtin_trap();
  return 0;
}
