// The scenario table kept current: a new record for a scenario writes only the cells that
// change and leaves the column as a whole rewrite would; marks and rank changes reach the
// headers as before; an update bracket draws once and fits the widths of the columns it
// changed; rows keep their colours and centring.
#include <array>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "panels/study/panel_strings.h"
#include "panels/study/scenario_table.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"
#include "platform/flexgrid/grid.h"
#include "platform/winapi/winapi.h"

using namespace ParametricStudy;

namespace {

constexpr COLORREF kUpdateTestSolved = 8454016, kUpdateTestFailed = 8421631, kUpdateTestWhite = 16777215;

class ScenarioUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 900, 600, nullptr, nullptr,
                           nullptr, nullptr);
    ASSERT_NE(host, nullptr);
  }
  void TearDown() override {
    tables.clear();
    if (host) DestroyWindow(host);
  }
  // A table with 2 parameters, 2 goals, a summary item and two response rows.
  ScenarioTable& MakeTable(int type) {
    tables.push_back(std::make_unique<Owned>());
    ScenarioTable& t = tables.back()->table;
    EXPECT_TRUE(t.Create(host));
    t.SetStudyType(type);
    for (const wchar_t* p : {L"Width", L"Height"}) t.AddParameter({CZNQString(p), {}, false, true});
    for (const wchar_t* g : {L"Tmax", L"Drop"}) t.AddGoal({CZNQString(g), CZNQString(L"K"), {}, true});
    t.AddSummaryItem({CZNQString(L"Mass"), CZNQString(L"kg")});
    znq_shared_array<VaristadScenarioRsmDesc> descs;
    for (int kind : {2, 3}) descs.push_back(VaristadScenarioRsmDesc{CZNQString(L"R"), kind, CZNQString(), {}});
    t.AddResponseRows(descs);
    if (type == 1) t.SetTargetGoal({CZNQString(L"Tmax"), CZNQString(L"K"), {}, true});
    return t;
  }
  static long CellLong(ScenarioTable& t, long setting, int r, int c) {
    VARIANT v;
    VariantInit(&v);
    t.Grid()->GetGrid()->get_Cell(setting, r, c, r, c, &v);
    const long n = v.vt == VT_I4 ? v.lVal : -1;
    VariantClear(&v);
    return n;
  }
  // Everything a column shows: per row its text, background, text colour, check state.
  using CellLook = std::tuple<std::wstring, long, long, long>;
  static std::vector<CellLook> Column(ScenarioTable& t, int c) {
    std::vector<CellLook> out;
    for (int r = 1; r < t.Grid()->GetRows(); ++r)  // the headers have a test of their own
      out.emplace_back(t.Grid()->GetText(r, c).str(), CellLong(t, gridkit::kCellBackColor, r, c),
                       CellLong(t, gridkit::kCellForeColor, r, c), CellLong(t, gridkit::kCellChecked, r, c));
    return out;
  }

  struct Owned {
    Tab owner{kScenarioToolbar, 2, [] { return nullptr; }};
    ScenarioTable table{owner};
  };
  HWND host = nullptr;
  std::vector<std::unique_ptr<Owned>> tables;
};

ScenarioRow UpdateTestRow(int status, std::vector<VaristadGoalValue> goals = {{0, {}}, {0, {}}},
                          std::vector<VaristadGoalValue> rsm = {{0, {}}, {0, {}}}) {
  ScenarioRow row;
  row.status = status;
  row.parameterTexts = znq_shared_array<CZNQString>{CZNQString(L"1"), CZNQString(L"2")};
  row.goalValues = znq_shared_array<VaristadGoalValue>(goals.begin(), goals.end());
  row.summaryTexts = znq_shared_array<CZNQString>{CZNQString(L"?")};
  row.rsmItems = znq_shared_array<VaristadGoalValue>(rsm.begin(), rsm.end());
  row.saveProject = true;
  row.paretoPoint = -1;
  return row;
}

