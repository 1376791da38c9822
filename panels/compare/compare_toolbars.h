// What the toolbars of the goals and scene tabs show for the state of their comparison: the
// commands hidden, the labels of the abscissa and value buttons, and the scene's image-mode
// menu.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace compare_panel {

/// The goal plot's view as its toolbar reads it.
struct GoalPlotView {
  int plotMode = 0;     // 0 summary table, 1 lines chart
  int abscissa = 0;     // 0 CPU time, 1 iterations, 2 physical time, 3 travels
  int valueKind = 0;    // 0..6
  int viewMode = 0;     // summary table: 0 table, 1 column chart
  std::wstring designPoint;  // the design-point parameter's label; empty for none
};

/// The toolbar of a goals tab: hidden commands and button labels (string ids, or a text).
struct GoalPlotToolbar {
  std::set<int> hidden;
  int abscissaCommand = -1, abscissaLabel = 0;
  int valueCommand = -1, valueLabel = 0;
  std::wstring designPointLabel;  // embedded: the label of 16110 (empty: string 6459)
};

/// Without calculation history the goal plot counts as the summary table of values.
GoalPlotToolbar GoalPlotToolbarState(GoalPlotView view, bool historyAvailable, bool embedded);
/// The name string of an abscissa kind (0..3); 0 for another.
int GetAbscissaTypeName(int abscissa);

/// The scene's state as its toolbar reads it.
struct SceneView {
  int viewMode = 0;      // 0 pictures, 1 min/max table
  int globalMinMax = 0;  // 0 per plot, 1 global
  int imageMode = 0;
  bool hasColorBar = false, hasImageModes = false, hasView = false;
};
/// The scene toolbar's hidden commands.
std::set<int> SceneToolbarHidden(const SceneView& v);

/// One item of the image-mode menu.
struct SceneImageModeItem {
  int mode, command, nameId;
  bool checked;
  bool operator==(const SceneImageModeItem&) const = default;
};
/// The image modes in menu order 0, 1, 2, 4, 3; mode 2 only with `support` (the support
/// variable set).
std::vector<SceneImageModeItem> SceneImageModeMenu(int current, bool support);
/// The name string of an image mode; 0 for another value.
int SceneImageModeName(int mode);

}  // namespace compare_panel
