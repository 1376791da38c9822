// The solver's monitor feed as the core reads it: NDJSON cut into lines of at most 64 KiB,
// each line checked against the event kinds the solver writes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standin/solver/standin_model.h"

namespace standin {

/// The longest feed line accepted, newline excluded.
inline constexpr std::size_t kMaxFeedLineBytes = 64 * 1024 - 1;

/// One checked event: its type ("start", "step", "progress", "status", "log", "info",
/// "refine", "minmax", "end") and the whole object. A "start" names each goal (id, name, unit
/// kind) and may give its display: "unitText" and the map display = base × "scale" +
/// "offset"; values everywhere else in the feed are in base units. It may also name the
/// "solver" and its "processors". A "step" or "end" may carry "goals", each goal's figures by
/// identifier (progress, status, criterion, delta, averaged, minimum, maximum, sample); a
/// "step" also "travels"; a "progress" may carry the "partial" progress; a "log" its message
/// "code" and "number"; a "refine" its figures and the cell counts "before" and "after"; a
/// "minmax" names one watched parameter (name, unit, id, selected; min and max once it has
/// values), or lists them all under "parameters".
struct FeedEvent {
  std::string type;
  Json body;
};

/// Parses one line; empty with `error` when it is no JSON object, has an unknown type or
/// lacks a field its type needs. Never throws.
std::optional<FeedEvent> ParseFeedLine(std::string_view line, std::string& error);

/// Cuts a byte stream into lines; a line longer than the limit is dropped whole.
class FeedSplitter {
 public:
  /// Adds bytes; returns the complete lines they finish.
  std::vector<std::string> Append(std::string_view bytes);
  /// Lines dropped for their length so far.
  std::size_t dropped() const { return dropped_; }

 private:
  std::string partial_;
  bool skipping_ = false;
  std::size_t dropped_ = 0;
};

}  // namespace standin
