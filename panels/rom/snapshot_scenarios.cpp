// The ROM panels' ui-snapshot scenarios: each panel opened by the panel host in the stand-in
// CAD host's task pane (widened, so that the panel's grids have room), with content.
//   network-panel   the network assembly panel with the example compact model imported from
//                   its encrypted file, solved steady, the result column filled
//   network-panel-narrow  the same in a task pane of 320 pixels
//   network-dependency  the same panel with one node's power following a formula of two
//                   goals, and the dependency ("Fx") editor open on it, a goal chosen
//   pdof-panel      the PDoF-ROM panel with a face node (its goal rows expanded), two plain
//                   nodes and two goals; the capacitance column switched on
//   pdof-panel-narrow  the same in a task pane of 320 pixels
//   export-panel    the ROM export panel after a run of a small network's export
//   export-panel-narrow  the same in the CAD host's ordinary task pane, 320 pixels wide
//   layers-tab      the PCB layers tab: four layers, one with a default item, one item cell's
//                   list open
#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "panels/host/tabrix.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/rom/export_frame.h"
#include "panels/rom/demo_layers.h"
#include "panels/rom/layers_tab.h"
#include "panels/rom/network_frame.h"
#include "panels/rom/pdof_frame.h"
#include "panels/rom/rom_entries.h"
#include "panels/rom/xctm_reader.h"
#include "platform/base/text.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"
#include "platform/present/scenarios.h"
#include "platform/units/units_converter.h"
#include "platform/winapi/winapi.h"
#include "standin/rom_objects/project.h"
#include "standin/rom_objects/rom_models.h"
#include "standin/rom_objects/rom_objects.h"

