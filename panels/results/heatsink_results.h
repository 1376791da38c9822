// The heatsink example solved by the stand-in core for the results panels' tests, pictures and
// the host's scripts: its project folder with the panel results, the context object over them,
// the monitor feed the run sent, and that feed replayed into a calculation monitor's sink.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "panels/host/monitor_client.h"
#include "platform/host/qj_monitor.h"
#include "standin/feed.h"
#include "standin/solver/panel_results.h"

class IZNQUnknown;

namespace results_panel {

struct SolvedHeatsink {
  std::filesystem::path folder;  ///< the host project's folder with the result files
  standin::PanelResults results;
  boost::shared_ptr<IZNQUnknown> context;  ///< answers the results exporters
  std::vector<standin::FeedEvent> feed;    ///< the run's monitor feed, in order
};

/// Copies the example document (the folder holding its standin.json) below `work` and solves
/// it with the stand-in solver; empty with `error` set when it cannot.
std::optional<SolvedHeatsink> SolveHeatsink(const std::filesystem::path& example, const std::filesystem::path& work,
                                            std::string& error);
/// The example solved once for the whole program, in a folder of its own below the temporary
/// folder that is removed when the program ends: the snapshot scenarios share it. `heatsink` is
/// empty, with `error`, when it could not be solved.
struct SharedSolvedHeatsink {
  std::filesystem::path work;
  std::optional<SolvedHeatsink> heatsink;
  std::string error;
  ~SharedSolvedHeatsink();
};
/// The example (the folder holding its standin.json) is read on the first call only.
SharedSolvedHeatsink& SolvedHeatsinkOnce(const std::filesystem::path& example);

/// The example's results without a run: the model's values with a short history, for tests
/// that need no solver.
standin::PanelResults HeatsinkResultsWithoutRun(const std::filesystem::path& example, std::string& error);

/// Sends the feed's events to a monitor sink as the calculation monitor does: the status and
/// iteration as numbers, the progress, the project's file, the physical time and the log.
void ReplayFeed(const std::vector<standin::FeedEvent>& feed, IQjMonitor& sink);

/// The running product's side of attaching a tracer panel to the solved run by name: a monitor
/// of the run (its commands recorded; the run has ended) and the run's feed sent at once to the
/// sink that asked. Names other than `name` find no run.
std::function<boost::shared_ptr<IZNQCalculationMonitor>(const std::string&, int, void*, IQjMonitor*)> MakeFeedConnector(
    std::string name, std::vector<standin::FeedEvent> feed, std::shared_ptr<std::vector<int>> commands);

}  // namespace results_panel
