// Importing a compact thermal model into the network and filling the network assembly panel's
// grid (100 and 1,000 nodes, each node linked to the next two), beside its peer, the same XML
// parsed by pugixml alone with every node, resistance and capacitance visited. The peer covers
// the reading of the file only: it builds no network objects (nodes, links, parameters, their
// change signal) and fills no grid (cell texts formatted in units, widths and heights fitted to
// the measured texts, colours). The like-for-like peer adds that grid: pugixml's parse, then the
// grid kit in a window of the same size filled with the texts the panel shows (the names its own
// parse found, the other texts as the panel's first round of the size left them), its looks set
// a column at a time, its columns and rows fitted to the measured texts and the link columns
// given their width. Its names carry a prefix of their own, so that neither side measures a text
// the other measured. The aim (3 or below) holds for the pair with the like-for-like peer;
// pugixml alone is shown for reference. A third side, the import alone without the grid, shows
// how the time splits. All run in alternating rounds, each round long enough to time (several
// iterations where one is short); the ratio of each round's time to the peer's is printed as
// min / median / max with the aim, and the growth of the panel's time from 100 to 1,000 nodes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <cstring>
#include <string>
#include <unordered_map>

#include <boost/make_shared.hpp>

#include "bench/common/bench_support.h"
#include "controls/flex_grid.h"
#include "platform/com/dispatch.h"
#include "platform/flexgrid/grid.h"
#include "platform/flexgrid/members.h"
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
std::string Model(int nodes, int round, const char* side = "R") {
  const std::string prefix = side + std::to_string(round) + "N";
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

// Clears the network between iterations, outside the timed part, and shows the emptied network
// as the panel's own remove command does: the panel lets go of the removed nodes then, rather
// than in the next round's fill.
void ClearNetwork(benchmark::State& state, Panel& p) {
  state.PauseTiming();
  while (p.network->Size()) p.network->RemoveNode(static_cast<int>(p.network->Size()) - 1);
  p.frame->RefreshGrid(true);
  state.ResumeTiming();
}

// What the panel's grid held after its first round of a size: the stored columns' texts and
// alignments of the node rows, which of them holds the name, the width of the link columns.
struct GridPicture {
  long rows = 0, cols = 0, fixedCols = 0, firstNodeRow = 0;
  long nameCol = -1, numberCol = -1, linkWidth = 0;
  long cells = 0;  // the non-empty texts of the node rows' stored columns
  std::vector<std::vector<std::wstring>> texts;  // [col][node]
  std::vector<long> alignments;                  // [col], of the node rows
  std::vector<long> widths;                      // [col], as fitted
  std::map<int, std::wstring> linkTexts;         // a link cell's text by how far apart its nodes are
  std::uint32_t disabledBack = 0;                // the back colour of the matrix's upper half
};
std::map<int, GridPicture>& Pictures() {
  static std::map<int, GridPicture> pictures;
  return pictures;
}
std::wstring CellText(gridkit::IGridControl* g, long r, long c) {
  BSTR b = nullptr;
  g->get_TextMatrix(r, c, &b);
  std::wstring t = b ? std::wstring(b, SysStringLen(b)) : std::wstring();
  SysFreeString(b);
  return t;
}
long CellLong(gridkit::IGridControl* g, int setting, long r, long c) {
  VARIANT v;
  VariantInit(&v);
  g->get_Cell(setting, r, c, -1, -1, &v);
  return v.lVal;
}
void Record(int n, Panel& p, const std::string& firstName) {
  gridkit::IGridControl* g = p.frame->GridControl();
  GridPicture pic;
  g->get_Rows(&pic.rows);
  g->get_Cols(&pic.cols);
  pic.firstNodeRow = p.frame->NewNodeRow() - n;
  // The link columns are the last n; the stored ones stand before them.
  pic.fixedCols = pic.cols - n;
  const std::wstring name(firstName.begin(), firstName.end());
  for (long c = 0; c < pic.cols; ++c) {
    long w = 0;
    g->get_ColWidth(c, &w);
    pic.widths.push_back(w);
  }
  for (long c = 0; c < pic.fixedCols; ++c) {
    std::vector<std::wstring> column;
    for (long k = 0; k < n; ++k) column.push_back(CellText(g, pic.firstNodeRow + k, c));
    if (!column.empty() && column[0] == name) pic.nameCol = c;
    if (pic.numberCol < 0 && !column.empty() && column[0] == L"1") pic.numberCol = c;
    for (const auto& t : column) pic.cells += !t.empty();
    pic.texts.push_back(std::move(column));
    pic.alignments.push_back(CellLong(g, gridkit::kCellAlignment, pic.firstNodeRow, c));
  }
  pic.linkWidth = n > 0 ? pic.widths[static_cast<std::size_t>(pic.fixedCols)] : 0;
  // The model links each node to the next two: the later node's row shows them.
  for (int d = 1; d <= 2 && d < n; ++d)
    pic.linkTexts[d] = CellText(g, pic.firstNodeRow + d, pic.fixedCols);
  pic.disabledBack = static_cast<std::uint32_t>(CellLong(g, gridkit::kCellBackColor, pic.firstNodeRow, pic.fixedCols));
  Pictures()[n] = std::move(pic);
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
  if (!Pictures().count(n)) Record(n, p, "R0N0");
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

// What the like-for-like peer's parse found: the links of each node to earlier ones (how far
// back, the value), read by the grid's link columns as the panel's network is.
struct PeerLinks {
  std::vector<std::vector<std::pair<int, double>>> earlier;
};
PeerLinks& TheLinks() {
  static PeerLinks links;
  return links;
}

// The like-for-like peer's grid: the grid kit in a window as wide as the panel's task pane,
// made once as the panel is, its link columns supplied on demand as the panel's are.
struct PeerGrid {
  HWND host = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED, 0, 0, 1600, 900, nullptr, nullptr, nullptr, nullptr);
  boost::shared_ptr<FlexGrid::IFlexGrid> grid = [this] {
    auto g = FlexGrid::CreateNew();
    g->Create(host, nullptr);
    g->Move(0, 0, 1600, 900);
    return g;
  }();
  ~PeerGrid() {
    grid.reset();
    DestroyWindow(host);
  }
};
std::unique_ptr<PeerGrid>& PeerGridHolder() {
  static std::unique_ptr<PeerGrid> g;
  return g;
}

void Fill(gridkit::IGridControl* g, long row, long col, const std::wstring& text) {
  BSTR b = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  g->put_TextMatrix(row, col, b);
  ::SysFreeString(b);
}

void ProvidePeerLink(const GridPicture& pic, long row, long col, gridkit::VirtualCell& cell) {
  const long j = col - pic.fixedCols, k = row - pic.firstNodeRow;
  if (row < pic.firstNodeRow) {
    cell.text = std::to_wstring(j + 1);
    return;
  }
  const auto& earlier = TheLinks().earlier;
  if (k < 0 || k >= static_cast<long>(earlier.size())) return;
  cell.style.alignment = 1;  // left, centred
  if (j >= k) {
    cell.style.back = pic.disabledBack;
    return;
  }
  for (const auto& [from, value] : earlier[static_cast<std::size_t>(k)])
    if (from == j) {
      const auto text = pic.linkTexts.find(static_cast<int>(k - j));
      if (text != pic.linkTexts.end()) cell.text = text->second;
    }
}

void PugixmlGridPeer(benchmark::State& state) {
  static std::map<int, int> rounds;
  const int n = static_cast<int>(state.range(0));
  const std::string xml = Model(n, NextRound(rounds, n), "P");
  if (!Pictures().count(n)) return state.SkipWithError("the panel's round of this size has not run");
  const GridPicture& pic = Pictures()[n];
  if (pic.nameCol < 0 || pic.numberCol < 0) return state.SkipWithError("the panel's grid shows no node name or number");
  if (!PeerGridHolder()) PeerGridHolder() = std::make_unique<PeerGrid>();
  FlexGrid::IFlexGrid& grid = *PeerGridHolder()->grid;
  gridkit::IGridControl* g = grid.GetGrid();
  g->SetVirtualCells(pic.fixedCols, [&pic](long r, long c, gridkit::VirtualCell& cell) { ProvidePeerLink(pic, r, c, cell); });
  long filled = 0;
  for (auto _ : state) {
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size())) state.SkipWithError("pugixml refused the model");
    std::vector<std::wstring> names;
    std::unordered_map<std::string, int> indexOf;
    auto& earlier = TheLinks().earlier;
    earlier.assign(static_cast<std::size_t>(n), {});
    int values = 0;
    for (const auto& child : doc.child("Q5LarCTM").child("model").children()) {
      const std::string section = child.name();
      for (const auto& entry : child.children()) {
        if (section == "nodes") {
          const char* name = entry.attribute("name").value();
          indexOf.emplace(name, static_cast<int>(names.size()));
          names.emplace_back(name, name + std::strlen(name));
          continue;
        }
        const double value = entry.attribute("value").as_double(-1);
        if (value == -1) continue;
        ++values;
        if (section != "resistances") continue;
        const auto from = indexOf.find(entry.attribute("fromNode").value());
        const auto to = indexOf.find(entry.attribute("toNode").value());
        if (from == indexOf.end() || to == indexOf.end()) continue;
        const auto [a, b] = std::minmax(from->second, to->second);
        earlier[static_cast<std::size_t>(b)].emplace_back(a, value);
      }
    }
    if (static_cast<int>(names.size()) != n || values != 3 * n - 3) state.SkipWithError("pugixml read another model");
    // The grid as the panel fills it: drawing paused, emptied, sized once, the node rows' texts,
    // their looks a column at a time, the new-node row, then columns and rows fitted.
    VARIANT off = platform::com::VariantOfI4(gridkit::kRedrawNone), on = platform::com::VariantOfI4(gridkit::kRedrawDirect);
    platform::com::InvokeByDispid(g, gridkit::member::kRedraw, DISPATCH_PROPERTYPUT, &off, 1, nullptr);
    g->put_Rows(pic.firstNodeRow);
    g->put_Cols(pic.fixedCols);
    g->put_Cols(pic.cols);
    g->put_Rows(pic.rows);
    filled = 0;
    for (long k = 0; k < n; ++k) {
      const long row = pic.firstNodeRow + k;
      for (long c = 0; c < pic.fixedCols; ++c) {
        const std::wstring& text = c == pic.nameCol ? names[static_cast<std::size_t>(k)]
                                   : c == pic.numberCol ? std::to_wstring(k + 1)
                                                        : pic.texts[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)];
        if (text.empty()) continue;
        Fill(g, row, c, text);
        ++filled;
      }
    }
    for (long c = 0; c < pic.fixedCols; ++c)
      g->put_Cell(gridkit::kCellAlignment, pic.firstNodeRow, c, pic.firstNodeRow + n - 1, c,
                  platform::com::VariantOfI4(pic.alignments[static_cast<std::size_t>(c)]));
    Fill(g, pic.firstNodeRow + n, pic.numberCol, L"*");
    grid.AutoSize(true, true);
    for (long c = pic.fixedCols; c < pic.cols; ++c) g->put_ColWidth(c, pic.linkWidth);
    platform::com::InvokeByDispid(g, gridkit::member::kRedraw, DISPATCH_PROPERTYPUT, &on, 1, nullptr);
  }
  state.counters["cells"] = static_cast<double>(filled);
}
// A round of the like-for-like peer at 100 nodes is a fraction of a millisecond: 20 make one.
BENCHMARK(PugixmlGridPeer)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(PugixmlGridPeer)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2);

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
  const std::vector<std::string> names = {"PanelImport", "ImportOnly", "PugixmlPeer", "PugixmlGridPeer"};
  const bool ran = bench::RunAlternating(argc, argv, reporter, names, 7);
  if (PeerGridHolder()) PeerGridHolder()->grid->GetGrid()->SetVirtualCells(0, nullptr);
  PeerGridHolder().reset();
  ClosePanel();
  if (!ran) return 1;
  const std::string ours100 = "PanelImport/100/iterations:5", ours1000 = "PanelImport/1000/iterations:1";
  const std::string only100 = "ImportOnly/100/iterations:5", only1000 = "ImportOnly/1000/iterations:1";
  const std::string peer100 = "PugixmlPeer/100/iterations:200", peer1000 = "PugixmlPeer/1000/iterations:15";
  const std::string grid100 = "PugixmlGridPeer/100/iterations:20", grid1000 = "PugixmlGridPeer/1000/iterations:2";
  std::printf("the like-for-like peer parses with pugixml and fills the grid kit with the same texts; the aim holds "
              "for it\n");
  PrintRatios(reporter, ours100, grid100, "panel / (pugixml + grid kit), 100 nodes", "<= 3");
  PrintRatios(reporter, ours1000, grid1000, "panel / (pugixml + grid kit), 1000 nodes", "<= 3");
  std::printf("pugixml alone reads the XML only (for reference, no aim)\n");
  PrintRatios(reporter, ours100, peer100, "panel / pugixml, 100 nodes", "");
  PrintRatios(reporter, ours1000, peer1000, "panel / pugixml, 1000 nodes", "");
  PrintRatios(reporter, only100, peer100, "import alone / pugixml, 100 nodes", "");
  PrintRatios(reporter, only1000, peer1000, "import alone / pugixml, 1000 nodes", "");
  PrintRatios(reporter, ours1000, ours100, "panel, 1000 / 100 nodes", "near 10");
  // The same work: the peer filled as many texts as the panel's node rows show.
  bool same = true;
  for (const auto& [n, name] : {std::pair{100, grid100}, std::pair{1000, grid1000}}) {
    if (!Pictures().count(n) || reporter.CounterRuns(name, "cells").empty()) continue;
    const double cells = reporter.Counter(name, "cells");
    if (cells != static_cast<double>(Pictures()[n].cells)) {
      std::printf("%d nodes: the like-for-like peer filled %.0f texts, the panel shows %ld\n", n, cells,
                  Pictures()[n].cells);
      same = false;
    }
  }
  return same ? 0 : 1;
}
