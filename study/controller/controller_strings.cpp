#include "study/controller/controller_strings.h"

#include <map>

#include "study/model/module_strings.h"

CZNQString ControllerText(int id) {
  using namespace controller_strings;
  static const std::map<int, const wchar_t*> builtIn = {
      {kDefaultTitle, L"Parametric Study"},
      {kDesignLabel, L"Design"},
      {kParetoPointLabel, L"Pareto point"},
      {kCannotStartRun, L"The study cannot be run with the current project."},
      {kBadStudyName, L"The study name is empty, holds '@' or '/', or is refused by the project."},
      {kRemoveActiveRows, L"Scenarios that are being calculated were not removed."},
      {kValueOfSolvedRow, L"This scenario has results. Change the value and discard its results?"},
      {kParametersChanged, L"The parameters have changed."},
      {kRefreshQuestion, L"The scenario table will be rebuilt."},
      {kResultsLost, L"Scenario results will be lost. Continue?"},
      {kEditsLost, L"Your changes to the scenario table will be lost. Continue?"},
      {kResultsAndEditsLost,
       L"Scenario results and your changes to the scenario table will be lost. Continue?"},
      {kModeChangeQuestion, L"Changing the study type rebuilds the scenario table."},
      {kStudyFileNotLoaded, L"The study file could not be loaded."},
      {kLoadLeftOut, L"These entries of the study file could not be read and were left out:"},
      {kNoComputerReachable, L"None of the study's computers can be reached."},
      {kRemoveParameterColumns, L"Removing parameter columns rebuilds the scenario table."},
      {kRemoveGoalColumns, L"Removing goal columns rebuilds the scenario table."},
      {kDesignRebuilt, L"The parameters have changed: the experiments are generated again."},
      {kValueOfSolvedExperiment, L"This experiment has results. Change the value and discard its results?"},
      {kRemoveActiveExperiments, L"Experiments that are being calculated were not removed."},
      {kRunsRefused, L"This product cannot run studies."},
      {kOneParameterOnly, L"A goal optimisation varies one parameter only."},
      {kCannotCombine, L"Select single parameters with the same number of values, and at most one group."},
      {kCombineMakesDiscrete, L"A combined parameter takes a list of values. Change its variation?"},
      {kKeepResultsQuestion, L"Parameter values have changed. Keep the scenarios that have results?"},
      {kTooManyScenarios, L"The scenario table was not rebuilt: %s"},
      {kStudyTextRefused, L"The study was not loaded: %s"},
      {kCalibrationNotReady, L"The calibration cannot be run:"},
      {kCalibrationNoMeasuredGoal, L"No goal carries the simulated temperature."},
      {kCalibrationNoParameter, L"No parameter is calibrated."},
      {kCalibrationNoTransientTime, L"The project sets no measurement time."},
      {kNothingToAdd, L"The project has nothing more to add."},
      {kAllAlreadyInStudy, L"Everything the project offers is in the study already."},
      {kAlreadyInStudy, L"This parameter is in the study already."},
      {kTargetGoalExists, L"The study has a target goal already."},
      {kExperimentsNotGenerated, L"No experiments were generated: %s"},
      {kStudyFileFilter, L"Study files (*.qjps)|*.qjps|All files|*|"},
      {kDefaultStudyFileName, L"study.qjps"},
      {kTaskFileFilter, L"Task files (*.xml)|*.xml|All files|*|"},
      {kExperimentFilter, L"Experiment files (*.xml)|*.xml|All files|*|"},
      {kNoExperimentResults, L"No scenario has results to export."},
      {kNoUsableExperiment, L"No scenario has results of two or more arms."},
      {kDefaultExperimentFile, L"experiments.xml"},
      {kExperimentsDoNotFit, L"The scenarios' results do not fit together as experiments."},
      {kEmptyRanges, L"These parameters have an empty range:%s"},
      {kComponentExported, L"The characterized component was exported."},
      {kComponentNotExported, L"The characterized component could not be exported."},
      {kArmsProblem, L"The study's parameters do not describe the component's arms."},
      {kArmsProblemComponent, L"The component's arms cannot be characterized."},
      {kNoReferenceArm, L"The study names no reference boundary condition."},
      {kNoReferenceArmComponent, L"The component has no reference boundary condition."},
      {kArmTargetProblem, L"A parameter targets something other than an arm."},
      {kArmTargetProblemComponent, L"A parameter of the component targets something other than an arm."},
      {kStudyFileNotSaved, L"The study file could not be saved."},
      {kWorkbookFilter, L"Workbooks (*.xlsx)|*.xlsx|All files|*|"},
      {kWorkbookNotWritten, L"The workbook could not be written."},
  };
  CZNQString text = LoadModuleString(id);
  if (!text.IsEmpty()) return text;
  const auto it = builtIn.find(id);
  return it == builtIn.end() ? CZNQString() : CZNQString(it->second);
}

CZNQString ControllerTextOr(int id, const wchar_t* fallback) {
  const CZNQString text = LoadModuleString(id);
  return text.IsEmpty() ? CZNQString(fallback) : text;
}
