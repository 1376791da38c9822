// The animation view's scenarios for the snapshot tool and the presenter: the stand-in CAD host
// with the animation editor over the heatsink's results (tree, tracks and key frames), the
// player with its time slider, the set-up wizard, the recording settings, and a key frame's flyout. In the presenter a
// person plays, scrubs and records; the recording goes to the system's temporary folder.
#include <filesystem>

#include <boost/make_shared.hpp>

#include "animation/anim_cp.h"
#include "animation/def_frame.h"
#include "animation/flyouts.h"
#include "animation/motiqa_app.h"
#include "animation/motiqa_ctrl.h"
#include "animation/save_settings.h"
#include "animation/wizard.h"
#include "platform/base/text.h"
#include "platform/comctl/comctl.h"
#include "platform/present/scenarios.h"
#include "animation/snapshot/panel_host.h"
#include "standin/animation/heatsink_animation.h"

namespace {

class ScenarioLook : public motiqa::ILookObject {
 public:
  bool GetColor(int id, COLORREF& c) override {
    c = id == 100 ? RGB(246, 248, 252) : id == 101 ? RGB(222, 230, 242) : RGB(250, 250, 250);
    return true;
  }
  bool GetFlag(int id, bool& f) override {
    f = id == 68;
    return true;
  }
  int GetCadType() override { return -1; }
  SIZE GetButtonSize() override { return SIZE{20, 20}; }
};

struct Opened {
  boost::shared_ptr<standin::animation::HeatsinkAnimation> animation;
  boost::shared_ptr<motiqa::testing::PanelContainer> container;
  motiqa::CAnimationFrame* frame = nullptr;
};

Opened OpenEditor(bool full) {
  InitCommonControls();
  motiqa::SetLookProvider([] { return boost::shared_ptr<motiqa::ILookObject>(boost::make_shared<ScenarioLook>()); });
  Opened o;
  // Both live for the rest of the process: the panel's code runs until the end.
  static std::vector<boost::shared_ptr<standin::animation::HeatsinkAnimation>> kept;
  static std::vector<boost::shared_ptr<motiqa::testing::PanelContainer>> containers;
  o.animation = standin::animation::MakeHeatsinkAnimation();
  kept.push_back(o.animation);
  o.animation->Settings().filePath = platform::WidePath(std::filesystem::temp_directory_path() / "heatsink-animation.gif");
  o.animation->Settings().frameRate = 10;
  o.container = boost::make_shared<motiqa::testing::PanelContainer>();
  o.container->minWidth = 900;
  o.container->minHeight = full ? 520 : 0;
  containers.push_back(o.container);
  motiqa::ShowAnimationDialog(L"Heat-up", o.animation, true, false, full, o.container);
  o.frame = motiqa::CMotiqaApp::Get().activeFrame;
  return o;
}

present::Scene EditorScene(bool full) {
  Opened o = OpenEditor(full);
  present::Scene scene;
  scene.windows.push_back(o.container->host);
  if (!o.frame) {
    scene.notes.push_back("the animation frame was not made");
    return scene;
  }
  if (full && o.frame->DefinitionFrame()) {
    // A selected interval on the fins' track, the current time at 3 s.
    auto* def = o.frame->DefinitionFrame();
    o.animation->SetCurrentTime(3000);
    for (motiqa::CAnimationItem* item : def->Items()) item->Expand(true);
    for (motiqa::CAnimationItem* item : def->Items())
      if (item->Name() == L"Fins") {
        std::vector<motiqa::CAnimationCP*> points;
        item->GetControlPoints(points);
        for (auto* cp : points) def->Timeline()->SelectControlPoint(cp);
      }
    def->Timeline()->Invalidate();
  }
  // The presenter's script verbs: play, pause, stop, record, scrub <ms>.
  auto anim = o.animation;
  motiqa::CAnimationFrame* frame = o.frame;
  present::AddScriptCommand("play", [frame](const std::string&) { frame->OnPlay(); return true; });
  present::AddScriptCommand("record", [frame](const std::string&) { frame->OnRecord(); return true; });
  present::AddScriptCommand("stop", [frame](const std::string&) { frame->OnStop(); return true; });
  present::AddScriptCommand("scrub", [anim](const std::string& arg) {
    anim->SetCurrentTime(std::atoi(arg.c_str()));
    return true;
  });
  return scene;
}

present::Scene RecordingSettingsScene() {
  InitCommonControls();
  motiqa::SetLookProvider([] { return boost::shared_ptr<motiqa::ILookObject>(boost::make_shared<ScenarioLook>()); });
  present::Scene scene;
  // The recording chooser made modeless (a modal one cannot be drawn by a headless tool), on
  // the GIF type with transparency on.
  static auto anim = standin::animation::MakeHeatsinkAnimation();
  anim->Settings().filePath = platform::WidePath(std::filesystem::temp_directory_path() / "heatsink-animation.gif");
  anim->Settings().transparent = true;
  anim->Settings().transparentColor = RGB(40, 90, 200);
  static const mfc::CString filter = motiqa::SaveSettingsFilter();
  static motiqa::CSaveSettingsDlg* dialog =
      new motiqa::CSaveSettingsDlg(anim->GetSettings(), anim->Settings().filePath.c_str(), filter.GetString(), nullptr);
  {
    motiqa::ResourceScope scope;
    if (!dialog->Create(32840, nullptr)) {
      scene.notes.push_back("the recording settings dialog was not made");
      return scene;
    }
  }
  dialog->SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  dialog->ShowWindow(SW_SHOW);
  scene.windows.push_back(dialog->m_hWnd);
  return scene;
}

present::Scene WizardScene() {
  InitCommonControls();
  motiqa::SetLookProvider([] { return boost::shared_ptr<motiqa::ILookObject>(boost::make_shared<ScenarioLook>()); });
  present::Scene scene;
  // The wizard's camera-path page in a captioned window with the wizard's buttons (a modal
  // sheet cannot be drawn by a headless tool).
  static auto anim = standin::animation::MakeHeatsinkAnimation();
  HWND top = ::CreateWindowExW(WS_EX_DLGMODALFRAME, mfc::AfxRegisterWndClass(0, nullptr, ::GetSysColorBrush(COLOR_BTNFACE)),
                               motiqa::LoadModuleString(202).GetString(), WS_POPUP | WS_CAPTION | WS_SYSMENU, 40, 40,
                               560, 330, nullptr, nullptr, nullptr, nullptr);
  if (!top) return scene;
  scene.windows.push_back(top);
  static motiqa::CAnimationWizardSheet* sheet = new motiqa::CAnimationWizardSheet(anim->GetSetupData(), anim->GetDocument(), 202);
  auto* page = sheet->PageById(240);
  {
    motiqa::ResourceScope scope;
    static mfc::CWnd host;
    host.Attach(top);
    page->Create(240, &host);
  }
  page->SetWindowPos(nullptr, 8, 8, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  page->ShowWindow(SW_SHOW);
  const wchar_t* labels[4] = {L"< Back", L"Next >", L"Cancel", L"Help"};
  const int ids[4] = {12323, 12324, IDCANCEL, IDHELP};
  for (int i = 0; i < 4; ++i)
    ::CreateWindowExW(0, L"Button", labels[i], WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 204 + i * 86, 262, 80, 26, top,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids[i])), nullptr, nullptr);
  ::ShowWindow(top, SW_SHOW);
  return scene;
}

