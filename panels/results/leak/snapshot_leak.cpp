// The "leak-tracking" scenario: the leak-tracking panel in the stand-in CAD host's task pane over
// a housing drilled through its side wall and roof, after the user picked the cavity's floor and
// the outer bottom, found the two leaks and chose the first; the housing is shaded in the view
// area with the chosen path drawn over it.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"
#include "panels/results/leak/leak_tracking_frame.h"
#include "panels/results/leak/leak_tracking_toolbar.h"
#include "platform/cadhost/part_view.h"
#include "platform/host/recording_host.h"
#include "platform/present/scenarios.h"
#include "platform/runtime/executor.h"
#include "standin/leak_tracking.h"

namespace {

present::Scene LeakTrackingScene() {
  present::Scene scene;
  std::string error;
  // The core lives with the host window: the scene is shown until the tool ends.
  static std::vector<std::shared_ptr<standin::LeakTrackingSetup>> setups;
  std::shared_ptr<standin::LeakTrackingSetup> setup = standin::MakeLeakTrackingSetup(standin::SampleLeakRecipe(), error);
  if (!setup) {
    scene.notes.push_back("housing: " + error);
    return scene;
  }
  setups.push_back(setup);
  leak_tracking_panel::RegisterLeakTrackingTabrixEntry();
  auto container = host::MakeRecordingContainer();
  container->LiveWithHostWindow();
  scene.windows.push_back(container->HostWindow());
  ITabrixCtrl::InitializeData data;
  data.hostObject = setup->hostObject;
  boost::shared_ptr<IZNQUnknown> exposed;
  const std::u16string site = u"LeakTracking";
  Tabrix::CreateTabrix(site.c_str(), u"IDB_RESULTS", container, data, exposed);
  auto* control = dynamic_cast<CTabrixCtrl*>(Tabrix::FindTabrix(site.c_str(), container).get());
  if (!control || !control->Frame() || control->Frame()->GetPanels().frames.empty()) {
    scene.notes.push_back("the leak-tracking panel was not made");
    return scene;
  }
  auto* frame = dynamic_cast<leak_tracking_panel::CLeakTrackingFrame*>(control->Frame()->GetPanels().frames[0]);
  // The host's window at a size a user works at, its task pane widened to see the boxes and the
  // paths side by side.
  MoveWindow(container->HostWindow(), 0, 0, 1120, 640, TRUE);
  {
    RECT c{};
    GetClientRect(container->HostWindow(), &c);
    const int width = std::min<int>(720, c.right * 3 / 4);
    container->SetTaskPaneWidth(width);
    // The view area keeps the rest of the window, beside the pane.
    if (HWND view = container->ViewArea()) MoveWindow(view, 0, 0, c.right - width, c.bottom, TRUE);
  }
  setup->Pick(setup->Face(standin::SampleFace::kCavityFloor));
  setup->Pick(setup->Face(standin::SampleFace::kOuterBottom));
  if (frame) {
    tabrix::CurrentTable() = control->Frame();
    frame->OnCommand(leak_tracking_panel::kCmdFind);
    if (auto* grid = frame->Grid(); grid && grid->GetRows() > 1) {
      grid->SelectRow(1);
      frame->OnGridSelectionChanged();
    }
  }
  if (!cadhost::ShowPartView(container->ViewArea(), setup->Part(), L"Housing (Enclosure)"))
    scene.notes.push_back("part view: not made");
  platform::runtime::Executor::Main().run_pending();
  return scene;
}

const bool kLeakTrackingScenarioAdded = [] {
  present::AddScenario("leak-tracking", LeakTrackingScene);
  return true;
}();

}  // namespace
