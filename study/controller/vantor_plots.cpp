// The external engine's dependency-plot axes.
#include "study/controller/vantor_plots.h"

#include <string>

#include "study/controller/study_types.h"
#include "study/run/scenario_table.h"

namespace {
const wchar_t* const kAxisKeys[4] = {L"Axis0", L"Axis1", L"Axis2", L"Axis3"};
}  // namespace

int CVantorPlots::ColumnCount() const { return m_table.GetParameterCount() + m_table.GetGoalCount(); }

long CVantorPlots::SetAxis(int column, int axis) {
  if (axis < 0 || axis > 3 || column < -1 || column >= ColumnCount()) return study_result::kBadArgument;
  m_axes[static_cast<std::size_t>(axis)] = column;
  return study_result::kDone;
}

long CVantorPlots::GetAxes(std::array<int, 4>& axes) {
  axes = m_axes;
  return study_result::kDone;
}

void CVantorPlots::SaveDependencyAxes(CZNQProjectSettings& globals) const {
  CZNQProjectSettings node;
  for (std::size_t i = 0; i < m_axes.size(); ++i) node.SetValue(kAxisKeys[i], m_axes[i]);
  globals.SetChildAt(L"DependencyAxes", node, 0);
}

bool CVantorPlots::LoadDependencyAxes(const CZNQProjectSettings& globals) {
  Reset();
  CZNQProjectSettings node;
  if (!globals.GetChild(L"DependencyAxes", node, 0)) return false;
  std::array<int, 4> axes{-1, -1, -1, -1};
  for (std::size_t i = 0; i < axes.size(); ++i) {
    int column = -1;
    if (!node.GetInt(kAxisKeys[i], column)) return false;
    // A column the loaded table lacks would index past it when the charts are built.
    axes[i] = column >= -1 && column < ColumnCount() ? column : -1;
  }
  m_axes = axes;
  return true;
}

int CVantorPlots::PointCategory(int row) const {
  const auto s = m_table.GetScenario(row);
  if (!s || s->status != kSolved) return -1;
  const int category = s->paretoPoint == -1 ? 1 : 0;
  for (int j = 0; j < m_table.GetGoalCount() && j < static_cast<int>(s->GoalCount()); ++j) {
    const auto goal = m_table.GetGoal(j);
    const auto value = s->GetGoalValue(j);
    const double v = value && value->state != 0 ? value->value : 0.0;
    if ((goal->upperBoundOn && v > goal->upperBound) || (goal->lowerBoundOn && v < goal->lowerBound))
      return 2;
  }
  return category;
}
