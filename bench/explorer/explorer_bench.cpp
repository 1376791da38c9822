// The explorer logic over a generated tree of n components (groups of ten parts, a material
// and a source spread over them), beside its peer: the same left grid filled directly through
// the grid kit with everything the logic's grid ends up showing, and the same table written.
// One round of ours: create the logic, load and fill every column, edit one cell and undo it,
// export the table as text. One round of the peer: set the grid up, add every row with its
// texts, outline level, check and colour states and its row icon (each icon made once per
// round, as the explorer's tree makes them), fit the column widths by the same rule, collapse
// the same rows, merge the fixed cells, then write the table's text the same durable way
// (flushed temporary renamed over the file). The same work is checked on both sides: what the
// left grid shows (texts, levels, check and colour states, icons by their pixels, collapsed
// rows, column widths) and the table file written; the program exits with status 1 when they
// differ. Run at 10^3, 10^4 and 10^5 components for the growth.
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
#include "panels/explorer/explorer_icons.h"
#include "panels/explorer/explorer_logic.h"
#include "panels/explorer/table_io.h"
#include "platform/base/text.h"
#include "platform/files/atomic_file.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdiplus.h"
#include "platform/flexgrid/grid_model.h"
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

// What a left grid shows, read back after a round: the rows' texts (tab-separated, as AddItem
// takes them), outline levels and collapsed states, every cell's check and colour state, the
// icon of column 0 by its pixels, and the column widths.
struct Shown {
  int cols = 0;
  std::vector<std::wstring> rowTexts;
  std::vector<int> levels, collapsed, checks, textStates, widths;
  std::vector<std::uint64_t> icons;  // 0: no icon
  bool operator==(const Shown&) const = default;
};

// The icon's size and pixels, hashed; the same for two bitmaps of the same picture.
std::uint64_t IconSum(HBITMAP bitmap) {
  if (!bitmap) return 0;
  BITMAPINFO info{};
  HDC dc = GetDC(nullptr);
  std::uint64_t sum = 1469598103934665603ull;
  auto mix = [&](std::uint64_t v) { sum = (sum ^ v) * 1099511628211ull; };
  if (GetDIBits(dc, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS) && info.bmiHeader.biHeight != 0) {
    const LONG lines = info.bmiHeader.biHeight < 0 ? -info.bmiHeader.biHeight : info.bmiHeader.biHeight;
    std::vector<unsigned char> bits(info.bmiHeader.biSizeImage ? info.bmiHeader.biSizeImage
                                                               : static_cast<std::size_t>(info.bmiHeader.biWidth) * 4 * lines);
    if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(lines), bits.data(), &info, DIB_RGB_COLORS))
      for (unsigned char b : bits) mix(b);
    mix(static_cast<std::uint64_t>(info.bmiHeader.biWidth));
    mix(static_cast<std::uint64_t>(lines));
  }
  ReleaseDC(nullptr, dc);
  return sum | 1;  // never 0, which stands for no icon
}

Shown Read(FlexGrid::IFlexGrid& g) {
  Shown s;
  gridkit::IGridControl* control = g.GetGrid();
  s.cols = g.GetCols();
  std::map<long, std::uint64_t> sums;  // the rows share their icons' bitmaps
  for (int r = 0; r < g.GetRows(); ++r) {
    std::wstring line;
    for (int c = 0; c < s.cols; ++c) {
      line += (c ? L"\t" : L"") + std::wstring(g.GetText(r, c));
      s.checks.push_back(g.GetCellCheckState(r, c));
      s.textStates.push_back(g.GetCellTextState(r, c));
    }
    s.rowTexts.push_back(std::move(line));
    s.levels.push_back(g.GetRowOutlineLevel(r));
    s.collapsed.push_back(g.GetIsCollapsed(r));
    VARIANT v{};
    long handle = 0;
    if (SUCCEEDED(control->get_Cell(gridkit::kCellPicture, r, 0, -1, -1, &v))) handle = v.lVal;
    auto it = sums.find(handle);
    if (it == sums.end())
      it = sums.emplace(handle, handle ? IconSum(reinterpret_cast<HBITMAP>(static_cast<std::intptr_t>(handle))) : 0).first;
    s.icons.push_back(it->second);
  }
  for (int c = 0; c < s.cols; ++c) {
    long w = 0;
    control->get_ColWidth(c, &w);
    s.widths.push_back(static_cast<int>(w));
  }
  return s;
}

