// What a study varies and observes, as the panel's input, output and criteria tabs show it:
// the parameters (a group directly followed by its members), the goals, the result-summary
// items and the one criterion goal. Every change is offered to the tab's list view first, made
// only when the view answers 0, and announced through the signals afterwards.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/base/signals_fwd.h"
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "study/model/complex_parameter.h"
#include "study/model/goal.h"
#include "study/model/group.h"
#include "study/model/parameter.h"
#include "study/model/refresh.h"

namespace study_run {

/// The input tab's parameter list: 0 accepts, any other value refuses.
class IZNQParametricStudyParamList {
 public:
  virtual ~IZNQParametricStudyParamList() = default;
  virtual int AddParameter(const VaristadParameterRow& row) = 0;
  virtual int SetParameter(int index, const VaristadParameterRow& row) = 0;
  virtual int SelectParameters(const znq_shared_array<int>& rows) = 0;
  virtual int RemoveParameter(int index) = 0;
  virtual int RemoveAllParameters() = 0;
};

/// The output tab's goal list and the criteria tab's list (one interface): goal rows, then
/// summary rows. 0 accepts, any other value refuses.
class IZNQParametricStudyGoalList {
 public:
  virtual ~IZNQParametricStudyGoalList() = default;
  virtual int AddGoal(const VaristadCriteriaRow& row) = 0;
  virtual int SetGoal(int index, const VaristadCriteriaRow& row) = 0;
  virtual int SelectGoals(const znq_shared_array<int>& rows) = 0;
  virtual int RemoveGoal(int index) = 0;
  virtual int RemoveAllGoals() = 0;
  virtual int AddSummaryItem(const CZNQString& name, const CZNQString& tag) = 0;
  virtual int SelectSummaryItems(const znq_shared_array<int>& rows) = 0;
  virtual int RemoveSummaryItem(int index) = 0;
  virtual int RemoveAllSummaryItems() = 0;
};

/// The attached panel's three lists; a panel is attached while GetUI answers true.
class IDefinitionViews {
 public:
  virtual ~IDefinitionViews() = default;
  /// True while a panel is attached; the list getters may still answer null.
  virtual bool GetUI() = 0;
  virtual IZNQParametricStudyParamList* GetParamList() = 0;
  virtual IZNQParametricStudyGoalList* GetGoalList() = 0;
  virtual IZNQParametricStudyGoalList* GetCriteriaList() = 0;
};

/// The study definition. Without an attached panel, changes do nothing and emit nothing; a
/// refusal leaves everything as it was and emits nothing.
class CStudyDefinition {
 public:
  using Slot = std::function<void()>;

  explicit CStudyDefinition(IDefinitionViews* uiProvider);
  ~CStudyDefinition();
  CStudyDefinition(const CStudyDefinition&) = delete;
  CStudyDefinition& operator=(const CStudyDefinition&) = delete;

  /// Each connects the slot at the back of its signal.
  boost::signals2::connection ConnectChanged(const Slot& slot);
  boost::signals2::connection ConnectRowsUpdated(const Slot& slot);
  boost::signals2::connection ConnectOutputsAdded(const Slot& slot);
  boost::signals2::connection ConnectOutputsRemoved(const Slot& slot);

  /// The entry; empty for an index outside the list.
  boost::shared_ptr<CParameter> GetParameter(int index) const;
  boost::shared_ptr<CGoal> GetGoal(int index) const;
  boost::shared_ptr<CResultSummaryItem> GetSummaryItem(int index) const;
  boost::shared_ptr<CGoal> GetTargetGoal() const { return m_criterionGoal; }
  int GetParameterCount() const { return static_cast<int>(m_parameters.size()); }
  int GetGoalCount() const { return static_cast<int>(m_goals.size()); }
  int GetSummaryCount() const { return static_cast<int>(m_summaryItems.size()); }
  const std::vector<boost::shared_ptr<CParameter>>& Parameters() const { return m_parameters; }
  const std::vector<boost::shared_ptr<CGoal>>& Goals() const { return m_goals; }
  const std::vector<boost::shared_ptr<CResultSummaryItem>>& SummaryItems() const { return m_summaryItems; }
  /// The first position of a parameter equal to p (CParameter::IsEqual); false for an empty p.
  bool FindParameter(const boost::shared_ptr<CParameter>& p, unsigned& index) const;
  /// The first position of a goal with the same identity; false for an empty g.
  bool FindGoal(const boost::shared_ptr<CGoal>& g, unsigned& index) const;
  /// The group whose member p is, from the list's shape; empty when p is not a member.
  boost::shared_ptr<CComplexParameter> FindOwnerGroup(const boost::shared_ptr<CParameter>& p) const;
  /// Parameters whose variation kind is not constant (groups and materials count).
  int CountVariedParameters() const;

