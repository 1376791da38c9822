// Texts the study controller shows, by resource id, with this module's own English texts
// where the installed text table has none.
#pragma once

#include "platform/znq/znq_string.h"

namespace controller_strings {
inline constexpr int kDefaultTitle = 14002;
inline constexpr int kCannotStartRun = 6364;
inline constexpr int kBadStudyName = 12040;
inline constexpr int kRemoveActiveRows = 14013;
inline constexpr int kValueOfSolvedRow = 14014;
inline constexpr int kParametersChanged = 14015;
inline constexpr int kRefreshQuestion = 14016;
inline constexpr int kResultsLost = 14018;
inline constexpr int kEditsLost = 14019;
inline constexpr int kResultsAndEditsLost = 14020;
inline constexpr int kModeChangeQuestion = 14022;
inline constexpr int kStudyFileNotLoaded = 14092;
inline constexpr int kNoComputerReachable = 14115;
inline constexpr int kRemoveParameterColumns = 32314;
inline constexpr int kRemoveGoalColumns = 32315;
inline constexpr int kDesignRebuilt = 32331;
inline constexpr int kValueOfSolvedExperiment = 32444;
inline constexpr int kRemoveActiveExperiments = 32445;
inline constexpr int kRunsRefused = 41052;
inline constexpr int kOneParameterOnly = 41422;
inline constexpr int kCannotCombine = 41424;
inline constexpr int kCombineMakesDiscrete = 41425;
inline constexpr int kKeepResultsQuestion = 41514;
inline constexpr int kCalibrationNotReady = 6509;
inline constexpr int kCalibrationNoMeasuredGoal = 6510;
inline constexpr int kCalibrationNoParameter = 6511;
inline constexpr int kCalibrationNoTransientTime = 6512;
inline constexpr int kNothingToAdd = 14091;
inline constexpr int kAllAlreadyInStudy = 32318;
inline constexpr int kAlreadyInStudy = 32313;
inline constexpr int kTargetGoalExists = 41423;
/// Our own: experiments that were not generated, with the reason.
inline constexpr int kExperimentsNotGenerated = 45296;
/// Our own: a rebuild that would make more scenarios than a study may hold.
inline constexpr int kTooManyScenarios = 45294;
/// Our own: a study text that could not be read, with the reason.
inline constexpr int kStudyTextRefused = 45295;
/// Our own: the heading of the entries a study load left out.
inline constexpr int kLoadLeftOut = 45389;
}  // namespace controller_strings

/// The text of a controller resource id: the installed table's, else the built-in one.
CZNQString ControllerText(int id);
