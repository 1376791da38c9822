// The "pcb-panel" scenario: the PCB panel in the stand-in CAD host's task pane over a board in
// memory, on its vias tab with the first group selected.
#include "panels/engineering/lintra/demo_board.h"
#include "panels/engineering/lintra/lintra_panel.h"
#include "panels/host/tabrix.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "platform/flexgrid/grid.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"
#include "platform/present/scenarios.h"

namespace {

using namespace engineering::lintra;

present::Scene OpenPcbScene() {
  present::Scene scene;
  static DemoBoard board;
  board = MakeDemoBoard();
  static host::ScriptedServices services = host::MakeScriptedServices();
  RegisterLintraTabrixEntry();
  auto container = host::MakeRecordingContainer();
  container->LiveWithHostWindow();
  RECT host{};
  ::GetClientRect(container->HostWindow(), &host);
  ::MoveWindow(container->TaskPane(), host.right - 720, 0, 720, host.bottom, TRUE);
  ITabrixCtrl::InitializeData data;
  data.hostObject = board.hostObject;
  data.viewService = services.view_service;
  boost::shared_ptr<IZNQUnknown> exposed;
  Tabrix::CreateTabrix(u"PCB", u"IDB_DB_PCB", container, data, exposed);
  auto* control = dynamic_cast<CTabrixCtrl*>(Tabrix::FindTabrix(u"PCB", container).get());
  auto* frame = control && control->Frame() ? dynamic_cast<CLintraMainFrame*>(control->Frame()->Stack()->GetPanel(0))
                                            : nullptr;
  if (!frame) {
    scene.notes.push_back("the PCB panel was not made");
  } else {
    frame->ActivateTab(&frame->Vias());
    if (auto* grid = frame->Vias().Grid())
      if (auto* kit = grid->GetGrid()) kit->Select(1, 0, 1, 7);
    frame->Vias().UpdateCommandStates();
  }
  scene.windows.push_back(container->HostWindow());
  return scene;
}

const bool kPcbScenarioAdded = [] {
  present::AddScenario("pcb-panel", [] { return OpenPcbScene(); });
  return true;
}();

}  // namespace
