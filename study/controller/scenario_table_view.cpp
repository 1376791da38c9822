// The run module's table operations forwarded to the panel's table slots.
#include "study/controller/scenario_table_view.h"

namespace {

varistad::VaristadGoalHeader GoalHeader(const VaristadGoalRow& row) {
  return {row.name, row.units, row.objective, row.present};
}

// The run module's header text is the whole label: no units are added to it.
varistad::VaristadParamHeader ParamHeader(const CZNQString& header) { return {header, {}, false, true}; }

constexpr int kNoView = 3;

}  // namespace

int CScenarioTableViewAdapter::AddParameterColumn(const CZNQString& header) {
  return m_target ? static_cast<int>(m_target->AddParameter(ParamHeader(header))) : kNoView;
}
int CScenarioTableViewAdapter::UpdateParameterColumn(int index, const CZNQString& header) {
  return m_target ? static_cast<int>(m_target->SetParameter(index, ParamHeader(header))) : kNoView;
}
int CScenarioTableViewAdapter::RemoveParameterColumn(int index) {
  return m_target ? static_cast<int>(m_target->RemoveParameter(index)) : kNoView;
}
int CScenarioTableViewAdapter::AddGoalColumn(const VaristadGoalRow& row) {
  return m_target ? static_cast<int>(m_target->AddGoal(GoalHeader(row))) : kNoView;
}
int CScenarioTableViewAdapter::UpdateGoalColumn(int index, const VaristadGoalRow& row) {
  return m_target ? static_cast<int>(m_target->SetGoal(index, GoalHeader(row))) : kNoView;
}
int CScenarioTableViewAdapter::RemoveGoalColumn(int index) {
  return m_target ? static_cast<int>(m_target->RemoveGoal(index)) : kNoView;
}
int CScenarioTableViewAdapter::AddRow(const ScenarioRow& row) {
  return m_target ? static_cast<int>(m_target->AddScenario(row)) : kNoView;
}
int CScenarioTableViewAdapter::InsertRow(int index, const ScenarioRow& row) {
  return m_target ? static_cast<int>(m_target->InsertScenario(index, row)) : kNoView;
}
int CScenarioTableViewAdapter::UpdateRow(int index, const ScenarioRow& row) {
  return m_target ? static_cast<int>(m_target->SetScenario(index, row)) : kNoView;
}
int CScenarioTableViewAdapter::RemoveRow(int index) {
  return m_target ? static_cast<int>(m_target->RemoveScenario(index)) : kNoView;
}
int CScenarioTableViewAdapter::SetParetoPoint(int index, int value) {
  return m_target ? static_cast<int>(m_target->SetParetoRank(index, value)) : kNoView;
}
int CScenarioTableViewAdapter::SetTargetColumn(const VaristadGoalRow& row) {
  return m_target ? static_cast<int>(m_target->SetTargetGoal(GoalHeader(row))) : kNoView;
}
int CScenarioTableViewAdapter::RemoveAllRows() {
  return m_target ? static_cast<int>(m_target->RemoveAllScenarios()) : kNoView;
}
int CScenarioTableViewAdapter::SetCellText(int row, int column, const CZNQString& text) {
  return m_target ? static_cast<int>(m_target->SetParameterValueText(row, column, text)) : kNoView;
}
int CScenarioTableViewAdapter::AddSummaryColumn(const CZNQString& name, const CZNQString& tag) {
  return m_target ? static_cast<int>(m_target->AddSummaryItem({name, tag})) : kNoView;
}
int CScenarioTableViewAdapter::UpdateSummaryColumn(int index, const CZNQString& name, const CZNQString& tag) {
  return m_target ? static_cast<int>(m_target->SetSummaryItem(index, {name, tag})) : kNoView;
}
int CScenarioTableViewAdapter::RemoveSummaryColumn(int index) {
  return m_target ? static_cast<int>(m_target->RemoveSummaryItem(index)) : kNoView;
}
int CScenarioTableViewAdapter::SetRsmParameters(const znq_shared_array<VaristadScenarioRsmDesc>& descs) {
  if (!m_target) return kNoView;
  if (const long rc = m_target->RemoveResponseRows()) return static_cast<int>(rc);
  const long rc = m_target->AddResponseRows(descs);
  if (rc != 0) m_target->RemoveResponseRows();  // no half set of columns stays
  return static_cast<int>(rc);
}
int CScenarioTableViewAdapter::ClearRsmParameters() {
  return m_target ? static_cast<int>(m_target->RemoveResponseRows()) : kNoView;
}
int CScenarioTableViewAdapter::ShowParetoOnly(bool flag) {
  return m_target ? static_cast<int>(m_target->ShowParetoOnly(flag)) : kNoView;
}
int CScenarioTableViewAdapter::SuspendRedraw() {
  if (!m_target) return kNoView;
  m_target->BeginUpdate();
  return 0;
}
int CScenarioTableViewAdapter::RefreshRows() {
  if (!m_target) return kNoView;
  m_target->EndUpdate();
  return 0;
}
int CScenarioTableViewAdapter::SetResponseValues(const znq_shared_array<boost::optional<double>>& values) {
  return m_target ? static_cast<int>(m_target->SetResponseErrors(values)) : kNoView;
}
