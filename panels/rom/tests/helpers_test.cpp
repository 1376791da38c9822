// The shared panel helpers: guards, the grid's redraw switch on the real grid control, the
// monitor code tables, the export-name rule and the editors' change signal.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "panels/rom/bitmaps_manager.h"
#include "panels/rom/grid_access.h"
#include "platform/gdi/gdi.h"
#include "panels/rom/tests/test_folder.h"
#include "platform/base/text.h"
#include "panels/rom/panel_helpers.h"
#include "panels/rom/ui_editors.h"
#include "standin/rom_objects/project.h"
#include "standin/rom_objects/rom_objects.h"

namespace {

// Holds one reference to a real grid control and releases it at the end of the test. A failed
// creation is only an EXPECT here, since an ASSERT cannot return from a constructor, so a test
// must check grid itself before using it.
struct Grid {
  gridkit::IGridControl* grid = nullptr;
  Grid() { EXPECT_EQ(gridkit::CreateGridControl(&grid), S_OK); }
  ~Grid() {
    if (grid) grid->Release();
  }
  // Reads the mode back from the control, so the tests see what the grid was really told and not
  // what a lock remembers.
  long Redraw() { return rom_panels::GridGetLong(grid, gridkit::member::kRedraw); }
};

}  // namespace

TEST(PanelHelpersTest, GuardsOnOneFlagNest) {
  bool flag = false;
  {
    ScopedValueGuard outer(flag, true);
    EXPECT_TRUE(flag);
    {
      // The inner guard finds the flag already true and must put back that true. A guard that
      // simply cleared the flag at its end would fail the next check, while the outer one is still
      // alive.
      ScopedValueGuard inner(flag, true);
      EXPECT_TRUE(flag);
    }
    EXPECT_TRUE(flag);
  }
  EXPECT_FALSE(flag);
}

TEST(PanelHelpersTest, RedrawResumesBufferedAndLocksNest) {
  Grid g;
  ASSERT_TRUE(g.grid);
  // Starting from the direct mode tells resuming from restoring: a lock that put back the mode it
  // found would leave kRedrawDirect, not the buffered mode expected below.
  rom_panels::GridPutLong(g.grid, gridkit::member::kRedraw, gridkit::kRedrawDirect);
  {
    CGridRedrawLock outer(g.grid);
    EXPECT_EQ(g.Redraw(), gridkit::kRedrawNone);
    {
      CGridRedrawLock inner(g.grid);
      EXPECT_EQ(g.Redraw(), gridkit::kRedrawNone);
    }
    // The innermost lock's end resumes drawing, buffered.
    EXPECT_EQ(g.Redraw(), gridkit::kRedrawBuffered);
  }
  // The outer lock's end changes nothing more, as drawing was already resumed by the inner one.
  EXPECT_EQ(g.Redraw(), gridkit::kRedrawBuffered);
  CGridRedrawLock none(nullptr);  // a lock on no grid neither calls nor fails
  SetGridRedraw(nullptr, true);
}

TEST(PanelHelpersTest, MonitorCodeTables) {
  // Each row names its table, because one code means different things in each: code 1 gives 18162,
  // 5117 or 18142, depending on the function. An id of 0 stands for a code without a text.
  struct Case {
    int (*table)(int);
    int code;
    int id;
  } cases[] = {
      {MonitorStatusTextId, 1, 18162},   {MonitorStatusTextId, 54, 0},    {MonitorStatusTextId, 77, 0},
      {MonitorStatusTextId, 58, 0},      {MonitorStatusTextId, 63, 0},    {MonitorStatusTextId, 66, 0},
      {MonitorStatusTextId, 64, 5113},   {MonitorStatusTextId, 91, 51512}, {MonitorStatusTextId, 92, 0},
      {MonitorStatusTextId, 0, 0},       {MonitorStatusTextId, 36, 5129}, {ExportROMStatusTextId, 77, 18153},
      {ExportROMStatusTextId, 36, 18230}, {ExportROMStatusTextId, 18, 18230}, {ExportROMStatusTextId, 33, 18142},
      {ExportROMStatusTextId, 37, 18140}, {ExportROMStatusTextId, 34, 16150}, {SolverLogTextId, 0, 0},
      {SolverLogTextId, 52, 0},          {SolverLogTextId, 1, 5117},      {SolverLogTextId, 23, 47631},
      {SolverLogTextId, 51, 51510},      {ExportROMLogTextId, 1, 18142},  {ExportROMLogTextId, 3, 18140},
      {ExportROMLogTextId, 4, 18215},
  };
  for (const auto& c : cases) EXPECT_EQ(c.table(c.code), c.id) << c.code;
  // The text functions follow the id tables: code 54 has id 0 and so yields an empty string, while
  // 77 has an id in the export table and yields some text.
  EXPECT_TRUE(GetMonitorStatusText(54).empty());
  EXPECT_FALSE(GetExportROMStatusText(77).empty());
}

