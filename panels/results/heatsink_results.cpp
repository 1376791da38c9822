/*
 * Solves the example for the panels and plays a recorded run back to a monitor sink. Solving
 * copies the document, opens it in a core, pumps the executor until the calculation finishes, then
 * reads the result files from the project folder. The feed events gathered on the way are plain
 * data, so they can be replayed later without a core. A connector wraps such a feed and answers a
 * request for the matching name with the whole replay and a monitor.
 */
#include "panels/results/heatsink_results.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include <boost/make_shared.hpp>
#include <boost/signals2/signal.hpp>
#include <fstream>

#include "platform/base/guid.h"
#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "platform/runtime/executor.h"
#include "standin/calculation.h"
#include "standin/results_plots.h"
#include "standin/standin_app.h"
#include "standin/standin_core.h"

namespace results_panel {
namespace fs = std::filesystem;

// work is empty when no folder could be made, and then nothing is removed. With an error code,
// remove_all reports a failure in ec instead of throwing from the destructor.
SharedSolvedHeatsink::~SharedSolvedHeatsink() {
  std::error_code ec;
  if (!work.empty()) fs::remove_all(work, ec);
}

// The static is initialised once, even with several threads calling, so later calls get the same
// object whatever path they pass. A failed solve is kept too and not tried again.
SharedSolvedHeatsink& SolvedHeatsinkOnce(const fs::path& example) {
  static SharedSolvedHeatsink solved = [&example] {
    SharedSolvedHeatsink s;
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "solved-heatsink-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      s.error = "no folder for the solved example";
      return s;
    }
    s.work = pattern;
    s.heatsink = SolveHeatsink(example, s.work, s.error);
    return s;
  }();
  return solved;
}

