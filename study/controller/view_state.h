// The rules that decide which tabs of the study panel exist and which toolbar buttons are
// enabled, by study mode, selection and run state. Pure functions over what the controller
// reads from the study and the panel, so the controller's refreshes only gather and apply.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "study/controller/study_types.h"

/// Enabled state per button, for the buttons one refresh sets.
using ButtonStates = std::map<VaristadButton, bool>;

/// The tabs of a study mode: output and criteria tabs, and whether the scenario tab is shown.
struct TabsOfMode {
  bool output = false;
  bool criteria = false;
  bool scenarios = false;
};

/// What the tab rule reads of the study.
struct StudyContents {
  bool hasParameter = false;
  bool hasGoal = false;
  bool hasTargetGoal = false;
  bool characterizationPasses = false;
};

/// Tabs by study mode.
TabsOfMode TabsForMode(VaristadMode mode, const StudyContents& study);

/// Whether a study mode admits a parameter: every parameter in modes 0 and 2, only real-valued
/// numeric ones in the others; never a missing one.
bool IsParameterAllowed(VaristadMode mode, bool exists, bool isReal);

/// What the input-tab rule reads: open edit flyouts, the selected rows, whether a parameter
/// is being edited, and among the selected parameters the members of a group, the groups and
/// the single parameters; for a single selection, its target kind.
struct InputSelection {
  int openEditFlyouts = 0;
  int selectedRows = 0;
  bool editing = false;
  int groupMembers = 0;
  int groups = 0;
  int singles = 0;
  int singleTargetKind = 0;
};

/// Buttons 3, 4, 27, 30, 31 and 46; nothing when the selection could not be read.
ButtonStates InputTabButtons(VaristadMode mode, const std::optional<InputSelection>& selection);

/// Selected goal, compare-feature and summary rows of the output list.
struct OutputSelection {
  int goals = 0;
  int features = 0;
  int summaries = 0;
};

/// Buttons 6, 20, 21 and 33; nothing when a selection could not be read.
ButtonStates OutputTabButtons(int openEditFlyouts, const std::optional<OutputSelection>& selection);

/// What the scenario-tab rule reads. The selection kind: 0 nothing, 2 whole rows, 3 to 5
/// parameter, goal or summary columns, others cells; empty when the table cannot say.
struct ScenarioSelection {
  std::optional<int> kind;
  std::vector<int> rows;  // ascending
  int rowCount = 0;
  bool running = false;
  bool hasResponseSurfaceDescriptions = false;
};

/// Buttons 8, 9, 10, 11, 13, 18, 19, 28, 34, 37 and 42.
ButtonStates ScenarioTabButtons(VaristadMode mode, const ScenarioSelection& selection);

/// Buttons 7 and 14 by the run state.
ButtonStates RunStateButtons(bool running);

/// The buttons disabled or enabled when a view is attached (before the tab refreshes).
ButtonStates AttachButtons(VaristadMode mode);

/// The resource id of the message a characterization check's problem flags give (the low
/// byte picks the kind, bit 0x100 the second family); 0 when the flags hold no problem.
int CharacterizationErrorTextId(unsigned code);
