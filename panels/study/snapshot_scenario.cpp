// The study panel's picture: a design of experiments of three by three scenarios, solved,
// on the scenarios page. The table is filled through the same operations the controller uses.
#include <cwchar>
#include <memory>
#include <string>

#include "panels/study/study_frame.h"
#include "platform/present/scenarios.h"
#include "platform/winapi/winapi.h"

namespace {

present::Scene SolvedStudyPanelScene() {
  HWND top = CreateWindowExW(0, L"Static", L"Parametric study", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 520,
                             nullptr, nullptr, nullptr, nullptr);
  if (!top) return {};
  // The panel lives as long as the process: its windows refer to it.
  static std::unique_ptr<ParametricStudy::Frame> frame;
  frame = std::make_unique<ParametricStudy::Frame>(nullptr);
  if (!frame->Create(top, 900, 520)) return {};
  frame->SetStudyType(modeDesignOfExperiments);
  frame->SetStudyNames({modeDesignOfExperiments}, {CZNQString(L"Fins, 3 x 3")}, CZNQString(), CZNQString(), true);
  frame->UpdateTabs(false, true);
  ParametricStudy::ScenarioTable& table = frame->Table();
  table.AddParameterColumn({CZNQString(L"Fin height [mm]"), {}});
  table.AddParameterColumn({CZNQString(L"Power [W]"), {}});
  table.AddGoalColumn({CZNQString(L"Max Temperature (CPU)"), CZNQString(L"\u00b0C"), CZNQString(), true});
  table.AddGoalColumn({CZNQString(L"Junction <RC>"), CZNQString(L"\u00b0C"), CZNQString(), true});
  const double heights[] = {10, 20, 30}, powers[] = {5, 10, 15};
  for (int i = 0; i < 9; ++i) {
    const double h = heights[i / 3], p = powers[i % 3];
    ScenarioRow row;
    row.status = 2;
    row.parameterTexts = {CZNQString(std::to_wstring(static_cast<int>(h))), CZNQString(std::to_wstring(static_cast<int>(p)))};
    wchar_t first[32], second[32];
    std::swprintf(first, 32, L"%.2f", 25 + p * 40 / h);
    std::swprintf(second, 32, L"%.2f", 26 + p * 44 / h);
    row.goalValues = {VaristadGoalValue{2, CZNQString(first)}, VaristadGoalValue{2, CZNQString(second)}};
    table.AddRow(row);
  }
  frame->ClickTab(tabScenarios);
  return {{top}, {}};
}

const bool kStudyPanelScenarioRegistered = [] {
  present::AddScenario("study-panel", SolvedStudyPanelScene);
  return true;
}();

}  // namespace
