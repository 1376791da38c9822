// The mesh plot panel in the panel host: the table from the exporter, the picked rows' entries
// handed to the view, the marks cleared when the panel closes, copy and help.
#include "panels/engineering/mesh_plot/mesh_plot_frame.h"
#include "panels/engineering/panel_shared/engineering_texts.h"
#include "panels/engineering/results_sample/panel_fixture.h"
#include "standin/engineering/engineering_results.h"

namespace {

using engineering::EngText;
using ui::test::Input;

// Serves whatever rows a test puts in, so the panel's table can be checked against known numbers.
// The query answers for the unknown interface and the exporter interface only.
class RowsExporter : public znq_rpr::IZNQ_MeshPlotExporter,
                     public boost::enable_shared_from_this<RowsExporter>,
                     public CZNQAPIBaseClass<RowsExporter> {
 public:
  std::vector<znq_rpr::MeshPlotRow> rows;
  long QueryInterface(boost::any& request) override {
    return AnswerQuery<IZNQUnknown, znq_rpr::IZNQ_MeshPlotExporter>(request);
  }
  void GetRows(znq_shared_array<znq_rpr::MeshPlotRow>& out) override {
    for (const auto& r : rows) out.push_back(r);
  }
};

boost::shared_ptr<RowsExporter> Exporter(std::vector<znq_rpr::MeshPlotRow> rows) {
  auto e = boost::make_shared<RowsExporter>();
  e->rows = std::move(rows);
  return e;
}

// A mesh plot without a view.
class Viewless : public IZNQMeshPlot, public boost::enable_shared_from_this<Viewless>, public CZNQAPIBaseClass<Viewless> {
 public:
  long QueryInterface(boost::any& request) override { return AnswerQuery<IZNQUnknown, IZNQMeshPlot>(request); }
};

class MeshPlotPanelTest : public engineering_test::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    mesh_plot::RegisterMeshPlotTabrixEntry();
  }
  // The base closes the panel first, so the entry stays registered for as long as a panel made
  // from it is open.
  void TearDown() override {
    PanelTest::TearDown();
    mesh_plot::UnregisterMeshPlotTabrixEntry();
  }
  // The view made here shares marks with the fixture, so a test can still read the selections
  // after the panel has closed. The result is null when the opened frame is of another type.
  mesh_plot::CMeshPlotFrame* Open(const boost::shared_ptr<IZNQUnknown>& context) {
    frame = dynamic_cast<mesh_plot::CMeshPlotFrame*>(OpenPanel(Record(standin::MakeMeshPlot(marks), context)));
    return frame;
  }
  // The header counts as row 0, and each line reads as "first column | second column". Without a
  // grid the list is empty.
  std::vector<std::wstring> Rows() {
    std::vector<std::wstring> rows;
    auto* g = frame->Grid();
    for (int r = 0; g && r < g->GetRows(); ++r) rows.push_back(g->GetText(r, 0).str() + L" | " + g->GetText(r, 1).str());
    return rows;
  }
  // The middle of the row's second cell, as a point to click. Row 0 is the header, so the first
  // entry is row 1.
  POINT RowPoint(int row) {
    RECT cell{};
    EXPECT_TRUE(frame->Grid()->GetCellRect(row, 1, cell)) << row;
    return Input::At(frame->Grid()->GetHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  }
  void PostCommand(int id) {
    tabrix::CurrentTable() = control->Frame();
    ::PostMessageW(control->Frame()->m_hWnd, WM_COMMAND, static_cast<WPARAM>(id), 0);
    // Posting only queues the command, so the pump has to run before the caller checks any effect.
    ui::test::Pump();
  }
  std::shared_ptr<standin::MeshPlotMarks> marks = std::make_shared<standin::MeshPlotMarks>();
  mesh_plot::CMeshPlotFrame* frame = nullptr;
};

