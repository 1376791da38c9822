// Importing a compact thermal model into the network and filling the network assembly panel's
// grid (100 and 1,000 nodes, each node linked to the next two), beside its peer, the same XML
// parsed by pugixml alone with every node, resistance and capacitance visited. The peer covers
// the reading of the file only: it builds no network objects (nodes, links, parameters, their
// change signal) and fills no grid (cell texts formatted in units, widths and heights fitted to
// the measured texts, colours). A third side, the import alone without the grid, shows how the
// time splits. All run in alternating rounds, each round long enough to time (several
// iterations where one is short); the ratio of each round's time to the peer's is printed as
// min / median / max with the aim, and the growth of the panel's time from 100 to 1,000 nodes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>

#include <boost/make_shared.hpp>

#include "bench/common/bench_support.h"
#include "panels/host/tabrix.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/rom/ctm_import.h"
#include "panels/rom/network_frame.h"
#include "platform/gdi/gdi.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"
#include "platform/winapi/modal.h"
#include "platform/winapi/winapi.h"
#include "standin/rom_objects/project.h"
#include "standin/rom_objects/rom_objects.h"

namespace {

// The model of a round: its node names carry the round's number, so that every round brings
// the panel names it has not shown before (the grid keeps the widths of texts it measured).
std::string Model(int nodes, int round) {
  const std::string prefix = "R" + std::to_string(round) + "N";
  std::string xml = "<Q5LarCTM><model><nodes>";
  for (int i = 0; i < nodes; ++i) xml += "<node name=\"" + prefix + std::to_string(i) + "\"/>";
  xml += "</nodes><resistances>";
  for (int i = 0; i < nodes; ++i)
    for (int d = 1; d <= 2 && i + d < nodes; ++d)
      xml += "<resistance fromNode=\"" + prefix + std::to_string(i) + "\" toNode=\"" + prefix +
             std::to_string(i + d) + "\" value=\"" + std::to_string(0.5 + d) + "\"/>";
  xml += "</resistances><capacitances>";
  for (int i = 0; i < nodes; ++i)
    xml += "<capacitance fromNode=\"" + prefix + std::to_string(i) + "\" value=\"2\"/>";
  return xml + "</capacitances></model></Q5LarCTM>";
}

// Each side counts its own rounds of a size; both see the same sequence of models.
int NextRound(std::map<int, int>& rounds, int nodes) { return rounds[nodes]++; }

// The panel, opened once by the panel host in a wide task pane over a network of its own.
struct Panel {
  host::ScriptedServices services = host::MakeScriptedServices();
  boost::shared_ptr<standin_rom::NetworkAssembly> network = boost::make_shared<standin_rom::NetworkAssembly>();
  boost::shared_ptr<standin_rom::Project> project = boost::make_shared<standin_rom::Project>();
  boost::shared_ptr<host::RecordingContainer> container = host::MakeRecordingContainer();
  rom_panels::CNetworkAssemblyFrame* frame = nullptr;
  Panel() {
    services.host_object->Answer<IZNQNetworkAssembly>(network);
    services.view_service->project = project;
    rom_panels::RegisterNetworkTabrixEntry();
    ITabrixCtrl::InitializeData data;
    data.hostObject = services.host_object;
    data.viewService = services.view_service;
    boost::shared_ptr<IZNQUnknown> exposed;
    Tabrix::CreateTabrix(u"Network", u"IDB_ROM", container, data, exposed);
    auto* control = dynamic_cast<CTabrixCtrl*>(Tabrix::FindTabrix(u"Network", container).get());
    if (control && control->Frame())
      frame = dynamic_cast<rom_panels::CNetworkAssemblyFrame*>(control->Frame()->Stack()->GetPanel(0));
  }
};

std::unique_ptr<Panel>& PanelHolder() {
  static std::unique_ptr<Panel> panel;
  return panel;
}

Panel& ThePanel() {
  if (!PanelHolder()) PanelHolder() = std::make_unique<Panel>();
  return *PanelHolder();
}

// The panel goes with its site while the window and drawing layers still exist.
void ClosePanel() {
  auto& panel = PanelHolder();
  if (!panel) return;
  boost::shared_ptr<host::IZNQModelViewControlSite> site;
  if (panel->container->FindSite(site, L"Network") == znq_result::ok && site)
    panel->container->CloseSite(site->GetSiteWindow());
  platform::winapi::Pump();
  panel.reset();
}

// Clears the network between iterations, outside the timed part.
void ClearNetwork(benchmark::State& state, Panel& p) {
  state.PauseTiming();
  while (p.network->Size()) p.network->RemoveNode(static_cast<int>(p.network->Size()) - 1);
  state.ResumeTiming();
}

void PanelImport(benchmark::State& state) {
  static std::map<int, int> rounds;
  const int n = static_cast<int>(state.range(0));
  const std::string xml = Model(n, NextRound(rounds, n));
  Panel& p = ThePanel();
  if (!p.frame) {
    state.SkipWithError("the panel was not made");
    return;
  }
  for (auto _ : state) {
    ClearNetwork(state, p);
    const auto result = rom_panels::ImportCompactThermalModel(p.frame->Root(), xml);
    p.frame->RefreshGrid(true);
    // The same work on both sides: every node and value of the model reached the grid.
    if (!result.ok || result.nodes != n || result.resistances + result.capacitances != 3 * n - 3 ||
        p.frame->NewNodeRow() != n + 1)
      state.SkipWithError("the import failed");
  }
}
// At 100 nodes one import takes about a millisecond: five make a round.
BENCHMARK(PanelImport)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(PanelImport)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The import into the network alone, without the grid: the network objects' share.
void ImportOnly(benchmark::State& state) {
  static std::map<int, int> rounds;
  const int n = static_cast<int>(state.range(0));
  const std::string xml = Model(n, NextRound(rounds, n));
  Panel& p = ThePanel();
  if (!p.frame) {
    state.SkipWithError("the panel was not made");
    return;
  }
  for (auto _ : state) {
    ClearNetwork(state, p);
    const auto result = rom_panels::ImportCompactThermalModel(p.frame->Root(), xml);
    if (!result.ok || result.nodes != n || result.resistances + result.capacitances != 3 * n - 3)
      state.SkipWithError("the import failed");
  }
}
BENCHMARK(ImportOnly)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ImportOnly)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

