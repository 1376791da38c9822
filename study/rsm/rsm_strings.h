// User-interface texts of the response-surface code, by resource id: the texts of the resource
// library when one is loaded and holds the id, else this module's own wording.
#pragma once

#include <string>

namespace rsm_strings {
inline constexpr int kRsmBadInput = 46024;        ///< optimiser codes 1 and 2
inline constexpr int kRsmNoGoal = 32291;          ///< code 3
inline constexpr int kRsmTooFewRuns = 46022;      ///< codes 4 and 6
inline constexpr int kRsmDoeFailed = 46023;       ///< code 5
inline constexpr int kRsmOptimiserFailed = 6465;  ///< codes above 6
/// Our own: a goal's or parameter's name the model file cannot hold (%s: the name).
inline constexpr int kRsmNameNotWritable = 46025;
inline constexpr int kCharacterisationDone = 6464;
inline constexpr int kCharacterisationFailed = 6471;
inline constexpr int kCharacterisationProgress = 6472;
inline constexpr int kCharacterisationMissingValue = 6483;
inline constexpr int kCharacterisationExists = 6488;
inline constexpr int kViewerFailed = 6476;
/// The optimisation plots: the three charts and the dependency chart's categories.
inline constexpr int kChartDesigns = 5821;
inline constexpr int kChartDependency = 14032;
inline constexpr int kChartAllPoints = 14052;
inline constexpr int kSeriesPareto = 5824;
inline constexpr int kSeriesFeasible = 5825;
inline constexpr int kSeriesOutsideBounds = 5826;
}  // namespace rsm_strings

/// The text of id (empty for an id nobody knows).
std::wstring RsmString(int id);
