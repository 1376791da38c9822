// The solver monitor's goals model under a feed of 10^4 points per goal for 100 goals, through
// the Qt bridge the widgets read (one item model per goal's points and one for the goals),
// beside the same points appended to plain QStandardItemModels. The same work is checked on
// both sides: every point reached its model's rows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include "bench/common/bench_support.h"
#include "bench/common/paired.h"
#include "monitor/panelor/goals_models.h"
#include "monitor/widgets/qt_list_model.h"

namespace {

// Together the two constants make 1,000,000 points, the row total that both sides must reach.
constexpr int kGoals = 100;
constexpr int kPoints = 10000;

/// A monitor that only feeds points: the solver's side of the road.
class FeedOnly : public fast_sim::IMonitor {
 public:
  // The set of goals is fixed here and goals_ never grows afterwards, so the pointers FindGoal
  // hands out stay valid for the monitor's life and show new points as they arrive.
  FeedOnly() {
    for (int g = 0; g < kGoals; ++g) {
      fast_sim::GoalRecord r;
      r.id = L"goal-" + std::to_wstring(g);
      r.name = r.id;
      // Room for every point is reserved, so the feed does not reallocate the values while it is
      // timed.
      r.values.reserve(kPoints);
      goals_.push_back(std::move(r));
      // The id is read from the stored record because r has just been moved from.
      ids_.push_back(goals_.back().id);
      // The index is the position from 0, the same in goals_ and ids_.
      index_[ids_.back()] = ids_.size() - 1;
    }
  }
  // The abscissae are extended before any signal fires, so a listener told of a goal's new point
  // already finds its iteration and times. Each goal then signals before and after its own append,
  // and updated_ fires once when all goals are done.
  void Step(int i) {
    abscissae_.iterations.push_back(i);
    abscissae_.cpu.push_back(i * 0.1);
    abscissae_.phys.push_back(i * 0.01);
    abscissae_.volumes.push_back(1000);
    for (auto& g : goals_) {
      // This must come before the push_back: Qt's item models have to announce inserted rows while
      // the old row count still holds.
      adding_(g.id, 1);
      // The values repeat every 97 steps between 300 and 324: step 1 gives 300.25, step 96 gives
      // 324 and step 97 is back at 300. The peer below uses the same formula.
      const double v = 300.0 + (i % 97) * 0.25;
      g.values.push_back(v);
      g.current = v;
      // The first value sets both limits directly, so the record's initial min and max never enter
      // the comparison.
      g.min = g.values.size() == 1 ? v : std::min(g.min, v);
      g.max = g.values.size() == 1 ? v : std::max(g.max, v);
      changed_(g.id);
    }
    updated_();
  }
  double OverallProgress() const override { return 0; }
  double PartialProgress() const override { return 0; }
  // The events this feed does not raise drop their callback and return an empty connection. The
  // real subscriptions are OnUpdated, OnPointsAdding and OnGoalChanged.
  fast_sim::Connection OnOverallProgress(std::function<void()>) override { return {}; }
  fast_sim::Connection OnPartialProgress(std::function<void()>) override { return {}; }
  fast_sim::Connection OnUpdated(std::function<void()> cb) override { return updated_.connect(cb); }
  int InfoText(fast_sim::InfoIDs, std::wstring&) const override { return 0; }
  bool InfoNumber(fast_sim::InfoIDs, double&) const override { return false; }
  bool InfoInteger(fast_sim::InfoIDs, int&) const override { return false; }
  fast_sim::Connection OnInfoChanged(std::function<void(fast_sim::InfoIDs)>) override { return {}; }
  bool IsReady() const override { return true; }
  fast_sim::Connection OnInfoSetChanged(std::function<void()>) override { return {}; }
  std::vector<std::wstring> GoalIds() const override { return ids_; }
  // This copies the whole record, up to 10,000 values late in the feed; FindGoal gives access
  // without a copy. An unknown id yields an empty optional here and a null pointer there.
  std::optional<fast_sim::GoalRecord> Goal(const std::wstring& id) const override {
    const auto* g = FindGoal(id);
    return g ? std::optional<fast_sim::GoalRecord>(*g) : std::nullopt;
  }
  const fast_sim::GoalRecord* FindGoal(const std::wstring& id) const override {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : &goals_[it->second];
  }
  const fast_sim::Abscissae& GetAbscissae() const override { return abscissae_; }
  std::vector<fast_sim::LogMessage> Messages() const override { return {}; }
  std::vector<fast_sim::RefinementElement> Refinements() const override { return {}; }
  std::vector<std::wstring> NoticeGroups() const override { return {}; }
  fast_sim::Connection OnNoticesChanged(std::function<void()>) override { return {}; }
  std::vector<fast_sim::MinMaxEntry> MinMax() const override { return {}; }
  fast_sim::Connection OnMinMaxChanged(std::function<void()>) override { return {}; }
  fast_sim::Connection OnPointsAdding(std::function<void(const std::wstring&, int)> cb) override {
    return adding_.connect(cb);
  }
  fast_sim::Connection OnGoalChanged(std::function<void(const std::wstring&)> cb) override {
    return changed_.connect(cb);
  }
  fast_sim::Connection OnGoalAdded(std::function<void(const std::wstring&)>) override { return {}; }
  std::wstring StatusText() const override { return {}; }
  fast_sim::Connection OnStatusChanged(std::function<void()>) override { return {}; }
  fast_sim::Connection OnInfo(std::function<void(fast_sim::InfoIDs, const std::wstring&)>) override { return {}; }
  fast_sim::Connection OnMessage(std::function<void(const fast_sim::LogMessage&)>) override { return {}; }
  fast_sim::Connection OnRefinement(std::function<void(const fast_sim::RefinementElement&)>) override { return {}; }

