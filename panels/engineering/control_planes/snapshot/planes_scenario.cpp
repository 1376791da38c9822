// The "control-planes" scenario: the control planes panel in the stand-in CAD host's task pane
// over a box-shaped domain with planes on X and Y, the X grid current with a plane's start
// position selected.
#include <boost/make_shared.hpp>

#include "panels/engineering/control_planes/demo_host.h"
#include "panels/engineering/control_planes/planes_panel.h"
#include "panels/host/tabrix.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "platform/flexgrid/grid.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"
#include "platform/present/scenarios.h"

namespace {

using namespace engineering::control_planes;

present::Scene OpenControlPlanesScene() {
  present::Scene scene;
  static boost::shared_ptr<DemoPlanesHost> planes;
  planes = boost::make_shared<DemoPlanesHost>(Box{{0, 0, 0}, {0.4, 0.2, 0.1}}, 40);
  planes->Seed(0, {0.1, 0.2, 0.3});
  planes->Seed(1, {0.05});
  planes->planes[0][0].kind = kFixedCells;
  planes->planes[0][0].cells = 8;
  planes->planes[0][0].size = 0.1 / 8;
  planes->planes[0][1].ratio = 0.5;
  static host::ScriptedServices services = host::MakeScriptedServices();
  RegisterControlPlanesTabrixEntry();
  auto container = host::MakeRecordingContainer();
  container->LiveWithHostWindow();
  RECT hostRect{};
  ::GetWindowRect(container->HostWindow(), &hostRect);
  ITabrixCtrl::InitializeData data;
  data.hostObject = MakeControlPlanesHostObject(planes);
  data.viewService = services.view_service;
  boost::shared_ptr<IZNQUnknown> exposed;
  Tabrix::CreateTabrix(u"Control planes", u"IDB_A_PLANES", container, data, exposed);
  // The panel opens at a share of the host's height: the host gets its whole size back, with a
  // task pane wide enough for three grids and the whole toolbar.
  ::MoveWindow(container->HostWindow(), hostRect.left, hostRect.top, hostRect.right - hostRect.left,
               hostRect.bottom - hostRect.top, TRUE);
  container->SetTaskPaneWidth(900);
  auto* control = dynamic_cast<CTabrixCtrl*>(Tabrix::FindTabrix(u"Control planes", container).get());
  auto* frame = control && control->Frame()
                    ? dynamic_cast<CControlPlanesFrame*>(control->Frame()->Stack()->GetPanel(0))
                    : nullptr;
  if (!frame) {
    scene.notes.push_back("the control planes panel was not made");
  } else {
    // The mesh shared over the automatic intervals, as after a first edit.
    for (int axis = 0; axis < 3; ++axis)
      if (auto* grid = frame->GridOf(axis)) {
        grid->Table().ApplyPlanes();
        grid->Refill();
      }
    frame->SetCurrentAxis(0);
    if (auto* grid = frame->GridOf(0))
      if (auto* kit = grid->Grid().GetGrid()) kit->Select(2, 1, 2, 1);
  }
  scene.windows.push_back(container->HostWindow());
  return scene;
}

const bool kControlPlanesScenarioAdded = [] {
  present::AddScenario("control-planes", [] { return OpenControlPlanesScene(); });
  return true;
}();

}  // namespace
