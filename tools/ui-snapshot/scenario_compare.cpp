// The "compare-panel" scenario: the compare panel standing alone in the stand-in CAD host's task
// pane, opened by the panel host for a host object that answers the core's compare session of
// two configurations of the heatsink example ("Default" and "Tall fins"), each calculated by
// the stand-in's model into a folder of its own; the goals tab is current. "compare-panel-charts"
// is the same panel on its goal plot page, the plot switched to its charts: one chart per goal,
// a bar per configuration. "compare-panel-definition" is the same panel on its definition page
// (the features and the configurations with their check boxes); "compare-panel-definition-chosen"
// is that page in a narrow task pane with its last feature row chosen, the feature's tab marked
// and scrolled into view. The values show in the example
// document's units; the script command "units SYSTEM" switches the host's unit system ("SI",
// "US").
#include <cstdlib>
#include <filesystem>
#include <vector>
#include <memory>
#include <string>

#include "panels/compare/compare_host.h"
#include "platform/flexgrid/grid.h"
#include "platform/winapi/winapi.h"
#include "panels/compare/heatsink_sample.h"
#include "panels/host/tabrix.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "platform/base/text.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"
#include "platform/present/scenarios.h"
#include "standin/comparer.h"

namespace {

// The compare panel the host's site shows; null when it was not made.
compare_panel::CCompareTabrixFrame* ComparePanelOf(const auto& container) {
  auto* control = dynamic_cast<CTabrixCtrl*>(Tabrix::FindTabrix(u"Compare", container).get());
  if (!control || !control->Frame()) return nullptr;
  return dynamic_cast<compare_panel::CCompareTabrixFrame*>(control->Frame()->Stack()->GetPanel(0));
}

// The goal plot's page made current with the plot showing its charts.
void ShowGoalPlotCharts(const auto& container) {
  auto* panel = ComparePanelOf(container);
  if (!panel) return;
  const auto plot = panel->Compare().FindTab(L"Goal Plot 1");
  compare_panel::CCompareTabItem* page = panel->Pages().Find(L"Goal Plot 1");
  if (!plot || !page || !plot->GetFeature()) return;
  if (auto grids = std::dynamic_pointer_cast<znq_compare::IZNQCompareGrids>(plot->GetFeature()->GetComparerFeature()))
    grids->SetViewMode(1);
  panel->Tabs().SelectTab(panel->TabIndex(page));
  plot->Invalidate();
  panel->UpdateContent();
}

// The definition page made current.
void ShowDefinitionPage(const auto& container) {
  auto* panel = ComparePanelOf(container);
  if (!panel) return;
  if (compare_panel::CCompareTabItem* page = panel->Pages().Find(L""))
    panel->Tabs().SelectTab(panel->TabIndex(page));
}

// The definition page made current in a task pane too narrow for every tab, its last feature
// row with a tab chosen as a click chooses it: that feature's tab is marked and the strip's row
// scrolled until it is in view.
void ChooseLastFeatureRow(const auto& container) {
  ShowDefinitionPage(container);
  container->SetTaskPaneWidth(240);
  platform::winapi::Pump();  // the strip laid out at its width, as a user sees it
  auto* panel = ComparePanelOf(container);
  compare_panel::CCompareTabItem* page = panel ? panel->Pages().Find(L"") : nullptr;
  if (!page || page->Grids().empty() || !page->Grids()[0].grid) return;
  FlexGrid::IFlexGrid& list = *page->Grids()[0].grid;
  // The last row whose feature has a tab (a row of a feature shown on no tab marks nothing).
  for (int row = list.GetRows() - 1; row >= 1; --row) {
    panel->Compare().OnFeatureListSelect(row - 1);
    if (panel->Compare().MarkedTabs().empty()) continue;
    if (auto* kit = list.GetGrid()) kit->Select(row, 0, row, 0);
    panel->Pages().ShowChosen(*panel);
    return;
  }
}

// The page the scene opens on.
enum class ComparePage { kGoals, kGoalPlotCharts, kDefinition, kChosenFeature };

present::Scene OpenComparePanelScene(ComparePage shown) {
  present::Scene scene;
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/compare-panel-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    scene.notes.push_back("no folder for the configurations' results");
    return scene;
  }
  const std::filesystem::path folder(pattern);
  // The results stay while the panel is open (a new comparison reads them again) and go when
  // the program ends.
  struct ResultsFolder {
    std::filesystem::path path;
    ~ResultsFolder() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
  };
  static std::vector<ResultsFolder> kept;
  kept.push_back({folder});
  std::string error;
  const auto projects = compare_panel::WriteHeatsinkConfigurations(
      std::filesystem::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink/standin.json", folder, error);
  if (projects.empty()) {
    scene.notes.push_back("the heatsink configurations were not calculated: " + error);
    return scene;
  }
  // The comparer and the host's services live as long as the host window.
  static auto comparer = std::make_shared<standin::StandinComparer>(
      [root = folder.string()](const std::filesystem::path& p) { return p.string().rfind(root, 0) == 0; });
  // The values show in the document's units; "units SYSTEM" is the user choosing another unit
  // system in the host, which the comparer tells its views.
  static const auto units = compare_panel::HeatsinkUnits(std::filesystem::path(TARNWELL_SOURCE_DIR) /
                                                         "examples/standin/heatsink/standin.json");
  comparer->SetUnitsConverter(compare_panel::AsSessionUnits(units));
  present::AddScriptCommand("units", [](const std::string& system) {
    if (units->SetUnitSystem(platform::FromUtf8(system).c_str()) != 0) return false;
    comparer->SetUnitsConverter(compare_panel::AsSessionUnits(units));
    return true;
  });
  MakeHostCompareSession(comparer)->SetProjects(projects);
  bool fresh = false;
  const auto core = comparer->CreateSession(fresh);
  static host::ScriptedServices services = host::MakeScriptedServices();
  services.host_object->Answer<znq_compare::IZNQCompareSession>(
      boost::shared_ptr<znq_compare::IZNQCompareSession>(core.get(), [core](auto*) {}));
  compare_panel::RegisterCompareTabrixEntry();
  auto container = host::MakeRecordingContainer();
  container->LiveWithHostWindow();
  ITabrixCtrl::InitializeData data;
  data.hostObject = services.host_object;
  boost::shared_ptr<IZNQUnknown> exposed;
  // The panel sizes the stand-in host's window to its own; the picture shows the whole host.
  RECT hostRect{};
  GetWindowRect(container->HostWindow(), &hostRect);
  Tabrix::CreateTabrix(u"Compare", u"IDB_COMPARE", container, data, exposed);
  MoveWindow(container->HostWindow(), hostRect.left, hostRect.top, hostRect.right - hostRect.left,
             hostRect.bottom - hostRect.top, TRUE);
  if (shown == ComparePage::kGoalPlotCharts) ShowGoalPlotCharts(container);
  if (shown == ComparePage::kDefinition) ShowDefinitionPage(container);
  if (shown == ComparePage::kChosenFeature) ChooseLastFeatureRow(container);
  scene.windows.push_back(container->HostWindow());
  if (!Tabrix::FindTabrix(u"Compare", container)) scene.notes.push_back("the compare panel was not made");
  return scene;
}

const bool kCompareScenarioAdded = [] {
  present::AddScenario("compare-panel", [] { return OpenComparePanelScene(ComparePage::kGoals); });
  present::AddScenario("compare-panel-charts",
                       [] { return OpenComparePanelScene(ComparePage::kGoalPlotCharts); });
  present::AddScenario("compare-panel-definition",
                       [] { return OpenComparePanelScene(ComparePage::kDefinition); });
  present::AddScenario("compare-panel-definition-chosen",
                       [] { return OpenComparePanelScene(ComparePage::kChosenFeature); });
  return true;
}();

}  // namespace
