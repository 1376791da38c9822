// The target-value wizard's picture: a goal's target as a table of four points over the fin
// height, on the table page.
#include <cwchar>
#include <memory>

#include "panels/study/target_value_dialog.h"
#include "platform/present/scenarios.h"

namespace {

VaristadTargetValueCallbacks TargetValuePictureCallbacks() {
  VaristadTargetValueCallbacks callbacks;
  const auto format = [](const wchar_t* pattern) {
    return [pattern](double value, CZNQString& text) {
      wchar_t buffer[64];
      std::swprintf(buffer, 64, pattern, value);
      text = CZNQString(buffer);
      return true;
    };
  };
  callbacks.formatGoalValue = format(L"%.1f \u00b0C");
  callbacks.formatParameterValue = format(L"%g mm");
  callbacks.parameterName = [](CZNQString& name) {
    name = CZNQString(L"Fin height");
    return true;
  };
  return callbacks;
}

present::Scene TargetValueTableScene() {
  VaristadTargetValue target;
  target.type = 1;
  target.value = 60;
  const double points[][2] = {{10, 72.5}, {20, 64}, {30, 58.25}, {40, 55}};
  for (const auto& p : points) target.table.push_back(ZNQ2DPoint{p[0], p[1]});
  // The wizard lives as long as the process: its windows refer to it.
  static std::unique_ptr<ParametricStudy::TargetValue::Dialog> dialog;
  dialog = std::make_unique<ParametricStudy::TargetValue::Dialog>(TargetValuePictureCallbacks(), target);
  if (!dialog->CreateModeless(nullptr)) return {};
  ::SetWindowPos(dialog->m_hWnd, nullptr, 0, 0, 520, 320, SWP_NOZORDER);
  ::ShowWindow(dialog->m_hWnd, SW_SHOW);
  return {{dialog->m_hWnd}, {}};
}

const bool kTargetValueScenarioRegistered = [] {
  present::AddScenario("study-target-value", TargetValueTableScene);
  return true;
}();

}  // namespace
