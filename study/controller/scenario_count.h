// Bounds on the number of scenarios a rebuild may make: the what-if product of the
// parameters' value counts and a min/max/step count, both computed without overflow and
// refused beyond a stated cap with a message that says why.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// The most scenarios one rebuild of the scenario table may make (the same bound as the
/// values of one variation).
inline constexpr std::uint64_t kMaxScenarioCount = 100000;

/// The product of the value counts, or nothing (with the message in why) when it exceeds cap.
/// An empty list gives 0 scenarios; a zero count gives 0.
std::optional<std::uint64_t> WhatIfScenarioCount(const std::vector<std::uint64_t>& valueCounts,
                                                 std::uint64_t cap, std::wstring& why);

/// floor((max - min) / step + 0.5) + 1 values of a min/max/step range, or nothing (with the
/// message in why) for a step that is not a positive finite number, a non-finite range, or a
/// count beyond cap. A range whose max is below min gives 1 value.
std::optional<std::uint64_t> MinMaxStepCount(double min, double max, double step, std::uint64_t cap,
                                             std::wstring& why);
