// The import-project panel in the panel host over the stand-in assembly: the tree of components
// that carry projects, choices made in the drop-down, the context menu for every instance, the
// import with its progress and stop, a load that can be stopped, the host's selection.
#include "panels/engineering/import_project/import_project_frame.h"
#include "panels/engineering/panel_shared/engineering_texts.h"
#include "panels/engineering/results_sample/panel_fixture.h"
#include "platform/flexgrid/grid.h"
#include "platform/host/progress_strip.h"
#include "standin/engineering/project_assembly.h"

#include <tuple>

namespace {

using engineering::EngText;
using import_project::CImportProjectFromComponentFrame;
using ui::test::Input;

// A component with neither projects nor children, for plans in which just the shape of the tree or
// the model name matters.
standin::ComponentPlan Leaf(const wchar_t* name, const char* model = "") { return {name, model, {}, {}}; }

TEST(ImportProjectCount, DescendantsAreCountedThroughTheWholeTree) {
  // A null component counts as 0, so callers need no check of their own before asking.
  EXPECT_EQ(import_project::CountDescendantComponents(nullptr), 0);
  struct Case {
    standin::ComponentPlan plan;
    int count;
  };
  // Four nested components, a to d. Counted from a the result is 3, since the component asked
  // about is left out of its own count.
  standin::ComponentPlan deep{L"a", "", {}, {standin::ComponentPlan{L"b", "", {}, {standin::ComponentPlan{L"c", "", {}, {Leaf(L"d")}}}}}};
  // The heatsink plan has eight components below its root, yet the grid test further down lists
  // six of them. The count also covers those that get no row.
  for (const Case& c : {Case{Leaf(L"alone"), 0}, Case{deep, 3}, Case{standin::HeatsinkAssemblyPlan(), 8}}) {
    auto assembly = standin::MakeProjectAssembly(c.plan, L"/models/x.asm");
    boost::shared_ptr<znq_model::IZNQCADApp> app;
    assembly.host->GetCADApplication(app);
    znq_model::ModelDocPtr doc;
    app->GetActiveDocument(doc);
    boost::shared_ptr<znq_model::IZNQConfiguration> configuration;
    doc->GetActiveConfiguration(configuration);
    znq_model::ComponentPtr root;
    configuration->GetRootComponent(root);
    EXPECT_EQ(import_project::CountDescendantComponents(root), c.count);
  }
}

// Runs the panel on an in-memory assembly. Open fills assembly, log and frame, and the helpers
// below read the grid through frame, so a test has to open the panel before it uses them.
class ImportProjectPanelTest : public engineering_test::PanelTest {
 protected:
  // The panel's entry is added after the base set-up and taken out after the base tear-down, so it
  // is registered for as long as a test has its panel open.
  void SetUp() override {
    PanelTest::SetUp();
    import_project::RegisterImportProjectTabrixEntry();
  }
  void TearDown() override {
    PanelTest::TearDown();
    import_project::UnregisterImportProjectTabrixEntry();
  }
  // Returns null when the opened panel is not this frame. Tests therefore assert the result first,
  // because G() dereferences frame unchecked. The log is shared with the assembly, so calls made
  // during the first load are in it too.
  CImportProjectFromComponentFrame* Open(const standin::ComponentPlan& plan, int documentType = 2) {
    assembly = standin::MakeProjectAssembly(plan, L"/models/heatsink.asm", documentType);
    log = assembly.log;
    frame = dynamic_cast<CImportProjectFromComponentFrame*>(OpenPanel(Record(assembly.host)));
    return frame;
  }
  FlexGrid::IFlexGrid& G() { return *frame->Grid(); }
  std::wstring Text(int row, int col) { return G().GetText(row, col).str(); }
  std::vector<std::wstring> Column(int col) {
    std::vector<std::wstring> out;
    for (int r = 0; r < G().GetRows(); ++r) out.push_back(Text(r, col));
    return out;
  }
  POINT CellPoint(int row, int col) {
    RECT cell{};
    // A failed lookup is reported but does not stop the helper; the message with row and column
    // tells which cell was meant.
    EXPECT_TRUE(G().GetCellRect(row, col, cell)) << row << "," << col;
    return Input::At(G().GetHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  }
  void ClickCell(int row, int col) {
    Input::Click(CellPoint(row, col));
    ui::test::Pump();
  }
  // The open list is a child window of the grid. Null means that no list is open, which a test
  // uses to show that a row offers no choice.
  HWND DropDown() { return ::FindWindowExW(G().GetHwnd(), nullptr, L"ListBox", nullptr); }
  /// Opens the drop-down of the row's project cell and clicks its entry.
  void Choose(int row, int entry) {
    // The click makes this the current cell, which is the one that the keys below act on.
    ClickCell(row, 1);
    Input::Key(VK_F2);  // the edit begins
    Input::Key(VK_F4);  // and its list drops down
    ui::test::Pump();
    HWND list = DropDown();
    // An ASSERT leaves only this helper, not the calling test, which goes on with the selection
    // unchanged.
    ASSERT_NE(list, nullptr) << "no drop-down for row " << row;
    RECT item{};
    // Entry 0 is "none" and entry n stands for projects[n - 1]. An entry outside the list yields
    // LB_ERR. The rectangle is in the list's own client coordinates, hence Input::At with the list
    // window.
    ASSERT_NE(::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(&item)), LB_ERR);
    Input::Click(Input::At(list, (item.left + item.right) / 2, (item.top + item.bottom) / 2));
    ui::test::Pump();
  }
  /// A command as the host's window gets it: queued, dispatched by whoever pumps next.
  void PostCommand(int id) {
    // Posting returns at once, so a callback in the middle of an import or a load can use this
    // without entering OnCommand from inside itself.
    tabrix::CurrentTable() = control->Frame();
    ::PostMessageW(control->Frame()->m_hWnd, WM_COMMAND, static_cast<WPARAM>(id), 0);
  }
  long Picture(int row, int col) {
    VARIANT v;
    VariantInit(&v);
    G().GetGrid()->get_Cell(gridkit::kCellPicture, row, col, -1, -1, &v);
    // A 64-bit value is reduced to 0 or 1, because long has 32 bits on Windows and a handle with
    // only high bits set would turn into 0. Compare the result with 0 and nothing else.
    return v.vt == VT_I8 ? static_cast<long>(v.llVal != 0) : v.lVal;
  }
  // -99 says that the row has no entry in Rows(), which keeps it apart from -1, a row with
  // projects but no choice.
  int Selection(int row) {
    const auto it = frame->Rows().find(row);
    return it == frame->Rows().end() ? -99 : it->second.selection;
  }

