/*
 * Turns raw feed bytes into checked events in two stages: FeedSplitter::Append cuts the stream
 * into lines and holds an unfinished one for a later call, and ParseFeedLine accepts a line only
 * if its JSON carries what its type needs. FeedMonitor::Apply relies on that check and indexes
 * members such as "goals" and "values" directly. A splitter belongs to one stream, since its
 * partial line carries over between calls.
 */
#include "standin/feed.h"
#include "platform/base/json_text.h"

namespace standin {

namespace {

bool Has(const Json& o, const char* key, Json::value_t type) {
  auto it = o.find(key);
  if (it == o.end()) return false;
  // JSON parsing gives 3 and 3.5 different number kinds, so number_float stands here for any
  // number; an exact comparison would refuse a whole "cpu" of 3.
  if (type == Json::value_t::number_float) return it->is_number();
  return it->type() == type;
}

/// An optional member: absent, or of the type.
bool Optional(const Json& o, const char* key, Json::value_t type) {
  return !o.contains(key) || Has(o, key, type);
}

bool GoalsObject(const Json& goals) {
  if (!goals.is_object()) return false;
  for (const auto& [k, v] : goals.items())
    if (!v.is_object()) return false;
  return true;
}

}  // namespace

std::optional<FeedEvent> ParseFeedLine(std::string_view line, std::string& error) {
  if (line.size() > kMaxFeedLineBytes) {
    error = "line too long";
    return std::nullopt;
  }
  Json j = platform::ParseJson<Json>(line, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  if (!Has(j, "type", Json::value_t::string)) {
    error = "no type";
    return std::nullopt;
  }
  const std::string type = j["type"].get<std::string>();
  using V = Json::value_t;
  bool ok = true;
  if (type == "start") {
    ok = Has(j, "guid", V::string) && Has(j, "goals", V::array) && Has(j, "abscissae", V::array);
    // Looped over only once "goals" is known to exist: operator[] on the mutable j would insert a
    // null for a missing key.
    if (ok)
      for (const auto& g : j["goals"])
        ok = ok && g.is_object() && Has(g, "id", V::string) && Has(g, "name", V::string) &&
             Has(g, "unit", V::number_float) && Optional(g, "unitText", V::string) &&
             Optional(g, "scale", V::number_float) && Optional(g, "offset", V::number_float);
  } else if (type == "step") {
    ok = Has(j, "it", V::number_float) && Has(j, "cpu", V::number_float) && Has(j, "phys", V::number_float) &&
         Has(j, "cells", V::number_float) && Has(j, "values", V::object);
    // A null value passes: FeedMonitor::Step records it as NaN, so the goal still gets a row.
    if (ok)
      for (const auto& [k, v] : j["values"].items()) ok = ok && (v.is_number() || v.is_null());
    // Each goal's figures (optional): an object of objects by goal identifier.
    if (ok && j.contains("goals")) ok = GoalsObject(j["goals"]);
    if (ok && j.contains("travels")) ok = j["travels"].is_number();
  } else if (type == "progress") {
    ok = Has(j, "value", V::number_float) && Optional(j, "partial", V::number_float);
  } else if (type == "status") {
    ok = Has(j, "text", V::string);
  } else if (type == "log") {
    ok = Has(j, "text", V::string) && Optional(j, "code", V::number_float) && Optional(j, "number", V::number_float);
  } else if (type == "info") {
    ok = Has(j, "id", V::number_float) && Has(j, "text", V::string);
  } else if (type == "refine") {
    ok = true;
  } else if (type == "minmax") {
    ok = !j.contains("parameters") || j["parameters"].is_array();
    if (ok && j.contains("parameters"))
      for (const auto& p : j["parameters"]) ok = ok && p.is_object();
  } else if (type == "end") {
    ok = Has(j, "outcome", V::string) && Has(j, "finish", V::number_float);
    if (ok && j.contains("goals")) ok = GoalsObject(j["goals"]);
  } else {
    error = "unknown type '" + type + "'";
    return std::nullopt;
  }
  if (!ok) {
    error = "a field of '" + type + "' is missing or of the wrong kind";
    return std::nullopt;
  }
  return FeedEvent{type, std::move(j)};
}

std::vector<std::string> FeedSplitter::Append(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const auto nl = bytes.find('\n');
    const std::string_view chunk = bytes.substr(0, nl);
    if (!skipping_) {
      partial_.append(chunk);
      // Tested chunk by chunk, so an overlong line stops being gathered early: 65535 bytes pass,
      // 65536 are dropped and counted once, because skipping_ then ignores the rest.
      if (partial_.size() > kMaxFeedLineBytes) {
        partial_.clear();
        skipping_ = true;
        ++dropped_;
      }
    }
    // Without a newline the rest stays in partial_: "a", newline, "b" returns "a" and keeps "b".
    if (nl == std::string_view::npos) break;
    if (!skipping_) lines.push_back(std::move(partial_));
    // A moved-from string has unspecified content, hence the clear; the newline also ends any
    // skipping.
    partial_.clear();
    skipping_ = false;
    bytes.remove_prefix(nl + 1);
  }
  return lines;
}

}  // namespace standin
