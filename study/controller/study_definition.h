// The panel's input, output and criteria lists as the run module's study definition reaches
// them. The definition itself is the run module's: it offers every change to these lists,
// changes only on 0 and then signals. With no panel attached there are no lists, so the
// definition changes nothing (a study is built and loaded on an attached view, the windowless
// one included).
#pragma once

#include <functional>

#include "study/controller/study_interfaces.h"
#include "study/run/study_definition.h"

/// Forwards the definition's list operations to the attached panel's lists with their answers.
class CDefinitionViewsAdapter : public study_run::IDefinitionViews {
 public:
  /// The panel is found through ui for every operation (may answer null).
  explicit CDefinitionViewsAdapter(std::function<IZNQParametricStudyUI*()> ui);
  CDefinitionViewsAdapter(const CDefinitionViewsAdapter&) = delete;
  CDefinitionViewsAdapter& operator=(const CDefinitionViewsAdapter&) = delete;

  bool GetUI() override;
  /// Null when no panel is attached or the panel has no such list.
  study_run::IZNQParametricStudyParamList* GetParamList() override;
  study_run::IZNQParametricStudyGoalList* GetGoalList() override;
  study_run::IZNQParametricStudyGoalList* GetCriteriaList() override;

 private:
  class ParamList : public study_run::IZNQParametricStudyParamList {
   public:
    ::IZNQParametricStudyParamList* target = nullptr;
    int AddParameter(const VaristadParameterRow& row) override;
    int SetParameter(int index, const VaristadParameterRow& row) override;
    int SelectParameters(const znq_shared_array<int>& rows) override;
    int RemoveParameter(int index) override;
    int RemoveAllParameters() override;
  };
  class GoalList : public study_run::IZNQParametricStudyGoalList {
   public:
    ::IZNQParametricStudyGoalList* target = nullptr;
    int AddGoal(const VaristadCriteriaRow& row) override;
    int SetGoal(int index, const VaristadCriteriaRow& row) override;
    int SelectGoals(const znq_shared_array<int>& rows) override;
    int RemoveGoal(int index) override;
    int RemoveAllGoals() override;
    int AddSummaryItem(const CZNQString& name, const CZNQString& tag) override;
    int SelectSummaryItems(const znq_shared_array<int>& rows) override;
    int RemoveSummaryItem(int index) override;
    int RemoveAllSummaryItems() override;
  };

  std::function<IZNQParametricStudyUI*()> m_ui;
  ParamList m_params;
  GoalList m_goals, m_criteria;
};
