// The controller's side of the target-value wizard (the fx button of a goal's target): the
// functions the wizard gets, the table it starts from, and the modal call on the view. The
// wizard's window is the panel's; it sees values only through these functions.
#pragma once

#include <functional>

#include <boost/shared_ptr.hpp>

#include "study/controller/target_value.h"

class CGoal;
class CNumericParameter;
class CParametricStudyDlg;
class IZNQParametricStudyUI;

class CTargetValueWizard {
 public:
  /// parameter gives the parameter the target runs over (empty when there is none); it is
  /// asked afresh by each function.
  CTargetValueWizard(CParametricStudyDlg* controller, boost::shared_ptr<CGoal> goal,
                     std::function<boost::shared_ptr<CNumericParameter>()> parameter);

  /// The six functions, bound to the controller's message box, the goal's units and the
  /// parameter's units and limits.
  VaristadTargetValueCallbacks Callbacks() const;
  /// An empty table starts at the parameter's two values: (first, 0), and (second, 0) when the
  /// second is greater. Otherwise the target is left as it is.
  void SeedTable(VaristadTargetValue& target) const;
  /// Runs the wizard on a copy of target: true when the user finished it (target replaced);
  /// false, target untouched, when cancelled or refused.
  bool Run(IZNQParametricStudyUI& view, VaristadTargetValue& target) const;

 private:
  using ParameterSource = std::function<boost::shared_ptr<CNumericParameter>()>;
  /// The three functions over the parameter, each false while there is none: its value with
  /// units; a text parsed with its units and within its limits; its display name.
  static bool FormatParameterValue(const ParameterSource& parameter, double value, CZNQString& text);
  static bool ParseParameterValue(const ParameterSource& parameter, const wchar_t* text, double& value);
  static bool GetParameterName(const ParameterSource& parameter, CZNQString& name);

  CParametricStudyDlg* m_controller;
  boost::shared_ptr<CGoal> m_goal;
  ParameterSource m_parameter;
};
