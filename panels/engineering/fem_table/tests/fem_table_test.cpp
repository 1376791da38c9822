// The FEM table panel in the panel host: the grid filled from the context's exporter, refilled
// when the host sets a new context, the export through the core's table, help by the table's
// kind, the panel code and state with the view service.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "panels/engineering/fem_table/fem_table_frame.h"
#include "panels/engineering/results_sample/panel_fixture.h"
#include "panels/engineering/panel_shared/engineering_texts.h"
#include "standin/engineering/engineering_results.h"

namespace {

using engineering_test::HelpTopics;

// A core table that counts its exports and answers what the test says.
class CountingTable : public IZNQFEMTable,
                      public boost::enable_shared_from_this<CountingTable>,
                      public CZNQAPIBaseClass<CountingTable> {
 public:
  // Both answers are read at the time of the call, so a test may set them after making the table.
  int kind = 37;
  long answer = znq_result::ok;
  // One (format, flags) pair for each call, in call order; exporters grows in step, so the same
  // position in both lists describes the same call.
  std::vector<std::pair<int, int>> exports;
  // Shared pointers keep an exporter alive after the context has dropped it, so its address can
  // still be compared.
  std::vector<boost::shared_ptr<IZNQUnknown>> exporters;
  long QueryInterface(boost::any& request) override { return AnswerQuery<IZNQUnknown, IZNQFEMTable>(request); }
  int GetTableKind() override { return kind; }
  long Export(const boost::shared_ptr<IZNQUnknown>& exporter, int format, int flags) override {
    exports.emplace_back(format, flags);
    exporters.push_back(exporter);
    return answer;
  }
};

class TableExporter : public znq_rpr::IZNQ_FEMTableExporter,
                      public boost::enable_shared_from_this<TableExporter>,
                      public CZNQAPIBaseClass<TableExporter> {
 public:
  znq_rpr::ResultsTablePtr table;
  long QueryInterface(boost::any& request) override {
    return AnswerQuery<IZNQUnknown, znq_rpr::IZNQ_FEMTableExporter>(request);
  }
  // Overwrites the caller's pointer even with null, which the frame takes as a reason to leave the
  // grid alone.
  void GetGridData(znq_rpr::ResultsTablePtr& out) override { out = table; }
};

boost::shared_ptr<TableExporter> ExporterOf(std::vector<std::wstring> header, std::vector<std::vector<std::wstring>> rows) {
  auto e = boost::make_shared<TableExporter>();
  auto t = boost::make_shared<znq_rpr::ResultsTable>();
  t->header = std::move(header);
  t->rows = std::move(rows);
  e->table = t;
  return e;
}

class FEMTablePanelTest : public engineering_test::PanelTest {
 protected:
  // The entry has to be registered before Open, as its builder is what makes the frame.
  void SetUp() override {
    PanelTest::SetUp();
    fem_table::RegisterFEMTableTabrixEntry();
  }
  void TearDown() override {
    // The entry outlasts the base fixture's teardown and is emptied afterwards, so this panel's
    // builder does not linger for later tests.
    PanelTest::TearDown();
    fem_table::UnregisterFEMTableTabrixEntry();
  }
  // Gives null when the opened panel is not a CFEMTableFrame; the tests assert on that before they
  // use frame.
  fem_table::CFEMTableFrame* Open(const boost::shared_ptr<IZNQUnknown>& table, const boost::shared_ptr<IZNQUnknown>& context) {
    frame = dynamic_cast<fem_table::CFEMTableFrame*>(OpenPanel(Record(table, context)));
    return frame;
  }
  // Reads the grid back as one string per row, the header being row 0: the cells "1" and "2080"
  // become "1 | 2080".
  std::vector<std::wstring> Rows() {
    std::vector<std::wstring> rows;
    auto& grid = frame->GetControl();
    // A frame without a grid reads as no rows, so a comparison fails instead of the test crashing.
    if (!grid) return rows;
    for (int r = 0; r < grid->GetRows(); ++r) {
      std::wstring row;
      for (int c = 0; c < grid->GetCols(); ++c) row += (c ? L" | " : L"") + grid->GetText(r, c);
      rows.push_back(row);
    }
    return rows;
  }
  fem_table::CFEMTableFrame* frame = nullptr;
};

TEST_F(FEMTablePanelTest, TheGridShowsTheExportersTableAndANewContextRefillsIt) {
  auto table = boost::make_shared<CountingTable>();
  ASSERT_NE(Open(table, ExporterOf({L"Mode", L"Frequency"}, {{L"1", L"2080"}, {L"2", L"13000"}})), nullptr);
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Mode | Frequency", L"1 | 2080", L"2 | 13000"}));
  // A context without the exporter leaves the grid as it was; a new exporter refills it.
  control->SetObject(services.view_service);
  // Pending messages run before the grid is read; an unchanged grid would prove little if a
  // refresh were still waiting in the queue.
  ui::test::Pump();
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Mode | Frequency", L"1 | 2080", L"2 | 13000"}));
  auto empty = boost::make_shared<TableExporter>();  // an exporter without a table
  control->SetObject(empty);
  ui::test::Pump();
  // Still the header and two modes of the first table: this exporter was found, but its null table
  // stopped the refill.
  EXPECT_EQ(Rows().size(), 3u);
  // One mode replaces two, so the refill must also drop the surplus row and not just overwrite
  // cells.
  control->SetObject(ExporterOf({L"Mode", L"Eigenvalue"}, {{L"1", L"0.5"}}));
  ui::test::Pump();
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Mode | Eigenvalue", L"1 | 0.5"}));
}

TEST_F(FEMTablePanelTest, TheToolbarHasExportCloseCollapseAndHelpButNoOk) {
  // No context is needed here, since the builder asks only the host object.
  ASSERT_NE(Open(boost::make_shared<CountingTable>(), nullptr), nullptr);
  ASSERT_NE(Button(fem_table::kExportCommand), nullptr);
  EXPECT_NE(Bar()->SystemButton(5091), nullptr);
  EXPECT_NE(Bar()->SystemButton(5090), nullptr);
  EXPECT_NE(Bar()->SystemButton(5132), nullptr);
  EXPECT_EQ(Bar()->SystemButton(5502), nullptr);
  mfc::CString text;
  ASSERT_TRUE(Bar()->GetButtonText(fem_table::kExportCommand, text));
  EXPECT_EQ(std::wstring(text.GetString()), engineering::EngText(fem_table::kExportCommand));
  // Keeps two empty strings from passing as an equal text above.
  EXPECT_FALSE(std::wstring(text.GetString()).empty());
}

TEST_F(FEMTablePanelTest, ExportAsksTheTableEachTimeWithFreshObjects) {
  auto table = boost::make_shared<CountingTable>();
  auto exporter = ExporterOf({L"Mode"}, {{L"1"}});
  ASSERT_NE(Open(table, exporter), nullptr);
  // Two presses must give two calls, which shows that the frame does not remember an earlier
  // export.
  Press(fem_table::kExportCommand);
  Press(fem_table::kExportCommand);
  ASSERT_EQ(table->exports, (std::vector<std::pair<int, int>>{{2, 0}, {2, 0}}));
  // The list holds IZNQUnknown pointers, so the exporter is cast to that base before the addresses
  // are compared.
  EXPECT_EQ(table->exporters[0].get(), static_cast<IZNQUnknown*>(exporter.get()));
  // The exporter is the context's of the moment.
  auto second = ExporterOf({L"Mode"}, {{L"2"}});
  control->SetObject(second);
  ui::test::Pump();
  Press(fem_table::kExportCommand);
  ASSERT_EQ(table->exporters.size(), 3u);
  EXPECT_EQ(table->exporters[2].get(), static_cast<IZNQUnknown*>(second.get()));
  // Without an exporter nothing is asked.
  control->SetObject(nullptr);
  ui::test::Pump();
  Press(fem_table::kExportCommand);
  // The count stays at three because Export returns on the empty exporter before it reaches the
  // table.
  EXPECT_EQ(table->exports.size(), 3u);
}

TEST_F(FEMTablePanelTest, AFailedExportIsSaid) {
  auto table = boost::make_shared<CountingTable>();
  table->answer = znq_result::failed;
  ASSERT_NE(Open(table, ExporterOf({L"Mode"}, {{L"1"}})), nullptr);
  // The expectation comes before the press: the box is modal and has to be answered while Export
  // is still running.
  ui::test::Modal().ExpectMessageBox(engineering::OwnText(15083)).Answer(IDOK);
  Press(fem_table::kExportCommand);
  ui::test::Modal().VerifyAndReset();
  // The call is recorded before it answers, so a failed export counts too, and one entry shows
  // that it was not retried.
  EXPECT_EQ(table->exports.size(), 1u);
}

TEST_F(FEMTablePanelTest, HelpFollowsTheTableKind) {
  struct Case {
    int kind;
    const char* topic;
  };
  // 36 and 38 are the neighbours of 37 and show that the kind is matched exactly, not as a range.
  for (const Case c : {Case{37, "hlp_fem_frequence_table"}, Case{0, "hlp_fem_eigenvalues"},
                       Case{36, "hlp_fem_eigenvalues"}, Case{38, "hlp_fem_eigenvalues"}}) {
    auto table = boost::make_shared<CountingTable>();
    table->kind = c.kind;
    ASSERT_NE(Open(table, nullptr), nullptr);
    // Made anew in each round, so the count of one belongs to this kind's press alone.
    HelpTopics help;
    Press(5132);
    ASSERT_EQ(help.topics.size(), 1u) << c.kind;
    EXPECT_NE(help.topics[0].find(c.topic), std::string::npos) << c.kind << ": " << help.topics[0];
    Close();
  }
}

TEST_F(FEMTablePanelTest, ThePanelIsAnnouncedAndWithdrawn) {
  ASSERT_NE(Open(boost::make_shared<CountingTable>(), nullptr), nullptr);
  EXPECT_EQ(services.view_service->panel_codes, std::vector<int>{fem_table::kPanelCode});
  EXPECT_EQ(services.view_service->panel_states, std::vector<int>{0});
  // Closing ends the frame, whose destructor takes back both the code and the state.
  Close();
  EXPECT_TRUE(services.view_service->panel_codes.empty());
  EXPECT_TRUE(services.view_service->panel_states.empty());
}

TEST_F(FEMTablePanelTest, TheStandInTableIsShownAndWrittenAsCsv) {
  standin::PanelResults results;
  const auto context = standin::MakeEngineeringContext(results);
  ASSERT_NE(Open(standin::MakeFemTable(37, Folder()), context), nullptr);
  const auto rows = Rows();
  // The header and five modes.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0], L"Mode | Frequency (Hz) | Period (s)");
  Press(fem_table::kExportCommand);
  std::ifstream in(Folder() / "fem_table.csv");
  ASSERT_TRUE(in.good());
  std::stringstream text;
  text << in.rdbuf();
  const std::string csv = text.str();
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "Mode,Frequency (Hz),Period (s)");
  // Six newlines for six rows: the last line ends in one as well.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 6);
}

