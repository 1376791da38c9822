#include "study/controller/study_definition.h"

#include <algorithm>

namespace {

template <class V>
bool InRange(const V& v, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < v.size();
}

VaristadSummaryRow SummaryRow(const CResultSummaryItem& item) { return {item.GetName(), item.GetTag()}; }

}  // namespace

bool CStudyDefinition::AddParameter(const boost::shared_ptr<CParameter>& parameter) {
  if (!parameter) return false;
  IZNQParametricStudyUI* ui = UI();
  if (IZNQParametricStudyParamList* list = ui ? ui->GetParamList() : nullptr) {
    VaristadParameterRow row;
    parameter->GetListRow(row);
    if (list->AddParameter(row) != 0) return false;
  }
  m_parameters.push_back(parameter);
  return true;
}

void CStudyDefinition::ResendParameterRow(int index) {
  IZNQParametricStudyUI* ui = UI();
  IZNQParametricStudyParamList* list = ui ? ui->GetParamList() : nullptr;
  if (!list || !InRange(m_parameters, index)) return;
  VaristadParameterRow row;
  m_parameters[index]->GetListRow(row);
  list->SetParameter(index, row);
}

void CStudyDefinition::ResendGoalRow(int index) {
  IZNQParametricStudyUI* ui = UI();
  IZNQParametricStudyGoalList* list = ui ? ui->GetGoalList() : nullptr;
  if (!list || !InRange(m_goals, index)) return;
  VaristadGoalRow row;
  m_goals[index]->GetGoalRow(row);
  list->SetGoalRow(index, row);
}

bool CStudyDefinition::AddGoal(const boost::shared_ptr<CGoal>& goal) {
  if (!goal) return false;
  IZNQParametricStudyUI* ui = UI();
  if (IZNQParametricStudyGoalList* list = ui ? ui->GetGoalList() : nullptr) {
    VaristadGoalRow row;
    goal->GetGoalRow(row);
    if (list->AddGoalRow(row) != 0) return false;
  }
  m_goals.push_back(goal);
  return true;
}

bool CStudyDefinition::AddSummaryItem(const boost::shared_ptr<CResultSummaryItem>& item) {
  if (!item) return false;
  IZNQParametricStudyUI* ui = UI();
  if (IZNQParametricStudyGoalList* list = ui ? ui->GetGoalList() : nullptr)
    if (list->AddSummaryRow(SummaryRow(*item)) != 0) return false;
  m_summaries.push_back(item);
  return true;
}

bool CStudyDefinition::AddCriterion(const boost::shared_ptr<CGoal>& goal) {
  if (!goal) return false;
  IZNQParametricStudyUI* ui = UI();
  if (IZNQParametricStudyGoalList* list = ui ? ui->GetCriteriaList() : nullptr) {
    if (m_target) list->RemoveAllGoalRows();
    VaristadGoalRow row;
    goal->GetGoalRow(row);
    if (list->AddGoalRow(row) != 0) return false;
  }
  m_target = goal;
  return true;
}

bool CStudyDefinition::RemoveParameter(int index) {
  if (!InRange(m_parameters, index)) return false;
  IZNQParametricStudyUI* ui = UI();
  if (IZNQParametricStudyParamList* list = ui ? ui->GetParamList() : nullptr)
    if (list->RemoveParameter(index) != 0) return false;
  const auto parameter = m_parameters[index];
  m_parameters.erase(m_parameters.begin() + index);
  if (parameter->IsGroup()) {
    auto group = boost::dynamic_pointer_cast<CComplexParameter>(parameter);
    if (group)
      for (int i = group->GetParameterCount() - 1; i >= 0; --i) group->RemoveMember(group->GetParameter(i));
  } else if (auto owner = FindOwnerGroup(parameter)) {
    owner->RemoveMember(parameter);
  }
  return true;
}

bool CStudyDefinition::RemoveGoal(int index) {
  if (!InRange(m_goals, index)) return false;
  IZNQParametricStudyUI* ui = UI();
  if (IZNQParametricStudyGoalList* list = ui ? ui->GetGoalList() : nullptr)
    if (list->RemoveGoalRow(index) != 0) return false;
  m_goals.erase(m_goals.begin() + index);
  return true;
}

bool CStudyDefinition::RemoveSummaryItem(int index) {
  if (!InRange(m_summaries, index)) return false;
  IZNQParametricStudyUI* ui = UI();
  if (IZNQParametricStudyGoalList* list = ui ? ui->GetGoalList() : nullptr)
    if (list->RemoveSummaryRow(index) != 0) return false;
  m_summaries.erase(m_summaries.begin() + index);
  return true;
}