std::optional<SolvedHeatsink> SolveHeatsink(const fs::path& example, const fs::path& work, std::string& error) {
  std::error_code ec;
  const fs::path doc = work / "heatsink";
  fs::create_directories(doc, ec);
  fs::copy(example, doc, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (ec) {
    error = "the example cannot be copied: " + ec.message();
    return std::nullopt;
  }
  SolvedHeatsink solved;
  platform::runtime::Executor executor;
  standin::CoreOptions options;
  options.mode = standin::SolverMode::kInline;
  options.runtime_dir = work / "runtime";
  // The callback writes into solved through a reference, so solved has to outlive the core, which
  // ends with the inner block below.
  options.on_feed = [&solved](const GUID&, const std::vector<standin::FeedEvent>& events) {
    solved.feed.insert(solved.feed.end(), events.begin(), events.end());
  };
  {
    standin::StandinCore core(options, executor);
    auto document = core.OpenDocument(doc, error);
    if (!document) return std::nullopt;
    auto project = document->HostProject();
    const auto rc = project->GetSetup()->PrepareRunConfiguration(L"", 0, 1, true, L"", false);
    const auto guid = platform::GuidFromString(rc.identity);
    if (rc.status != 0 || !guid) {
      error = "no run configuration";
      return std::nullopt;
    }
    auto calc = core.CreateCalculation(platform::PathFromWide(rc.path), *guid);
    if (!calc || !calc->Start()) {
      error = "the calculation does not start";
      return std::nullopt;
    }
    if (!executor.pump_until([&] { return calc->finished(); }, std::chrono::seconds(60))) {
      error = "the calculation does not end";
      return std::nullopt;
    }
    // The feed's last lines may still be on their way when the run has ended.
    executor.pump_until(
        [&] {
          // Running out of the ten seconds is no error: the result of this wait is ignored and the
          // feed is kept without its end event.
          return std::any_of(solved.feed.begin(), solved.feed.end(), [](const auto& e) { return e.type == "end"; });
        },
        std::chrono::seconds(10));
    solved.folder = project->folder();
  }
  auto results = standin::ReadPanelResults(solved.folder, error);
  if (!results) return std::nullopt;
  solved.results = *results;
  solved.context = standin::MakeResultsContext(*results);
  return solved;
}

standin::PanelResults HeatsinkResultsWithoutRun(const fs::path& example, std::string& error) {
  std::ifstream in(example / "standin.json");
  const standin::Json doc = platform::ParseJson<standin::Json>(in, false);
  if (doc.is_discarded()) {
    error = "the example document cannot be read";
    return {};
  }
  const auto model = standin::StandinModel::FromJson(doc, error);
  if (!model) return {};
  std::vector<standin::GoalResult> goals;
  for (const auto& g : model->goals()) {
    standin::GoalResult r{g.name, g.uuid, {}, {}, {}, model->FinalValue(g).value_or(0), g.kind};
    // Ten samples at times 0.1 to 1.0, so step 3 is taken at about 0.3. A time without a value
    // takes the average, which keeps the three lists equally long.
    for (int it = 1; it <= 10; ++it) {
      r.steps.push_back(it);
      r.phys.push_back(it * 0.1);
      r.values.push_back(model->ValueAt(g, it * 0.1).value_or(r.average));
    }
    goals.push_back(std::move(r));
  }
  return standin::MakePanelResults(*model, goals);
}

// Events go out in feed order, and types not named here are skipped. The log messages all carry
// the time of the replay, not of the run.
void ReplayFeed(const std::vector<standin::FeedEvent>& feed, IQjMonitor& sink) {
  const auto now = static_cast<std::uint64_t>(std::time(nullptr));
  for (const auto& e : feed) {
    if (e.type == "start") {
      sink.OnInfoInt(11, 1);  // running
      sink.OnLogMessageAt(1, VARIANT_TRUE, now, 0);
    } else if (e.type == "step") {
      sink.OnInfoInt(6, e.body.value("it", 0));
      sink.OnInfoDouble(30, e.body.value("phys", 0.0));
    } else if (e.type == "progress") {
      // One event becomes two numbers, a whole percentage and a fraction: 42.5 is sent as 42 and
      // as 0.425.
      const double value = e.body.value("value", 0.0);
      sink.OnInfoInt(13, static_cast<int>(value));
      sink.OnInfoDouble(43, value / 100.0);
    } else if (e.type == "status") {
      // The string is freed right after the call, so a sink that keeps the text has to copy it.
      BSTR text = SysAllocString(platform::FromUtf8(e.body.value("text", std::string())).c_str());
      sink.OnInfoText(34, text);
      SysFreeString(text);
    } else if (e.type == "info") {
      BSTR text = SysAllocString(platform::FromUtf8(e.body.value("text", std::string())).c_str());
      sink.OnInfoText(42, text);
      SysFreeString(text);
    } else if (e.type == "log") {
      sink.OnLogMessageAt(3, VARIANT_TRUE, now, 0);
    } else if (e.type == "end") {
      // Any outcome but "solved", a missing one included, sends 4 and 44 instead of 3 and 45.
      const bool solved = e.body.value("outcome", std::string()) == "solved";
      sink.OnInfoInt(11, solved ? 3 : 4);
      sink.OnLogMessageAt(2, VARIANT_TRUE, now, 0);
      sink.OnInfoInt(solved ? 45 : 44, 0);
    }
  }
}

namespace {

class FeedRunMonitor final : public IZNQCalculationMonitor {
 public:
  explicit FeedRunMonitor(std::shared_ptr<std::vector<int>> commands) : commands_(std::move(commands)) {}
  void command(const int& code) override {
    if (commands_) commands_->push_back(code);
  }
  boost::signals2::connection SubscribeGone(std::function<void(bool)> handler) override {
    return gone_.connect(std::move(handler));
  }
  long GetSolverProcessId(unsigned& pid) override {
    pid = 0;
    return 1;  // the run has ended: no process
  }

 private:
  std::shared_ptr<std::vector<int>> commands_;
  boost::signals2::signal<void(bool)> gone_;
};

}  // namespace

std::function<boost::shared_ptr<IZNQCalculationMonitor>(const std::string&, int, void*, IQjMonitor*)> MakeFeedConnector(
    std::string name, std::vector<standin::FeedEvent> feed, std::shared_ptr<std::vector<int>> commands) {
  // The lambda owns its name and feed, so it can be called repeatedly after the caller's are gone;
  // the monitors it makes share one command list.
  return [name = std::move(name), feed = std::move(feed), commands = std::move(commands)](
             const std::string& asked, int, void*, IQjMonitor* sink) -> boost::shared_ptr<IZNQCalculationMonitor> {
    if (asked != name || !sink) return nullptr;
    // The replay runs before the monitor exists, so the sink has already had all the events when
    // the caller receives the monitor.
    ReplayFeed(feed, *sink);
    return boost::make_shared<FeedRunMonitor>(commands);
  };
}

}  // namespace results_panel
