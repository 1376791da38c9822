// Importing a compact thermal model into the network and filling the network assembly panel's
// grid (100 and 1,000 nodes, each node linked to the next two), beside its peer, the same XML
// parsed by pugixml alone with every node, resistance and capacitance visited. Both run in
// alternating rounds; the ratio of each round's panel time to the peer's is printed as
// min / median / max, and the growth of the panel's time from 100 to 1,000 nodes.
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
    state.PauseTiming();
    while (p.network->Size()) p.network->RemoveNode(static_cast<int>(p.network->Size()) - 1);
    state.ResumeTiming();
    const auto result = rom_panels::ImportCompactThermalModel(p.frame->Root(), xml);
    p.frame->RefreshGrid(true);
    // The same work on both sides: every node and value of the model reached the grid.
    if (!result.ok || result.nodes != n || p.frame->NewNodeRow() != n + 1) state.SkipWithError("the import failed");
  }
}
BENCHMARK(PanelImport)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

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
    if (nodes != n) state.SkipWithError("pugixml read another model");
  }
}
BENCHMARK(PugixmlPeer)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

void PrintRatios(const bench::RecordingReporter& r, const std::string& a, const std::string& b, const char* what) {
  const auto* fa = r.Find(a);
  const auto* fb = r.Find(b);
  if (!fa || !fb || fa->real.empty() || fa->real.size() != fb->real.size()) return;
  std::vector<double> ratios;
  for (std::size_t i = 0; i < fa->real.size(); ++i)
    if (fb->real[i] > 0) ratios.push_back(fa->real[i] / fb->real[i]);
  if (ratios.empty()) return;
  std::sort(ratios.begin(), ratios.end());
  std::printf("%s: min %.2f  median %.2f  max %.2f  (%zu rounds)\n", what, ratios.front(), ratios[ratios.size() / 2],
              ratios.back(), ratios.size());
}

}  // namespace

int main(int argc, char** argv) {
  gdi::EnsureGuiApp();
  platform::winapi::SetModalDriver(platform::winapi::HeadlessDriver());
  bench::RecordingReporter reporter;
  // Each round runs both sizes of ours, then both of the peer's; a filter such as
  // "PanelImport/1000" picks one size.
  const std::vector<std::string> names = {"PanelImport", "PugixmlPeer"};
  const bool ran = bench::RunAlternating(argc, argv, reporter, names, 7);
  ClosePanel();
  if (!ran) return 1;
  PrintRatios(reporter, "PanelImport/100/iterations:1", "PugixmlPeer/100/iterations:1", "panel / pugixml, 100 nodes");
  PrintRatios(reporter, "PanelImport/1000/iterations:1", "PugixmlPeer/1000/iterations:1", "panel / pugixml, 1000 nodes");
  PrintRatios(reporter, "PanelImport/1000/iterations:1", "PanelImport/100/iterations:1", "panel, 1000 / 100 nodes");
  return 0;
}
