// The enumerations and plain records shared by the study controller and the study panel:
// study modes, button commands, tab and flyout-pane numbers, message-box options and
// results, and the result codes of the study interfaces. Only the numbers cross interfaces.
#pragma once

#include <cstdint>

#include "platform/znq/znq_string.h"
#include "study/model/rsm_parameter.h"   // VaristadScenarioRsmDesc
#include "study/model/solvable_value.h"  // VaristadGoalValue
#include "study/model/variation.h"       // VaristadVariationType
#include "study/run/computer_pool.h"     // VaristadComputer, ZNQ_ComputerConnectionStatus

/// The study mode; saved as its number.
enum VaristadMode : int {
  modeWhatIf = 0,
  modeGoalOptimization = 1,
  modeExternalOptimizer = 2,
  modeDesignOfExperiments = 3,
  modeCharacterization = 4,
  modeCalibration = 5,
  modeVANTOR = 6,
};

/// A saved mode number as a mode: anything outside 0 to 6 is the what-if mode.
VaristadMode ModeFromSaved(std::int64_t value);

/// The variation kind new parameters get in a study mode: discrete in what-if studies,
/// min-max in modes 1 to 5, the engine's min-max in mode 6.
VaristadVariationType GetDefaultVariationKind(VaristadMode mode);

/// The command of a panel button.
enum VaristadButton : int {
  btnImportHostParameters = 0,
  btnAddDimensions = 1,
  btnAddDesignTableParameters = 2,
  btnEditParameter = 3,
  btnRemoveParameters = 4,
  btnAddGoals = 5,
  btnRemoveOutputRows = 6,
  btnRefreshScenarios = 7,
  btnInsertScenario = 8,
  btnMoveScenariosUp = 9,
  btnMoveScenariosDown = 10,
  btnRemoveScenarios = 11,
  btnComputers = 12,
  btnRun = 13,
  btnStop = 14,
  btnOpenStudy = 15,
  btnSaveStudy = 16,
  btnSystemLink = 17,
  btnExportScenarioTable = 18,
  btnExportExperiments = 19,
  btnEditGoalTarget = 20,
  btnEditGoalConstraints = 21,
  btnReserved22 = 22,
  btnVariationDiscrete = 23,
  btnVariationMinMaxN = 24,
  btnVariationMinMaxStep = 25,
  btnVariationStepOut = 26,
  btnVariationMinMax = 27,
  btnCreateScenarioProjects = 28,
  btnSaveAllResults = 29,
  btnCombineParameters = 30,
  btnSeparateParameters = 31,
  btnSortValues = 32,
  btnEditGoalBounds = 33,
  btnHideNonOptimal = 34,
  btnAddCompareFeatures = 35,
  btnAddCellSummary = 36,
  btnSaveTaskFile = 37,
  btnAddCriteriaGoal = 38,
  btnRemoveCriteriaGoal = 39,
  btnEditCriteriaTarget = 40,
  btnEditCriteriaConstraints = 41,
  btnResponseSurfaceViewer = 42,
  btnOpenCalibrationMeasurement = 43,
  btnAddCadVariables = 44,
  btnVariationConst = 45,
  btnMarkCalibrationParameter = 46,
  btnVariationVANTORMinMax = 47,
};

/// The highest button value.
inline constexpr int kLastVaristadButton = 47;

/// True for a value that the controller's command switch acts on: 0 to 47 except the
/// system-link toggle (17, state only), the reserved 22 and the flyout's own sort (32).
bool IsControllerCommand(int value);

/// True for the two toggle buttons (system link, hide non-optimal).
bool IsToggleButton(int value);

/// The view's tabs, in the tab operations' numbering.
enum VaristadTab : int {
  tabInput = 0,
  tabOutput = 1,
  tabScenarios = 2,
  tabCriteria = 3,
  tabCalibration = 4,
  tabPlots = 5,
};

/// The flyout panes a flyout opens in.
enum VaristadFlyoutPane : int { paneInput = 0, paneOutput = 1, paneScenarios = 2, paneCriteria = 3 };

/// One compare-session feature offered as an output-tab row.
struct VaristadCompareFeature {
  CZNQString name;
  bool available = false;
};

/// Message-box options, bit flags (8 wins over 4, 4 over 1; none: a single OK button).
enum ZNQMessageBoxOptions_e : int {
  mboOk = 0,
  mboOkCancel = 1,
  mboYesNo = 4,
  mboYesNoCancel = 8,
  mboErrorIcon = 16,
};

/// Message-box results; 3 also stands for a box closed another way or no view to show it.
enum ZNQMessageBoxResults_e : int { mbrOk = 0, mbrYes = 1, mbrNo = 2, mbrCancel = 3 };

/// Result codes of the study interfaces; callers compare with 0.
namespace study_result {
inline constexpr long kDone = 0;
inline constexpr long kNoInterface = 2;
inline constexpr long kFailed = 3;
inline constexpr long kBadArgument = 11;
inline constexpr long kNoCompareOrScenario = 12;
inline constexpr long kNotSupported = 14;
/// The user cancelled a file choice.
inline constexpr long kCancelled = 17;
}  // namespace study_result

/// Physical memory in whole GiB, rounded to the nearest (half a GiB rounds up).
int MemoryGiB(std::uint64_t bytes);