// Records in the order a scenario's life may bring them, each differing from the one before
// in a few cells.
std::vector<ScenarioRow> UpdateTestRecords() {
  std::vector<ScenarioRow> rows;
  rows.push_back(UpdateTestRow(0));
  rows.push_back(UpdateTestRow(1));  // running
  rows.push_back(UpdateTestRow(2, {{2, CZNQString(L"3.5")}, {1, CZNQString(L"4")}}, {{2, CZNQString(L"1.0")}}));
  rows.back().summaryTexts = znq_shared_array<CZNQString>{CZNQString(L"7")};
  rows.back().criteria = {2, CZNQString(L"3.5")};
  rows.push_back(UpdateTestRow(7));
  rows.back().statusText = CZNQString(L"no licence");
  rows.push_back(UpdateTestRow(7));  // the same failure without its message
  rows.push_back(UpdateTestRow(9));
  rows.back().statusText = CZNQString(L"solver ended");
  rows.back().useComputer = true;
  rows.back().computerName = CZNQString(L"alpha");
  rows.back().cpuLimit = 4;
  rows.back().recalculate = true;
  rows.back().saveProject = false;
  rows.push_back(UpdateTestRow(-1, {{1, CZNQString(L"x")}, {0, {}}}, {{0, {}}, {1, CZNQString(L"y")}, {0, {}}}));
  rows.push_back(UpdateTestRow(5));
  rows.back().paretoPoint = 0;
  rows.back().modified = true;
  rows.back().target = {0, CZNQString(L"300")};
  rows.push_back(UpdateTestRow(2));
  rows.back().paretoPoint = -1;
  rows.back().parameterTexts = znq_shared_array<CZNQString>{CZNQString(L"5"), CZNQString(L"6")};
  rows.back().summaryTexts = znq_shared_array<CZNQString>{CZNQString(L"?")};
  return rows;
}

TEST_F(ScenarioUpdateTest, EachRecordLeavesTheColumnAsAWholeRewriteWould) {
  for (int type : {0, 1, 2, 3, 6}) {
    ScenarioTable& updated = MakeTable(type);
    ScenarioTable& rewritten = MakeTable(type);
    const auto records = UpdateTestRecords();
    for (ScenarioTable* t : {&updated, &rewritten}) {
      ASSERT_EQ(t->AddScenario(UpdateTestRow(0)), 0);
      ASSERT_EQ(t->AddScenario(records[0]), 0);
    }
    for (std::size_t k = 0; k < records.size(); ++k) {
      ASSERT_EQ(updated.SetScenario(1, records[k]), 0);
      // Setting the type again makes the next record rewrite the whole column.
      rewritten.SetStudyType(type);
      ASSERT_EQ(rewritten.SetScenario(1, records[k]), 0);
      EXPECT_EQ(Column(updated, 3), Column(rewritten, 3)) << "type " << type << ", record " << k;
      EXPECT_EQ(Column(updated, 2), Column(rewritten, 2)) << "type " << type << ", record " << k;
    }
  }
}

TEST_F(ScenarioUpdateTest, AStatusChangeShowsTheNewStatusAndLeavesTheOtherCellsAlone) {
  ScenarioTable& t = MakeTable(3);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(t.AddScenario(UpdateTestRow(1)), 0);
  const int b = t.B(), c = 3;
  // Marks written straight into the grid: a cell the table writes again loses its mark.
  const std::vector<int> others = {0, 1, 2, t.P() + 4, t.P() + t.G() + 4, b + 1, b + 2};
  for (int r : others) t.Grid()->SetTextMatrix(r, c, L"mark");
  t.Grid()->SetCellCheckState(b + 5, c, 2);  // the record has it checked
  for (const auto& [status, message, text, back, grey] :
       {std::tuple{2, L"", PanelText(6360), kUpdateTestSolved, false},
        std::tuple{7, L"no licence", std::wstring(L"no licence"), kUpdateTestFailed, false},
        std::tuple{7, L"", PanelText(6364), kUpdateTestFailed, false},
        std::tuple{4, L"", PanelText(6361), kUpdateTestWhite, true}}) {
    ScenarioRow row = UpdateTestRow(status);
    row.statusText = CZNQString(message);
    ASSERT_EQ(t.SetScenario(1, row), 0);
    EXPECT_EQ(t.Grid()->GetText(b, c).str(), text) << status;
    EXPECT_EQ(CellLong(t, gridkit::kCellBackColor, b, c), static_cast<long>(back)) << status;
    EXPECT_EQ(t.Grid()->GetCellTextState(b, c), grey ? 2 : 1) << status;
    for (int r : others) EXPECT_EQ(t.Grid()->GetText(r, c).str(), L"mark") << "row " << r << ", status " << status;
    EXPECT_EQ(t.Grid()->GetCellCheckState(b + 5, c), 2) << status;
    // The scenarios beside it are not touched either.
    EXPECT_EQ(t.Grid()->GetText(b, c - 1).str(), PanelText(6359));
    EXPECT_EQ(t.Grid()->GetText(b, c + 1).str(), PanelText(6359));
  }
}

