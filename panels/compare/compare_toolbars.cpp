/*
 * Works out toolbar contents from plain view states, without touching a window. The goals and
 * scene functions start with nothing hidden and add the commands that do not suit the state, so a
 * command they do not mention stays visible. Label lookups give 0 where there is no name.
 */
#include "panels/compare/compare_toolbars.h"

#include <algorithm>

#include "panels/compare/compare_kinds.h"
#include "panels/results/plot_ids.h"

namespace compare_panel {

int GetAbscissaTypeName(int abscissa) { return std::max(results_panel::GetAbscissaTypeNameId(abscissa), 0); }

GoalPlotToolbar GoalPlotToolbarState(GoalPlotView v, bool historyAvailable, bool embedded) {
  if (!historyAvailable) {
    // The view is a by-value copy, so the caller's state survives this reset; the abscissa is kept
    // and still decides its label below.
    v.plotMode = v.valueKind = v.viewMode = 0;
    v.designPoint.clear();
  }
  GoalPlotToolbar t;
  const bool lines = v.plotMode == 1, summary = v.plotMode == 0;
  if (!summary) t.hidden.insert(16091);
  if (!lines) t.hidden.insert(16092);
  // Commands 16016..16019 stand for abscissas 0..3: a lines chart with abscissa 2 hides 16016,
  // 16017 and 16019, while the summary hides all four.
  for (int a = 0; a <= 3; ++a)
    if (!(lines && v.abscissa == a)) t.hidden.insert(16016 + a);
  for (int command = 16063; command <= 16069; ++command)
    if (command != GoalPlotModeToCommandId(v.valueKind)) t.hidden.insert(command);
  t.abscissaCommand = AbscissaTypeToCommandId(v.abscissa);
  t.abscissaLabel = GetAbscissaTypeName(v.abscissa);
  t.valueCommand = GoalPlotModeToCommandId(v.valueKind);
  t.valueLabel = GetGoalPlotModeNameId(v.valueKind);
  if (!(v.viewMode == 0 && summary))
    for (int command : {16095, 16097, 16012}) t.hidden.insert(command);
  if (!(v.viewMode == 1 && summary))
    for (int command : {16096, 16359, 16360}) t.hidden.insert(command);
  // Command 16110 is handled for an embedded panel only; standalone it is neither hidden nor
  // labelled here.
  if (embedded) {
    if (!(v.viewMode == 1 && summary)) t.hidden.insert(16110);
    t.designPointLabel = v.designPoint;
  }
  return t;
}

std::set<int> SceneToolbarHidden(const SceneView& v) {
  std::set<int> hidden;
  const bool pictures = v.viewMode == 0, table = v.viewMode == 1;
  const auto hideUnless = [&hidden](bool shown, std::initializer_list<int> commands) {
    if (!shown) hidden.insert(commands);
  };
  hideUnless(pictures, {16101, 16111, 16059});
  hideUnless(pictures && v.hasColorBar, {51396});
  hideUnless(pictures && v.hasImageModes, {51395});
  hideUnless(pictures && v.hasView, {51397});
  hideUnless(table, {16102, 16095, 16097, 16012, 16096, 15082});
  hideUnless(pictures && (v.imageMode == 0 || v.imageMode == 1), {16376});
  // Exactly one of 16103 and 16104 shows in the table view, while a globalMinMax other than 0 or 1
  // hides both.
  hideUnless(table && v.globalMinMax == 0, {16104});
  hideUnless(table && v.globalMinMax == 1, {16103});
  return hidden;
}

int SceneImageModeName(int mode) {
  static const int names[] = {51398, 51394, 129, 51562, 51563};
  return mode >= 0 && mode <= 4 ? names[mode] : 0;
}

std::vector<SceneImageModeItem> SceneImageModeMenu(int current, bool support) {
  std::vector<SceneImageModeItem> items;
  // The command id follows the mode and not the menu position: with support, mode 4 stands fourth
  // and has command 51400.
  for (const int mode : {0, 1, 2, 4, 3}) {
    if (mode == 2 && !support) continue;
    items.push_back({mode, 51396 + mode, SceneImageModeName(mode), mode == current});
  }
  return items;
}

}  // namespace compare_panel
