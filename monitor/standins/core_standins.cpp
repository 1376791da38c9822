/*
 * Drives a fake monitor, project and calculation agent from plain public data, with notifications
 * fired in the course of the calls. AddGoal comes before Step for a goal, because Step walks the
 * order list that AddGoal fills. The lookups then read the same maps that callers and these
 * methods write.
 */
#include "monitor/standins/core_standins.h"

#include <algorithm>
#include <cmath>

namespace panelor_standin {

void FakeMonitor::AddGoal(const std::wstring& id, const std::wstring& name) {
  if (!goals.count(id)) {
    fast_sim::GoalRecord g;
    g.id = id;
    g.name = name;
    goals[id] = g;
    order.push_back(id);
  }
  // Fires for a known id too, whose record and name stay as they were.
  goal_added(id);
}

void FakeMonitor::Step(int iteration, const std::map<std::wstring, double>& values) {
  // The four vectors grow together, so one index means one step in each.
  abscissae.iterations.push_back(iteration);
  abscissae.cpu.push_back(iteration * 0.5);
  abscissae.phys.push_back(iteration * 0.01);
  abscissae.volumes.push_back(1000 + iteration);
  for (const auto& id : order) {
    auto v = values.find(id);
    if (v == values.end()) continue;
    // Fires before the value is appended; goal_changed follows once the record is complete.
    points_adding(id, 1);
    auto& g = goals[id];
    // Read before the append, when it can still be true. Values 5 and then 3 give min 3 and max 5.
    const bool first = g.values.empty();
    g.values.push_back(v->second);
    g.current = v->second;
    g.min = first ? v->second : std::min(g.min, v->second);
    g.max = first ? v->second : std::max(g.max, v->second);
    goal_changed(id);
  }
  updated();
}

void FakeMonitor::SetValues(const std::wstring& id, double current, double min, double max) {
  auto& g = goals[id];
  g.current = current;
  g.min = min;
  g.max = max;
  goal_changed(id);
}

int FakeMonitor::InfoText(fast_sim::InfoIDs id, std::wstring& text) const {
  auto it = texts.find(id);
  if (it == texts.end()) return 0;
  text = it->second;
  return 1;
}

bool FakeMonitor::InfoNumber(fast_sim::InfoIDs id, double& value) const {
  auto it = numbers.find(id);
  if (it == numbers.end()) return false;
  value = it->second;
  return true;
}

bool FakeMonitor::InfoInteger(fast_sim::InfoIDs id, int& value) const {
  auto it = numbers.find(id);
  if (it == numbers.end()) return false;
  value = static_cast<int>(it->second);
  return true;
}

std::optional<fast_sim::GoalRecord> FakeMonitor::Goal(const std::wstring& id) const {
  auto it = goals.find(id);
  if (it == goals.end()) return std::nullopt;
  return it->second;
}

const fast_sim::GoalRecord* FakeMonitor::FindGoal(const std::wstring& id) const {
  auto it = goals.find(id);
  return it == goals.end() ? nullptr : &it->second;
}

bool FakeMonitor::ChartSize(int abscissa_class, double& size) const {
  // Notes the class asked for, though the method is const.
  const_cast<FakeMonitor*>(this)->chart_class = abscissa_class;
  size = chart_size;
  return true;
}

void FakeProject::SetRunMonitor(const std::shared_ptr<fast_sim::IMonitor>& monitor) {
  calculation = std::make_shared<FakeCalculation>();
  calculation->run = std::make_shared<FakeRun>();
  calculation->run->monitor = monitor;
}

int FakeAgent::Start() {
  calls.push_back("start");
  // Just a result of 0 counts as started.
  if (start_result == 0) running = true;
  return start_result;
}

void FakeAgent::Suspend(bool s) {
  calls.push_back(s ? "suspend" : "resume");
  suspended = s;
}

void FakeAgent::Stop(bool flag) {
  calls.push_back(flag ? "stop(true)" : "stop(false)");
  running = false;
  suspended = false;
}

}  // namespace panelor_standin
