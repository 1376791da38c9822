// The explorer logic over a generated tree of n components (groups of ten parts, a material
// and a source spread over them), beside its peer: the same left grid filled directly through
// the grid kit with the texts, outline and check cells the logic ends with, and the same table
// written. One round of ours: create the logic, load and fill every column, edit one cell and
// undo it, export the table as text. One round of the peer: set the grid up, add every row with
// its texts, outline level and check state, write the table's text the same durable way (flushed
// temporary renamed over the file). The same work is checked on both sides: the rows of the left
// grid and the table file written; the program exits with status 1 when they differ. Run at 10^3,
// 10^4 and 10^5 components for the growth.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>

#include "bench/common/bench_support.h"
#include "controls/flex_grid.h"
#include "platform/com/dispatch.h"
#include "platform/flexgrid/grid.h"
#include "panels/explorer/explorer_logic.h"
#include "panels/explorer/table_io.h"
#include "platform/base/text.h"
#include "platform/files/atomic_file.h"
#include "platform/gdi/gdi.h"
#include "standin/components/standin_components.h"

namespace {

using namespace component_explorer_logic;

class Client : public IComponentExplorerClientUI, public CZNQAPIBaseClass<Client>, public boost::enable_shared_from_this<Client> {
 public:
  boost::shared_ptr<FlexGrid::IFlexGrid> left, right;
  std::wstring clipboard;
  long QueryInterface(boost::any& r) override { return AnswerQuery<IComponentExplorerClientUI, IZNQUnknown>(r); }
  FlexGrid::IFlexGrid* GetLeftGrid() override { return left.get(); }
  FlexGrid::IFlexGrid* GetRightGrid() override { return right.get(); }
  void EnableRemove(bool) override {}
  void EnableAdd(bool) override {}
  void EnableUndo(bool) override {}
  void EnableCopy(bool) override {}
  void EnableCopyAll(bool) override {}
  void EnablePaste(bool) override {}
  void GetResourceFolder(std::wstring& f) override { f.clear(); }
  std::wstring GetClipboardText() override { return clipboard; }
  void ClearClipboard() override {}
  int ShowContextMenu(int, int, FlexGrid::IFlexGrid*, const znq_shared_array<MenuCommand>&) override { return -1; }
  void EditHostFeature(const std::wstring&, int) override {}
  void ShowHostDialog(const std::wstring&) override {}
  void RunHostCommand(const std::wstring&, int) override {}
  void CopyToClipboard(const std::wstring& t) override { clipboard = t; }
  void SetHideEmptyRows(bool) override {}
  bool CheckText(const std::wstring&, const std::wstring&, int) override { return true; }
  void GetMeshKinds(znq_shared_array<qjMeshType_e>& k) override { k = znq_shared_array<qjMeshType_e>{MeshBcf}; }
  bool HasTemperatureColumn() override { return true; }
  void ReportError(const std::wstring&) override {}
};

struct Window {
  HWND host = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED, 0, 0, 1000, 700, nullptr, nullptr, nullptr, nullptr);
  ~Window() { DestroyWindow(host); }
};

boost::shared_ptr<FlexGrid::IFlexGrid> MakeGrid(HWND host) {
  auto g = FlexGrid::CreateNew();
  g->Create(host, nullptr);
  g->Move(0, 0, 700, 600);
  return g;
}

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What the logic's grid ends with: row texts, outline levels, check states of column 1.
struct GridPicture {
  int cols = 0;
  std::vector<std::wstring> rowTexts;  // tab-separated, as AddItem takes them
  std::vector<int> levels, checks;
  Table table;
};
std::map<int, GridPicture>& Pictures() {
  static std::map<int, GridPicture> pictures;
  return pictures;
}
std::map<int, std::string>& Written() {
  static std::map<int, std::string> written;
  return written;
}
// What the peer ends with, per size: the rows of its left grid and the table file it wrote.
std::map<int, std::vector<std::wstring>>& PeerRows() {
  static std::map<int, std::vector<std::wstring>> rows;
  return rows;
}
std::map<int, std::string>& PeerWritten() {
  static std::map<int, std::string> written;
  return written;
}

std::vector<std::wstring> RowTexts(FlexGrid::IFlexGrid& g) {
  std::vector<std::wstring> rows;
  const int cols = g.GetCols();
  for (int r = 0; r < g.GetRows(); ++r) {
    std::wstring line;
    for (int c = 0; c < cols; ++c) line += (c ? L"\t" : L"") + std::wstring(g.GetText(r, c));
    rows.push_back(std::move(line));
  }
  return rows;
}

// Merges, before the timed loop, the small blocks that the setup and the benchmark before freed:
// the allocator merges them lazily, at its next large request, and at 10^5 components a round
// would otherwise pay for merging the millions that building the host's tree and the previous
// benchmark's teardown left (a third of a grid kit round at 10^5, and the reason it seemed to
// grow thirtyfold from 10^4). One large request does it; the memory stays with the process, so
// the round faults in no pages that a trim would have given back.
void SettleHeap() {
  void* large = std::malloc(96 << 10);  // large enough to merge, below the size that is mapped
  benchmark::DoNotOptimize(large);
  std::free(large);
}

void Record(int n, FlexGrid::IFlexGrid& g, IComponentExplorerLogic& logic) {
  GridPicture pic;
  pic.cols = g.GetCols();
  pic.rowTexts = RowTexts(g);
  for (int r = 0; r < g.GetRows(); ++r) {
    pic.levels.push_back(g.GetRowOutlineLevel(r));
    pic.checks.push_back(g.GetCellCheckState(r, 1));
  }
  pic.table = logic.BuildExportTable(false);
  Pictures()[n] = std::move(pic);
}

