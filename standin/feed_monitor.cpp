/*
 * Applies checked feed events to the stored run: goals, abscissa columns, information items,
 * messages, refinements and watched parameters, raising signals that tell readers what changed.
 * Apply picks the branch by event type and hands the larger ones to AddGoal, Step, TakeFigures and
 * TakeMinMax; the query methods then read the same members. Goals live in goals_ by identifier
 * while order_ keeps their order of arrival, and both are filled together. Handlers run inside
 * Apply and may query the monitor at once, so the order of storing and signalling matters. Nothing
 * here locks, so events and queries belong on one thread.
 */
#include "standin/feed_monitor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/base/json_integer.h"
#include "platform/base/text.h"

namespace standin {

namespace {

std::wstring W(const Json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? platform::FromUtf8(it->get<std::string>()) : std::wstring();
}

double D(const Json& o, const char* key, double dflt = 0) {
  auto it = o.find(key);
  return it != o.end() && it->is_number() ? it->get<double>() : dflt;
}

int I(const Json& o, const char* key, int dflt = 0) {
  return platform::JsonInteger<int>(o, key, dflt).value_or(dflt);
}

/// The information items the feed's events fill, as the monitor's information view names them.
namespace info {
constexpr fast_sim::InfoIDs kIteration = 6;
constexpr fast_sim::InfoIDs kCells = 7;
constexpr fast_sim::InfoIDs kIterationsPerTravel = 17;
constexpr fast_sim::InfoIDs kRefinement = 18;
constexpr fast_sim::InfoIDs kTravels = 28;
constexpr fast_sim::InfoIDs kCpuTime = 30;
constexpr fast_sim::InfoIDs kPhysicalTime = 31;
constexpr fast_sim::InfoIDs kTimeLeft = 32;
constexpr fast_sim::InfoIDs kStatus = 35;
constexpr fast_sim::InfoIDs kSolver = 48;
constexpr fast_sim::InfoIDs kTimeStep = 54;
constexpr fast_sim::InfoIDs kProcessors = 55;
}  // namespace info

/// The monitor's watched parameters as the minimum/maximum view reads and selects them.
class WatchedList : public fast_sim::IMinMaxList {
 public:
  // Shares the vector with the monitor instead of copying it, so a reader sees new extremes at
  // once and a selection made here lands in the monitor's own entries.
  explicit WatchedList(std::shared_ptr<std::vector<WatchedExtremes>> items) : items_(std::move(items)) {}
  int Count() const override { return static_cast<int>(items_->size()); }
  int UnitKind(int i) const override { return At(i) ? At(i)->unit : 0; }
  bool IsSelected(int i) const override { return At(i) && At(i)->selected; }
  void SetSelected(int i, bool selected) override {
    if (auto* p = At(i)) p->selected = selected;
  }
  std::wstring Name(int i) const override { return At(i) ? At(i)->name : std::wstring(); }
  bool Identifier(int i, int& id) const override {
    if (!At(i) || !At(i)->has_id) return false;
    id = At(i)->id;
    return true;
  }
  bool HasValues(int i) const override { return At(i) && At(i)->has_values; }
  // Leaves both outputs untouched when the index is out of range or the parameter has no values
  // yet; HasValues tells beforehand.
  void Extremes(int i, double& smallest, double& largest) const override {
    if (const auto* p = At(i); p && p->has_values) {
      smallest = p->min;
      largest = p->max;
    }
  }

