// The dependency plots of the external optimisation engine's study mode: which scenario-table
// column each of the four plot axes shows, and those axes kept in the study settings tree.
#pragma once

#include <array>

#include "study/fileio/project_settings.h"

class CScenarioTable;

/// The plots as the panel's plots tab asks for them. Results: 0 done, 11 a bad argument.
class IZNQParametricStudyVANTORPlots {
 public:
  virtual ~IZNQParametricStudyVANTORPlots() = default;
  /// Shows a column (parameter columns first, then goal columns; -1 none) on axis 0 to 3.
  virtual long SetAxis(int column, int axis) = 0;
  /// The column of each axis (-1 none).
  virtual long GetAxes(std::array<int, 4>& axes) = 0;
};

/// The plots over one scenario table.
class CVantorPlots : public IZNQParametricStudyVANTORPlots {
 public:
  explicit CVantorPlots(const CScenarioTable& table) : m_table(table) {}
  long SetAxis(int column, int axis) override;
  long GetAxes(std::array<int, 4>& axes) override;
  /// Every axis shows nothing.
  void Reset() { m_axes = {-1, -1, -1, -1}; }

  /// Writes the axes as the "DependencyAxes" child of globals.
  void SaveDependencyAxes(CZNQProjectSettings& globals) const;
  /// Reads the axes from the "DependencyAxes" child of globals. An axis whose column the table
  /// does not have shows nothing; false (axes reset) when the node is absent or damaged.
  bool LoadDependencyAxes(const CZNQProjectSettings& globals);
  /// The chart category of a row from the Pareto marks of the engine's run: 0 a point of the
  /// Pareto set, 1 a feasible point, 2 a point outside an enabled goal bound (an unsolved goal
  /// value counts as 0); -1 for a row that is not solved, which no chart shows.
  int PointCategory(int row) const;

 private:
  int ColumnCount() const;
  const CScenarioTable& m_table;
  std::array<int, 4> m_axes{-1, -1, -1, -1};
};