  standin::ProjectAssembly assembly;
  std::shared_ptr<standin::ProjectAssemblyLog> log;
  CImportProjectFromComponentFrame* frame = nullptr;
};

TEST_F(ImportProjectPanelTest, TheTreeShowsTheComponentsWithProjectsAndTheirAncestors) {
  ASSERT_NE(Open(standin::HeatsinkAssemblyPlan()), nullptr);
  // Two caption rows come first, so the root component is row 2. Housing has no projects of its
  // own and is listed because Vent below it has one.
  EXPECT_EQ(Column(0), (std::vector<std::wstring>{EngText(397), EngText(32502), L"heatsink", L"Board", L"Fan-1", L"Fan-2",
                                                  L"Fan-3", L"Housing", L"Vent"}));
  EXPECT_EQ(Text(0, 1), EngText(5552));
  EXPECT_EQ(Text(0, 2), EngText(45318));
  for (const auto& [row, level] : std::vector<std::pair<int, int>>{{2, 0}, {3, 1}, {7, 1}, {8, 2}})
    EXPECT_EQ(G().GetRowOutlineLevel(row), level) << row;
  std::vector<int> keys;
  for (const auto& [r, row] : frame->Rows()) keys.push_back(r);
  // Rows 2 and 7, the root and Housing, are shown without projects and so have no entry. The map
  // iterates in key order, so the keys compare directly with a sorted list.
  EXPECT_EQ(keys, (std::vector<int>{3, 4, 5, 6, 8}));
  // The flagged project is pre-selected and marked; the others show the prompt.
  EXPECT_EQ(Selection(3), 0);
  EXPECT_EQ(Text(3, 1), L"Board thermal");
  EXPECT_EQ(Text(3, 3), L"Imported");
  EXPECT_EQ(Text(4, 1), EngText(281));
  EXPECT_EQ(frame->ListText(frame->Rows().at(4)), EngText(12156) + L"|Fan curve|Fan noise");
  EXPECT_EQ(frame->StatusText(), EngText(32515));
  EXPECT_EQ(log->lookups, 1);  // the root's entity, looked up once
  // Pictures: the assembly and part icons in column 0, the OK mark of the imported choice.
  for (const auto& [row, col, shown] : std::vector<std::tuple<int, int, bool>>{
           {2, 0, true}, {3, 0, true}, {7, 0, true}, {8, 0, true}, {3, 2, true}, {4, 2, false}})
    EXPECT_EQ(Picture(row, col) != 0, shown) << row << "," << col;
}

TEST_F(ImportProjectPanelTest, WithoutProjectsOrWithAPartOnlyTheCaptionRowShows) {
  // Three components below the root and not one project among them, so the root gets no row
  // either.
  standin::ComponentPlan bare{L"", "a", {}, {Leaf(L"x"), standin::ComponentPlan{L"y", "", {}, {Leaf(L"z")}}}};
  ASSERT_NE(Open(bare), nullptr);
  EXPECT_EQ(G().GetRows(), 2);
  EXPECT_EQ(frame->StatusText(), EngText(32511));
  Close();
  // The same plan fills nine rows in the other tests; here the document type alone keeps the tree
  // empty.
  ASSERT_NE(Open(standin::HeatsinkAssemblyPlan(), 1), nullptr);
  EXPECT_EQ(G().GetRows(), 2);
  EXPECT_TRUE(frame->Rows().empty());
}

TEST_F(ImportProjectPanelTest, AChoiceIsMadeInTheDropDownAndTheFirstEntryMeansNone) {
  ASSERT_NE(Open(standin::HeatsinkAssemblyPlan()), nullptr);
  // Entry 2 gives index 1, since "none" takes entry 0: the list is none, Fan curve, Fan noise.
  Choose(4, 2);
  EXPECT_EQ(Selection(4), 1);
  EXPECT_EQ(Text(4, 1), L"Fan noise");
  Choose(8, 1);
  EXPECT_EQ(Text(8, 1), L"Vent flow");
  EXPECT_EQ(Text(8, 3), L"Needs the fan curve");
  // Going back to "none" also has to remove what the earlier choice wrote: the prompt returns in
  // column 1 and column 3 is emptied.
  Choose(4, 0);
  EXPECT_EQ(Selection(4), -1);
  EXPECT_EQ(Text(4, 1), EngText(281));
  EXPECT_EQ(Text(4, 3), L"");
  // A row without projects opens no list.
  ClickCell(7, 1);
  Input::Key(VK_F2);
  Input::Key(VK_F4);
  ui::test::Pump();
  EXPECT_EQ(DropDown(), nullptr);
}

TEST_F(ImportProjectPanelTest, ImportTakesEveryChoiceNotImportedYetOnce) {
  ASSERT_NE(Open(standin::HeatsinkAssemblyPlan()), nullptr);
  Choose(4, 1);
  Choose(8, 1);
  Press(import_project::kImport);
  // The board's project was imported before: it is not imported again.
  EXPECT_EQ(log->imported, (std::vector<std::wstring>{L"Fan curve", L"Vent flow"}));
  EXPECT_EQ(log->begins, 1);
  EXPECT_EQ(log->ends, 1);
  EXPECT_EQ(frame->StatusText(), EngText(32517));
  EXPECT_EQ(host::ReadProgress(*frame->Progress()).fraction, 0);
  // Imported now: a second import imports nothing, with a total of 0 and no division by it.
  Press(import_project::kImport);
  EXPECT_EQ(log->imported.size(), 2u);
  // Begin and end still come as a pair when there is nothing to import.
  EXPECT_EQ(log->begins, 2);
  EXPECT_EQ(log->ends, 2);
  EXPECT_EQ(frame->StatusText(), EngText(32517));
}

TEST_F(ImportProjectPanelTest, StopEndsTheImportAfterTheCurrentProject) {
  ASSERT_NE(Open(standin::HeatsinkAssemblyPlan()), nullptr);
  Choose(4, 1);
  Choose(5, 1);
  Choose(6, 2);
  bool busyWhileImporting = false;
  log->onImport = [&](const std::wstring& name) {
    // Row 5 has the same project name as row 4, so the flag keeps a second import of it from
    // posting another stop.
    if (name != L"Fan curve" || busyWhileImporting) return;
    // The command states are brought up to date first, otherwise Enabled would tell the state from
    // before the import began.
    RefreshStates();
    busyWhileImporting = !Enabled(import_project::kImport);
    PostCommand(import_project::kStop);
  };
  Press(import_project::kImport);
  EXPECT_TRUE(busyWhileImporting);
  // Rows 4, 5 and 6 had choices. The stop is queued while the first is imported and takes effect
  // before the second, and the log still shows one end.
  EXPECT_EQ(log->imported, std::vector<std::wstring>{L"Fan curve"});
  EXPECT_EQ(log->ends, 1);
  EXPECT_EQ(frame->StatusText(), EngText(32518));
  RefreshStates();
  EXPECT_TRUE(Enabled(import_project::kImport));
}

TEST_F(ImportProjectPanelTest, ALoadCanBeStoppedAndKeepsTheRowsBuiltSoFar) {
  auto plan = standin::HeatsinkAssemblyPlan();
  // Open() would make a fresh assembly without this callback, so the steps are written out here
  // and the callback is in place before the panel opens.
  assembly = standin::MakeProjectAssembly(plan, L"/models/heatsink.asm");
  assembly.log->onList = [this](const std::wstring& name) {
    if (name == L"Fan-1" && control) PostCommand(import_project::kStop);
  };
  log = assembly.log;
  frame = dynamic_cast<CImportProjectFromComponentFrame*>(OpenPanel(Record(assembly.host)));
  ASSERT_NE(frame, nullptr);
  // The first load ran before the control was known: reload with the stop armed.
  PostCommand(import_project::kReload);
  // One pump is enough: it dispatches the reload, and the load pumps in turn, which is how the
  // stop posted from onList reaches the panel.
  ui::test::Pump();
  EXPECT_EQ(frame->StatusText(), EngText(32510));
  const auto names = Column(0);
  EXPECT_NE(std::find(names.begin(), names.end(), L"Board"), names.end());
  // The stop arrives while Fan-1's projects are being listed, so Fan-1 still gets its row and the
  // components after it do not.
  EXPECT_NE(std::find(names.begin(), names.end(), L"Fan-1"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), L"Fan-2"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), L"Vent"), names.end());
}