 private:
  // Gives null for an index out of range, which the callers turn into a neutral answer. The
  // pointer holds only until the vector grows, so it is fetched anew for each use and not kept.
  WatchedExtremes* At(int i) const {
    return i >= 0 && static_cast<std::size_t>(i) < items_->size() ? &(*items_)[i] : nullptr;
  }
  std::shared_ptr<std::vector<WatchedExtremes>> items_;
};

}  // namespace

void FeedMonitor::AddGoal(const std::wstring& id, const std::wstring& name, int unit, const Json* announced) {
  // The first announcement wins: a repeated identifier changes neither name, unit nor display map.
  // Apply counts on this when it offers each step's goals again.
  if (goals_.count(id)) return;
  fast_sim::GoalRecord g;
  g.id = id;
  g.name = name;
  g.unit = unit;
  if (announced) {
    // A map that does not keep the order of values (or has no number) is none: the goal then
    // shows its base values, and without a unit text that would belong to other numbers.
    const double scale = D(*announced, "scale", 1.0), offset = D(*announced, "offset", 0.0);
    // A scale of 1 with offset -273.15 shows a base value of 300 as 26.85. A negative scale would
    // swap minimum and maximum, and zero would make all values equal.
    if (std::isfinite(scale) && scale > 0 && std::isfinite(offset)) {
      display_[id] = {scale, offset};
      g.unit_text = W(*announced, "unitText");
    }
  }
  // Stored and listed before the notice, so a handler of goal_added_ can already find the goal.
  goals_[id] = std::move(g);
  order_.push_back(id);
  goal_added_(id);
}

void FeedMonitor::Step(const Json& body) {
  // The columns grow before any goal does, so a handler that reads a goal's new row finds its
  // abscissa, and TakeFigures can match a sample taken at this very iteration.
  abscissae_.iterations.push_back(I(body, "it"));
  abscissae_.cpu.push_back(D(body, "cpu"));
  abscissae_.phys.push_back(D(body, "phys"));
  abscissae_.volumes.push_back(D(body, "cells"));
  if (body.contains("travels")) travels_.push_back(D(body, "travels"));
  const Json& values = body["values"];
  const auto figures = body.find("goals");
  for (const auto& id : order_) {
    const auto it = values.find(platform::ToUtf8(id));
    // A goal the step does not mention gets no value and no notice.
    if (it == values.end()) continue;
    const Display d = DisplayOf(id);
    const double v =
        it->is_number() ? it->get<double>() * d.scale + d.offset : std::numeric_limits<double>::quiet_NaN();
    points_adding_(id, 1);
    fast_sim::GoalRecord& g = goals_[id];
    // Taken before the append, since afterwards the list is not empty. On the first value v both
    // extremes become v; later ones widen them, so 5 then 3 gives minimum 3 and maximum 5. NaN is
    // kept in the series but left out of the extremes.
    const bool first = g.values.empty();
    g.values.push_back(v);
    g.current = v;
    if (!std::isnan(v)) {
      g.min = first || std::isnan(g.min) ? v : std::min(g.min, v);
      g.max = first || std::isnan(g.max) ? v : std::max(g.max, v);
    }
    if (figures != body.end() && figures->is_object())
      if (const auto f = figures->find(platform::ToUtf8(id)); f != figures->end()) TakeFigures(g, *f);
    goal_changed_(id);
  }
  updated_();
  // The run's figures after the step.
  const auto& phys = abscissae_.phys;
  SetInfoNumber(info::kIteration, abscissae_.iterations.back());
  SetInfoNumber(info::kCells, abscissae_.volumes.back());
  SetInfoNumber(info::kCpuTime, abscissae_.cpu.back());
  SetInfoNumber(info::kPhysicalTime, phys.back());
  // The difference of the last two physical times: 0.5 then 0.8 gives 0.3. The first step has no
  // predecessor and counts from zero.
  SetInfoNumber(info::kTimeStep, phys.size() > 1 ? phys.back() - phys[phys.size() - 2] : phys.back());
  if (body.contains("travels")) {
    SetInfoNumber(info::kTravels, travels_.back());
    // 120 iterations over 1.5 travels give 80 per travel; while travels are still 0 the item is
    // left as it was, which avoids dividing by zero.
    if (travels_.back() > 0) SetInfoNumber(info::kIterationsPerTravel, abscissae_.iterations.back() / travels_.back());
  }
}

void FeedMonitor::SetInfoNumber(fast_sim::InfoIDs id, double value) {
  info_numbers_[id] = value;
  info_changed_(id);
}

// Raises two signals after storing: info_changed_ carries only the identifier, info_ also the
// text. SetInfoNumber raises just the first.
void FeedMonitor::SetInfoText(fast_sim::InfoIDs id, const std::wstring& text) {
  info_texts_[id] = text;
  info_changed_(id);
  info_(id, info_texts_[id]);
}

// Rebuilds the whole text with the line added, and puts a newline only between lines, so the
// console does not begin with an empty one.
void FeedMonitor::AppendConsole(const std::wstring& line) {
  const auto it = info_texts_.find(fast_sim::kInfoConsole);
  SetInfoText(fast_sim::kInfoConsole, it == info_texts_.end() || it->second.empty() ? line : it->second + L"\n" + line);
}

void FeedMonitor::Apply(const FeedEvent& event) {
  const Json& b = event.body;
  if (event.type == "start") {
    // Set before the goals are added, so handlers of goal_added_ already see IsReady() true.
    ready_ = true;
    for (const auto& g : b["goals"]) AddGoal(W(g, "id"), W(g, "name"), I(g, "unit"), &g);
    // These items go straight into the maps without a notice of their own; the single
    // info_set_changed_ below covers them all. A processor count of 0 or less is not stored, so
    // InfoNumber finds none.
    if (b.contains("solver")) info_texts_[info::kSolver] = W(b, "solver");
    if (const int n = I(b, "processors", 0); n > 0) info_numbers_[info::kProcessors] = n;
    // Whether the mesh was refined: not before the first refinement.
    info_numbers_[info::kRefinement] = 0;
    info_set_changed_();
  } else if (event.type == "step") {
    // A goal the start did not announce is added on its first value.
    for (const auto& [k, v] : b["values"].items()) AddGoal(platform::FromUtf8(k), platform::FromUtf8(k), 0);
    Step(b);
  } else if (event.type == "progress") {
    if (b.contains("partial")) {
      partial_ = D(b, "partial");
      partial_changed_();
    }
    // Progress is a percentage: at 25 after a CPU time of 30, the time left comes to 30 × 75 / 25
    // = 90. Before the first step or at 0 there is no estimate, and progress beyond 100 gives 0,
    // not a negative time.
    overall_ = D(b, "value");
    overall_changed_();
    // The time left, from the CPU time so far and the share of the run still to go.
    if (!abscissae_.cpu.empty() && overall_ > 0)
      SetInfoNumber(info::kTimeLeft, std::max(0.0, abscissae_.cpu.back() * (100.0 - overall_) / overall_));
  } else if (event.type == "status") {
    status_ = W(b, "text");
    status_changed_();
    SetInfoText(info::kStatus, status_);
  } else if (event.type == "log") {
    fast_sim::LogMessage m{W(b, "text"), I(b, "code"), I(b, "number", -1)};
    // Stored before the signal, so a handler that calls Messages() finds this message as the last
    // one.
    messages_.push_back(m);
    message_(messages_.back());
    AppendConsole(messages_.back().text);
  } else if (event.type == "info") {
    const fast_sim::InfoIDs id = I(b, "id");
    // The console is a stream of lines; every other item is replaced.
    if (id == fast_sim::kInfoConsole)
      AppendConsole(W(b, "text"));
    else
      SetInfoText(id, W(b, "text"));
  } else if (event.type == "refine") {
    fast_sim::RefinementElement r;
    r.number = I(b, "number");
    r.a = D(b, "a");
    r.b = D(b, "b");
    r.c = I(b, "c");
    r.d = I(b, "d");
    r.e = I(b, "e");
    // The cell counts before and after, five of each; missing ones stay 0.
    for (auto [key, counts] : {std::pair{"before", r.before}, std::pair{"after", r.after}})
      if (const auto it = b.find(key); it != b.end() && it->is_array())
        for (std::size_t i = 0; i < 5 && i < it->size(); ++i)
          counts[i] = platform::JsonInteger<int>((*it)[i]).value_or(0);
    refinements_.push_back(r);
    refinement_(refinements_.back());
    SetInfoNumber(info::kRefinement, 1);
  } else if (event.type == "minmax") {
    // One parameter, or the whole list at once under "parameters": one notice either way.
    if (const auto list = b.find("parameters"); list != b.end() && list->is_array()) {
      for (const auto& p : *list)
        if (p.is_object()) TakeMinMax(p);
    } else {
      TakeMinMax(b);
    }
    minmax_changed_();
  } else if (event.type == "end") {
    // The text is replaced here, but status_changed_ comes last, so a handler that reacts to the
    // end of the run reads goals that already hold their final figures.
    status_ = W(b, "outcome");
    SetInfoText(info::kStatus, status_);
    // The goals' final figures, then their notices and one update, as after a step.
    if (const auto figures = b.find("goals"); figures != b.end() && figures->is_object()) {
      // All goals take their figures before the first notice goes out; a handler told of one goal
      // can read the others without meeting a mix of old and final figures.
      std::vector<std::wstring> changed;
      for (const auto& id : order_)
        if (const auto f = figures->find(platform::ToUtf8(id)); f != figures->end()) {
          TakeFigures(goals_[id], *f);
          changed.push_back(id);
        }
      for (const auto& id : changed) goal_changed_(id);
      if (!changed.empty()) updated_();
    }
    status_changed_();
  }
}

// A goal without an accepted map gets scale 1 and offset 0, which leaves its base values
// unchanged.
FeedMonitor::Display FeedMonitor::DisplayOf(const std::wstring& id) const {
  const auto it = display_.find(id);
  return it == display_.end() ? Display{} : it->second;
}

// Overwrites only the figures the event carries; the rest keep their earlier values. With scale
// 1.8 and offset 32, an "averaged" of 10 becomes 50 while a "delta" of 10 becomes 18.
void FeedMonitor::TakeFigures(fast_sim::GoalRecord& g, const Json& f) const {
  if (!f.is_object()) return;
  const Display d = DisplayOf(g.id);
  // Values move with the unit's offset; the criterion and the spread are differences of values.
  auto value = [&](const char* key, double& out) {
    if (const auto it = f.find(key); it != f.end() && it->is_number())
      out = it->get<double>() * d.scale + d.offset;
  };
  auto spread = [&](const char* key, double& out) {
    if (const auto it = f.find(key); it != f.end() && it->is_number()) out = it->get<double>() * d.scale;
  };
  g.progress = I(f, "progress", g.progress);
  g.status = I(f, "status", g.status);
  spread("criterion", g.criterion);
  spread("delta", g.delta);
  value("averaged", g.averaged);
  value("minimum", g.minimum);
  value("maximum", g.maximum);
  // The feed names the sample by its iteration; the record keeps its abscissa row.
  if (f.contains("sample")) {
    const int it = I(f, "sample", 0);
    const auto& column = abscissae_.iterations;
    // The binary search needs iterations in ascending order. With rows 10, 20, 30, a sample of 20
    // gives row 1, and 25, which has no row, gives -1.
    const auto at = std::lower_bound(column.begin(), column.end(), it);
    g.sample = at != column.end() && *at == it ? static_cast<int>(at - column.begin()) : -1;
  }
}

// Parameters are matched by name, so a second event of the same name updates the existing entry.
void FeedMonitor::TakeMinMax(const Json& b) {
  const std::wstring name = W(b, "name");
  auto it = std::find_if(watched_->begin(), watched_->end(), [&](const auto& x) { return x.name == name; });
  const bool added = it == watched_->end();
  if (added) {
    WatchedExtremes e;
    e.name = name;
    // Only a parameter's first event sets its selection: later ones keep what the user chose.
    if (auto s = b.find("selected"); s != b.end() && s->is_boolean()) e.selected = s->get<bool>();
    watched_->push_back(e);
    // push_back may move the elements and invalidate the iterator, so it is taken again.
    it = watched_->end() - 1;
  }
  it->unit = I(b, "unit", it->unit);
  // An absent "id" keeps the earlier one, while one that is present but not readable as an int
  // clears it.
  if (const auto id = b.find("id"); id != b.end()) {
    const auto v = platform::JsonInteger<int>(*id);
    it->has_id = v.has_value();
    it->id = v.value_or(0);
  }
  const auto lo = b.find("min"), hi = b.find("max");
  // Both ends must be numbers, or the earlier pair stays; a lone "min" could otherwise be paired
  // with an outdated maximum.
  if (lo != b.end() && hi != b.end() && lo->is_number() && hi->is_number()) {
    it->has_values = true;
    it->min = lo->get<double>();
    it->max = hi->get<double>();
  }
}

// The extent is the last entry of the matching column. On false, size is left as the caller passed
// it.
bool FeedMonitor::ChartSize(int abscissa_class, double& size) const {
  switch (abscissa_class) {
    case 1:
      if (abscissae_.iterations.empty()) return false;
      size = abscissae_.iterations.back();
      return true;
    case 2:
      if (abscissae_.phys.empty()) return false;
      size = abscissae_.phys.back();
      return true;
    case 0:
      if (travels_.empty()) return false;
      size = travels_.back();
      return true;
    default: return false;
  }
}

// Copies every parameter, selected or not; one without values yet appears with 0 and 0, which only
// MinMaxList can tell from real extremes.
std::vector<fast_sim::MinMaxEntry> FeedMonitor::MinMax() const {
  std::vector<fast_sim::MinMaxEntry> out;
  for (const auto& w : *watched_) out.push_back({w.name, w.min, w.max});
  return out;
}

std::shared_ptr<fast_sim::IMinMaxList> FeedMonitor::MinMaxList() {
  if (watched_->empty()) return nullptr;
  // Made once and reused, so callers share one list object. It co-owns the vector and stays usable
  // even if it outlives the monitor.
  if (!watched_list_) watched_list_ = std::make_shared<WatchedList>(watched_);
  return watched_list_;
}

int FeedMonitor::InfoText(fast_sim::InfoIDs id, std::wstring& text) const {
  auto it = info_texts_.find(id);
  if (it == info_texts_.end()) return 0;
  text = it->second;
  return 1;
}

bool FeedMonitor::InfoNumber(fast_sim::InfoIDs id, double& value) const {
  // A stored number takes precedence over a text under the same identifier, so a later "info" text
  // does not change what is read here.
  if (const auto n = info_numbers_.find(id); n != info_numbers_.end()) {
    value = n->second;
    return true;
  }
  auto it = info_texts_.find(id);
  if (it == info_texts_.end()) return false;
  try {
    std::size_t used = 0;
    const double v = std::stod(it->second, &used);
    // The whole text must be the number: "12" gives 12, but "12 s" stops after two of four
    // characters and is refused. stod throws on text without a number or out of range, which also
    // ends as false.
    if (used != it->second.size()) return false;
    value = v;
    return true;
  } catch (...) {
    return false;
  }
}

bool FeedMonitor::InfoInteger(fast_sim::InfoIDs id, int& value) const {
  double v = 0;
  // NaN fails the comparison with its floor, and infinity fails the bound. 2e9 lies below the
  // largest 32-bit int, 2147483647, so the cast cannot overflow.
  if (!InfoNumber(id, v) || v != std::floor(v) || std::abs(v) > 2e9) return false;
  value = static_cast<int>(v);
  return true;
}

std::optional<fast_sim::GoalRecord> FeedMonitor::Goal(const std::wstring& id) const {
  auto it = goals_.find(id);
  if (it == goals_.end()) return std::nullopt;
  return it->second;
}

// Avoids the copy Goal makes. The pointer stays valid as goals are added, because map nodes do not
// move, but the record behind it changes with later events.
const fast_sim::GoalRecord* FeedMonitor::FindGoal(const std::wstring& id) const {
  auto it = goals_.find(id);
  return it == goals_.end() ? nullptr : &it->second;
}

}  // namespace standin
