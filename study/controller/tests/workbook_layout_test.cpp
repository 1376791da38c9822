// The scenario-table sheet as the export lays it out: the fit-error column beside the goal rows,
// the transposed sheet when the scenarios do not fit across, hidden rows keeping their numbers,
// and a workbook file that holds it, its chart reading the turned ranges.
#include <zip.h>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "controller_fixture.h"
#include "study/controller/workbook_writer.h"
#include "test_support.h"

using namespace controller_test;

namespace {

// The parts of a written package whose names start with a prefix, by name.
std::map<std::string, std::string> WrittenParts(const std::filesystem::path& path, const std::string& prefix) {
  std::map<std::string, std::string> parts;
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!z) return parts;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    if (zip_stat_index(z, i, 0, &st) != 0 || std::string(st.name).rfind(prefix, 0) != 0) continue;
    std::string data(st.size, '\0');
    if (zip_file_t* f = zip_fopen_index(z, i, 0)) {
      zip_fread(f, data.data(), st.size);
      zip_fclose(f);
    }
    parts[st.name] = data;
  }
  zip_close(z);
  return parts;
}

class WorkbookLayout : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    s.WhatIf2x3();  // parameters A and B, goal Tmax, six rows
    s.Solve(1, 301);
  }
  const WorkbookCell* Cell(const WorkbookSheet& sheet, int row, int column) const {
    const auto it = sheet.cells.find({row, column});
    return it == sheet.cells.end() ? nullptr : &it->second;
  }
  StudyOnHeadlessView s;
};

TEST_F(WorkbookLayout, FitErrorsStandBesideTheGoalRowsAndMoveTheScenariosOn) {
  WorkbookLayoutOptions options;
  options.fitErrors = {0.034, std::nullopt};
  const WorkbookSheet sheet = LayOutScenarioTable(s.table(), modeWhatIf, options);
  ASSERT_TRUE(Cell(sheet, 2, 3));
  EXPECT_FALSE(Cell(sheet, 2, 3)->text.empty());
  EXPECT_EQ(Cell(sheet, 2, 3)->fill, 14474460);
  // Parameter rows 3 and 4 have no error; the first error stands in the goal row 5.
  EXPECT_FALSE(Cell(sheet, 3, 3) && Cell(sheet, 3, 3)->number);
  ASSERT_TRUE(Cell(sheet, 5, 3) && Cell(sheet, 5, 3)->number);
  EXPECT_DOUBLE_EQ(*Cell(sheet, 5, 3)->number, 3.4);
  EXPECT_FALSE(Cell(sheet, 6, 3) && Cell(sheet, 6, 3)->number);  // not available: empty
  // Scenario 1 in column 4; its unsolved goal cell stays empty, row 2's solved one is written.
  ASSERT_TRUE(Cell(sheet, 2, 4));
  EXPECT_NE(Cell(sheet, 2, 4)->text.find(L" 1"), std::wstring::npos);
  EXPECT_FALSE(Cell(sheet, 5, 4) && Cell(sheet, 5, 4)->number);
  ASSERT_TRUE(Cell(sheet, 5, 5) && Cell(sheet, 5, 5)->number);
  EXPECT_DOUBLE_EQ(*Cell(sheet, 5, 5)->number, 301);
  // Row fills run to the last scenario column (2 + 6 + 1).
  EXPECT_EQ(Cell(sheet, 3, 9)->fill, 15724510);
  EXPECT_FALSE(Cell(sheet, 3, 10));
  ASSERT_EQ(sheet.charts.size(), 1u);
  EXPECT_EQ(sheet.charts[0].firstColumn, 4);
  EXPECT_EQ(sheet.charts[0].lastColumn, 9);
}

TEST_F(WorkbookLayout, WithoutFitErrorsTheFirstScenarioIsInColumnThree) {
  const WorkbookSheet sheet = LayOutScenarioTable(s.table(), modeWhatIf);
  ASSERT_TRUE(Cell(sheet, 2, 3));
  EXPECT_NE(Cell(sheet, 2, 3)->text.find(L" 1"), std::wstring::npos);
  ASSERT_TRUE(Cell(sheet, 3, 3) && Cell(sheet, 3, 3)->number);
  EXPECT_DOUBLE_EQ(*Cell(sheet, 3, 3)->number, 1);  // A of row 1
}