void BM_Explorer(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto content = standin_components::LargeContent(n);
  bench::ScratchDir dir("explorer-bench-");
  const auto file = dir.path() / "table.txt";
  Window window;
  SettleHeap();
  for (auto _ : state) {
    auto client = boost::make_shared<Client>();
    client->left = MakeGrid(window.host);
    client->right = MakeGrid(window.host);
    auto logic = CreateComponentExplorerLogic(client);
    logic->CreateContent();
    if (!logic->SetProperties({}, content)) state.SkipWithError("the tree did not load");
    // One edit and its undo: a source's power set on one part.
    FlexGrid::IFlexGrid& g = *client->left;
    logic->ApplyImportTable({{L"Component", L"Volume source (Heat power)"}, {L"Model/Group 5/Item 3", L"3 W"}}, {});
    if (!logic->Undo()) state.SkipWithError("the edit did not undo");
    if (!logic->ExportToText(platform::WidePath(file).c_str(), false, {})) state.SkipWithError("no export");
    if (!Pictures().count(n)) Record(n, g, *logic);
    if (!Written().count(n)) Written()[n] = ReadAll(file);
  }
  state.counters["rows"] = static_cast<double>(Pictures()[n].rowTexts.size());
}
BENCHMARK(BM_Explorer)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_GridDirect(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto content = standin_components::LargeContent(n);
  bench::ScratchDir dir("explorer-bench-peer-");
  const auto file = dir.path() / "table.txt";
  Window window;
  if (!Pictures().count(n)) {
    state.SkipWithError("the explorer's round of this size has not run");
    return;
  }
  const GridPicture& pic = Pictures()[n];
  SettleHeap();
  for (auto _ : state) {
    auto left = MakeGrid(window.host);
    auto right = MakeGrid(window.host);
    // Drawing paused while filling, as the explorer does.
    VARIANT off = platform::com::VariantOfI4(gridkit::kRedrawNone), on = platform::com::VariantOfI4(gridkit::kRedrawDirect);
    platform::com::InvokeByDispid(left->GetGrid(), gridkit::member::kRedraw, DISPATCH_PROPERTYPUT, &off, 1, nullptr);
    left->Setup(1, pic.cols, 2, 1, true, false);
    left->SetFixedRows(1);
    left->SetOutlineCol(0);
    left->SetOutlineBar(5);
    std::wistringstream head(pic.rowTexts[0]);
    std::wstring cell;
    for (int c = 0; std::getline(head, cell, L'\t'); ++c) left->SetTextMatrix(0, c, cell.c_str());
    for (std::size_t r = 1; r < pic.rowTexts.size(); ++r) {
      const int row = left->AddItem(pic.rowTexts[r].c_str());
      left->SetIsSubtotal(row, true);
      left->SetRowOutlineLevel(row, pic.levels[r]);
      if (pic.checks[r]) left->SetCellCheckState(row, 1, pic.checks[r]);
    }
    platform::com::InvokeByDispid(left->GetGrid(), gridkit::member::kRedraw, DISPATCH_PROPERTYPUT, &on, 1, nullptr);
    // The same table, from the data the grid was filled with, written the same way: a flushed
    // temporary renamed over the file.
    const std::string text = WriteTabText(pic.table);
    if (!platform::files::ReplaceFileAtomically(file, text)) state.SkipWithError("the peer's table was not written");
    if (!PeerRows().count(n)) PeerRows()[n] = RowTexts(*left);
  }
  PeerWritten()[n] = ReadAll(file);
  state.counters["rows"] = static_cast<double>(pic.rowTexts.size());
}
BENCHMARK(BM_GridDirect)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Whether both sides did the same work at every size they ran: the same rows in the left grid
// and the same table file; says which differ.
bool SameWork() {
  bool same = true;
  for (const auto& [n, pic] : Pictures()) {
    if (!PeerRows().count(n) || !PeerWritten().count(n)) continue;
    if (PeerRows()[n] != pic.rowTexts) {
      std::printf("%d components: the two sides' grids hold different rows (%zu against %zu)\n", n, pic.rowTexts.size(),
                  PeerRows()[n].size());
      same = false;
    }
    if (PeerWritten()[n] != Written()[n]) {
      std::printf("%d components: the two sides wrote different tables (%zu against %zu bytes)\n", n,
                  Written()[n].size(), PeerWritten()[n].size());
      same = false;
    }
  }
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  gdi::EnsureGuiApp();
  bench::RecordingReporter reporter;
  constexpr int kRounds = 5;
  if (!bench::RunAlternating(argc, argv, reporter, {"BM_Explorer", "BM_GridDirect"}, kRounds)) return 1;
  std::printf("\n");
  bench::PrintLoad();
  std::vector<std::string> sizes;
  for (const char* size : {"1000", "10000", "100000"})
    if (reporter.Find(std::string("BM_Explorer/") + size)) sizes.push_back(size);
  for (const std::string& size : sizes)
    bench::PrintTimeRatio(reporter, "explorer / grid kit direct, " + size + " components", "BM_Explorer/" + size,
                          "BM_GridDirect/" + size, "1.5 or below");
  // The growth per tenfold, of the explorer and of the grid kit filled directly (linear: near 10).
  for (const char* side : {"BM_Explorer/", "BM_GridDirect/"})
    for (std::size_t k = 1; k < sizes.size(); ++k) {
      const double small = reporter.RealTime(side + sizes[k - 1]), large = reporter.RealTime(side + sizes[k]);
      if (small > 0 && large > 0)
        std::printf("growth of %s from %s to %s components: %.1f times\n", side, sizes[k - 1].c_str(),
                    sizes[k].c_str(), large / small);
    }
  const bool same = SameWork();
  benchmark::Shutdown();
  return same ? 0 : 1;
}
