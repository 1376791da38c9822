/*
 * Maps the integer feature kinds 1..20 to a tab class, a picture name and a group title, and plot
 * axis codes to chart axes, commands and name strings. The lookups keep no state, and those by
 * kind have a fallback for an unknown value. The command and goal name mappings go to the results
 * panels' functions, so both panels share one numbering.
 */
#include "panels/compare/compare_kinds.h"

#include <algorithm>

#include "panels/results/plot_ids.h"

namespace compare_panel {

// Many kinds share a class (2 to 7, 14 and 18 to 20 all give kScenes), so a kind cannot be
// recovered from its class.
TabClass TabClassOfKind(int kind) {
  switch (kind) {
    case 1: return TabClass::kInputData;
    case 2: case 3: case 4: case 5: case 6: case 7: case 14: case 18: case 19: case 20: return TabClass::kScenes;
    case 8: return TabClass::kPointParameters;
    case 9: case 10: return TabClass::kSurfaceParameters;
    case 11: return TabClass::kXYPlot;
    case 12: case 13: return TabClass::kGoals;
    case 15: return TabClass::kNoisePrediction;
    case 16: return TabClass::kResultsExport;
    case 17: return TabClass::kSummary;
    default: return TabClass::kNone;
  }
}

std::wstring GetFeatureKindBitmapName(int kind) {
  // Entry kind - 1 belongs to the kind, so the order is fixed; kind 18 reuses the picture of kind
  // 2.
  static const wchar_t* const names[] = {
      L"IDB_DB_PRE", L"IDB_DB_SCENE", L"IDB_DB_CUTPLOT", L"IDB_DB_SURFPLOT", L"IDB_DB_ISOSURF",
      L"IDB_DB_FLOWPATH", L"IDB_DB_PS_INJECTION", L"IDB_DB_POINTPARAM", L"IDB_DB_SURFRES", L"IDB_DB_VOLRES",
      L"IDB_DB_XY", L"IDB_DB_GOALPOST", L"IDB_DB_GOAL", L"IDB_DB_MESHPOST", L"IDB_DB_NOISE_PREDICTION",
      L"IDB_DB_RESULTS_EXPORT", L"IDB_DB_SUMMARY", L"IDB_DB_SCENE", L"IDB_DB_ADVANCED_PCB", L"IDB_DB_RAYPLOT"};
  return kind >= 1 && kind <= 20 ? names[kind - 1] : L"";
}

int GroupTitleOfKind(int kind) {
  static const int titles[] = {15099, 12404, 15040, 15041, 15046, 15042, 15049, 15045, 15043, 15044,
                               15048, 15047, 15040, 16601, 23002, 17201, 2187,  16935, 47615, 16621};
  // An unknown kind gets 15040, the title that kinds 3 and 13 also carry.
  return kind >= 1 && kind <= 20 ? titles[kind - 1] : 15040;
}

// The flag matters for kind 7 alone, giving {1, 1} or {0, 0}; {0, 0} is a real axis, so test for
// -1 to find "no axis".
ChartAxis XYPlotChartAxis(int abscissaKind, bool curveLengthFlag) {
  const int f = curveLengthFlag ? 1 : 0;
  switch (abscissaKind) {
    case 4: return {2, 0};
    case 5: return {3, 0};
    case 6: return {4, 0};
    case 7: return {f, f};
    case 10: return {11, 0};
    default: return {-1, -1};
  }
}

// The maps are the results panels' one table; the compare panel counts 0 as "no text".
int GetXYPlotAxisCommandId(int abscissaKind) { return results_panel::GetXYPlotAxisCommandId(abscissaKind); }

int XYPlotAxisOfCommand(int command) { return results_panel::GetXYPlotAxisKind(command); }

int AbscissaTypeToCommandId(int abscissa) { return results_panel::AbscissaTypeToCommandId(abscissa); }

int GoalPlotModeToCommandId(int valueKind) { return results_panel::GoalPlotModeToCommandId(valueKind); }

int GetGoalPlotModeNameId(int valueKind) { return std::max(results_panel::GetGoalPlotModeNameId(valueKind), 0); }

}  // namespace compare_panel