TEST_F(WorkbookLayout, TooManyScenariosForTheColumnsTurnTheSheet) {
  WorkbookLayoutOptions options;
  options.columnCapacity = 8;  // 6 scenarios + 3 > 8
  const WorkbookSheet sheet = LayOutScenarioTable(s.table(), modeWhatIf, options);
  // Labels across row 2 from column 3, scenario headers down column 2 from row 3.
  ASSERT_TRUE(Cell(sheet, 2, 3));
  EXPECT_EQ(Cell(sheet, 2, 3)->text.substr(0, 1), L"A");
  ASSERT_TRUE(Cell(sheet, 3, 2));
  EXPECT_NE(Cell(sheet, 3, 2)->text.find(L" 1"), std::wstring::npos);
  ASSERT_TRUE(Cell(sheet, 4, 5) && Cell(sheet, 4, 5)->number);
  EXPECT_DOUBLE_EQ(*Cell(sheet, 4, 5)->number, 301);  // row 2's goal
  ASSERT_EQ(sheet.charts.size(), 1u);
  EXPECT_TRUE(sheet.charts[0].transposed);
  options.columnCapacity = 9;  // 6 + 3 fits: labels down column 2 again
  const WorkbookSheet normal = LayOutScenarioTable(s.table(), modeWhatIf, options);
  ASSERT_TRUE(Cell(normal, 3, 2));
  EXPECT_EQ(Cell(normal, 3, 2)->text.substr(0, 1), L"A");
}

TEST_F(WorkbookLayout, HiddenRowsLeaveTheOthersTheirNumbers) {
  s.table().GetScenario(0)->externalPoint = true;
  s.table().GetScenario(3)->externalPoint = true;
  WorkbookLayoutOptions options;
  options.hideNonOptimal = true;
  const WorkbookSheet sheet = LayOutScenarioTable(s.table(), modeWhatIf, options);
  ASSERT_TRUE(Cell(sheet, 2, 3) && Cell(sheet, 2, 4));
  EXPECT_EQ(Cell(sheet, 2, 3)->text.substr(Cell(sheet, 2, 3)->text.size() - 2), L" 1");
  EXPECT_EQ(Cell(sheet, 2, 4)->text.substr(Cell(sheet, 2, 4)->text.size() - 2), L" 4");
  EXPECT_FALSE(Cell(sheet, 2, 5));
}

// The export follows the table's flag: with the non-optimal rows hidden only the design points
// are written, under their own numbers.
TEST_F(WorkbookLayout, TheExportLeavesOutTheRowsTheTableHides) {
  s.table().GetScenario(0)->externalPoint = true;
  s.table().GetScenario(3)->externalPoint = true;
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden);
    s.table().ShowParetoOnly(hidden);
    const auto path = dir / (hidden ? "hidden.xlsx" : "all.xlsx");
    ASSERT_TRUE(s.study->WriteScenarioWorkbook(path));
    const auto sheets = WrittenParts(path, "xl/worksheets/sheet");
    ASSERT_EQ(sheets.size(), 1u);
    const std::string& sheet = sheets.begin()->second;
    EXPECT_NE(sheet.find("r=\"D2\""), std::string::npos);
    EXPECT_EQ(sheet.find("r=\"E2\"") == std::string::npos, hidden) << "the third header";
    EXPECT_EQ(sheet.find("r=\"H2\"") == std::string::npos, hidden) << "the sixth header";
  }
}

TEST_F(WorkbookLayout, ATransposedSheetIsWrittenAsAWorkbook) {
  WorkbookLayoutOptions options;
  options.columnCapacity = 4;
  options.fitErrors = {0.5};
  std::wstring why;
  CXlsxWorkbookWriter writer;
  ASSERT_TRUE(writer.Write(LayOutScenarioTable(s.table(), modeWhatIf, options), dir / "t.xlsx", why)) << why;
  EXPECT_GT(std::filesystem::file_size(dir / "t.xlsx"), 0u);
  // Scenarios go down: the goal's chart takes its categories from the headers in column B and
  // its values from the goal's column E, rows 4 to 9 (after the fit-error row 3), and sits
  // below the table (last row 9) from row 12.
  const auto charts = WrittenParts(dir / "t.xlsx", "xl/charts/chart");
  ASSERT_EQ(charts.size(), 1u);
  pugi::xml_document chart;
  ASSERT_TRUE(chart.load_string(charts.begin()->second.c_str()));
  const std::string categories = chart.select_node("//c:ser/c:cat//c:f").node().text().get();
  const std::string values = chart.select_node("//c:ser/c:val//c:f").node().text().get();
  EXPECT_NE(categories.find("$B$4:$B$9"), std::string::npos) << categories;
  EXPECT_NE(values.find("$E$4:$E$9"), std::string::npos) << values;
  EXPECT_TRUE(chart.select_node("//c:barChart")) << "a column chart";
  const auto drawings = WrittenParts(dir / "t.xlsx", "xl/drawings/drawing");
  ASSERT_EQ(drawings.size(), 1u);
  pugi::xml_document drawing;
  ASSERT_TRUE(drawing.load_string(drawings.begin()->second.c_str()));
  const auto from = drawing.select_node("//xdr:twoCellAnchor/xdr:from").node();
  EXPECT_EQ(from.child("xdr:col").text().as_int(), 1);
  EXPECT_EQ(from.child("xdr:row").text().as_int(), 11);  // counted from 0
}

}  // namespace