TEST(PanelHelpersTest, ExportNameRule) {
  // Refused are the empty name, the two directory names, separators, the colon, the pipe, the
  // apostrophe and control characters, 0x7f included. Letters outside ASCII pass, and so do dots
  // that do not make up exactly "." or "..".
  struct Case {
    const wchar_t* name;
    bool ok;
  } cases[] = {{L"Board model", true}, {L"model-2", true}, {L"W\u00e4rme \u6a21\u578b", true}, {L"", false},
               {L".", false},          {L"..", false},   {L"a/b", false},   {L"a\\b", false},  {L"a:b", false},
               {L"it's", false},       {L"a\tb", false}, {L"a\nb", false},  {L"x\x7f", false}, {L"a|b", false},
               {L"...", true},         {L".hidden", true}};
  for (const auto& c : cases) EXPECT_EQ(IsValidExportName(c.name), c.ok) << static_cast<int>(c.ok);
}

// Panes sharing a width by fractions, each at least what it needs.
TEST(PanelHelpersTest, ShareWidthsKeepSharesWhereTheyHoldAndGiveEachPaneItsNeed) {
  const std::vector<double> shares{0.2, 0.55, 0.25};
  // In the third case the shares of 306 are 61.2, 168.3 and 76.5. The first pane lacks 26.8 and
  // the last 20.5, together 47.3, which leaves the middle one 121, still above its need of 75.
  const struct {
    const char* what;
    int width;
    std::vector<int> needs, widths;
  } cases[] = {
      {"the shares hold", 1000, {100, 100, 100}, {200, 550, 250}},
      {"the first short: taken from the others' spare room", 500, {150, 100, 100},
       // 100 / 275 / 125 by the shares; 50 missing, taken 175 : 25 from the two above their needs
       {150, 231, 119}},
      {"two short: both from the third", 306, {88, 75, 97}, {88, 121, 97}},
      {"needs exactly the width", 246, {76, 74, 96}, {76, 74, 96}},
      {"needs beyond the width: each its need's share", 200, {100, 100, 200}, {50, 50, 100}},
      {"no width", 0, {10, 10, 10}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<int> got = ShareWidths(c.width, shares, c.needs);
    EXPECT_EQ(got, c.widths);
    int total = 0;
    for (int w : got) total += w;
    // The widths must fill the total exactly, so rounding may neither lose nor add a pixel: 231.25
    // and 118.75 become 231 and 119, which with 150 make 500.
    EXPECT_EQ(total, c.width);
  }
}

TEST(PanelHelpersTest, EditorsRaiseTheSharedSignalOncePerSet) {
  auto network = boost::make_shared<standin_rom::NetworkAssembly>();
  network->AddNode(L"A");
  UIRootEditor<IZNQNetworkAssembly> root;
  root.object = network;
  // Must come before featData is dereferenced below.
  root.AttachFeatData();
  root.AttachFeatData();  // a second call does nothing
  UIFeatData::Attach(*root.featData, network);
  int changes = 0;
  root.changed->connections.emplace_back(root.changed->signal.connect([&] { ++changes; }));
  // The node editors are made from the root and raise the root's signal, which is why a listener
  // connected to the root alone counts a change made through a node.
  const auto nodes = root.GetAll(&IZNQNetworkAssembly::GetNodes);
  ASSERT_EQ(nodes.size(), 1u);
  // Set takes the setter and returns a callable that takes the setter's arguments.
  nodes[0].Set(&IZNQNetworkAssemblyNode::SetGoal)(1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(root.featData->refreshes, 1);
  root.Set(&IZNQNetworkAssembly::SetResultNodeIndex)(0);
  // Setting the same value again still raises the signal, as the editor does not compare old and
  // new: one change from the node and two from here make 3.
  root.Set(&IZNQNetworkAssembly::SetResultNodeIndex)(0);
  EXPECT_EQ(changes, 3);
  // The setter's result comes back; a missing child gives an empty editor.
  const auto added = root.Set(&IZNQNetworkAssembly::AddNode)(L"B");
  EXPECT_TRUE(added);
  // The network has two nodes by now, so index 7 finds none.
  EXPECT_FALSE(root.Get(&IZNQNetworkAssembly::GetNode, 7).object);
  // Even an editor without an object carries the parent's signal.
  EXPECT_EQ(root.Get(&IZNQNetworkAssembly::GetNode, 7).changed, root.changed);
}

TEST(PanelHelpersTest, PastedRowsAreCutAsPythonsCsvReaderCutsThem) {
  // Gives the first command that starts and can import csv, or an empty string when neither does.
  const std::string python = [] {
    for (const char* p : {"python3", "/usr/bin/python3"})
      if (std::system((std::string(p) + " -c 'import csv' >/dev/null 2>&1").c_str()) == 0) return std::string(p);
    return std::string();
  }();
  if (python.empty()) GTEST_SKIP() << "python3 is not installed";
  // Covers trailing empty cells, blank lines between and after rows, rows of tabs only, and a last
  // line without a line end.
  const std::wstring cases[] = {
      L"A\t1\t\t\t\t\r\nB\t2\t\t\t\t\t7\r\n", L"one\r\n\r\ntwo\tcell\t", L"X", L"\t\t\n\n\r\n\t",
      L"a\tb\nc\r\nd",  // mixed line ends: no line break may stay inside a cell
      L"last line without end\ttail", L"\r\n\r\n"};
  romtest::TempFolder t;
  for (const auto& text : cases) {
    romtest::WriteFile(t.path / "clip.txt", platform::ToUtf8(text));
    // newline='' leaves the line ends to the csv reader, and QUOTE_NONE makes quotes ordinary
    // characters. Blank lines are dropped by "if r", but a line of tabs stays as a row of empty
    // cells. Cells are joined by character 31 and rows by 30, so tabs and line breaks left inside
    // a cell would show up.
    const std::string cmd =
        python + " -c \"import csv,sys; rows=[r for r in csv.reader(open(sys.argv[1], newline='', encoding='utf-8'), "
                 "delimiter='\\t', quoting=csv.QUOTE_NONE) if r]; "
                 "sys.stdout.write(chr(30).join(chr(31).join(r) for r in rows))\" '" +
        (t.path / "clip.txt").string() + "' > '" + (t.path / "rows.txt").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string expected = romtest::ReadFile(t.path / "rows.txt"), ours;
    const auto rows = CutPastedRows(text);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (r) ours += '\x1e';
      // Uses the same two separators as the script, each written before every item but the first.
      // A trailing empty cell thus stays visible: "two", "cell" and an empty cell end in 0x1f.
      for (std::size_t c = 0; c < rows[r].size(); ++c) ours += (c ? "\x1f" : "") + platform::ToUtf8(rows[r][c]);
    }
    EXPECT_EQ(ours, expected) << platform::ToUtf8(text);
  }
}

TEST(BitmapsManagerTest, CachesByNameOwnsWhatItHandsOutAndFallsBackToThePlainName) {
  std::vector<std::wstring> asked;
  znq_res::BitmapsManager manager(20, 20, 3);
  manager.SetLoader([&](const std::wstring& name) -> HBITMAP {
    asked.push_back(name);
    // Only the plain name exists in this library.
    if (name != L"IDB_A_COPY") return nullptr;
    BITMAPINFO info;
    info.bmiHeader.biWidth = 2;
    // A negative height means top-down rows, the first row first in memory.
    info.bmiHeader.biHeight = -1;
    void* bits = nullptr;
    HBITMAP h = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* p = static_cast<std::uint8_t*>(bits);
    const std::uint8_t pixels[8] = {10, 20, 30, 150, 40, 50, 60, 151};  // BGRA, alpha 150 and 151
    std::copy(pixels, pixels + 8, p);
    return h;
  });
  // The loader refuses every name but the plain one, so a picture here proves that the manager
  // gets to that name whatever it asks for first. The third argument puts the result in the cache.
  HBITMAP first = manager.LoadBitmapW(L"IDB_A_COPY", false, true, false);
  ASSERT_NE(first, nullptr);
  // The second argument differs from the first call, yet the same handle comes back, so it takes
  // no part in the cache key.
  EXPECT_EQ(manager.LoadBitmapW(L"IDB_A_COPY", true, true, false), first);  // served from the cache
  EXPECT_EQ(manager.CachedCount(), 1u);
  HBITMAP a = manager.LoadBitmapW(L"IDB_A_COPY", false, false, false);
  HBITMAP b = manager.LoadBitmapW(L"IDB_A_COPY", false, false, false);
  EXPECT_NE(a, b);
  // Each uncached call makes a new bitmap that the manager owns. The cached one is counted apart,
  // hence 2 and not 3.
  EXPECT_EQ(manager.OwnedCount(), 2u);
  EXPECT_EQ(manager.LoadBitmapW(L"IDB_MISSING", false, false, false), nullptr);
  EXPECT_EQ(manager.LoadBitmapW(L"", false, false, false), nullptr);
  // To 24 bits: alpha 150 becomes white, alpha 151 keeps its colour.
  HBITMAP flat = manager.LoadBitmapW(L"IDB_A_COPY", false, false, true);
  ASSERT_NE(flat, nullptr);
  BITMAP info{};
  ASSERT_NE(GetObjectW(flat, sizeof info, &info), 0);
  EXPECT_EQ(info.bmBitsPixel, 24);
  const auto* p = static_cast<const std::uint8_t*>(info.bmBits);
  // Two pixels of three bytes, blue first. The pair of alphas pins the threshold exactly between
  // 150 and 151.
  EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3], p[4], p[5]}), (std::vector<int>{255, 255, 255, 40, 50, 60}));
}