namespace rom_panels {

namespace {

struct Host {
  host::ScriptedServices services = host::MakeScriptedServices();
  boost::shared_ptr<standin_rom::Project> project = boost::make_shared<standin_rom::Project>();
  boost::shared_ptr<host::RecordingContainer> container;
};

Host& TheHost() {
  static Host host;
  return host;
}

// Opens the panel of the host object in a task pane made wide enough for its grids.
CMVFrame* OpenPanel(present::Scene& scene, const char16_t* name, int width, int height) {
  Host& h = TheHost();
  h.services.view_service->project = h.project;
  RegisterRomTabrixEntries();
  h.container = host::MakeRecordingContainer();
  h.container->LiveWithHostWindow();
  ITabrixCtrl::InitializeData data;
  data.hostObject = h.services.host_object;
  data.viewService = h.services.view_service;
  boost::shared_ptr<IZNQUnknown> exposed;
  Tabrix::CreateTabrix(name, u"IDB_ROM", h.container, data, exposed);
  auto* control = dynamic_cast<CTabrixCtrl*>(Tabrix::FindTabrix(name, h.container).get());
  scene.windows.push_back(h.container->HostWindow());
  if (!control || !control->Frame()) {
    scene.notes.push_back("the panel was not made");
    return nullptr;
  }
  // The stand-in host's view area gives way to a task pane of the panel's width.
  MoveWindow(h.container->HostWindow(), 0, 0, width + 160, height + 40, TRUE);
  MoveWindow(h.container->ViewArea(), 0, 0, 150, height, TRUE);
  MoveWindow(h.container->TaskPane(), 150, 0, width, height, TRUE);
  MoveWindow(GetParent(control->m_hWnd), 0, 0, width, height, TRUE);
  MoveWindow(control->m_hWnd, 0, 0, width, height, TRUE);
  return control->Frame()->Stack()->GetPanel(0);
}

const boost::shared_ptr<standin_rom::NetworkAssembly>& TheNetwork() {
  static const auto network = boost::make_shared<standin_rom::NetworkAssembly>(L"Power module");
  return network;
}

present::Scene NetworkPanelScene(int width = 1100) {
  present::Scene scene;
  const auto& network = TheNetwork();
  Host& h = TheHost();
  h.services.host_object->Answer<IZNQNetworkAssembly>(network);
  auto* frame = dynamic_cast<CNetworkAssemblyFrame*>(OpenPanel(scene, u"Network", width, 520));
  if (!frame) return scene;
  // The example's encrypted model, read and imported as the import command does.
  const auto file = std::filesystem::path(TARNWELL_SOURCE_DIR) / "examples/rom/board.xCTM";
  std::string xml, message;
  if (!CxCTMEncoder().ReadAndDecrypt(platform::WidePath(file), xml, message)) {
    scene.notes.push_back("the example model was not read: " + message);
    return scene;
  }
  frame->ImportCompactThermalModelText(xml);
  // The junction dissipates 25 W; the heat sink meets the ambient through 0.4 K/W and the
  // board through 30 K/W.
  network->Node(0)->power->SetValue(25);
  network->Node(0)->SetGoal(0);
  network->Node(4)->ambientResistance->SetValue(0.4);
  network->Node(3)->ambientResistance->SetValue(30);
  const auto folder = std::filesystem::temp_directory_path() / "network-panel-scenario";
  std::string error;
  if (!standin_rom::GenerateAndSolve(*network, platform::WidePath(folder), 298.15, error))
    scene.notes.push_back("the network was not solved: " + error);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  frame->RefreshGrid(true);
  return scene;
}

// The "Fx" square's editor over the network panel: the junction and the board have goals, the
// heat sink's power follows them.
present::Scene NetworkDependencyScene() {
  present::Scene scene = NetworkPanelScene();
  Host& h = TheHost();
  standin_rom::NetworkAssembly* stand = TheNetwork().get();
  if (stand->Size() < 5 || scene.windows.empty()) {
    scene.notes.push_back("the network panel was not made");
    return scene;
  }
  stand->Node(3)->SetGoal(1);
  std::vector<std::wstring> goals;
  for (std::size_t i = 0; i < stand->Size(); ++i)
    if (stand->Node(i)->GetGoal() != 2) goals.push_back(stand->Node(i)->GetName().str());
  auto power = stand->Node(4)->power;
  const std::wstring formula = L"0.02 * ({" + goals.front() + L"} - {" + goals.back() + L"})";
  if (!power->SetDependencyFormula(formula.c_str())) scene.notes.push_back("the formula was refused");
  if (auto* control = dynamic_cast<CTabrixCtrl*>(Tabrix::FindTabrix(u"Network", h.container).get()))
    if (auto* frame = dynamic_cast<CNetworkAssemblyFrame*>(control->Frame()->Stack()->GetPanel(0))) frame->RefreshGrid(true);
  HWND editor = standin_rom::CreateDependencyEditorWindow(
      power, goals, [power](const CZNQString& text) { return power->SetDependencyFormula(text.c_str()); },
      scene.windows.front());
  if (!editor) {
    scene.notes.push_back("the dependency editor was not made");
    return scene;
  }
  SendDlgItemMessageW(editor, 1002, LB_SETCURSEL, 0, 0);
  SetWindowPos(editor, nullptr, 560, 225, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(editor, SW_SHOWNA);
  scene.windows.push_back(editor);
  return scene;
}

present::Scene PDoFPanelScene(int width = 1200) {
  present::Scene scene;
  static auto model = boost::make_shared<standin_rom::PDoFROM>();
  if (model->GetNodes().empty()) {
    model->AddNode(L"Junction", true);
    model->AddNode(L"Case", false);
    model->AddNode(L"Board", false);
    model->AddGoal(L"Junction max");
    model->AddGoal(L"Board mean");
    model->GetNode(0)->SetGoalKind(0, 0);
    model->GetNode(0)->SetGoalKind(1, 1);
  }
  TheHost().services.host_object->Answer<IZNQPDoFROM>(model);
  auto* frame = dynamic_cast<CPDoFROMFrame*>(OpenPanel(scene, u"PDoF", width, 420));
  if (!frame) return scene;
  frame->OnCommand(61252);
  frame->NodeGrid()->SetIsCollapsed(1, 0);
  return scene;
}

present::Scene ExportPanelScene(int width = 1100) {
  present::Scene scene;
  static auto network = boost::make_shared<standin_rom::NetworkAssembly>();
  if (network->Size() == 0) {
    network->AddNode(L"Die");
    network->AddNode(L"Sink");
    network->Node(0)->power->SetValue(5);
    network->Node(1)->AddLink(network->Node(0)->GetKey().c_str())->GetParam(rom_kinds::kLinkResistance)->SetValue(2);
    network->Node(1)->ambientResistance->SetValue(1);
  }
  static auto manager = boost::make_shared<standin_rom::ExportROMManager>(network);
  const auto folder = std::filesystem::temp_directory_path() / "export-panel-scenario";
  manager->SetFolder(platform::WidePath(folder).c_str());
  TheHost().services.host_object->Answer<IZNQExportROMManager>(manager);
  auto* frame = dynamic_cast<CExportROMFrame*>(OpenPanel(scene, u"Export", width, 300));
  if (!frame) return scene;
  frame->OnCommand(5501);
  // The export runs on its own thread; its events reach the panel through the UI thread.
  manager->WaitForRun();
  platform::winapi::Pump();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return scene;
}

present::Scene LayersTabScene() {
  present::Scene scene;
  // A board's layers as the product core would hand them to the tab.
  static auto layers = DemoLintraLayers::MakeBoard();
  static auto services = [] {
    auto s = host::MakeScriptedServices();
    s.project->units_converter = znq_units::MakeUnitsConverter();
    return s;
  }();
  const boost::shared_ptr<IZNQGUIProject> project = services.project;
  static std::unique_ptr<CLintraLayersTab> tab;
  HWND window = CreateWindowExW(0, L"Static", L"Board layers", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 760, 260,
                                nullptr, nullptr, nullptr, nullptr);
  scene.windows.push_back(window);
  tab = std::make_unique<CLintraLayersTab>();
  if (!tab->Create(window)) {
    scene.notes.push_back("the layer grid was not made");
    return scene;
  }
  RECT r{};
  GetClientRect(window, &r);
  MoveWindow(tab->Grid()->GetHwnd(), 0, 0, r.right, r.bottom, TRUE);
  tab->Initialize(project, layers);
  // The copper pattern cell of the core layer, its list open.
  tab->Grid()->GetGrid()->put_Row(2);
  tab->Grid()->GetGrid()->put_Col(3);
  tab->Grid()->GetGrid()->EditCell();
  return scene;
}

const bool kRomScenariosAdded = [] {
  present::AddScenario("layers-tab", [] { return LayersTabScene(); });
  present::AddScenario("network-panel", [] { return NetworkPanelScene(); });
  present::AddScenario("network-panel-narrow", [] { return NetworkPanelScene(320); });
  present::AddScenario("network-dependency", [] { return NetworkDependencyScene(); });
  present::AddScenario("pdof-panel", [] { return PDoFPanelScene(); });
  present::AddScenario("pdof-panel-narrow", [] { return PDoFPanelScene(320); });
  present::AddScenario("export-panel", [] { return ExportPanelScene(); });
  // The CAD host's ordinary task pane.
  present::AddScenario("export-panel-narrow", [] { return ExportPanelScene(320); });
  return true;
}();

}  // namespace

}  // namespace rom_panels
