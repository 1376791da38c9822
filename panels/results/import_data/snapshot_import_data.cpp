// The snapshot tool's "import-data-panel" scenario: the panel in the stand-in host over an
// enclosure assembly whose parts carry materials, a PCB definition and a heat source in their
// custom properties, scanned, with the board's PCB data shown in the details grid.
#include <algorithm>

#include <boost/make_shared.hpp>

#include "controls/flex_grid.h"
#include "panels/host/tabrix.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/results/import_data/import_data_frame.h"
#include "platform/flexgrid/grid.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"
#include "platform/present/scenarios.h"
#include "platform/winapi/winapi.h"
#include "standin/import_data.h"

namespace import_data_panel {
namespace {

present::Scene ImportDataPanelScene() {
  present::Scene scene;
  static standin::ImportDataHost core = standin::MakeImportDataHost(standin::SampleImportAssembly());
  static auto services = host::MakeScriptedServices();
  RegisterImportDataTabrixEntry();
  auto container = host::MakeRecordingContainer();
  container->LiveWithHostWindow();
  ITabrixCtrl::InitializeData data;
  data.hostObject = core.host;
  data.viewService = services.view_service;
  boost::shared_ptr<IZNQUnknown> exposed;
  const std::u16string site = u"ImportData";
  Tabrix::CreateTabrix(site.c_str(), u"IDB_DB_ACTIVE_PROJECT", container, data, exposed);
  auto* control = dynamic_cast<CTabrixCtrl*>(Tabrix::FindTabrix(site.c_str(), container).get());
  if (!control || !control->Frame() || control->Frame()->GetPanels().frames.empty()) {
    scene.notes.push_back("the import-data panel was not made");
    return scene;
  }
  MoveWindow(container->HostWindow(), 20, 20, 1200, 520, TRUE);
  {
    RECT c{};
    GetClientRect(container->HostWindow(), &c);
    container->SetTaskPaneWidth(std::min<int>(1000, c.right - 40));
  }
  // The panel scans the model once it shows; then the user picks the board's PCB cell.
  auto* frame = dynamic_cast<CImportDataFromModelFrame*>(control->Frame()->GetPanels().frames[0]);
  if (!frame || !frame->Tree()) {
    scene.notes.push_back("the import-data panel has no tree grid");
    return scene;
  }
  for (int round = 0; round < 20 && frame->Rows().empty(); ++round) platform::winapi::Pump();
  FlexGrid::IFlexGrid& tree = *frame->Tree();
  for (int r = 2; r < tree.GetRows(); ++r) {
    if (tree.GetText(r, 0).str() != L"Board") continue;
    const int col = frame->GetKindColumn(import_kind::kPcb);
    if (auto* kit = tree.GetGrid()) kit->Select(r, col, r, col);
    frame->ShowDetails(false);
  }
  platform::winapi::Pump();
  scene.windows.push_back(container->HostWindow());
  return scene;
}

const bool kImportDataScenarioAdded = [] {
  present::AddScenario("import-data-panel", [] { return ImportDataPanelScene(); });
  return true;
}();

}  // namespace
}  // namespace import_data_panel