 private:
  std::vector<fast_sim::GoalRecord> goals_;
  std::vector<std::wstring> ids_;
  std::unordered_map<std::wstring, std::size_t> index_;
  fast_sim::Abscissae abscissae_;
  // Boost signals call their slots inside the emitting call, so what the connected listeners do
  // directly is finished, and timed, when Step returns.
  boost::signals2::signal<void()> updated_;
  boost::signals2::signal<void(const std::wstring&, int)> adding_;
  boost::signals2::signal<void(const std::wstring&)> changed_;
};

void GoalsModel(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto monitor = std::make_shared<FeedOnly>();
    auto model = std::make_shared<Panelor::MonitorGoalsModel>();
    // The monitor is set before the bridges are built, because the loop below takes one points
    // model from each goal row the model then has.
    model->SetMonitor(monitor);
    ui_widgets::QtListModel goals(model);
    std::vector<std::unique_ptr<ui_widgets::QtListModel>> points;
    for (int r = 0; r < model->rowCount(); ++r)
      points.push_back(std::make_unique<ui_widgets::QtListModel>(std::get<5>(model->data(r, 6))));
    state.ResumeTiming();
    // Steps count from 1, and each adds one point to each of the 100 goals.
    for (int i = 1; i <= kPoints; ++i) monitor->Step(i);
    state.PauseTiming();
    long long rows = 0;
    // The rows are counted through the bridges, so a point that reached the monitor but not its Qt
    // model is noticed. Counting happens while the clock is paused.
    for (const auto& p : points) rows += p->rowCount();
    state.counters["rows"] = static_cast<double>(rows);
    if (rows != static_cast<long long>(kGoals) * kPoints) state.SkipWithError("points were lost");
    state.ResumeTiming();
  }
}
BENCHMARK(GoalsModel)->Unit(benchmark::kMillisecond)->Iterations(1);

void StandardItemModelPeer(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::unique_ptr<QStandardItemModel>> models;
    for (int g = 0; g < kGoals; ++g) models.push_back(std::make_unique<QStandardItemModel>());
    state.ResumeTiming();
    for (int i = 1; i <= kPoints; ++i)
      for (auto& m : models) {
        // appendRow hands the item over to the model, which deletes it; nothing here may free it.
        auto* item = new QStandardItem();
        item->setData(300.0 + (i % 97) * 0.25, Qt::UserRole + 5);
        m->appendRow(item);
      }
    state.PauseTiming();
    long long rows = 0;
    for (const auto& m : models) rows += m->rowCount();
    state.counters["rows"] = static_cast<double>(rows);
    // Clearing while paused keeps the destruction of a million items out of the measured time.
    models.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(StandardItemModelPeer)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // The final 0 keeps a platform the caller has already chosen. The variable must be set before
  // QApplication is constructed, which is when Qt reads it.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Qt is shown just the program name, which leaves the benchmark options for RunAlternating.
  // QApplication keeps a reference to this count, so the variable must outlive it.
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  bench::RecordingReporter reporter;
  const std::vector<std::string> names = {"GoalsModel", "StandardItemModelPeer"};
  if (!bench::RunAlternating(argc, argv, reporter, names, 5)) return 1;
  // The suffix comes from Iterations(1) in the registrations; a different count there changes
  // these names.
  const std::string ours = "GoalsModel/iterations:1", peer = "StandardItemModelPeer/iterations:1";
  bench::SameWork(reporter, ours, peer, "rows");
  bench::PrintTimeRatio(reporter, "goals model and Qt bridge / QStandardItemModel, 100 goals x 10^4 points", ours,
                        peer, "<= 1.5");
  return 0;
}
