// The study panel over the real study controller and the stand-in core, on the heatsink
// example's 3x3 design of experiments:
//   "study"        the study as it opens: a person adds parameters, presses run and watches
//                  the rows turn solved as the solvers end (the presenter's loop runs them);
//   "study-panel"  the picture of the same study solved: the panel's run button pressed and
//                  the loop run until the study stopped, on the scenarios page.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "panels/study/panel_strings.h"
#include "panels/study/standin_study.h"
#include "panels/study/study_frame.h"
#include "platform/base/text.h"
#include "platform/present/scenarios.h"
#include "platform/winapi/winapi.h"

namespace {

// The scenario's study and panel live as long as the process: the windows refer to them. They
// are never destroyed, since at exit the window system's own state may already be gone; only the
// study's copy of the example is removed then.
struct StudyScene {
  HWND top = nullptr;
  std::unique_ptr<ParametricStudy::Frame> frame;
  std::unique_ptr<ParametricStudy::StandinStudy> study;
};

StudyScene& StudySceneHeld() {
  static StudyScene* scene = [] {
    std::atexit([] {
      if (StudySceneHeld().study) StudySceneHeld().study->RemoveCopy();
    });
    return new StudyScene;
  }();
  return *scene;
}

// Opens the heatsink example's design in a new study panel in a captioned window.
present::Scene OpenStudyScene(StudyScene& s) {
  s.frame.reset();
  s.study.reset();
  constexpr int kWidth = 900, kHeight = 520;
  s.top = CreateWindowExW(0, L"Static", L"Parametric study", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, kWidth,
                          kHeight, nullptr, nullptr, nullptr, nullptr);
  if (!s.top) return {};
  RECT client{};
  GetClientRect(s.top, &client);
  // The study module asks for its panel: the frame is made over the controller in the window.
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
  if (!s.study) {
    s.frame.reset();
    return {{s.top}, {"the heatsink study did not open: " + error}};
  }
  return {{s.top}, {}};
}

// The presenter's "tab TITLE" (or "tab NUMBER"): the page selected as a click on its tab does,
// through the frame's own selection, wherever the strip draws it.
bool StudySceneSelectTab(const std::string& which) {
  StudyScene& s = StudySceneHeld();
  if (!s.frame) return false;
  static const std::pair<int, int> kTitles[] = {{tabInput, 6292},       {tabOutput, 6407},
                                                {tabScenarios, 6293},   {tabCriteria, 6456},
                                                {tabCalibration, 6496}, {tabPlots, 5807}};
  int tab = -1;
  for (const auto& [kind, title] : kTitles)
    if (platform::ToUtf8(ParametricStudy::PanelText(title)) == which) tab = kind;
  if (tab < 0 && !which.empty() && which.find_first_not_of("0123456789") == std::string::npos)
    tab = std::atoi(which.c_str());
  if (tab < 0) return false;
  s.frame->ClickTab(tab);
  platform::winapi::Pump();
  return s.frame->SelectedTab() == tab;
}

present::Scene OpenHeatsinkStudyScene() {
  StudyScene& s = StudySceneHeld();
  present::Scene scene = OpenStudyScene(s);
  if (s.frame) s.frame->ClickTab(tabScenarios);
  present::AddScriptCommand("tab", StudySceneSelectTab);
  return scene;
}

present::Scene SolvedStudyPanelScene() {
  StudyScene& s = StudySceneHeld();
  present::Scene scene = OpenStudyScene(s);
  if (!s.study || !s.frame) return scene;
  // The run button of the scenarios page, as a person presses it.
  s.frame->ClickTab(tabScenarios);
  if (!s.frame->Command(tabScenarios, 6337)) {
    scene.notes.push_back("the scenarios page has no run command");
    return scene;
  }
  if (!s.study->WaitForRun(std::chrono::seconds(60)))
    scene.notes.push_back("the run did not end within a minute");
  else if (s.study->Solved() != s.study->Rows())
    scene.notes.push_back(std::to_string(s.study->Rows() - s.study->Solved()) + " rows were not solved");
  platform::winapi::Pump();
  return scene;
}

const bool kStudyPanelScenarioRegistered = [] {
  present::AddScenario("study", OpenHeatsinkStudyScene);
  present::AddScenario("study-panel", SolvedStudyPanelScene);
  return true;
}();

}  // namespace