// What the peer is given to fill its grid with: what the explorer's grid showed, the table it
// exported, and each row's icon by picture name and look, as the host's tree names them.
struct GridPicture {
  Shown shown;
  std::vector<std::wstring> iconNames;  // per row; empty: no icon
  std::vector<bool> iconGrey;
  std::vector<int> collapsedRows;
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
// What the peer ends with, per size: what its left grid shows and the table file it wrote.
std::map<int, Shown>& PeerShown() {
  static std::map<int, Shown> shown;
  return shown;
}
std::map<int, std::string>& PeerWritten() {
  static std::map<int, std::string> written;
  return written;
}

// The picture names of the host's components in the explorer's row order (pre-order).
void PictureNames(const wptree& node, std::vector<std::wstring>& out) {
  out.push_back(node.get<std::wstring>(L"picture", L""));
  for (const auto& [key, child] : node)
    if (key == L"component") PictureNames(child, out);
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

void Record(int n, FlexGrid::IFlexGrid& g, IComponentExplorerLogic& logic, const wptree& content) {
  GridPicture pic;
  pic.shown = Read(g);
  std::vector<std::wstring> names;
  PictureNames(content.front().second, names);
  pic.iconNames.assign(pic.shown.rowTexts.size(), std::wstring());
  pic.iconGrey.assign(pic.shown.rowTexts.size(), false);
  const std::size_t cols = static_cast<std::size_t>(pic.shown.cols);
  for (std::size_t r = 1; r < pic.shown.rowTexts.size() && r - 1 < names.size(); ++r) {
    pic.iconNames[r] = names[r - 1];
    // A row whose export boxes are all off shows the grey icon.
    const int check = cols > 1 ? pic.shown.checks[r * cols + 1] : 0;
    pic.iconGrey[r] = check == 4 || check == 7;
  }
  for (std::size_t r = 0; r < pic.shown.collapsed.size(); ++r)
    if (pic.shown.collapsed[r] == 2) pic.collapsedRows.push_back(static_cast<int>(r));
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
    if (!Pictures().count(n)) Record(n, g, *logic, content);
    if (!Written().count(n)) Written()[n] = ReadAll(file);
  }
  state.counters["rows"] = static_cast<double>(Pictures()[n].shown.rowTexts.size());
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
  const Shown& shown = pic.shown;
  const int cols = shown.cols;
  SettleHeap();
  for (auto _ : state) {
    auto left = MakeGrid(window.host);
    auto right = MakeGrid(window.host);
    // Drawing paused while filling, as the explorer does.
    VARIANT off = platform::com::VariantOfI4(gridkit::kRedrawNone), on = platform::com::VariantOfI4(gridkit::kRedrawDirect);
    platform::com::InvokeByDispid(left->GetGrid(), gridkit::member::kRedraw, DISPATCH_PROPERTYPUT, &off, 1, nullptr);
    left->Setup(1, cols, 2, 1, true, false);
    left->SetFixedRows(1);
    left->SetOutlineCol(0);
    left->SetOutlineBar(5);
    left->SetExtendLastCol(true);
    std::wistringstream head(shown.rowTexts[0]);
    std::wstring cell;
    for (int c = 0; std::getline(head, cell, L'\t'); ++c) left->SetTextMatrix(0, c, cell.c_str());
    // The row icons, each made once per picture and look and shared by its rows.
    std::map<std::pair<std::wstring, bool>, FlexGrid::SharedCellPicture> icons;
    for (std::size_t r = 1; r < shown.rowTexts.size(); ++r) {
      const int row = left->AddItem(shown.rowTexts[r].c_str());
      left->SetIsSubtotal(row, true);
      left->SetRowOutlineLevel(row, shown.levels[r]);
      for (int c = 0; c < cols; ++c) {
        const std::size_t i = r * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c);
        if (shown.checks[i]) left->SetCellCheckState(row, c, shown.checks[i]);
        if (shown.textStates[i]) left->SetCellTextState(row, c, shown.textStates[i]);
      }
      if (pic.iconNames[r].empty()) continue;
      auto [it, added] = icons.try_emplace({pic.iconNames[r], pic.iconGrey[r]});
      if (added) {
        IconBitmap colour, grey;
        HBITMAP made = nullptr;
        if (LoadExplorerIcon(pic.iconNames[r], colour, grey) && (pic.iconGrey[r] ? grey : colour))
          (pic.iconGrey[r] ? grey : colour)->GetHBITMAP(Gdiplus::Color(0xFF, 0xFF, 0xFF), &made);
        it->second = FlexGrid::SharedCellPicture(made);
      }
      if (it->second.get()) left->SetCellPicture(row, 0, it->second);
    }
    // The widths fitted by the explorer's rule: a third to the names, the rest shared.
    const int w = left->GetClientWidth();
    if (w > 0 && cols > 1) {
      left->SetColWidth(0, w / 3);
      for (int c = 1; c < cols; ++c) left->SetColWidth(c, w * 2 / (3 * (cols - 1)));
    }
    for (int r : pic.collapsedRows) left->SetIsCollapsed(r, 2);
    left->SetMergeCells(5);
    platform::com::InvokeByDispid(left->GetGrid(), gridkit::member::kRedraw, DISPATCH_PROPERTYPUT, &on, 1, nullptr);
    // The same table, from the data the grid was filled with, written the same way: a flushed
    // temporary renamed over the file.
    const std::string text = WriteTabText(pic.table);
    if (!platform::files::ReplaceFileAtomically(file, text)) state.SkipWithError("the peer's table was not written");
    if (!PeerShown().count(n)) PeerShown()[n] = Read(*left);
  }
  PeerWritten()[n] = ReadAll(file);
  state.counters["rows"] = static_cast<double>(shown.rowTexts.size());
}
BENCHMARK(BM_GridDirect)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Whether both sides did the same work at every size they ran: the same rows in the left grid
// and the same table file; says which differ.
bool SameWork() {
  bool same = true;
  for (const auto& entry : Pictures()) {
    // A plain copy of the size: clang 14 does not let a lambda capture a structured binding.
    const int n = entry.first;
    const auto& pic = entry.second;
    if (!PeerShown().count(n) || !PeerWritten().count(n)) continue;
    const Shown& ours = pic.shown;
    const Shown& peer = PeerShown()[n];
    auto differ = [&](const char* what, bool d) {
      if (!d) return;
      std::printf("%d components: the two sides' grids show different %s\n", n, what);
      same = false;
    };
    differ("columns", ours.cols != peer.cols);
    differ("rows", ours.rowTexts != peer.rowTexts);
    differ("outline levels", ours.levels != peer.levels);
    differ("collapsed rows", ours.collapsed != peer.collapsed);
    differ("check states", ours.checks != peer.checks);
    differ("text colours", ours.textStates != peer.textStates);
    differ("icons", ours.icons != peer.icons);
    differ("column widths", ours.widths != peer.widths);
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
  // Both sides flush their table before the rename: on a disk that wait is much of a round at
  // 10^3, on tmpfs (TMPDIR=/dev/shm) none.
  std::printf("tables written on %s\n", bench::FileSystemOf(std::filesystem::temp_directory_path()).c_str());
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
