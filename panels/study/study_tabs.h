// The study panel's tab pages as command tables: which toolbar command stands for which study
// button, which buttons are enabled and checked, and which commands a page shows for each
// study type. The pages turn commands into buttons for the controller and keep the states the
// controller sends; they never decide anything about the study themselves.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "study/controller/study_interfaces.h"
#include "study/controller/study_types.h"

namespace ParametricStudy {

/// The toolbar identifiers of the pages.
inline constexpr int kInputToolbar = 6294;
inline constexpr int kOutputToolbar = 6406;
inline constexpr int kCriteriaToolbar = 6458;
inline constexpr int kScenarioToolbar = 6330;
inline constexpr int kCalibrationToolbar = 6492;
inline constexpr int kPlotsToolbar = 5806;  ///< the external-engine plots: no buttons
/// The separator command in front of a page's optional group, hidden with the group.
inline constexpr int kGroupSeparator = 5178;
/// No study button behind the command.
inline constexpr int kNoButton = -1;

/// One toolbar command of a page: its button, whether it is on the toolbar and checkable.
struct CommandMapping {
  int command = 0;
  int button = kNoButton;
  bool onToolbar = true;
  bool checkable = false;
};

/// The command table of a toolbar identifier, in button order; empty for unknown identifiers.
const std::vector<CommandMapping>& PageCommands(int toolbarId);

/// The page template: a page's button-state table, check table and command visibility.
class Tab {
 public:
  /// The handler source: whatever gives the controller's events handler (null without one).
  using HandlerSource = std::function<IZNQParametricStudyEventsHandler*()>;

  Tab(int toolbarId, int tabType, HandlerSource handler);

  int ToolbarId() const { return m_toolbarId; }
  int TabType() const { return m_tabType; }
  /// Whether a command of this page stands for the button.
  bool MapsButton(int button) const;
  /// The stored state (the table starts with 1 for every mapped button).
  void SetButtonState(int button, int state) { m_states[button] = state; }
  /// A button not in the table counts as disabled.
  bool IsEnabled(int button) const;
  /// The command-UI state of a command: enabled when its button's state is not 0.
  bool IsCommandEnabled(int command) const;
  /// Only buttons already in the check table take a value; false when not.
  bool SetChecked(int button, bool checked);
  /// False (out unchanged) when the check table does not hold the button.
  bool IsChecked(int button, bool& checked) const;
  /// A toolbar command pressed: a mapped command goes to the controller as its button (a
  /// checkable one flips its check first) and the answer is true; unmapped commands false.
  bool OnCommand(int command);
  /// The page tells the controller that it became the selected tab.
  void OnTabSelected();
  /// Applies the page's command visibility for the study type.
  void SetStudyType(int studyType);
  /// Whether the command is shown on the toolbar (commands start shown, except those hidden
  /// for good).
  bool IsCommandShown(int command) const;
  /// The run-count selector of the scenario page is hidden for goal optimisation.
  bool RunSelectorShown() const { return m_runSelectorShown; }
  IZNQParametricStudyEventsHandler* Handler() const { return m_handler ? m_handler() : nullptr; }

 private:
  void Show(int command, bool shown) { m_shown[command] = shown; }
  int m_toolbarId;
  int m_tabType;
  HandlerSource m_handler;
  std::map<int, int> m_states;
  std::map<int, bool> m_checks;
  std::map<int, bool> m_shown;
  bool m_runSelectorShown = true;
};

/// Which optional tabs a study type shows beside input and scenarios, from the controller's
/// criteria and output flags and the stored type (calibration for 5, plots for 0, 3 and 6).
struct TabSet {
  bool criteria = false, output = false, calibration = false, plots = false;
};
TabSet TabsFor(int studyType, bool criteria, bool output);

}  // namespace ParametricStudy