// A manager asking by plain names hands out its own size whatever the library holds, so that a
// grid row or a button of that size shows the picture whole.
TEST(BitmapsManagerTest, APlainNamedPictureComesInTheManagersSize) {
  znq_res::BitmapsManager manager(16, 16, -1);
  manager.SetLoader([](const std::wstring&) -> HBITMAP {
    BITMAPINFO info;
    info.bmiHeader.biWidth = 32;
    info.bmiHeader.biHeight = -32;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP h = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* p = static_cast<std::uint8_t*>(bits);
    // One opaque colour throughout, so scaling from 32 to 16 must give the same colour at whatever
    // pixel is read.
    for (int i = 0; i < 32 * 32; ++i) p[4 * i] = 200, p[4 * i + 1] = 100, p[4 * i + 2] = 50, p[4 * i + 3] = 255;
    return h;
  });
  for (bool to24 : {false, true}) {
    SCOPED_TRACE(to24);
    HBITMAP picture = manager.LoadBitmapW(L"IDB_DB_POINT_GOAL", false, false, to24);
    ASSERT_NE(picture, nullptr);
    BITMAP info{};
    ASSERT_NE(GetObjectW(picture, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 16);
    // The sign of the height only tells the row order, so the size is compared without it.
    EXPECT_EQ(std::abs(info.bmHeight), 16);
    EXPECT_EQ(info.bmBitsPixel, to24 ? 24 : 32);
    const auto* p = static_cast<const std::uint8_t*>(info.bmBits);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{200, 100, 50})) << "the colours kept";
  }
}

