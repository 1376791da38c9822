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
inline constexpr int kStudyFileFilter = 14061;
inline constexpr int kDefaultStudyFileName = 14071;
inline constexpr int kTaskFileFilter = 46019;
inline constexpr int kExperimentFilter = 14021;
inline constexpr int kNoExperimentResults = 14086;
inline constexpr int kNoUsableExperiment = 14087;
inline constexpr int kDefaultExperimentFile = 14088;
inline constexpr int kExperimentsDoNotFit = 14109;
inline constexpr int kEmptyRanges = 32332;
inline constexpr int kComponentExported = 6468;
inline constexpr int kComponentNotExported = 6469;
inline constexpr int kArmsProblem = 6478;
inline constexpr int kArmsProblemComponent = 6486;
inline constexpr int kNoReferenceArm = 6477;
inline constexpr int kNoReferenceArmComponent = 6485;
inline constexpr int kArmTargetProblem = 6463;
inline constexpr int kArmTargetProblemComponent = 6487;
/// Our own: the study settings file could not be written, with the reason.
inline constexpr int kStudyFileNotSaved = 45297;
/// Our own: the filter of the workbook chooser.
inline constexpr int kWorkbookFilter = 45298;
/// The workbook could not be written.
inline constexpr int kWorkbookNotWritten = 16112;
/// The labels of designs in the optimisation plots.
inline constexpr int kDesignLabel = 6459;
inline constexpr int kParetoPointLabel = 46021;
/// The names of new table rows: in the status line, the scenario folders and the workbook.
inline constexpr int kDesignPointLabelId = 46021;
inline constexpr int kExperimentLabelId = 6461;
inline constexpr int kScenarioLabelId = 6459;
}  // namespace controller_strings

/// The text of a controller resource id: the installed table's, else the built-in one.
CZNQString ControllerText(int id);

/// The text of a resource id from the installed table, else `fallback`.
CZNQString ControllerTextOr(int id, const wchar_t* fallback);