TEST_F(ImportProjectPanelTest, OneChoiceForEveryInstanceOfAModelFromTheContextMenu) {
  ASSERT_NE(Open(standin::HeatsinkAssemblyPlan()), nullptr);
  Choose(5, 2);
  // The answer is set up before the click, since the menu is modal and would otherwise wait inside
  // the pump.
  ui::test::Modal().ExpectMenu().Choose(import_project::kSameForInstances);
  Input::RightClick(CellPoint(5, 1));
  ui::test::Pump();
  ui::test::Modal().VerifyAndReset();
  // Rows 4 to 6 are the three fans, instances of one model. Row 5 held the choice, index 1, and
  // the other two take it over.
  for (int row : {4, 5, 6}) {
    EXPECT_EQ(Selection(row), 1) << row;
    EXPECT_EQ(Text(row, 1), L"Fan noise") << row;
  }
  EXPECT_EQ(Selection(3), 0);
  // A component used once offers no menu (an unexpected menu would fail the test).
  Input::RightClick(CellPoint(3, 1));
  ui::test::Pump();
}

TEST_F(ImportProjectPanelTest, ARowPickedSelectsItsComponentAndItsModelOpensOnRequest) {
  ASSERT_NE(Open(standin::HeatsinkAssemblyPlan()), nullptr);
  ClickCell(5, 0);
  ASSERT_FALSE(log->selections.empty());
  // Each entry of the log is one whole selection, so the last one must hold Fan-2 alone.
  EXPECT_EQ(log->selections.back(), std::vector<std::wstring>{L"Fan-2"});
  PostCommand(import_project::kOpenModel);
  ui::test::Pump();
  EXPECT_EQ(log->opened, std::vector<std::wstring>{L"/models/fan.part"});
  // A row without projects opens nothing.
  ClickCell(7, 0);
  PostCommand(import_project::kOpenModel);
  ui::test::Pump();
  EXPECT_EQ(log->opened.size(), 1u);
}

TEST_F(ImportProjectPanelTest, TheToolbarAndHelp) {
  ASSERT_NE(Open(standin::HeatsinkAssemblyPlan()), nullptr);
  ASSERT_NE(Button(import_project::kImport), nullptr);
  EXPECT_EQ(Bar()->SystemButton(5502), nullptr);
  RefreshStates();
  EXPECT_TRUE(Enabled(import_project::kImport));
  engineering_test::HelpTopics help;
  Press(5132);
  ASSERT_EQ(help.topics.size(), 1u);
  // A part of the topic is compared, so the rest of the string may change without breaking the
  // test.
  EXPECT_NE(help.topics[0].find("hlp_add_from_components"), std::string::npos);
}

}  // namespace