TEST(PanelHelpersTest, ConvertPatternNameNumbersTheNameWithTheFirstFreeNumber) {
  auto project = boost::make_shared<standin_rom::Project>();
  // The gap at 3 shows that the first free number is taken, not the one after the highest. For
  // "Board <n>-<n>" both places get the same number: "Board 1-1" is taken, so 2 is tried and gives
  // "Board 2-2". A name without a complete <n> comes back unchanged.
  project->featureNames = {L"Network 1", L"Network 2", L"Board 1-1", L"Network 4"};
  struct Case {
    const wchar_t* name;
    const wchar_t* expanded;
  } cases[] = {{L"Network <n>", L"Network 3"}, {L"Network", L"Network"}, {L"Board <n>-<n>", L"Board 2-2"},
               {L"<n>", L"1"}, {L"Chip <n", L"Chip <n"}, {L"W\u00e4rme <n>", L"W\u00e4rme 1"}};
  for (const auto& c : cases) EXPECT_EQ(ConvertPatternName(c.name, project), c.expanded) << c.name;
  EXPECT_EQ(ConvertPatternName(L"Network <n>", nullptr), L"Network 1") << "no project: nothing is taken";
}

// The stand-in project's value texts are in the C form whatever the process's locale: under a
// comma locale a value written is read back, and "0.5" still reads 0.5.
TEST(PanelHelpersTest, ValueTextsDoNotFollowTheLocale) {
  // Copied into a string, because a later setlocale call may overwrite the text behind the
  // returned pointer.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale (tools/install-deps.sh makes it)";
  auto project = boost::make_shared<standin_rom::Project>();
  const std::wstring text = project->FormatValue(0.5, standin_rom::units::kThermalResistance).str();
  double value = 0;
  const bool read = project->ParseValue(CZNQString(L"0.5 K/W"), standin_rom::units::kThermalResistance, value);
  double back = 0;
  const bool readBack = project->ParseValue(CZNQString(text), standin_rom::units::kThermalResistance, back);
  // A unit of another quantity and a doubled sign must both be refused.
  const bool refused = !project->ParseValue(CZNQString(L"0.5 W"), standin_rom::units::kThermalResistance, value) &&
                       !project->ParseValue(CZNQString(L"+-2"), standin_rom::units::kPower, back);
  // The results are gathered first and the locale is put back before any check, so a failing one
  // cannot leave the comma locale to later tests.
  std::setlocale(LC_ALL, before.c_str());
  EXPECT_EQ(text, L"0.5 K/W");
  EXPECT_TRUE(read);
  EXPECT_TRUE(readBack);
  // back was also passed to the refused "+-2" call, so this holds only if a refused text leaves
  // the output untouched.
  EXPECT_DOUBLE_EQ(back, 0.5);
  EXPECT_TRUE(refused);
}