void CStudyDefinition::ClearTargetGoal() {
  IZNQParametricStudyUI* ui = UI();
  if (IZNQParametricStudyGoalList* list = ui ? ui->GetCriteriaList() : nullptr)
    if (list->RemoveAllGoalRows() != 0) return;
  m_target.reset();
}

void CStudyDefinition::Clear() {
  IZNQParametricStudyUI* ui = UI();
  IZNQParametricStudyParamList* params = ui ? ui->GetParamList() : nullptr;
  if (!params || params->RemoveAllParameters() == 0) m_parameters.clear();
  IZNQParametricStudyGoalList* goals = ui ? ui->GetGoalList() : nullptr;
  if (!goals || goals->RemoveAllGoalRows() == 0) m_goals.clear();
  if (!goals || goals->RemoveAllSummaryRows() == 0) m_summaries.clear();
  ClearTargetGoal();
}

boost::shared_ptr<CParameter> CStudyDefinition::GetParameter(int index) const {
  return InRange(m_parameters, index) ? m_parameters[index] : nullptr;
}
boost::shared_ptr<CGoal> CStudyDefinition::GetGoal(int index) const {
  return InRange(m_goals, index) ? m_goals[index] : nullptr;
}
boost::shared_ptr<CResultSummaryItem> CStudyDefinition::GetSummaryItem(int index) const {
  return InRange(m_summaries, index) ? m_summaries[index] : nullptr;
}

int CStudyDefinition::FindParameter(const CParameter& parameter) const {
  for (std::size_t i = 0; i < m_parameters.size(); ++i)
    if (m_parameters[i] && m_parameters[i]->IsEqual(parameter)) return static_cast<int>(i);
  return -1;
}

int CStudyDefinition::FindGoal(const CGoal& goal) const {
  for (std::size_t i = 0; i < m_goals.size(); ++i)
    if (m_goals[i] && m_goals[i]->GetIdentity() == goal.GetIdentity()) return static_cast<int>(i);
  return -1;
}

boost::shared_ptr<CComplexParameter> CStudyDefinition::FindOwnerGroup(
    const boost::shared_ptr<CParameter>& member) const {
  if (!member) return {};
  for (const auto& p : m_parameters) {
    auto group = boost::dynamic_pointer_cast<CComplexParameter>(p);
    if (!group) continue;
    for (int i = 0; i < group->GetParameterCount(); ++i)
      if (group->GetParameter(i) == member) return group;
  }
  return {};
}

void CStudyDefinition::MoveIntoGroup(const boost::shared_ptr<CComplexParameter>& group,
                                     const boost::shared_ptr<CParameter>& parameter) {
  if (!group || !parameter || parameter->IsGroup() || FindOwnerGroup(parameter)) return;
  group->AddMember(parameter);
  // Members follow their group in the list.
  auto it = std::find(m_parameters.begin(), m_parameters.end(), parameter);
  if (it != m_parameters.end()) m_parameters.erase(it);
  auto groupIt = std::find(m_parameters.begin(), m_parameters.end(), group);
  if (groupIt == m_parameters.end()) {
    m_parameters.push_back(parameter);
  } else {
    auto at = groupIt + 1;
    while (at != m_parameters.end() && FindOwnerGroup(*at) == group) ++at;
    m_parameters.insert(at, parameter);
  }
  RefreshParameterList();
}

void CStudyDefinition::Dissolve(const boost::shared_ptr<CComplexParameter>& group) {
  for (int i = group->GetParameterCount() - 1; i >= 0; --i) group->RemoveMember(group->GetParameter(i));
  auto it = std::find(m_parameters.begin(), m_parameters.end(), group);
  if (it != m_parameters.end()) m_parameters.erase(it);
}

void CStudyDefinition::SeparateParameter(const boost::shared_ptr<CParameter>& parameter) {
  if (!parameter) return;
  if (auto group = boost::dynamic_pointer_cast<CComplexParameter>(parameter)) {
    Dissolve(group);
  } else if (auto owner = FindOwnerGroup(parameter)) {
    if (owner->GetParameterCount() < 3)
      Dissolve(owner);
    else
      owner->RemoveMember(parameter);
  }
  RefreshParameterList();
}

void CStudyDefinition::RefreshParameterList() {
  IZNQParametricStudyUI* ui = UI();
  IZNQParametricStudyParamList* list = ui ? ui->GetParamList() : nullptr;
  if (!list) return;
  list->RemoveAllParameters();
  for (const auto& p : m_parameters) {
    VaristadParameterRow row;
    p->GetListRow(row);
    list->AddParameter(row);
  }
}
