/*
 * Translates between toolbar commands and study buttons, one constant table per page, and keeps
 * each page's enabled, checked and shown states. A pressed command is looked up in the page's
 * table, flips its check if it has one, and goes to the controller's handler as a button. States
 * come back through the setters and are read by whoever draws the toolbar. The study type only
 * changes which commands are shown, not which are enabled.
 */
#include "panels/study/study_tabs.h"

#include <algorithm>
#include <set>

namespace ParametricStudy {

namespace {

// The order matters: the toolbar is built from these tables from first to last. The last entry
// here is kept off the toolbar but still has a state and can be sent as a command.
const std::vector<CommandMapping> kInputCommands = {
    {6295, btnImportHostParameters}, {6518, btnAddCadVariables},   {6296, btnAddDimensions},
    {6297, btnAddDesignTableParameters}, {6298, btnRemoveParameters}, {7118, btnCombineParameters},
    {7119, btnSeparateParameters},   {6299, btnEditParameter},     {6522, btnMarkCalibrationParameter, false},
};
const std::vector<CommandMapping> kOutputCommands = {
    {6331, btnAddGoals},        {6339, btnAddCompareFeatures},  {6525, btnAddCellSummary},
    {6409, btnRemoveOutputRows}, {6418, btnEditGoalTarget},     {6419, btnEditGoalConstraints},
    {6446, btnEditGoalBounds},
};
// Entries with kNoButton keep a place on the toolbar but are never enabled or sent; the
// constructor of Tab hides them.
const std::vector<CommandMapping> kCriteriaCommands = {
    {6331, btnAddCriteriaGoal}, {6339, kNoButton},  {6523, btnRemoveCriteriaGoal},
    {6418, btnEditCriteriaTarget}, {6419, btnEditCriteriaConstraints}, {6446, kNoButton},
};
const std::vector<CommandMapping> kScenarioCommands = {
    {6455, btnSaveTaskFile},     {6337, btnRun},           {6338, btnStop},
    {6333, btnComputers},        {6433, kNoButton},        {6332, btnRefreshScenarios},
    {6334, btnInsertScenario},   {6335, btnMoveScenariosUp}, {6336, btnMoveScenariosDown},
    {6357, btnRemoveScenarios},  {6442, btnCreateScenarioProjects},
    {7093, btnSystemLink, true, true}, {6413, btnExportScenarioTable}, {6414, btnExportExperiments},
    {6453, btnHideNonOptimal, true, true}, {6474, btnResponseSurfaceViewer},
};
const std::vector<CommandMapping> kCalibrationCommands = {{6493, btnOpenCalibrationMeasurement}};
const std::vector<CommandMapping> kNoCommands;

// Returns a pointer into a constant table, so it stays valid; null means that the page does not
// know the command.
const CommandMapping* FindCommand(int toolbarId, int command) {
  for (const auto& m : PageCommands(toolbarId))
    if (m.command == command) return &m;
  return nullptr;
}

// The scenario page's command visibility per study type 0..6 (types above 6 read as 0).
struct ScenarioVisibility {
  int command;
  bool shown[7];
};
// Each row is indexed by study type. For type 2, for example, 6455 is shown and 6337 hidden, while
// the other types have it the other way round or show 6337 alone. Commands without a row keep
// their visibility.
const ScenarioVisibility kScenarioVisibility[] = {
    {6332, {true, false, false, false, false, false, false}},
    {6334, {true, false, false, false, false, false, true}},
    {6335, {true, false, false, true, true, true, false}},
    {6336, {true, false, false, true, true, true, false}},
    {6357, {true, false, false, true, true, true, true}},
    {kGroupSeparator, {true, false, false, true, true, true, false}},
    {6433, {false, false, false, false, false, false, false}},
    {6453, {false, false, true, false, false, false, true}},
    {6455, {false, false, true, false, false, false, false}},
    {6474, {false, false, false, true, true, true, false}},
    {6337, {true, true, false, true, true, true, true}},
};

}  // namespace

const std::vector<CommandMapping>& PageCommands(int toolbarId) {
  switch (toolbarId) {
    case kInputToolbar: return kInputCommands;
    case kOutputToolbar: return kOutputCommands;
    case kCriteriaToolbar: return kCriteriaCommands;
    case kScenarioToolbar: return kScenarioCommands;
    case kCalibrationToolbar: return kCalibrationCommands;
    default: return kNoCommands;
  }
}

Tab::Tab(int toolbarId, int tabType, HandlerSource handler)
    : m_toolbarId(toolbarId), m_tabType(tabType), m_handler(std::move(handler)) {
  // Every mapped button starts enabled, until the controller says otherwise.
  for (const auto& m : PageCommands(toolbarId))
    if (m.button != kNoButton) m_states[m.button] = 1;
  if (toolbarId == kScenarioToolbar) {
    // Only these two buttons get an entry in the check table, so SetChecked and IsChecked refuse
    // all others.
    m_checks[btnSystemLink] = true;
    m_checks[btnHideNonOptimal] = false;
    Show(7093, false);  // the system link is kept as a state only
    Show(6433, false);
  }
  if (toolbarId == kCriteriaToolbar) {
    Show(6446, false);
    Show(6339, false);
  }
}

bool Tab::MapsButton(int button) const {
  const auto& commands = PageCommands(m_toolbarId);
  return std::any_of(commands.begin(), commands.end(), [&](const CommandMapping& m) { return m.button == button; });
}

bool Tab::IsEnabled(int button) const {
  // Looked up with find, because operator[] would add an entry for a button that was merely asked
  // about.
  const auto it = m_states.find(button);
  return it != m_states.end() && it->second != 0;
}

bool Tab::IsCommandEnabled(int command) const {
  const CommandMapping* m = FindCommand(m_toolbarId, command);
  return m && m->button != kNoButton && IsEnabled(m->button);
}

bool Tab::SetChecked(int button, bool checked) {
  const auto it = m_checks.find(button);
  if (it == m_checks.end()) return false;
  it->second = checked;
  return true;
}

bool Tab::IsChecked(int button, bool& checked) const {
  const auto it = m_checks.find(button);
  if (it == m_checks.end()) return false;
  checked = it->second;
  return true;
}

bool Tab::OnCommand(int command) {
  const CommandMapping* m = FindCommand(m_toolbarId, command);
  if (!m || m->button == kNoButton) return false;
  // The toggle shows its new state before the controller reads it back.
  if (m->checkable) {
    bool checked = false;
    if (IsChecked(m->button, checked)) SetChecked(m->button, !checked);
  }
  // Without a handler nothing is sent, but the command still counts as taken and a check has
  // already been flipped.
  if (IZNQParametricStudyEventsHandler* h = Handler()) h->OnButton(static_cast<VaristadButton>(m->button));
  return true;
}

void Tab::OnTabSelected() {
  if (IZNQParametricStudyEventsHandler* h = Handler()) h->OnTabActivated(m_tabType);
}

void Tab::SetStudyType(int type) {
  switch (m_toolbarId) {
    case kInputToolbar: {
      if (type > 6 || type < 0) return;  // an unknown type keeps what is shown
      const bool sources = type != modeCharacterization;
      // These three commands are hidden for a characterization study; 7118, 7119 and their
      // separator show for a what-if study alone.
      for (int c : {6518, 6296, 6297}) Show(c, sources);
      for (int c : {7118, 7119, kGroupSeparator}) Show(c, type == modeWhatIf);
      break;
    }
    case kOutputToolbar: {
      const bool external = type == modeExternalOptimizer || type == modeVANTOR;
      // The target and bounds commands come and go together with the separator in front of them;
      // 6419 stays hidden on this page for every type.
      for (int c : {6418, 6446, kGroupSeparator}) Show(c, external);
      Show(6419, false);
      break;
    }
    case kCriteriaToolbar:
      // For other types the page keeps whatever it showed before.
      if (type != modeGoalOptimization) return;
      for (int c : {6418, 6419, kGroupSeparator}) Show(c, true);
      for (int c : {6446, 6339}) Show(c, false);
      break;
    case kScenarioToolbar: {
      // Type 9, say, reads column 0 of the table, whereas the run selector below is decided by the
      // type as given.
      const int t = (type < 0 || type > 6) ? 0 : type;
      for (const auto& v : kScenarioVisibility) Show(v.command, v.shown[t]);
      m_runSelectorShown = type != modeGoalOptimization;
      break;
    }
    default: break;
  }
}

bool Tab::IsCommandShown(int command) const {
  // Only commands that Show was called for have an entry; the rest count as shown.
  const auto it = m_shown.find(command);
  return it == m_shown.end() || it->second;
}

TabSet TabsFor(int studyType, bool criteria, bool output) {
  TabSet s;
  s.output = output;
  // The criteria tab depends on the output tab: criteria without output shows neither.
  s.criteria = output && criteria;
  s.calibration = studyType == modeCalibration;
  s.plots = studyType == modeWhatIf || studyType == modeDesignOfExperiments || studyType == modeVANTOR;
  return s;
}

}  // namespace ParametricStudy
