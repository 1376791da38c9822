// Texts of the study module's user-interface resource library, looked up by id.
// The ids are fixed by the study panel; the texts behind them are this module's own,
// and a host may install another table (a translation) at start.
#pragma once

#include <functional>

#include "platform/znq/znq_string.h"

namespace study_strings {
// Ids of the texts the study model shows.
inline constexpr int kLocalComputer = 14012;
inline constexpr int kNoConstraints = 14029;
inline constexpr int kValuePlaceholder = 14031;
inline constexpr int kTargetTable = 14032;
inline constexpr int kStepOutNeedsCount = 14064;
inline constexpr int kMustBePositive = 14067;
inline constexpr int kLimitsBoolean = 14073;
inline constexpr int kLimitsInteger = 14074;
inline constexpr int kLimitsIntegerMin = 14075;
inline constexpr int kLimitsIntegerAbove = 14076;
inline constexpr int kLimitsIntegerMax = 14077;
inline constexpr int kLimitsIntegerBelow = 14078;
inline constexpr int kLimitsIntegerRange = 14079;
inline constexpr int kLimitsReal = 14080;
inline constexpr int kLimitsRealMin = 14081;
inline constexpr int kLimitsRealAbove = 14082;
inline constexpr int kLimitsRealMax = 14083;
inline constexpr int kLimitsRealBelow = 14084;
inline constexpr int kLimitsRealRange = 14085;
inline constexpr int kConstraint1 = 14089;
inline constexpr int kConstraint2 = 14090;
inline constexpr int kEmptyRange = 242;
inline constexpr int kTheStep = 245;
inline constexpr int kBaselineOutside = 5822;
inline constexpr int kResolutionTooSmall = 5823;
inline constexpr int kRsmFeature1 = 6479;
inline constexpr int kRsmFeature2 = 6480;
inline constexpr int kRsmFeature3 = 6481;
inline constexpr int kRsmFeature4 = 6482;
inline constexpr int kMinAboveMax = 32281;
inline constexpr int kGroupCaption = 41511;
inline constexpr int kObjectiveNone = 41720;
inline constexpr int kObjectiveMinimize = 41721;
inline constexpr int kObjectiveMaximize = 41722;
inline constexpr int kOnlyMinimumUsed = 45252;
/// Our own id: a variation that would give more values than a study may run.
inline constexpr int kTooManyValues = 45290;
// The run controllers' texts (their ids are named where they are used, in study/run).
inline constexpr int kRunFinished = 5119;
inline constexpr int kResultsWillBeLost = 14018;
inline constexpr int kConverged = 14035;
inline constexpr int kIterationLimit = 14036;
inline constexpr int kNotBracketed = 14037;
inline constexpr int kNoOutputsQuestion = 14062;
inline constexpr int kRemoveRowsQuestion = 14063;
inline constexpr int kAllSolved = 14107;
inline constexpr int kAllSolvedDoe = 32336;
inline constexpr int kNoTarget = 45291;
inline constexpr int kNoProgress = 45292;
}  // namespace study_strings

/// The text of a resource id; an unknown id gives an empty text.
CZNQString LoadModuleString(int id);

/// Replaces the table LoadModuleString reads (an empty function restores the built-in one).
void SetModuleStringSource(std::function<CZNQString(int)> source);