void PugixmlPeer(benchmark::State& state) {
  static std::map<int, int> rounds;
  const int n = static_cast<int>(state.range(0));
  const std::string xml = Model(n, NextRound(rounds, n));
  for (auto _ : state) {
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size())) state.SkipWithError("pugixml refused the model");
    int nodes = 0, values = 0;
    for (const auto& child : doc.child("Q5LarCTM").child("model").children()) {
      for (const auto& entry : child.children()) {
        if (std::string(child.name()) == "nodes") ++nodes;
        else if (entry.attribute("value").as_double(-1) != -1) ++values;
      }
    }
    benchmark::DoNotOptimize(values);
    if (nodes != n || values != 3 * n - 3) state.SkipWithError("pugixml read another model");
  }
}
// One parse of 100 nodes takes about 0.05 ms, below what one timing tells: 200 make a round.
BENCHMARK(PugixmlPeer)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(PugixmlPeer)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(15);

void PrintRatios(const bench::RecordingReporter& r, const std::string& a, const std::string& b, const char* what,
                 const char* aim) {
  const auto* fa = r.Find(a);
  const auto* fb = r.Find(b);
  if (!fa || !fb || fa->real.empty() || fa->real.size() != fb->real.size()) return;
  std::vector<double> ratios;
  for (std::size_t i = 0; i < fa->real.size(); ++i)
    if (fb->real[i] > 0) ratios.push_back(fa->real[i] / fb->real[i]);
  if (ratios.empty()) return;
  std::sort(ratios.begin(), ratios.end());
  bench::PrintLoad();
  std::printf("%s: min %.2f  median %.2f  max %.2f  (%zu rounds)%s%s\n", what, ratios.front(),
              ratios[ratios.size() / 2], ratios.back(), ratios.size(), *aim ? "  aim " : "", aim);
}

}  // namespace

int main(int argc, char** argv) {
  gdi::EnsureGuiApp();
  platform::winapi::SetModalDriver(platform::winapi::HeadlessDriver());
  bench::RecordingReporter reporter;
  // Each round runs both sizes of ours, then both of the peer's; a filter such as
  // "PanelImport/1000" picks one size.
  const std::vector<std::string> names = {"PanelImport", "ImportOnly", "PugixmlPeer"};
  const bool ran = bench::RunAlternating(argc, argv, reporter, names, 7);
  ClosePanel();
  if (!ran) return 1;
  const std::string ours100 = "PanelImport/100/iterations:5", ours1000 = "PanelImport/1000/iterations:1";
  const std::string only100 = "ImportOnly/100/iterations:5", only1000 = "ImportOnly/1000/iterations:1";
  const std::string peer100 = "PugixmlPeer/100/iterations:200", peer1000 = "PugixmlPeer/1000/iterations:15";
  std::printf("the peer reads the XML only; the panel also builds the network and fills the grid\n");
  PrintRatios(reporter, ours100, peer100, "panel / pugixml, 100 nodes", "<= 3");
  PrintRatios(reporter, ours1000, peer1000, "panel / pugixml, 1000 nodes", "<= 3");
  PrintRatios(reporter, only100, peer100, "import alone / pugixml, 100 nodes", "");
  PrintRatios(reporter, only1000, peer1000, "import alone / pugixml, 1000 nodes", "");
  PrintRatios(reporter, ours1000, ours100, "panel, 1000 / 100 nodes", "near 10");
  return 0;
}