TEST_F(ScenarioUpdateTest, ARecordSentAgainUndoesAnEditTheControllerDidNotTake) {
  ScenarioTable& t = MakeTable(0);
  ASSERT_EQ(t.AddScenario(UpdateTestRow(0)), 0);
  const int b = t.B();
  // No controller takes the click: the grid shows it until the scenario's record comes again.
  ASSERT_TRUE(t.ToggleCheck(b + 5, 2));
  ASSERT_EQ(t.Grid()->GetCellCheckState(b + 5, 2), 2);
  ASSERT_EQ(t.SetScenario(0, UpdateTestRow(0)), 0);
  EXPECT_EQ(t.Grid()->GetCellCheckState(b + 5, 2), 1);
  ASSERT_TRUE(t.EditCell(b + 2, 2, L"3"));
  ASSERT_EQ(t.SetScenario(0, UpdateTestRow(1)), 0);
  EXPECT_EQ(t.Grid()->GetText(b + 2, 2).str(), PanelText(6381));
  EXPECT_EQ(t.Grid()->GetText(b, 2).str(), PanelText(6359));
}

TEST_F(ScenarioUpdateTest, HeadersFollowMarksAndTheRanksLeftBehind) {
  ScenarioTable& t = MakeTable(2);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(t.AddScenario(UpdateTestRow(0)), 0);
  const auto header = [&](int c) { return t.Grid()->GetText(0, c).str(); };
  const std::wstring scenario = PanelText(6459), pareto = PanelText(46021);
  // A rank alone does not rewrite the header.
  ASSERT_EQ(t.SetParetoRank(2, 0), 0);
  EXPECT_EQ(header(4), scenario + L" 3");
  EXPECT_EQ(t.Grid()->GetText(t.B() + 7, 4).str(), PanelText(6452));
  // Marking a scenario left of it brings it up to date with the new mark.
  t.Grid()->SetTextMatrix(0, 3, L"kept");
  ScenarioRow modified = UpdateTestRow(0);
  modified.modified = true;
  ASSERT_EQ(t.SetScenario(0, modified), 0);
  EXPECT_EQ(header(2), L"* " + scenario + L" 1");
  EXPECT_EQ(header(4), pareto + L" 3");
  EXPECT_EQ(header(3), L"kept") << "a header that would read the same is not written";
  // The mark stays through later records; the headers are not written again.
  t.Grid()->SetTextMatrix(0, 4, L"kept");
  ASSERT_EQ(t.SetScenario(0, modified), 0);
  EXPECT_EQ(header(2), L"* " + scenario + L" 1");
  EXPECT_EQ(header(4), L"kept");
  // Inserting a scenario rewrites the headers from it on.
  ASSERT_EQ(t.InsertScenario(1, UpdateTestRow(0)), 0);
  EXPECT_EQ(header(3), scenario + L" 2");
  EXPECT_EQ(header(5), pareto + L" 4");
}

TEST_F(ScenarioUpdateTest, AnUpdateBracketDrawsOnceWhenItEnds) {
  ScenarioTable& t = MakeTable(0);
  t.Grid()->Move(0, 0, 800, 500);
  HWND grid = t.Grid()->GetHwnd();
  gridkit::IGridControl* control = t.Grid()->GetGrid();
  UpdateWindow(grid);
  const long paints = control->PaintCount();
  t.BeginUpdate();
  t.BeginUpdate();
  for (int i = 0; i < 5; ++i) ASSERT_EQ(t.AddScenario(UpdateTestRow(1)), 0);
  UpdateWindow(grid);
  t.EndUpdate();
  UpdateWindow(grid);
  EXPECT_EQ(control->PaintCount(), paints) << "nothing is drawn inside the bracket";
  t.EndUpdate();
  UpdateWindow(grid);
  EXPECT_EQ(control->PaintCount(), paints + 1);
  EXPECT_EQ(t.Grid()->GetText(t.B(), 6).str(), PanelText(6359));
  // Outside a bracket each change draws again.
  ASSERT_EQ(t.SetScenario(0, UpdateTestRow(2)), 0);
  UpdateWindow(grid);
  EXPECT_EQ(control->PaintCount(), paints + 2);
}

