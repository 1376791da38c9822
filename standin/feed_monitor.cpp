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

}  // namespace

void FeedMonitor::AddGoal(const std::wstring& id, const std::wstring& name, int unit) {
  if (goals_.count(id)) return;
  fast_sim::GoalRecord g;
  g.id = id;
  g.name = name;
  g.unit = unit;
  goals_[id] = std::move(g);
  order_.push_back(id);
  goal_added_(id);
}

void FeedMonitor::Step(const Json& body) {
  abscissae_.iterations.push_back(I(body, "it"));
  abscissae_.cpu.push_back(D(body, "cpu"));
  abscissae_.phys.push_back(D(body, "phys"));
  abscissae_.volumes.push_back(D(body, "cells"));
  const Json& values = body["values"];
  for (const auto& id : order_) {
    const auto it = values.find(platform::ToUtf8(id));
    if (it == values.end()) continue;
    const double v = it->is_number() ? it->get<double>() : std::numeric_limits<double>::quiet_NaN();
    points_adding_(id, 1);
    fast_sim::GoalRecord& g = goals_[id];
    const bool first = g.values.empty();
    g.values.push_back(v);
    g.current = v;
    if (!std::isnan(v)) {
      g.min = first || std::isnan(g.min) ? v : std::min(g.min, v);
      g.max = first || std::isnan(g.max) ? v : std::max(g.max, v);
    }
    goal_changed_(id);
  }
  updated_();
}

void FeedMonitor::Apply(const FeedEvent& event) {
  const Json& b = event.body;
  if (event.type == "start") {
    ready_ = true;
    for (const auto& g : b["goals"]) AddGoal(W(g, "id"), W(g, "name"), I(g, "unit"));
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
    overall_ = D(b, "value");
    overall_changed_();
  } else if (event.type == "status") {
    status_ = W(b, "text");
    status_changed_();
  } else if (event.type == "log") {
    fast_sim::LogMessage m{W(b, "text"), I(b, "code"), I(b, "number", -1)};
    messages_.push_back(m);
    message_(messages_.back());
  } else if (event.type == "info") {
    const fast_sim::InfoIDs id = I(b, "id");
    info_texts_[id] = W(b, "text");
    info_changed_(id);
    info_(id, info_texts_[id]);
  } else if (event.type == "refine") {
    fast_sim::RefinementElement r;
    r.number = I(b, "number");
    r.a = D(b, "a");
    r.b = D(b, "b");
    r.c = I(b, "c");
    r.d = I(b, "d");
    r.e = I(b, "e");
    refinements_.push_back(r);
    refinement_(refinements_.back());
  } else if (event.type == "minmax") {
    fast_sim::MinMaxEntry e{W(b, "name"), D(b, "min"), D(b, "max")};
    auto it = std::find_if(minmax_.begin(), minmax_.end(), [&](const auto& x) { return x.name == e.name; });
    if (it == minmax_.end())
      minmax_.push_back(e);
    else
      *it = e;
    minmax_changed_();
  } else if (event.type == "end") {
    status_ = W(b, "outcome");
    status_changed_();
  }
}

int FeedMonitor::InfoText(fast_sim::InfoIDs id, std::wstring& text) const {
  auto it = info_texts_.find(id);
  if (it == info_texts_.end()) return 0;
  text = it->second;
  return 1;
}

bool FeedMonitor::InfoNumber(fast_sim::InfoIDs id, double& value) const {
  auto it = info_texts_.find(id);
  if (it == info_texts_.end()) return false;
  try {
    std::size_t used = 0;
    const double v = std::stod(it->second, &used);
    if (used != it->second.size()) return false;
    value = v;
    return true;
  } catch (...) {
    return false;
  }
}

bool FeedMonitor::InfoInteger(fast_sim::InfoIDs id, int& value) const {
  double v = 0;
  if (!InfoNumber(id, v) || v != std::floor(v) || std::abs(v) > 2e9) return false;
  value = static_cast<int>(v);
  return true;
}

std::optional<fast_sim::GoalRecord> FeedMonitor::Goal(const std::wstring& id) const {
  auto it = goals_.find(id);
  if (it == goals_.end()) return std::nullopt;
  return it->second;
}

const fast_sim::GoalRecord* FeedMonitor::FindGoal(const std::wstring& id) const {
  auto it = goals_.find(id);
  return it == goals_.end() ? nullptr : &it->second;
}

}  // namespace standin
