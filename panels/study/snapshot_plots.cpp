// The study panel's plots page: the heatsink example's 3x3 design of experiments run through the
// panel's run button on the stand-in core, then the plots page selected, with every solved
// design in the dependency plots and the designs chart.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "panels/study/standin_study.h"
#include "panels/study/study_frame.h"
#include "platform/present/scenarios.h"
#include "platform/winapi/winapi.h"

namespace {

// Lives as long as the process (its windows refer to it); only the study's copy of the example
// is removed at exit.
struct PlotsSnapshotScene {
  HWND top = nullptr;
  std::unique_ptr<ParametricStudy::Frame> frame;
  std::unique_ptr<ParametricStudy::StandinStudy> study;
};

PlotsSnapshotScene& PlotsSnapshotHeld() {
  static PlotsSnapshotScene* scene = [] {
    std::atexit([] {
      if (PlotsSnapshotHeld().study) PlotsSnapshotHeld().study->RemoveCopy();
    });
    return new PlotsSnapshotScene;
  }();
  return *scene;
}

present::Scene SolvedStudyPlotsScene() {
  PlotsSnapshotScene& s = PlotsSnapshotHeld();
  s.frame.reset();
  s.study.reset();
  s.top = CreateWindowExW(0, L"Static", L"Parametric study", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 640,
                          nullptr, nullptr, nullptr, nullptr);
  if (!s.top) return {};
  RECT client{};
  GetClientRect(s.top, &client);
  auto makePanel = [&s, client](const boost::shared_ptr<IZNQParametricStudyDlg>& controller, const std::wstring&,
                                std::string& why) {
    s.frame = std::make_unique<ParametricStudy::Frame>(controller);
    if (s.frame->Create(s.top, client.right - client.left, client.bottom - client.top)) return true;
    why = "the study panel could not be made";
    return false;
  };
  const auto examples = ParametricStudy::ExamplesFolder();
  std::string error;
  s.study = ParametricStudy::StandinStudy::Open(examples / "standin/heatsink", examples / "studies/doe-3x3.qjps",
                                                L"Study", makePanel, error);
  if (!s.study || !s.frame) {
    s.frame.reset();
    return {{s.top}, {"the heatsink study did not open: " + error}};
  }
  present::Scene scene{{s.top}, {}};
  // The run button of the scenarios page, as a person presses it; then the plots page.
  s.frame->ClickTab(tabScenarios);
  if (!s.frame->Command(tabScenarios, 6337)) {
    scene.notes.push_back("the scenarios page has no run command");
    return scene;
  }
  if (!s.study->WaitForRun(std::chrono::seconds(60)))
    scene.notes.push_back("the run did not end within a minute");
  else if (s.study->Solved() != s.study->Rows())
    scene.notes.push_back(std::to_string(s.study->Rows() - s.study->Solved()) + " rows were not solved");
  s.frame->ClickTab(tabPlots);
  platform::winapi::Pump();
  return scene;
}

const bool kStudyPlotsScenarioRegistered = [] {
  present::AddScenario("study-plots", SolvedStudyPlotsScene);
  return true;
}();

}  // namespace