TEST_F(MeshPlotPanelTest, TheTableShowsTheEntriesAndThePickedOnesGoToTheView) {
  ASSERT_NE(Open(Exporter({{5, 100, 0}, {9, 200, 0}, {11, 300, 0}, {7, 1200, 0}})), nullptr);
  const std::wstring entry = EngText(16644);
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{entry + L" | " + EngText(16645), entry + L" 5 | 100", entry + L" 9 | 200",
                                               entry + L" 11 | 300", entry + L" 7 | 1200"}));
  // Row 2 holds entry 9 and row 3 entry 11: the table keeps the exporter's order, so a row number
  // is not an entry number and the view must get {9, 11}, not {2, 3}.
  Input::Click(RowPoint(2));
  platform::winapi::InjectKey(VK_CONTROL, true);
  Input::Click(RowPoint(3));
  platform::winapi::InjectKey(VK_CONTROL, false);
  ui::test::Pump();
  ASSERT_FALSE(marks->selections.empty());
  EXPECT_EQ(marks->selections.back(), (std::vector<int>{9, 11}));
  // Copy puts the picked rows on the clipboard, copy all the whole table.
  ::SetFocus(frame->Grid()->GetHwnd());
  PostCommand(5044);
  EXPECT_NE(ui::test::ReadClipboardText().find(entry + L" 9"), std::wstring::npos);
  EXPECT_EQ(ui::test::ReadClipboardText().find(entry + L" 5"), std::wstring::npos);
  PostCommand(5045);
  EXPECT_NE(ui::test::ReadClipboardText().find(entry + L" 5"), std::wstring::npos);
  Close();
  EXPECT_TRUE(marks->selections.back().empty());  // the marks go with the panel
}

TEST_F(MeshPlotPanelTest, WithoutExporterOnlyTheHeaderAndANewContextRefills) {
  ASSERT_NE(Open(nullptr), nullptr);
  EXPECT_EQ(Rows().size(), 1u);
  EXPECT_TRUE(frame->RowMap().empty());
  control->SetObject(Exporter({{1, 10, 0}}));
  ui::test::Pump();
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_EQ(frame->RowMap().at(1), 1);
  // An exporter with no rows must also remove the row left by the context before it, which takes
  // the table from two rows back to the header.
  control->SetObject(Exporter({}));
  ui::test::Pump();
  EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(MeshPlotPanelTest, AMeshPlotWithoutAViewShowsNoTable) {
  frame = dynamic_cast<mesh_plot::CMeshPlotFrame*>(
      OpenPanel(Record(boost::make_shared<Viewless>(), Exporter({{1, 10, 0}}))));
  ASSERT_NE(frame, nullptr);
  // The exporter has a row to give, so the missing grid comes from the host object, which answers
  // for no more than the unknown and mesh plot interfaces.
  EXPECT_EQ(frame->Grid(), nullptr);
  EXPECT_TRUE(frame->RowMap().empty());
}

TEST_F(MeshPlotPanelTest, HelpAndTheStandInRows) {
  ASSERT_NE(Open(standin::MakeEngineeringContext(standin::PanelResults{})), nullptr);
  // The header and four entries.
  EXPECT_EQ(Rows().size(), 5u);
  engineering_test::HelpTopics help;
  PostCommand(5132);
  ASSERT_EQ(help.topics.size(), 1u);
  EXPECT_NE(help.topics[0].find("hlp_mesh_view"), std::string::npos);
  EXPECT_EQ(Bar()->SystemButton(5132), nullptr);  // close and collapse only
  EXPECT_NE(Bar()->SystemButton(5091), nullptr);
}

// The counts start at 24000 and are divided by 4 per level: 24000, 6000, 1500, 375, so the last is
// 24000 / 64.
TEST(MeshPlotRows, EachLevelHoldsAQuarterOfTheCellsBelowIt) {
  standin::PanelResults results;
  results.surfaces = {{"a", {}}, {"b", {}}, {"c", {}}};
  const auto rows = standin::MeshPlotRows(results);
  ASSERT_EQ(rows.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rows[static_cast<std::size_t>(i)].entry, i);
  EXPECT_EQ(rows[0].count, 24000);
  EXPECT_EQ(rows[3].count, 375);
}

}  // namespace