TEST_F(ScenarioUpdateTest, RowsKeepTheirColoursAndScenarioCellsAreCentred) {
  ScenarioTable& t = MakeTable(1);
  ASSERT_EQ(t.AddScenario(UpdateTestRow(0)), 0);
  const struct {
    int row;
    long back;
  } rows[] = {{1, 15724510},
              {2, 15724510},
              {t.P() + 1, 14609387},
              {t.P() + 4, 14611956},
              {t.P() + t.G() + 4, 14611956},
              {t.P() + t.G() + t.S() + 4, 16115430},
              {t.P() + t.G() + t.S() + 5, 15132405}};
  for (const auto& r : rows) {
    EXPECT_EQ(CellLong(t, gridkit::kCellBackColor, r.row, 0), r.back) << "label of row " << r.row;
    EXPECT_EQ(CellLong(t, gridkit::kCellBackColor, r.row, 2), r.back) << "scenario cell of row " << r.row;
    EXPECT_NE(CellLong(t, gridkit::kCellForeColor, r.row, 0), r.back) << "the text keeps its colour";
  }
  for (int r = 0; r < t.Grid()->GetRows(); ++r) {
    EXPECT_EQ(CellLong(t, gridkit::kCellAlignment, r, 2), 4) << "row " << r;
    EXPECT_EQ(CellLong(t, gridkit::kCellPicture, r, 2), 0) << "row " << r;
  }
}

}  // namespace

namespace {

std::vector<long> UpdateTestWidths(ScenarioTable& t) {
  std::vector<long> w;
  for (int c = 0; c < t.Grid()->GetCols(); ++c) {
    long v = -1;
    t.Grid()->GetGrid()->get_ColWidth(c, &v);
    w.push_back(v);
  }
  return w;
}

long UpdateTestSizeMode(ScenarioTable& t) {
  VARIANT v;
  VariantInit(&v);
  platform::com::InvokeByDispid(t.Grid()->GetGrid(), gridkit::member::kAutoSizeMode, DISPATCH_PROPERTYGET, nullptr,
                                0, &v);
  return v.vt == VT_I4 ? v.lVal : -1;
}

}  // namespace

TEST_F(ScenarioUpdateTest, TheEndOfAnUpdateFitsTheWidthsOfTheColumnsThatChangedToTheirTexts) {
  ScenarioTable& t = MakeTable(0);
  gridkit::IGridControl* grid = t.Grid()->GetGrid();
  const VARIANT heights = platform::com::VariantOfI4(1);  // a sizing mode the fit must give back
  platform::com::InvokeByDispid(grid, gridkit::member::kAutoSizeMode, DISPATCH_PROPERTYPUT, &heights, 1, nullptr);
  t.BeginUpdate();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(t.AddScenario(UpdateTestRow(0)), 0);
  t.EndUpdate();
  EXPECT_EQ(UpdateTestSizeMode(t), 1);
  // Every column fits its texts as a fit of the whole grid with 90 twips to spare would make it.
  const std::vector<long> fitted = UpdateTestWidths(t);
  platform::com::InvokeByDispid(grid, gridkit::member::kAutoSizeMode, DISPATCH_PROPERTYPUT,
                                std::array{platform::com::VariantOfI4(0)}.data(), 1, nullptr);
  ASSERT_EQ(grid->AutoSize(0, t.Grid()->GetCols() - 1, VARIANT_FALSE, 90), S_OK);
  EXPECT_EQ(UpdateTestWidths(t), fitted);
  EXPECT_NE(fitted[2], FlexGrid::XPixelsToTwips(100)) << "a new column's width is fitted too";

  // A later update fits only what it changed: scenario 2 gets a long failure text; the widths
  // of the other columns, even one set by hand, stay as they are.
  ASSERT_EQ(grid->put_ColWidth(2, 5000), S_OK);
  ScenarioRow failed = UpdateTestRow(7);
  failed.statusText = CZNQString(L"the solver stopped: no licence for the thermal module");
  t.BeginUpdate();
  t.BeginUpdate();
  ASSERT_EQ(t.SetScenario(1, failed), 0);
  t.EndUpdate();
  EXPECT_EQ(UpdateTestWidths(t)[3], fitted[3]) << "an inner bracket's end fits nothing";
  t.EndUpdate();
  const std::vector<long> after = UpdateTestWidths(t);
  EXPECT_EQ(after[2], 5000);
  EXPECT_GT(after[3], fitted[3]);
  EXPECT_EQ(after[4], fitted[4]);
  ASSERT_EQ(grid->AutoSize(3, 3, VARIANT_FALSE, 90), S_OK);
  EXPECT_EQ(UpdateTestWidths(t)[3], after[3]);

  // Rows shown or hidden change what every column holds: all of them are fitted again.
  t.BeginUpdate();
  t.SetStudyType(2);
  t.EndUpdate();
  EXPECT_NE(UpdateTestWidths(t)[2], 5000);
}

