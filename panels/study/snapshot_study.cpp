#include "panels/study/snapshot_study.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "platform/winapi/winapi.h"

namespace ParametricStudy::snapshot {

namespace {
std::map<HWND, Frame*>& ScenePanels() {
  static std::map<HWND, Frame*> panels;
  return panels;
}

// The scene window's panel follows its size, as a task pane's panel follows the pane's.
LRESULT CALLBACK SceneProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SIZE) {
    auto it = ScenePanels().find(h);
    if (it != ScenePanels().end() && it->second) it->second->RecalcLayout(false);
  } else if (msg == WM_NCDESTROY) {
    ScenePanels().erase(h);
  }
  return DefWindowProcW(h, msg, wp, lp);
}
}  // namespace

void SetScenePanel(HWND top, Frame* frame) {
  if (!top) return;
  if (frame)
    ScenePanels()[top] = frame;
  else
    ScenePanels().erase(top);
}

HWND SceneWindow(int width, int height) {
  // A window of its own class: its frame moves, sizes and closes it (a static lets the mouse
  // through to what lies below it). Like a host's panel site it holds its panel's controls in one
  // Tab order.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = SceneProc;
    wc.lpszClassName = L"TarnwellStudyScene";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
    RegisterClassExW(&wc);
    return true;
  }();
  (void)registered;
  HWND top = CreateWindowExW(WS_EX_CONTROLPARENT, L"TarnwellStudyScene", L"Parametric study",
                             WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
  // The window holds one panel, as a task pane does: the window tools size it for a pane's width.
  if (top) SetPropW(top, present::kPaneSceneProp, reinterpret_cast<HANDLE>(1));
  return top;
}

bool ShowPanelWithoutStudy(HWND top, std::unique_ptr<Frame>& slot, int studyType, int tab) {
  if (!top) return false;
  slot = std::make_unique<Frame>(nullptr);
  RECT client{};
  GetClientRect(top, &client);
  if (!slot->Create(top, client.right, client.bottom)) return false;
  SetScenePanel(top, slot.get());
  slot->SetStudyType(static_cast<VaristadMode>(studyType));
  slot->UpdateTabs(false, true);
  slot->SelectTab(tab);
  return true;
}

namespace {
std::map<std::string, HeldStudy>& HeldStudies() {
  static auto* all = [] {
    std::atexit([] {
      for (auto& [name, s] : HeldStudies())
        if (s.study) s.study->RemoveCopy();
    });
    return new std::map<std::string, HeldStudy>;
  }();
  return *all;
}
}  // namespace

HeldStudy& Held(const std::string& scene) { return HeldStudies()[scene]; }

present::Scene OpenHeatsinkDesign(HeldStudy& s, int width, int height) {
  if (s.top) SetScenePanel(s.top, nullptr);
  s.frame.reset();
  s.study.reset();
  s.top = SceneWindow(width, height);
  if (!s.top) return {};
  RECT client{};
  GetClientRect(s.top, &client);
  // The study module asks for its panel: the frame is made over the controller in the window.
  auto makePanel = [&s, client](const boost::shared_ptr<IZNQParametricStudyDlg>& controller, const std::wstring&,
                                std::string& why) {
    s.frame = std::make_unique<Frame>(controller);
    if (s.frame->Create(s.top, client.right - client.left, client.bottom - client.top)) {
      SetScenePanel(s.top, s.frame.get());
      return true;
    }
    why = "the study panel could not be made";
    return false;
  };
  const auto examples = ExamplesFolder();
  std::string error;
  s.study = StandinStudy::Open(examples / "standin/heatsink", examples / "studies/doe-3x3.qjps", L"Study", makePanel,
                               error);
  if (!s.study || !s.frame) {
    SetScenePanel(s.top, nullptr);
    s.frame.reset();
    return {{s.top}, {"the heatsink study did not open: " + error}};
  }
  return {{s.top}, {}};
}

void RunDesign(HeldStudy& s, present::Scene& scene) {
  if (!s.study || !s.frame) return;
  s.frame->ClickTab(tabScenarios);
  if (!s.frame->Command(tabScenarios, 6337)) {
    scene.notes.push_back("the scenarios page has no run command");
    return;
  }
  if (!s.study->WaitForRun(std::chrono::seconds(60)))
    scene.notes.push_back("the run did not end within a minute");
  else if (s.study->Solved() != s.study->Rows())
    scene.notes.push_back(std::to_string(s.study->Rows() - s.study->Solved()) + " rows were not solved");
  platform::winapi::Pump();
}

}  // namespace ParametricStudy::snapshot
