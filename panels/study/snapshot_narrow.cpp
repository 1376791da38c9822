// The study panel in a narrow task pane: more tabs than the strip's width holds, the strip's
// arrows at its right end and the scenarios page chosen, its tab scrolled into view.
#include <memory>

#include "panels/study/study_frame.h"
#include "platform/present/scenarios.h"
#include "platform/winapi/winapi.h"

namespace {

present::Scene NarrowStudyPanelScene() {
  HWND top = CreateWindowExW(0, L"Static", L"Parametric study", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 480,
                             nullptr, nullptr, nullptr, nullptr);
  if (!top) return {};
  // The panel lives as long as the process: its windows refer to it.
  static std::unique_ptr<ParametricStudy::Frame> frame;
  frame = std::make_unique<ParametricStudy::Frame>(nullptr);
  RECT client{};
  GetClientRect(top, &client);
  if (!frame->Create(top, client.right, client.bottom)) return {};
  frame->SetStudyType(modeCalibration);
  frame->UpdateTabs(false, true);
  frame->SelectTab(tabCalibration);
  return {{top}, {}};
}

const bool kNarrowStudyPanelScenarioRegistered = [] {
  present::AddScenario("study-panel-narrow", NarrowStudyPanelScene);
  return true;
}();

}  // namespace
