// A study's definition: its parameters (groups and their members in list order), goals,
// result-summary items and the target goal of goal optimisation. Every change is offered to
// the panel's list first and made only when the list accepts it; without a panel the change
// is made directly, so a study can be built and loaded before a panel attaches.
#pragma once

#include <functional>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "study/controller/study_interfaces.h"
#include "study/model/complex_parameter.h"
#include "study/model/goal.h"
#include "study/model/group.h"
#include "study/model/parameter.h"

class CStudyDefinition {
 public:
  /// The panel is found through ui (may answer null).
  explicit CStudyDefinition(std::function<IZNQParametricStudyUI*()> ui) : m_ui(std::move(ui)) {}

  /// Each adds the item after its list accepted the row; false when refused.
  bool AddParameter(const boost::shared_ptr<CParameter>& parameter);
  bool AddGoal(const boost::shared_ptr<CGoal>& goal);
  bool AddSummaryItem(const boost::shared_ptr<CResultSummaryItem>& item);
  /// The target goal of goal optimisation; the criteria list must accept its row.
  bool AddCriterion(const boost::shared_ptr<CGoal>& goal);

  /// Each removes the item only after its list accepted the removal; false otherwise. Removing
  /// a group's member takes it out of the group; removing a group frees its members.
  bool RemoveParameter(int index);
  bool RemoveGoal(int index);
  bool RemoveSummaryItem(int index);
  void ClearTargetGoal();
  /// Every parameter, goal and summary item; each list only when its view list agrees.
  void Clear();

  boost::shared_ptr<CParameter> GetParameter(int index) const;
  boost::shared_ptr<CGoal> GetGoal(int index) const;
  boost::shared_ptr<CResultSummaryItem> GetSummaryItem(int index) const;
  boost::shared_ptr<CGoal> GetTargetGoal() const { return m_target; }
  int GetParameterCount() const { return static_cast<int>(m_parameters.size()); }
  int GetGoalCount() const { return static_cast<int>(m_goals.size()); }
  int GetSummaryCount() const { return static_cast<int>(m_summaries.size()); }
  const std::vector<boost::shared_ptr<CParameter>>& Parameters() const { return m_parameters; }
  const std::vector<boost::shared_ptr<CGoal>>& Goals() const { return m_goals; }
  const std::vector<boost::shared_ptr<CResultSummaryItem>>& SummaryItems() const { return m_summaries; }

  /// The index of an equal parameter (CParameter::IsEqual); -1 when none.
  int FindParameter(const CParameter& parameter) const;
  /// The index of the goal with the same identity text; -1 when none.
  int FindGoal(const CGoal& goal) const;
  /// The group that holds member; empty when none.
  boost::shared_ptr<CComplexParameter> FindOwnerGroup(const boost::shared_ptr<CParameter>& member) const;
  /// Moves a single parameter into group (the group's member list and the parameter's row).
  void MoveIntoGroup(const boost::shared_ptr<CComplexParameter>& group,
                     const boost::shared_ptr<CParameter>& p);
  /// Dissolves a selected group, or a member's group of fewer than three members; a member of a
  /// larger group leaves it.
  void SeparateParameter(const boost::shared_ptr<CParameter>& parameter);
  /// The panel's parameter list gets one row per parameter, in order.
  void RefreshParameterList();
  /// The panel's row of one parameter, or one goal, is sent again (a check changed its state).
  void ResendParameterRow(int index);
  void ResendGoalRow(int index);

 private:
  IZNQParametricStudyUI* UI() const { return m_ui ? m_ui() : nullptr; }
  void Dissolve(const boost::shared_ptr<CComplexParameter>& group);

  std::function<IZNQParametricStudyUI*()> m_ui;
  std::vector<boost::shared_ptr<CParameter>> m_parameters;
  std::vector<boost::shared_ptr<CGoal>> m_goals;
  std::vector<boost::shared_ptr<CResultSummaryItem>> m_summaries;
  boost::shared_ptr<CGoal> m_target;
};
