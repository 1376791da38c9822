// The charts of the optimisation engine's plots tab: every solved design as a point of the
// dependency chart, coloured by its category (Pareto point, feasible, outside a goal bound),
// one curve per design over all parameters and goals, and all points over all quantities. The
// user's four axes of the dependency chart follow their parameter or goal through column
// changes and are kept with the study settings.
#pragma once

#include <array>
#include <memory>

#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_shared_array.h"
#include "study/controller/chart_data.h"
#include "fileio/project_settings.h"

class CScenarioTable;
class CStudySaver;
class CStudyLoader;
class IEntity;

/// One axis of the dependency chart: the parameter or goal it shows, its column among them,
/// and its kind (0 parameter, 1 goal, 2 the design number or unset).
struct AxisSelection {
  boost::shared_ptr<IEntity> entity;
  int index = 0;
  int kind = 2;
};

/// The plots as the panel's plots tab asks for them. Axis choices are one flat list: the goal
/// columns, then the parameter columns, then the design number.
class IZNQParametricStudyVANTORPlots {
 public:
  virtual ~IZNQParametricStudyVANTORPlots() = default;
  /// Axis which (0 to 3; others do nothing) shows choice (a choice off the list: the design
  /// number).
  virtual void SetAxis(int choice, int which) = 0;
  /// The choices of axis 3, 2, 1 and 0, in this order.
  virtual std::array<int, 4> GetAxes() = 0;
  /// [dependency chart, designs chart, points chart]; empty for an empty table, and when a
  /// solved row holds a parameter value that is not a number.
  virtual znq_shared_array<znq_controls::ChartDataPtr> BuildCharts() = 0;
};

/// The plots over one scenario table (not owned).
class CVantorPlots : public IZNQParametricStudyVANTORPlots {
 public:
  explicit CVantorPlots(CScenarioTable& table);
  void SetAxis(int choice, int which) override;
  std::array<int, 4> GetAxes() override;
  znq_shared_array<znq_controls::ChartDataPtr> BuildCharts() override;

  /// The choice list from the table's columns as they are now.
  void UpdateChoices();
  /// Axis 0 on the first parameter, axes 1 to 3 on the first three choices from the first goal.
  void ResetAxes();
  int FirstGoalChoice() const { return m_firstGoalChoice; }
  int FirstParameterChoice() const { return m_firstParameterChoice; }
  int DesignNumberChoice() const { return m_designNumberChoice; }
  int ChoiceCount() const { return m_choiceCount; }
  const AxisSelection& Axis(int which) const { return *AxisRef(which); }

  /// Writes the four axes, each with its entity's saved form, as the child list
  /// "DependencyAxes" of node.
  void SaveDependencyAxes(CStudySaver& saver, CZNQProjectSettings& node) const;
  /// Reads the axes back: nothing changes without "DependencyAxes"; axes 2 and 3 only when the
  /// list holds four entries. A read entity is matched to the table's columns when next asked.
  void LoadDependencyAxes(CStudyLoader& loader, const CZNQProjectSettings& node);

  /// The chart category of a solved row: 0 a point of the Pareto set, 1 a feasible point, 2 a
  /// point outside an enabled goal bound (an unsolved goal value counts as 0); -1 for a row
  /// that is not solved, which no chart shows.
  int PointCategory(int row) const;

 private:
  AxisSelection MakeAxis(int choice) const;
  int ChoiceOf(AxisSelection& axis) const;
  AxisSelection* AxisRef(int which);
  const AxisSelection* AxisRef(int which) const;

  int m_firstGoalChoice = 0;
  int m_firstParameterChoice = 0;
  int m_designNumberChoice = 0;
  int m_choiceCount = 0;
  AxisSelection m_axis3, m_axis2, m_axis1, m_axis0;
  CScenarioTable& m_table;
};
