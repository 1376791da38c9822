// The goal-plot and XY-plot vocabulary shared by the results panels and the compare panel: one
// table of abscissa kinds and one of plotted value kinds for goal plots, one of abscissa kinds
// for XY plots, each kind with its menu command and the string id of its text.
#pragma once

#include <array>

namespace results_panel {

struct PlotIdRow {
  int kind;
  int command;
  int textId;
};

/// Goal plots: abscissa kinds 0 CPU time, 1 iterations, 2 physical time, 3 travels.
inline constexpr std::array<PlotIdRow, 4> kGoalAbscissae{{{0, 16016, 10018}, {1, 16017, 10019},
                                                         {2, 16018, 10020}, {3, 16019, 10021}}};
/// Goal plots: value kinds 0 goal values, 1 averages, 2 minima, 3 maxima, 4 progress, 5 delta,
/// 6 criterion (the commands run downward from 16069, the texts skip 16035).
inline constexpr std::array<PlotIdRow, 7> kGoalValueKinds{{{0, 16069, 127},
                                                          {1, 16068, 16031},
                                                          {2, 16067, 16032},
                                                          {3, 16066, 16033},
                                                          {4, 16065, 16034},
                                                          {5, 16064, 16036},
                                                          {6, 16063, 16037}}};
/// XY plots: abscissa kinds 4 model X, 5 model Y, 6 model Z, 7 curve length (the fallback).
inline constexpr std::array<PlotIdRow, 4> kXYAbscissae{{{4, 16081, 10032}, {5, 16082, 10033},
                                                       {6, 16083, 10034}, {7, 16080, 10031}}};

/// The command of a goal plot's abscissa kind; -1 for another kind.
int AbscissaTypeToCommandId(int kind);
/// The abscissa kind of a command; -1 for another command.
int CommandIdToAbscissaType(int command);
/// The string id of an abscissa kind's text; -1 for another kind.
int GetAbscissaTypeNameId(int kind);
/// The command of a value kind; -1 for another kind.
int GoalPlotModeToCommandId(int kind);
/// The value kind of a command; -1 for another command.
int CommandIdToGoalPlotMode(int command);
/// The string id of a value kind's text; -1 for another kind.
int GetGoalPlotModeNameId(int kind);

/// The command of an XY plot's abscissa kind; 16080 (curve length) for any other kind.
int GetXYPlotAxisCommandId(int kind);
/// The abscissa kind of a command; 7 (curve length) for any other command.
int GetXYPlotAxisKind(int command);
/// The string id of an XY abscissa kind's text; -1 for a kind outside 4..7.
int GetXYPlotAxisTextId(int kind);

}  // namespace results_panel
