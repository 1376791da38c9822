// The "pcb-panel" scenario: the PCB panel in the stand-in CAD host's task pane over a board in
// memory, on its vias tab with the first group selected and its vias highlighted in the host's
// 3D view, the split flyout open with the rectangle's maximum x typed down to 35 mm, and the
// rectangle's preview drawn over the board.
#include <string>

#include "panels/engineering/lintra/demo_board.h"
#include "panels/engineering/lintra/host_board_viewer.h"
#include "panels/engineering/lintra/lintra_panel.h"
#include "panels/engineering/lintra/split_flyout.h"
#include "panels/flyout/flyout_dialog.h"
#include "platform/cadhost/cadhost.h"
#include "platform/cadhost/part_view.h"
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
  // The view beside the whole panel, down to the flyout's buttons.
  ::MoveWindow(container->HostWindow(), 0, 0, 1500, 720, TRUE);
  RECT host{};
  ::GetClientRect(container->HostWindow(), &host);
  ::MoveWindow(container->TaskPane(), host.right - 900, 0, 900, host.bottom, TRUE);
  ::MoveWindow(container->ViewArea(), 0, 0, host.right - 900, host.bottom, TRUE);
  // The board in the host's view: a plate of the board's outline and thickness, and the
  // viewer that draws over it. The application lives as long as the tool.
  static cadhost::IKdMill* app = cadhost::CreateApplication();
  cadhost::IModelViewQOV* view = nullptr;
  if (app && app->GetActiveView(&view) == S_OK && view) {
    view->ClearDrawings();
    board.groups->viewer = MakeHostBoardViewer(view);
    view->Release();
  }
  ITabrixCtrl::InitializeData data;
  data.hostObject = board.hostObject;
  data.viewService = services.view_service;
  boost::shared_ptr<IZNQUnknown> exposed;
  Tabrix::CreateTabrix(u"PCB", u"IDB_DB_PCB", container, data, exposed);
  // The panel asks the host window for its own size: back to the picture's, the task pane
  // keeping its place; then the board's view fills the view area.
  ::MoveWindow(container->HostWindow(), 0, 0, 1500, 720, TRUE);
  ::GetClientRect(container->HostWindow(), &host);
  ::MoveWindow(container->ViewArea(), 0, 0, host.right - 900, host.bottom, TRUE);
  std::string error;
  if (cadhost::IBody2* plate = app ? cadhost::BuildPart(app, "box 0.04 0.04 0 0.08 0.08 0.00307", error) : nullptr) {
    cadhost::SetPartBody(plate, L"Board", L"PCB");
    if (!cadhost::ShowPartView(container->ViewArea(), plate, L"PCB (Board)")) scene.notes.push_back("board view: not made");
    plate->Release();
  } else {
    scene.notes.push_back("board: " + error);
  }
  auto* control = dynamic_cast<CTabrixCtrl*>(Tabrix::FindTabrix(u"PCB", container).get());
  auto* frame = control && control->Frame() ? dynamic_cast<CLintraMainFrame*>(control->Frame()->Stack()->GetPanel(0))
                                            : nullptr;
  if (!frame) {
    scene.notes.push_back("the PCB panel was not made");
  } else {
    auto& tab = frame->Vias();
    frame->ActivateTab(&tab);
    if (auto* grid = tab.Grid())
      if (auto* kit = grid->GetGrid()) kit->Select(1, 0, 1, 7);
    tab.UpdateCommandStates();
    tab.OnSelectionChanged();
    tab.RunCommand(620);
    if (auto* editor = tab.SplitEditor(); editor && editor->HasWindow()) {
      // The maximum x typed down to 35 mm: the left half of the group.
      editor->grid->SetTextMatrix(2, 1, L"35");
      editor->OnAfterEdit(2, 1);
    } else {
      scene.notes.push_back("the split flyout did not open");
    }
  }
  scene.windows.push_back(container->HostWindow());
  return scene;
}

const bool kPcbScenarioAdded = [] {
  present::AddScenario("pcb-panel", [] { return OpenPcbScene(); });
  return true;
}();

}  // namespace
