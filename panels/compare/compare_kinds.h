// The compared feature kinds as the compare panel sees them: which tab class shows a kind, its
// picture, where its tabs stand in the strip, and the axis tables of the chart tabs.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace compare_panel {

/// The tab classes of the compared features.
enum class TabClass { kNone, kInputData, kScenes, kPointParameters, kSurfaceParameters, kXYPlot, kGoals,
                      kNoisePrediction, kResultsExport, kSummary };

/// The kinds in the order their tabs appear.
inline constexpr std::array<int, 20> kTabOrder{19, 17, 1, 13, 2, 18, 14, 3, 4, 5, 6, 20, 7, 8, 9, 10, 11, 12, 15, 16};
/// The kinds in the order the definition list shows them (input data and goals apart).
inline constexpr std::array<int, 18> kListOrder{19, 17, 2, 18, 14, 3, 4, 5, 6, 20, 7, 8, 9, 10, 11, 12, 15, 16};

inline constexpr int kGoalsKind = 13;
inline constexpr int kGoalPlotKind = 12;
inline constexpr int kXYPlotKind = 11;
inline constexpr int kInjectionKind = 7;
inline constexpr int kSceneKind = 2;

TabClass TabClassOfKind(int kind);
/// The picture of a kind; empty outside 1..20.
std::wstring GetFeatureKindBitmapName(int kind);
/// The string id of a kind's group title in the definition list.
int GroupTitleOfKind(int kind);

/// The chart view's abscissa code and flag for an XY plot's abscissa kind; (-1, -1) for a kind
/// the chart has no axis for.
struct ChartAxis {
  int code, flag;
  bool operator==(const ChartAxis&) const = default;
};
ChartAxis XYPlotChartAxis(int abscissaKind, bool curveLengthFlag);

/// How the chart view draws a tab's charts, where the tab says so: lines or bars (none: as the
/// data suit), whether a series' points make one curve, the view's title (a string id, 0 for
/// none) and the abscissa's title (a string id, or a text; neither: the tab's axis).
struct ChartLook {
  std::optional<bool> lines;
  bool joined = true;
  int titleId = 0;
  int abscissaId = 0;
  std::wstring abscissa;
  bool operator==(const ChartLook&) const = default;
};
int GetXYPlotAxisCommandId(int abscissaKind);
int XYPlotAxisOfCommand(int command);

/// The goal plot's abscissa kind and value kind as toolbar commands; -1 for none.
int AbscissaTypeToCommandId(int abscissa);
int GoalPlotModeToCommandId(int valueKind);
/// The name string of a value kind (kinds 0..6); 0 for any other.
int GetGoalPlotModeNameId(int valueKind);

}  // namespace compare_panel