  // The parameter list.
  void AddParameter(const boost::shared_ptr<CParameter>& p);
  /// Removing a group takes its members with it; removing a member ungroups it first. Goals whose
  /// target depends on the removed parameter fall back to their constant.
  void RemoveParameter(int index);
  /// False when p or the group is not in the list, or p is the group.
  bool AddParameterToGroup(const boost::shared_ptr<CParameter>& p,
                           const boost::shared_ptr<CParameter>& group);
  /// Dissolves the group (p itself, or p's group when it would keep fewer than two members), or
  /// takes p out of a larger group to the end of the list. False when p belongs to no group.
  bool UngroupParameter(const boost::shared_ptr<CParameter>& p);
  /// Sends every row again (answers not looked at), then Changed.
  void RefreshParameterList();
  /// Sends the row again (and its group's row for a member); RowsUpdated per row sent.
  void UpdateParameterRow(int index);
  /// Marks the parameter equal to p and clears every other mark; rows sent only where the mark
  /// changed or was set. An empty p clears all marks.
  void MarkParameter(const boost::shared_ptr<CParameter>& p);
  /// Parameters of these features (identity texts) do not check real-value limits.
  /// Parameters of the features with these identities or names check no real-value limits.
  void SetLimitFreeFeatures(const std::vector<CZNQString>& identities);
  void ClearLimitFreeFeatures();

  // The output lists and the criterion.
  void AddGoal(const boost::shared_ptr<CGoal>& g);
  void RemoveGoal(int index);
  /// Empties the goals on acceptance; Changed and OutputsRemoved whatever the view answered.
  void ClearGoals();
  void UpdateGoalRow(int index);
  void AddSummaryItem(const boost::shared_ptr<CResultSummaryItem>& item);
  void RemoveSummaryItem(int index);
  void AddCriterion(const boost::shared_ptr<CGoal>& g);
  /// Drops the criterion goal, then asks the criteria list to remove its row.
  void RemoveCriterion();
  void UpdateCriterionRow();
  /// Each list emptied where its view accepts; Changed once.
  void ClearAll();

  // Bringing the lists up to date with the project; rows of the items dealt with are sent again.
  void RefreshStudyParameters(boost::shared_ptr<CMaterialGroup>& database,
                              const refresh::ImportMaterials& import);
  void UpdateHostParameters(const refresh::ParameterList& host, refresh::Missing& missing);
  void UpdateStudyGoals(const std::vector<refresh::HostGoal>& host, refresh::Missing& missing);
  void UpdateModelParameters(const refresh::ModelValueQuery& query, refresh::Missing& missing);
  void UpdateDesignTableParameters(const refresh::DesignTableQuery& query, refresh::Missing& missing);

 private:
  IZNQParametricStudyParamList* ParamList() const;
  IZNQParametricStudyGoalList* GoalList() const;
  IZNQParametricStudyGoalList* CriteriaList() const;
  bool HasUI() const { return m_ui && m_ui->GetUI(); }
  void ApplyLimitFreedom(const boost::shared_ptr<CParameter>& p) const;
  int IndexOfObject(const boost::shared_ptr<CParameter>& p) const;

  std::vector<boost::shared_ptr<CParameter>> m_parameters;
  std::vector<boost::shared_ptr<CGoal>> m_goals;
  std::vector<boost::shared_ptr<CResultSummaryItem>> m_summaryItems;
  boost::shared_ptr<CGoal> m_criterionGoal;
  // Defined where they fire, so that the files that include the definition do not load the
  // signals library.
  struct Signals;
  std::unique_ptr<Signals> m_signals;
  IDefinitionViews* m_ui;
  std::vector<CZNQString> m_limitFreeFeatures;
};

}  // namespace study_run
