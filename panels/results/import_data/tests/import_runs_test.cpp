// The import-data panel's imports and log: the targets each entry's data goes to, entries covered
// by their parent's data, failures, rescans that keep what was imported, and the log the core
// asks for at the end of a scan.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "panels/results/import_data/tests/import_fixture.h"
#include "platform/base/product_log.h"
#include "platform/runtime/main_thread.h"

namespace import_data_panel {
namespace {

namespace fs = std::filesystem;
using ui::test::Modal;
using Import = standin::ImportDataLog::Import;

const standin::CustomProperties kSteel{{L"Material", L"Steel"}, {L"Material.Conductivity", L"16 W/(m*K)"}};
const standin::CustomProperties kSteelOther{{L"Material", L"Steel"}, {L"Material.Conductivity", L"45 W/(m*K)"}};
const standin::CustomProperties kSteelLonger{
    {L"Material", L"Steel"}, {L"Material.Conductivity", L"45 W/(m*K)"}, {L"Material.Density", L"7900 kg/m^3"}};

std::vector<std::wstring> Targets(const standin::ImportDataLog& log, const std::wstring& owner) {
  for (const auto& i : log.imports)
    if (i.owner == owner) return i.targets;
  return {L"(not imported)"};
}

int Imports(const standin::ImportDataLog& log, const std::wstring& owner) {
  int n = 0;
  for (const auto& i : log.imports) n += i.owner == owner ? 1 : 0;
  return n;
}

// A fan assembly whose frame carries the fan's material (same values from the second record
// on) or its own, and a blade set of two blades.
standin::ImportModelPlan FanPlan(const standin::CustomProperties& frameData) {
  standin::ImportModelPlan plan;
  plan.path = L"/models/fan.asm";
  plan.root.name = L"Fan";
  plan.root.properties = kSteel;
  standin::ImportComponentPlan frame{L"Frame", frameData, {}, {}};
  frame.bodies = {{L"Rim", {}}};
  standin::ImportComponentPlan blades{L"Blades", {}, {}, {}};
  blades.children = {{L"Blade 1", {}, {}, {}}, {L"Blade 2", {}, {}, {}}};
  blades.bodies = {{L"Hub", {}}};
  plan.root.children = {frame, blades, {L"Label", {{L"Source.Power", L"2 W"}}, {}, {}}};
  return plan;
}

TEST_F(ImportPanelTest, ImportTargetsFollowTheTreeAndLeaveOutDifferingData) {
  const struct {
    const char* what;
    standin::CustomProperties frameData;
    std::vector<std::wstring> fanTargets;
    int frameImports;
  } cases[] = {
      // The frame's data is the fan's: it goes with the fan's import and counts as imported.
      {"same", kSteel, {L"Frame", L"Blades", L"Blade 1", L"Blade 2", L"Hub", L"Label"}, 0},
      // Its own values: the frame and its subtree are left out and imported on their own.
      {"differing", kSteelOther, {L"Blades", L"Blade 1", L"Blade 2", L"Hub", L"Label"}, 1},
      // Records of another length are not compared: the frame counts as covered.
      {"longer", kSteelLonger, {L"Frame", L"Blades", L"Blade 1", L"Blade 2", L"Hub", L"Label"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Open(FanPlan(c.frameData));
    ASSERT_EQ(Names(), (std::vector<std::wstring>{L"Fan", L"Frame", L"Label"}));
    ClickButton(kCmdImport);
    EXPECT_EQ(Targets(Log(), L"Fan"), c.fanTargets) ;
    EXPECT_EQ(Imports(Log(), L"Frame"), c.frameImports) ;
    if (c.frameImports) {
      EXPECT_EQ(Targets(Log(), L"Frame"), std::vector<std::wstring>{L"Frame"});
    }
    // A component without children takes the data alone.
    EXPECT_EQ(Targets(Log(), L"Label"), std::vector<std::wstring>{L"Label"});
    EXPECT_EQ(Log().endImports, 1);
    for (int r : {2, 3, 4}) {
      const int col = r == 4 ? 2 : 1;
      EXPECT_EQ(Check(r, col), 0) << r;
      EXPECT_EQ(frame->PictureOf(r, col), L"IDB_DB_OK") << r;
    }
    EXPECT_EQ(frame->StatusText(), Text(32517));
    EXPECT_FALSE(Enabled(kCmdImport));
    // Columns whose every entry was imported lose their summary box.
    EXPECT_EQ(Check(1, 1), 0);
    EXPECT_EQ(Check(1, 2), 0);
  }
}

TEST_F(ImportPanelTest, AStopDuringAnImportEndsItAfterTheCurrentEntry) {
  Open(standin::SampleImportAssembly());
  core.log->onImport = [this](const std::wstring& owner) {
    if (owner == L"Board") Route(kCmdStop);
  };
  ClickButton(kCmdImport);
  core.log->onImport = nullptr;
  // Housing, then the board's first entry (its source); the PCB and everything after wait.
  ASSERT_EQ(Log().imports.size(), 2u);
  EXPECT_EQ(Log().imports[1].owner, L"Board");
  EXPECT_EQ(Log().endImports, 1);
  EXPECT_EQ(frame->StatusText(), Text(32518));
  EXPECT_EQ(Check(RowOf(L"Board"), 3), 1);
  EXPECT_EQ(Check(1, 1), 1);
  EXPECT_TRUE(Enabled(kCmdImport));
  EXPECT_FALSE(toolbar->IsRunning());
  // The next import starts without the stop request and takes the rest.
  ClickButton(kCmdImport);
  EXPECT_EQ(frame->StatusText(), Text(32517));
  EXPECT_EQ(Imports(Log(), L"Board"), 2);
  EXPECT_EQ(Imports(Log(), L"Fins"), 1);
}

// An entry the parent's data covers counts as imported only once the parent's import succeeded.
TEST_F(ImportPanelTest, ACoveredEntryIsImportedOnItsOwnWhenItsParentFails) {
  standin::ImportModelPlan plan = FanPlan(kSteel);
  Open(plan);
  core.log->failing = {L"Fan"};
  ClickButton(kCmdImport);
  ASSERT_EQ(Imports(Log(), L"Fan"), 1);
  EXPECT_FALSE(Log().imports.front().ok);
  EXPECT_EQ(Imports(Log(), L"Frame"), 1);
  EXPECT_EQ(Targets(Log(), L"Frame"), std::vector<std::wstring>{L"Frame"});
  EXPECT_EQ(frame->PictureOf(2, 1), L"IDB_ZNQ_IMPORT_FEATURE_ERROR");
  EXPECT_EQ(frame->PictureOf(3, 1), L"IDB_DB_OK");
  const auto& fan = frame->Rows().at(2).entries.front();
  const auto& frameEntry = frame->Rows().at(3).entries.front();
  EXPECT_FALSE(fan.imported);
  EXPECT_TRUE(frameEntry.imported);
  // The failure's message shows in the messages column.
  EXPECT_EQ(Cell(0, Tree().GetCols() - 1), Text(32504));
  EXPECT_EQ(Cell(2, Tree().GetCols() - 1), L"The data of Fan could not be applied\n");
}

TEST_F(ImportPanelTest, TheContextMenuImportsOneCellAndARescanKeepsItsPicture) {
  Open(standin::SampleImportAssembly());
  const int housing = RowOf(L"Housing");
  Modal().ExpectMenu().Choose(kCmdImportOne);
  ui::test::Input::RightClick(CellPoint(Tree(), housing, 1));
  Modal().VerifyAndReset();
  ASSERT_EQ(Log().imports.size(), 1u);
  EXPECT_EQ(Log().imports[0].owner, L"Housing");
  EXPECT_EQ(Log().endImports, 0);
  EXPECT_EQ(frame->PictureOf(housing, 1), L"IDB_DB_OK");
  // A cell whose data cannot be imported offers no menu.
  ui::test::Input::RightClick(CellPoint(Tree(), RowOf(L"Rotor"), 1));
  Modal().VerifyAndReset();
  ClickButton(kCmdFind);
  ASSERT_EQ(RowOf(L"Housing"), housing);
  EXPECT_EQ(frame->PictureOf(housing, 1), L"IDB_DB_OK");
  EXPECT_EQ(Check(housing, 1), 0);
  EXPECT_TRUE(frame->Rows().at(housing).entries.front().imported);
  EXPECT_EQ(Check(RowOf(L"Fins"), 1), 1);
  // Importing all now leaves the housing alone.
  ClickButton(kCmdImport);
  EXPECT_EQ(Imports(Log(), L"Housing"), 1);
}

// A new context object initialises the panel again: it scans anew once seen, and what was
// imported stays marked.
TEST_F(ImportPanelTest, ANewContextObjectScansAgainAndKeepsWhatWasImported) {
  Open(standin::SampleImportAssembly());
  const int housing = RowOf(L"Housing");
  Modal().ExpectMenu().Choose(kCmdImportOne);
  ui::test::Input::RightClick(CellPoint(Tree(), housing, 1));
  Modal().VerifyAndReset();
  const int lookups = Log().topLevelLookups;
  control->SetObject(boost::shared_ptr<IZNQUnknown>());
  for (int round = 0; round < 10 && frame->Rows().empty(); ++round) ui::test::Pump();
  EXPECT_GT(Log().topLevelLookups, lookups);
  ASSERT_EQ(RowOf(L"Housing"), housing);
  EXPECT_EQ(frame->PictureOf(housing, 1), L"IDB_DB_OK");
  EXPECT_EQ(Check(housing, 1), 0);
  EXPECT_EQ(Check(RowOf(L"Fins"), 1), 1);
}

// The panel closed while its import dispatches messages: the run ends there and the core still
// hears its end.
TEST_F(ImportPanelTest, ClosingThePanelDuringAnImportEndsTheRun) {
  Open(standin::SampleImportAssembly());
  auto keepCore = core;
  core.log->onImport = [this](const std::wstring& owner) {
    if (owner != L"Board") return;
    CZNQ_Utils::ExecuteMethodInMainThreadNoWait([this] { Close(); });
  };
  ClickButton(kCmdImport);
  ui::test::Pump();
  keepCore.log->onImport = nullptr;
  EXPECT_EQ(frame, nullptr);
  EXPECT_EQ(keepCore.log->endImports, 1);
  EXPECT_EQ(keepCore.log->imports.size(), 2u);
}

class ImportLogTest : public ImportPanelTest {
 protected:
  void SetUp() override {
    ImportPanelTest::SetUp();
    std::string pattern = (fs::temp_directory_path() / "import-log-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    ImportPanelTest::TearDown();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  std::string ReadLog() {
    std::ifstream in(folder / "import.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  standin::ImportModelPlan Plan(const fs::path& log) {
    standin::ImportModelPlan plan;
    plan.path = L"/data/rig.v3/rig.asm";
    plan.writeLog = true;
    plan.logPath = log.wstring();
    plan.root.children = {{L"Kühler", {{L"Material", L"Kühlpaste"}}, {}, {}}, {L"Board", {{L"PCB.Layers", L"2"}}, {}, {}}};
    return plan;
  }
  fs::path folder;
};

// The log of a scan lists what it found, imports the checked entries, and lists what is imported
// by then (earlier imports included); the found list leaves out entries imported before. A name
// outside ASCII keeps everything after it.
TEST_F(ImportLogTest, TheLogOfEachScanImportsBetweenItsListsAndIsUtf8) {
  Open(Plan(folder / "import.log"));
  EXPECT_EQ(Log().imports.size(), 2u);
  EXPECT_EQ(ReadLog(),
            "finding items:\n\tMaterial\tK\xc3\xbchlpaste\tPCB\tPCB, 2 layers\n"
            "imported items:\n\tMaterial\tK\xc3\xbchlpaste\tPCB\tPCB, 2 layers\n");
  ClickButton(kCmdFind);
  EXPECT_EQ(Log().imports.size(), 2u) << "nothing new to import";
  EXPECT_EQ(ReadLog(),
            "finding items:\n\n"
            "imported items:\n\tMaterial\tK\xc3\xbchlpaste\tPCB\tPCB, 2 layers\n");
}

TEST_F(ImportLogTest, ALogThatCannotBeOpenedIsReportedOnce) {
  std::vector<std::pair<int, std::wstring>> lines;
  const auto previous = platform::SetProductLogObserver([&](int level, const std::wstring& text) {
    if (text.find(L"log file") != std::wstring::npos) lines.emplace_back(level, text);
  });
  const fs::path missing = folder / "no such folder" / "import.log";
  Open(Plan(missing));
  platform::SetProductLogObserver(previous);
  EXPECT_TRUE(Log().imports.empty());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].first, 2);
  EXPECT_EQ(lines[0].second, L"Can't open log file: " + missing.wstring());
  EXPECT_FALSE(fs::exists(missing));
}

}  // namespace
}  // namespace import_data_panel
