/*
 * Lets a modal dialog on the view edit a goal's target without handing it the model: the dialog
 * gets functions that format, parse and name values through the goal and the parameter. Run works
 * on a private copy, seeds its table when that is empty, and replaces the caller's target only if
 * the dialog reports that it was finished. The parameter is fetched through a stored function at
 * each use, so it may appear or change while the dialog is open.
 */
#include "study/controller/flyouts/target_value_wizard.h"

#include <utility>

#include <boost/pointer_cast.hpp>

#include "study/controller/parametric_study_dlg.h"
#include "study/model/goal.h"
#include "study/model/numeric_parameter.h"

CTargetValueWizard::CTargetValueWizard(CParametricStudyDlg* controller, boost::shared_ptr<CGoal> goal,
                                       std::function<boost::shared_ptr<CNumericParameter>()> parameter)
    : m_controller(controller), m_goal(std::move(goal)), m_parameter(std::move(parameter)) {}

// The functions capture the controller pointer, the goal or the parameter source by value and not
// this, so they stay usable after the wizard object is gone. The controller is a plain pointer and
// has to outlive them.
VaristadTargetValueCallbacks CTargetValueWizard::Callbacks() const {
  VaristadTargetValueCallbacks callbacks;
  CParametricStudyDlg* controller = m_controller;
  callbacks.messageBox = [controller](const wchar_t* text) {
    return controller ? static_cast<ZNQMessageBoxResults_e>(controller->ShowMessageBox(text ? text : L"", 0))
                      : mbrCancel;
  };
  const boost::shared_ptr<CGoal> goal = m_goal;
  callbacks.formatGoalValue = [goal](double value, CZNQString& text) {
    return goal && goal->FormatValue(value, true, text);
  };
  callbacks.parseGoalValue = [goal](const wchar_t* text, double& value) {
    return goal && text && goal->ParseValue(text, value);
  };
  const auto parameter = m_parameter;
  callbacks.formatParameterValue = [parameter](double value, CZNQString& text) {
    return FormatParameterValue(parameter, value, text);
  };
  callbacks.parseParameterValue = [parameter](const wchar_t* text, double& value) {
    return ParseParameterValue(parameter, text, value);
  };
  callbacks.parameterName = [parameter](CZNQString& name) { return GetParameterName(parameter, name); };
  return callbacks;
}

bool CTargetValueWizard::FormatParameterValue(const ParameterSource& parameter, double value,
                                              CZNQString& text) {
  const auto p = parameter ? parameter() : nullptr;
  return p && p->FormatValue(value, true, text);
}

bool CTargetValueWizard::ParseParameterValue(const ParameterSource& parameter, const wchar_t* text,
                                             double& value) {
  const auto p = parameter ? parameter() : nullptr;
  // Parsed into a local first, so a text that is refused, also for failing CheckValue, leaves the
  // caller's value as it was.
  double parsed = 0;
  if (!p || !text || !p->ParseValue(text, parsed) || !p->CheckValue(parsed)) return false;
  value = parsed;
  return true;
}

bool CTargetValueWizard::GetParameterName(const ParameterSource& parameter, CZNQString& name) {
  const auto p = parameter ? parameter() : nullptr;
  if (!p) return false;
  name = p->GetDisplayName();
  return true;
}

void CTargetValueWizard::SeedTable(VaristadTargetValue& target) const {
  if (!target.table.empty()) return;
  const auto p = m_parameter ? m_parameter() : nullptr;
  if (!p) return;
  const auto values = p->GetValues();
  if (values.size() != 2) return;
  const auto first = boost::dynamic_pointer_cast<CNumericParamValue>(values[0]);
  const auto second = boost::dynamic_pointer_cast<CNumericParamValue>(values[1]);
  if (!first || !second) return;
  // Values 10 and 20 give (10, 0) and (20, 0); values 20 and 10, or two equal ones, give just the
  // first point.
  target.table.push_back(ZNQ2DPoint{first->GetDouble(), 0.0});
  if (second->GetDouble() > first->GetDouble()) target.table.push_back(ZNQ2DPoint{second->GetDouble(), 0.0});
}

bool CTargetValueWizard::Run(IZNQParametricStudyUI& view, VaristadTargetValue& target) const {
  VaristadTargetValue copy = target;
  // The copy must not share the table's storage with the target it may be thrown away for.
  copy.table = znq_shared_array<ZNQ2DPoint>(target.table.begin(), target.table.end());
  SeedTable(copy);
  // Starts at a nonzero code, so a view that returns without setting it counts as not finished.
  int outcome = 3;
  if (view.ShowTargetValueDialog(Callbacks(), copy, outcome) != 0 || outcome != 0) return false;
  target = std::move(copy);
  return true;
}
