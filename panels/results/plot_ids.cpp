/*
 * Translates between a plot kind, its menu command and its text id by searching the shared tables.
 * Goal-plot lookups answer -1 on a miss, while the XY command and kind lookups fall back to curve
 * length.
 */
#include "panels/results/plot_ids.h"

namespace results_panel {
namespace {

// The length is a template parameter because the tables hold four or seven rows. The pointer
// refers into a constant table and stays valid.
template <std::size_t N>
const PlotIdRow* ByKind(const std::array<PlotIdRow, N>& table, int kind) {
  for (const auto& row : table)
    if (row.kind == kind) return &row;
  return nullptr;
}

template <std::size_t N>
const PlotIdRow* ByCommand(const std::array<PlotIdRow, N>& table, int command) {
  for (const auto& row : table)
    if (row.command == command) return &row;
  return nullptr;
}

}  // namespace

// Kind 2 gives 16018, and CommandIdToAbscissaType turns 16018 back into 2. Kind 0 is valid, so
// callers must test for -1, not zero.
int AbscissaTypeToCommandId(int kind) {
  const auto* row = ByKind(kGoalAbscissae, kind);
  return row ? row->command : -1;
}
int CommandIdToAbscissaType(int command) {
  const auto* row = ByCommand(kGoalAbscissae, command);
  return row ? row->kind : -1;
}
int GetAbscissaTypeNameId(int kind) {
  const auto* row = ByKind(kGoalAbscissae, kind);
  return row ? row->textId : -1;
}
int GoalPlotModeToCommandId(int kind) {
  const auto* row = ByKind(kGoalValueKinds, kind);
  return row ? row->command : -1;
}
int CommandIdToGoalPlotMode(int command) {
  const auto* row = ByCommand(kGoalValueKinds, command);
  return row ? row->kind : -1;
}
int GetGoalPlotModeNameId(int kind) {
  const auto* row = ByKind(kGoalValueKinds, kind);
  return row ? row->textId : -1;
}

int GetXYPlotAxisCommandId(int kind) {
  const auto* row = ByKind(kXYAbscissae, kind);
  return row ? row->command : 16080;
}
// 16082 gives kind 5; a goal-plot command such as 16018 gives 7.
int GetXYPlotAxisKind(int command) {
  const auto* row = ByCommand(kXYAbscissae, command);
  return row ? row->kind : 7;
}
int GetXYPlotAxisTextId(int kind) {
  const auto* row = ByKind(kXYAbscissae, kind);
  return row ? row->textId : -1;
}

}  // namespace results_panel