// `pickedSystem`: the key frame turns about an axis of the model's "Fan axis" system, which the
// flyout's picker shows.
present::Scene FlyoutScene(bool pickedSystem) {
  present::Scene scene = EditorScene(true);
  auto* frame = motiqa::CMotiqaApp::Get().activeFrame;
  if (!frame || !frame->DefinitionFrame()) return scene;
  auto* def = frame->DefinitionFrame();
  for (motiqa::CAnimationItem* item : def->Items())
    if (item->Name() == L"Fins") {
      std::vector<motiqa::CAnimationCP*> points;
      item->GetControlPoints(points);
      if (points.empty()) break;
      if (pickedSystem)
        if (auto key = boost::dynamic_pointer_cast<standin::animation::ControlPoint>(points.front()->GetControlPoint())) {
          key->reference = 3;
          key->coordSys = L"Fan axis";
        }
      RECT box = points.front()->MarkBox();
      POINT anchor{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
      ::ClientToScreen(def->Timeline()->m_hWnd, &anchor);
      motiqa::OpenKeyFrameFlyout(points.front(), def->Timeline()->Document(), anchor, def->Timeline());
      motiqa::CRoundRectDlg::CreatePending();
    }
  // The flyout is a popup of its own: the snapshot draws it over the panel.
  if (HWND flyout = ::FindWindowExW(nullptr, nullptr, L"#32770", L"Fins")) scene.windows.push_back(flyout);
  return scene;
}

struct Registrar {
  Registrar() {
    present::AddScenario("animation", [] { return EditorScene(true); });
    present::AddScenario("animation-player", [] { return EditorScene(false); });
    present::AddScenario("animation-wizard", [] { return WizardScene(); });
    present::AddScenario("animation-recording-settings", [] { return RecordingSettingsScene(); });
    present::AddScenario("animation-flyout", [] { return FlyoutScene(false); });
    present::AddScenario("animation-flyout-axis", [] { return FlyoutScene(true); });
  }
} registrar;

}  // namespace