TEST(FinFrequencies, TheBeamEquationGivesTheFinsModes) {
  // 20 mm aluminium fin, 1 mm thick: f1 = 1.8751^2 / (2 pi 0.02^2) * sqrt(69e9 * 1e-6 / (12 * 2700)).
  const auto table = standin::FinFrequencyTable(0.02, 0.001, 6);
  ASSERT_EQ(table.rows.size(), 6u);
  const double f1 = std::stod(table.rows[0][1]);
  // The formula gives about 2042 Hz, so the margin of one percent is some 20 Hz; 0.0004 is 0.02
  // squared and 32400 is 12 times 2700.
  EXPECT_NEAR(f1, 1.8751040687 * 1.8751040687 / (2 * 3.14159265358979 * 0.0004) * std::sqrt(69e9 * 1e-6 / 32400), 0.01 * f1);
  // The modes grow as the squares of the roots: f2 / f1 = (4.6941 / 1.8751)^2.
  EXPECT_NEAR(std::stod(table.rows[1][1]) / f1, 6.2669, 1e-3);
  // NaN is tried besides zero and a negative length because it compares false with every number,
  // so a plain "length <= 0" test would let it through.
  for (double bad : {0.0, -1.0, std::nan("")}) EXPECT_TRUE(standin::FinFrequencyTable(bad, 0.001, 3).rows.empty());
}

}  // namespace
