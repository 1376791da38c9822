#include "study/controller/study_definition.h"

CDefinitionViewsAdapter::CDefinitionViewsAdapter(std::function<IZNQParametricStudyUI*()> ui)
    : m_ui(std::move(ui)) {}

bool CDefinitionViewsAdapter::GetUI() { return m_ui && m_ui() != nullptr; }

study_run::IZNQParametricStudyParamList* CDefinitionViewsAdapter::GetParamList() {
  IZNQParametricStudyUI* ui = m_ui ? m_ui() : nullptr;
  m_params.target = ui ? ui->GetParamList() : nullptr;
  return m_params.target ? &m_params : nullptr;
}

study_run::IZNQParametricStudyGoalList* CDefinitionViewsAdapter::GetGoalList() {
  IZNQParametricStudyUI* ui = m_ui ? m_ui() : nullptr;
  m_goals.target = ui ? ui->GetGoalList() : nullptr;
  return m_goals.target ? &m_goals : nullptr;
}

study_run::IZNQParametricStudyGoalList* CDefinitionViewsAdapter::GetCriteriaList() {
  IZNQParametricStudyUI* ui = m_ui ? m_ui() : nullptr;
  m_criteria.target = ui ? ui->GetCriteriaList() : nullptr;
  return m_criteria.target ? &m_criteria : nullptr;
}

int CDefinitionViewsAdapter::ParamList::AddParameter(const VaristadParameterRow& row) {
  return static_cast<int>(target->AddParameter(row));
}
int CDefinitionViewsAdapter::ParamList::SetParameter(int index, const VaristadParameterRow& row) {
  return static_cast<int>(target->SetParameter(index, row));
}
int CDefinitionViewsAdapter::ParamList::SelectParameters(const znq_shared_array<int>& rows) {
  return static_cast<int>(target->SelectParameters(rows));
}
int CDefinitionViewsAdapter::ParamList::RemoveParameter(int index) {
  return static_cast<int>(target->RemoveParameter(index));
}
int CDefinitionViewsAdapter::ParamList::RemoveAllParameters() {
  return static_cast<int>(target->RemoveAllParameters());
}

int CDefinitionViewsAdapter::GoalList::AddGoal(const VaristadCriteriaRow& row) {
  return static_cast<int>(target->AddGoal(row));
}
int CDefinitionViewsAdapter::GoalList::SetGoal(int index, const VaristadCriteriaRow& row) {
  return static_cast<int>(target->SetGoal(index, row));
}
int CDefinitionViewsAdapter::GoalList::SelectGoals(const znq_shared_array<int>& rows) {
  return static_cast<int>(target->SelectGoals(rows));
}
int CDefinitionViewsAdapter::GoalList::RemoveGoal(int index) {
  return static_cast<int>(target->RemoveGoal(index));
}
int CDefinitionViewsAdapter::GoalList::RemoveAllGoals() {
  return static_cast<int>(target->RemoveAllGoals());
}
int CDefinitionViewsAdapter::GoalList::AddSummaryItem(const CZNQString& name, const CZNQString& tag) {
  return static_cast<int>(target->AddSummaryItem({name, tag}));
}
int CDefinitionViewsAdapter::GoalList::SelectSummaryItems(const znq_shared_array<int>& rows) {
  return static_cast<int>(target->SelectSummaryItems(rows));
}
int CDefinitionViewsAdapter::GoalList::RemoveSummaryItem(int index) {
  return static_cast<int>(target->RemoveSummaryItem(index));
}
int CDefinitionViewsAdapter::GoalList::RemoveAllSummaryItems() {
  return static_cast<int>(target->RemoveAllSummaryItems());
}
