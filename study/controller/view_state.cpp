// Tab and button rules.
#include "study/controller/view_state.h"

TabsOfMode TabsForMode(VaristadMode mode, const StudyContents& study) {
  TabsOfMode tabs;
  tabs.output = mode != modeCharacterization;
  tabs.criteria = mode == modeGoalOptimization;
  switch (mode) {
    case modeGoalOptimization:
      tabs.scenarios = study.hasParameter && study.hasTargetGoal;
      break;
    case modeExternalOptimizer:
    case modeCalibration:
      tabs.scenarios = study.hasParameter && study.hasGoal;
      break;
    case modeCharacterization:
      tabs.scenarios = study.hasParameter && study.characterizationPasses;
      break;
    default:
      tabs.scenarios = study.hasParameter;
      break;
  }
  return tabs;
}

bool IsParameterAllowed(VaristadMode mode, bool exists, bool isReal) {
  if (!exists) return false;
  if (mode == modeWhatIf || mode == modeExternalOptimizer) return true;
  return isReal;
}

ButtonStates InputTabButtons(VaristadMode mode, const std::optional<InputSelection>& selection) {
  ButtonStates states;
  if (!selection) return states;
  const InputSelection& s = *selection;
  states[btnRemoveParameters] = s.openEditFlyouts == 0 && s.selectedRows >= 1;
  states[btnEditParameter] = s.openEditFlyouts == 0 && s.selectedRows == 1;
  states[btnVariationMinMax] = s.openEditFlyouts == 0 && s.selectedRows == 1;
  states[btnSeparateParameters] = false;
  states[btnCombineParameters] = false;
  states[btnMarkCalibrationParameter] = false;
  if (s.editing) return states;
  if (mode == modeCalibration && s.selectedRows == 1)
    states[btnMarkCalibrationParameter] = s.singleTargetKind == 504;
  if (mode >= modeDesignOfExperiments) return states;
  states[btnSeparateParameters] = s.groupMembers != 0 || s.groups != 0;
  states[btnCombineParameters] = s.singles >= 2 || (s.singles == 1 && (s.groupMembers != 0 || s.groups != 0));
  return states;
}

ButtonStates OutputTabButtons(int openEditFlyouts, const std::optional<OutputSelection>& selection) {
  ButtonStates states;
  if (!selection) return states;
  const OutputSelection& s = *selection;
  states[btnRemoveOutputRows] = (openEditFlyouts == 0 && s.goals >= 1) || s.features >= 1 || s.summaries >= 1;
  const bool single = openEditFlyouts == 0 && s.goals == 1;
  states[btnEditGoalTarget] = single;
  states[btnEditGoalConstraints] = single;
  states[btnEditGoalBounds] = single;
  return states;
}

ButtonStates ScenarioTabButtons(VaristadMode mode, const ScenarioSelection& s) {
  ButtonStates states;
  // Defaults, which also stand when the selection kind cannot be read.
  states[btnRemoveScenarios] = false;
  states[btnInsertScenario] = false;
  states[btnMoveScenariosUp] = false;
  states[btnMoveScenariosDown] = false;
  states[btnCreateScenarioProjects] = !s.running;
  states[btnRun] = !s.running;
  states[btnExportScenarioTable] = true;
  states[btnExportExperiments] = true;
  states[btnHideNonOptimal] = mode == modeExternalOptimizer || mode == modeVANTOR;
  states[btnSaveTaskFile] = mode == modeExternalOptimizer;
  states[btnResponseSurfaceViewer] =
      mode == modeDesignOfExperiments || mode == modeCalibration || s.hasResponseSurfaceDescriptions;
  if (!s.kind) return states;

  const int kind = *s.kind;
  const bool rows = kind == 2;
  const bool empty = kind == 0 && s.rowCount == 0;
  states[btnRemoveScenarios] = rows;
  states[btnInsertScenario] = s.rows.size() < 2;
  states[btnMoveScenariosUp] = rows && !s.rows.empty() && s.rows.front() != 0;
  states[btnMoveScenariosDown] = rows && !s.rows.empty() && s.rows.back() != s.rowCount - 1;
  if (rows && !s.rows.empty())
    states[btnCreateScenarioProjects] = true;
  else
    states[btnCreateScenarioProjects] = !s.running && !empty;
  if (s.running)
    states[btnRun] = false;
  else if (empty)
    states[btnRun] = mode == modeGoalOptimization || mode == modeExternalOptimizer || mode == modeVANTOR;
  else
    states[btnRun] = true;
  states[btnExportScenarioTable] = !empty;
  states[btnExportExperiments] = !empty;
  return states;
}

ButtonStates RunStateButtons(bool running) { return {{btnStop, running}, {btnRefreshScenarios, !running}}; }

ButtonStates AttachButtons(VaristadMode mode) {
  ButtonStates states;
  for (VaristadButton b :
       {btnEditParameter, btnRemoveParameters, btnRemoveOutputRows, btnVariationDiscrete, btnVariationMinMaxN,
        btnVariationMinMaxStep, btnVariationStepOut, btnVariationMinMax, btnVariationConst, btnStop,
        btnSeparateParameters, btnCombineParameters, btnVariationVANTORMinMax})
    states[b] = false;
  states[btnResponseSurfaceViewer] = mode == modeDesignOfExperiments || mode == modeCalibration;
  states[btnAddCellSummary] = true;
  states[btnMarkCalibrationParameter] = mode == modeCalibration;
  return states;
}

int CharacterizationErrorTextId(unsigned code) {
  const bool second = (code & 0x100u) != 0;
  if (code & (0x01u | 0x04u | 0x20u | 0x40u)) return second ? 6486 : 6478;
  if (code & 0x08u) return second ? 6485 : 6477;
  if (code & (0x02u | 0x80u)) return second ? 6487 : 6463;
  return 0;
}