namespace {

// The error column's cells, rows 1 to the status row.
std::vector<std::wstring> ErrorCells(ScenarioTable& t) {
  std::vector<std::wstring> out;
  for (int r = 1; r < t.B(); ++r) out.push_back(t.Grid()->GetText(r, 1).str());
  return out;
}

}  // namespace

TEST_F(ScenarioUpdateTest, TheErrorColumnShowsEachFractionInPercentWithTwoDecimals) {
  struct Case {
    double fraction;
    const wchar_t* text;
  };
  const Case cases[] = {{0.123456, L"12.35"}, {0.0, L"0.00"}, {1.0, L"100.00"},
                        {0.5, L"50.00"},      {-0.0312, L"-3.12"}, {2.5, L"250.00"},
                        {0.00004, L"0.00"},   {0.00006, L"0.01"}};
  for (const Case& c : cases) {
    // A design of experiments gives one error per goal row (rows P+4 and P+5 here).
    ScenarioTable& t = MakeTable(3);
    znq_shared_array<boost::optional<double>> errors;
    errors.push_back(c.fraction);
    errors.push_back(boost::none);
    ASSERT_EQ(t.SetResponseErrors(errors), 0);
    EXPECT_FALSE(t.Grid()->GetColHidden(1));
    EXPECT_EQ(t.Grid()->GetText(t.P() + 4, 1).str(), c.text) << c.fraction;
    EXPECT_EQ(t.Grid()->GetText(t.P() + 5, 1).str(), L"") << "an absent value leaves its cell as it is";
  }
}

TEST_F(ScenarioUpdateTest, TheErrorsOfOtherStudiesFillTheResponseRowsAfterThoseOfKindOne) {
  ScenarioTable& t = MakeTable(1);
  ASSERT_EQ(t.RemoveResponseRows(), 0);
  znq_shared_array<VaristadScenarioRsmDesc> descs;
  for (int kind : {1, 1, 2, 3}) descs.push_back(VaristadScenarioRsmDesc{CZNQString(L"R"), kind, CZNQString(), {}});
  ASSERT_EQ(t.AddResponseRows(descs), 0);
  znq_shared_array<boost::optional<double>> errors;
  errors.push_back(0.02);
  errors.push_back(0.3);
  ASSERT_EQ(t.SetResponseErrors(errors), 0);
  std::vector<std::wstring> expected(static_cast<std::size_t>(t.B() - 1));
  const int first = t.P() + t.G() + t.S() + 4;
  expected[static_cast<std::size_t>(first + 2 - 1)] = L"2.00";
  expected[static_cast<std::size_t>(first + 3 - 1)] = L"30.00";
  EXPECT_EQ(ErrorCells(t), expected);

  // A count other than the rows not of kind 1 is refused; an array without data hides the column.
  znq_shared_array<boost::optional<double>> three(3);
  EXPECT_EQ(t.SetResponseErrors(three), 11);
  EXPECT_EQ(t.SetResponseErrors({}), 0);
  EXPECT_TRUE(t.Grid()->GetColHidden(1));
}
