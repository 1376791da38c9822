// The spreadsheet writer, read back by openpyxl (a reader written elsewhere) and by xmllint.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <pugixml.hpp>

#include "office/chart_xml.h"
#include "office/package_manager.h"
#include "office/tabulon.h"
#include "office/xml_text.h"
#include "office/tests/office_test_util.h"
#include "platform/base/product_log.h"

using namespace office_test;

namespace {

// Passing null as the template starts an empty workbook bound to the output path. Nothing has to
// exist at that path yet: the last test starts one in a missing folder and only its save fails. A
// failed start is recorded by EXPECT, so the caller still gets the manager back.
boost::shared_ptr<IZNQExcelOfficeManager> NewBook(const fs::path& out) {
  auto book = CreateZNQExcelOfficeManager();
  EXPECT_TRUE(book->CreateWorkbook(nullptr, out.wstring().c_str()));
  return book;
}

// Loads the saved package afresh and returns a copy of one part, because the package itself ends
// with this function. A part that is not there reads as empty text instead of failing the test.
std::string PartText(const fs::path& file, const std::string& part) {
  tabulon::CPackage p;
  std::wstring why;
  EXPECT_TRUE(p.Load(file, why));
  const std::string* bytes = p.Part(part);
  return bytes ? *bytes : std::string();
}

}  // namespace

TEST(OfficeFactories, EveryCallGivesANewObjectThatAnswersItsInterfaces) {
  auto a = CreateZNQExcelOfficeManager(), b = CreateZNQExcelOfficeManager();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  auto report = CreateZNQOfficeManager();
  ASSERT_TRUE(report);
  EXPECT_TRUE(QueryZNQInterface<IZNQUnknown>(a));
  // Asking for the interface an object already has must lead back to the same object, so the raw
  // pointers are compared. The two queries after it show that an interface the object does not
  // have comes back as a null pointer.
  EXPECT_EQ(QueryZNQInterface<IZNQExcelOfficeManager>(a).get(), a.get());
  EXPECT_FALSE(QueryZNQInterface<IZNQOfficeManager>(a));
  EXPECT_FALSE(QueryZNQInterface<IZNQExcelOfficeManager>(report));
  boost::any empty;
  // An empty any names no interface to look for. That is answered by the status 2, not by an
  // exception.
  EXPECT_EQ(a->QueryInterface(empty), 2);
}

// Cells are addressed column first, then row: (2, 1) is B1 and (1, 2) is A2. Values and styles go
// into the book first, one save writes them, and the checks then run on the reader's listing and
// on the raw string table.
TEST(OfficeWorkbook, ValuesStringsAndStylesReadBack) {
  TempDir dir;
  const fs::path file = dir / "values.xlsx";
  auto book = NewBook(file);
  book->AddSheet();
  book->SetSheetName(L"Data");
  book->SetCellValue(1, 1, std::wstring(L"Total"));
  book->SetCellValue(1, 2, std::wstring(L"TOTAL"));  // another text, not the same one in other case
  // The sum is 0.30000000000000004 as a double and needs 17 significant digits to survive the
  // trip. Written with 15 digits it would read back as 0.3.
  book->SetCellValue(2, 1, 0.1 + 0.2);
  book->SetCellValue(2, 2, 1.0 / 3.0);
  book->SetCellValue(2, 3, std::int32_t{42});
  book->SetCellValue(3, 1, std::wstring(L"  padded  "));
  // The hex escape ends at the h, which is no hex digit, so the text holds the single character 7
  // followed by "here". XML 1.0 cannot carry that character as it is, hence the _x0007_ form
  // expected below.
  book->SetCellValue(3, 2, std::wstring(L"bell\x07here"));
  book->SetCellValue(3, 3, std::wstring(L"caf\u00e9 \u20ac \U0001F600"));
  book->SetCellValue(4, 1, std::wstring(L"replaced"));
  // The second value changes the cell's kind from text to number. D1 must read back as 7.0, while
  // the text it replaced still counts in the string table.
  book->SetCellValue(4, 1, 7.0);
  // Each cell is selected before its first style operation, as the callers do.
  book->SetCurrentCell(1, 1);
  book->SetFontBold(1, 1, true, true);
  book->SetFontSize(1, 1, 14, true);
  book->SetCurrentCell(2, 2);
  book->SetFillColor(2, 2, 0x0000FF, true);  // red in the system's colour order
  book->SetCellValue(1, 5, std::wstring(L"framed"));
  // The range covers A5 to B6, but A5 is its one cell with a value. This lets the checks below see
  // both a framed cell that is written and an empty one, B6, that is not.
  book->SetCurrentRange({1, 5}, {2, 6});
  book->SetBorder(1);
  book->SetCurrentRange({1, 5}, {2, 6});
  book->SetIndent(2);
  book->SetCurrentRange({3, 5}, {4, 5});
  book->MergeCells();
  ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr)) << book->LastError();
  ExpectWellFormed(file);
  const std::string out = Read("read_workbook.py", {file.string()});
  EXPECT_TRUE(Has(out, "cell Data A1 'Total' bold=True size=14.0")) << out;
  // The blank after the value in the expected text marks where the value ends. For B3 it tells 42
  // from 42.0, so the integer overload is seen to stay an integer.
  EXPECT_TRUE(Has(out, "cell Data A2 'TOTAL' ")) << out;
  EXPECT_TRUE(Has(out, "cell Data B1 0.30000000000000004 ")) << out;
  EXPECT_TRUE(Has(out, "cell Data B2 0.3333333333333333 ")) << out;
  // The colour was given as 0x0000FF with red in the low byte, and the file stores red ahead of
  // green and blue. The bytes therefore have to be swapped to give ff0000.
  EXPECT_TRUE(Has(out, "cell Data B2 0.3333333333333333 bold=False size=11.0 fill=00ff0000")) << out;
  EXPECT_TRUE(Has(out, "cell Data B3 42 ")) << out;
  EXPECT_TRUE(Has(out, "cell Data C1 '  padded  ' ")) << out;
  // The reader shows the format's escape of the control character as it stands.
  EXPECT_TRUE(Has(out, "cell Data C2 'bell_x0007_here' ")) << out;
  EXPECT_TRUE(Has(out, "cell Data C3 'café € 😀' ")) << out;
  EXPECT_TRUE(Has(out, "cell Data D1 7.0 ")) << out;
  // Only cells with a value are written, so only they carry a style.
  EXPECT_TRUE(Has(out, "cell Data A5 'framed' bold=False size=11.0 fill=None border=thin indent=2")) << out;
  EXPECT_FALSE(Has(out, "cell Data B6")) << out;
  // A merged range is shown, not listed: no merged range reaches the reader.
  EXPECT_FALSE(Has(out, "merged ")) << out;
  // Two distinct texts; the replaced text stays listed, as the model keeps it.
  const std::string sst = PartText(file, "xl/sharedStrings.xml");
  // The seven are Total, TOTAL, the padded, bell and café texts, "replaced" and "framed". No cell
  // uses "replaced" any more, so six cells refer to the table although its count says 7.
  EXPECT_TRUE(Has(sst, "count=\"7\" uniqueCount=\"7\"")) << sst;
  // Without xml:space="preserve" a reader may drop the blanks at both ends of the text.
  EXPECT_TRUE(Has(sst, "<t xml:space=\"preserve\">  padded  </t>")) << sst;
}

TEST(OfficeWorkbook, ValuesThatAreNotFiniteBecomeErrorCellsWithALogLine) {
  TempDir dir;
  const fs::path file = dir / "nan.xlsx";
  std::vector<std::wstring> lines;
  // The observer gathers the log lines in the local vector by reference. The call returns the
  // observer it displaced, which is set again once the save is done.
  const auto previous = platform::SetProductLogObserver([&](int, const std::wstring& t) { lines.push_back(t); });
  auto book = NewBook(file);
  book->AddSheet();
  book->SetCellValue(1, 1, std::numeric_limits<double>::quiet_NaN());
  book->SetCellValue(1, 2, std::numeric_limits<double>::infinity());
  book->SetCellValue(1, 3, -std::numeric_limits<double>::infinity());
  ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr));
  platform::SetProductLogObserver(previous);
  ExpectWellFormed(file);
  const std::string out = Read("read_workbook.py", {file.string()});
  // Not-a-number becomes #N/A, and infinity of either sign becomes #NUM!. A cell of the number
  // type has no way to hold these values.
  EXPECT_TRUE(Has(out, "A1 '#N/A'")) << out;
  EXPECT_TRUE(Has(out, "A2 '#NUM!'")) << out;
  EXPECT_TRUE(Has(out, "A3 '#NUM!'")) << out;
  EXPECT_EQ(lines.size(), 3u);
  // Printing an infinity as a number would leave "inf" or "-inf" in the sheet, and this search
  // finds both.
  EXPECT_FALSE(Has(PartText(file, "xl/worksheets/sheet1.xml"), "inf"));
}

// Sheets and charts are added in turn, so the tab list mixes both kinds. The test then follows the
// same book through three views: the reader's listing, the manager's own lookup of defined names,
// and the raw chart parts.
TEST(OfficeWorkbook, TabsKeepTheirOrderWithChartSheetsAndNames) {
  TempDir dir;
  const fs::path file = dir / "tabs.xlsx";
  auto book = NewBook(file);
  book->AddSheet();
  book->SetSheetName(L"First");
  for (int r = 1; r <= 5; ++r) {
    book->SetCellValue(1, r, static_cast<double>(r));
    book->SetCellValue(2, r, r * 1.5);
  }
  const int chart = book->AddChart();
  book->SetChartName(chart, L"Plot");
  book->SetChartTitle(chart, L"Values");
  book->SetChartType(chart, chart_type::kScatterLines);
  book->SetAxisMinimum(chart, false, 10);
  book->SetAxisMaximum(chart, false, 5);  // written as given: the bounds differ
  // The series calls below name no chart or series: they work on the one just added.
  // SetSeriesRange takes whatever range is current, with true for the X values and false for the Y
  // values, so each call needs its own SetCurrentRange before it.
  ASSERT_TRUE(book->AddSeries(chart));
  book->SetSeriesName(L"B over A");
  book->SetCurrentRange({1, 1}, {1, 5});
  book->SetSeriesRange(true);
  book->SetCurrentRange({2, 1}, {2, 5});
  book->SetSeriesRange(false);
  book->SetPointMarkerSize(1, 500);  // brought into the format's range
  book->AddSheet();
  book->SetSheetName(L"Second");
  // Column 27 is AA, the first with two letters, so this cell checks the step from Z to AA in cell
  // references.
  book->SetCellValue(27, 10, std::wstring(L"far"));
  const int bars = book->AddChart();
  book->SetChartName(bars, L"Bars");
  book->SetChartType(bars, chart_type::kClusteredColumns);
  book->SetChartType(bars, 12345);  // any other type: stacked columns
  book->AddSeries(bars);
  book->SetSeriesChartType(chart_type::kScatterSmooth);  // a scatter series stays in the column group
  book->SetCurrentRange({27, 10}, {27, 10});
  book->SetSeriesRange(false);
  // Second was the third tab added and stands second in the saved order. The active tab must
  // follow the sheet through that reordering, not keep the place it was added in.
  book->SetActiveSheet(L"Second");
  book->AddDefinedName(L"Far", L"Second!$AA$10");
  book->AddDefinedName(L"Quoted", L"'First'!B2");
  ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr)) << book->LastError();
  ExpectWellFormed(file);
  const std::string out = Read("read_workbook.py", {file.string()});
  // Each new tab is listed before the earlier ones.
  EXPECT_TRUE(Has(out, "sheets ['Bars', 'Second', 'Plot', 'First']")) << out;
  EXPECT_TRUE(Has(out, "active Second")) << out;
  EXPECT_TRUE(Has(out, "name Far Second!$AA$10")) << out;
  EXPECT_TRUE(Has(out, "chartsheet Plot 1")) << out;
  EXPECT_TRUE(Has(out, "charttype Plot scatterChart 1")) << out;
  EXPECT_TRUE(Has(out, "charttype Bars barChart 1")) << out;
  int row = 0, column = 0;
  // The name was added as "Far", so the lookup ignores case. The results come row first, the
  // reverse of SetCellValue: $AA$10 gives row 10 and column 27.
  book->GetDefinedNameCell(L"far", &row, &column);
  EXPECT_EQ(row, 10);
  EXPECT_EQ(column, 27);
  // This reference has a quoted sheet name and no dollar signs, and it still has to resolve to row
  // 2, column 2.
  book->GetDefinedNameCell(L"Quoted", &row, &column);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(column, 2);
  // Chart parts are numbered in the order the charts were added, not by tab: Plot is chart1
  // although Bars comes before it in the tab list.
  const std::string plot = PartText(file, "xl/charts/chart1.xml");
  // The maximum stands before the minimum because the schema fixes that order, whichever was set
  // first. Neither bound is swapped or dropped, although the minimum is the larger.
  EXPECT_TRUE(Has(plot, "<c:max val=\"5\"/><c:min val=\"10\"/>")) << plot;
  // The marker size of 500 is cut to 72, the largest the format allows.
  EXPECT_TRUE(Has(plot, "<c:size val=\"72\"/>")) << plot;
  EXPECT_TRUE(Has(plot, "<c:f>'First'!$A$1:$A$5</c:f>")) << plot;
  EXPECT_FALSE(Has(PartText(file, "xl/charts/chart2.xml"), "scatter"));
}

TEST(OfficeWorkbook, ChartElementsFollowTheSchemaOrder) {
  // The order of the children of the elements the writer builds, as the chart schema fixes it.
  const std::map<std::string, std::vector<std::string>> order = {
      {"c:chartSpace",
       {"c:date1904", "c:lang", "c:roundedCorners", "mc:AlternateContent", "c:chart", "c:externalData"}},
      {"c:chart",
       {"c:title", "c:autoTitleDeleted", "c:plotArea", "c:legend", "c:plotVisOnly", "c:dispBlanksAs",
        "c:showDLblsOverMax"}},
      {"c:plotArea", {"c:layout", "c:barChart", "c:scatterChart", "c:catAx", "c:valAx", "c:spPr"}},
      {"c:barChart",
       {"c:barDir", "c:grouping", "c:varyColors", "c:ser", "c:dLbls", "c:gapWidth", "c:overlap", "c:axId"}},
      {"c:scatterChart", {"c:scatterStyle", "c:varyColors", "c:ser", "c:dLbls", "c:axId"}},
      {"c:dLbls", {"c:showLegendKey", "c:showVal", "c:showCatName", "c:showSerName", "c:showPercent",
                   "c:showBubbleSize"}},
      {"c:title", {"c:tx", "c:layout", "c:overlay"}},
      {"c:legend", {"c:legendPos", "c:layout", "c:overlay"}},
      {"c:ser",
       {"c:idx", "c:order", "c:tx", "c:spPr", "c:marker", "c:invertIfNegative", "c:dPt", "c:cat", "c:val",
        "c:xVal", "c:yVal", "c:smooth"}},
      // A deleted value axis carries the category-axis elements where a shown one has its crossing.
      {"c:valAx",
       {"c:axId", "c:scaling", "c:delete", "c:axPos", "c:majorGridlines", "c:minorGridlines", "c:title",
        "c:numFmt", "c:majorTickMark", "c:minorTickMark", "c:tickLblPos", "c:txPr", "c:crossAx", "c:crosses",
        "c:crossBetween", "c:auto", "c:lblAlgn", "c:lblOffset", "c:noMultiLvlLbl", "c:majorUnit"}},
      {"c:catAx",
       {"c:axId", "c:scaling", "c:delete", "c:axPos", "c:majorGridlines", "c:minorGridlines", "c:title",
        "c:numFmt", "c:majorTickMark", "c:minorTickMark", "c:tickLblPos", "c:crossAx", "c:crosses", "c:auto",
        "c:lblAlgn", "c:lblOffset", "c:noMultiLvlLbl"}},
      {"c:scaling", {"c:orientation", "c:max", "c:min"}},
      {"c:marker", {"c:symbol", "c:size", "c:spPr"}},
      {"c:dPt", {"c:idx", "c:marker", "c:bubble3D"}},
      {"c:spPr", {"a:noFill", "a:solidFill", "a:ln"}},
      {"a:ln", {"a:noFill", "a:solidFill", "a:prstDash"}},
  };
  // For example, -51 gives type 51 with its X axis deleted, and 51 gives the same type with the
  // axis shown. The value 0 borrows type 74 and goes through WriteReportChart instead of
  // WriteWorkbookChart.
  for (const int kind : {51, 52, 72, 74, 75, -4169, -51, -72, 0}) {
    // A negative kind: that type with its X axis deleted; 0: a report chart.
    const int type = kind == 0 ? 74 : std::abs(kind);
    // The check sees only elements that are written. Titles, gridlines, a maximum and a major unit
    // are therefore set here, so that optional elements get their turn as well.
    tabulon::SExcelChart chart;
    chart.xAxis.deleted = kind < 0;
    chart.xData = {1, 2};
    chart.yData = {3, 4};
    chart.title = L"T";
    chart.chartType = type;
    chart.gapWidth = 150;
    chart.overlap = 100;
    chart.xAxis.title = L"x";
    chart.xAxis.minorGridlines = true;
    chart.yAxis.maximum = 2;
    chart.yAxis.majorUnit = 0.5;
    tabulon::SExcelSeries s;
    s.name = L"s";
    s.chartType = type;
    s.markerStyle = 8;
    s.xFirst = {1, 1};
    s.xLast = {1, 3};
    s.valuesFirst = {2, 1};
    s.valuesLast = {2, 3};
    s.points[1].markerSize = 5;
    s.points[1].filled = true;
    // Two series put equal elements side by side, which the order check has to accept.
    chart.series = {s, s};
    pugi::xml_document doc;
    const std::string text =
        kind == 0 ? tabulon::WriteReportChart(chart, 1, "rId1") : tabulon::WriteWorkbookChart(chart, L"Data", 1);
    ASSERT_TRUE(doc.load_string(text.c_str()));
    // A std::function is used because the lambda calls itself through the captured variable.
    // ASSERT_NE inside it leaves only the current call: an unknown child ends the check of that
    // element, while the rest of the tree is still walked.
    std::function<void(pugi::xml_node)> check = [&](pugi::xml_node node) {
      // An element without a row in the table has no order to check, but the walk still goes down
      // into its children.
      if (const auto it = order.find(node.name()); it != order.end()) {
        std::size_t last = 0;
        for (auto child : node.children()) {
          const auto at = std::find(it->second.begin(), it->second.end(), child.name());
          ASSERT_NE(at, it->second.end()) << child.name() << " in " << node.name() << " of type " << type;
          const auto index = static_cast<std::size_t>(at - it->second.begin());
          // The last position may repeat but not go back, so several c:ser in a row pass. In
          // c:scaling, c:min has position 2 and c:max position 1; a minimum written first would
          // give 1 after 2 and fail.
          EXPECT_GE(index, last) << child.name() << " in " << node.name() << " of type " << type;
          last = index;
        }
      }
      for (auto child : node.children()) check(child);
    };
    check(doc.document_element());
  }
}

// Two kinds of refusal are covered. A bad sheet name is accepted when it is set and makes the save
// fail, while a cell outside the grid is dropped without an error and leaves the book usable.
TEST(OfficeWorkbook, UnusableNamesAndCellsAreRefused) {
  TempDir dir;
  struct Case {
    std::vector<std::wstring> names;
    bool ok;
  } cases[] = {{{L"One", L"Two"}, true},
               {{L"One", L"one"}, false},
               {{L"a/b"}, false},
               {{std::wstring(32, L'n')}, true},  // longer than some readers show, but read
               {{L"", L""}, true}};
  // One and one clash because names are compared without case. Two empty names do not clash, and a
  // name of 32 characters is written.
  for (const auto& c : cases) {
    const fs::path file = dir / "names.xlsx";
    auto book = NewBook(file);
    for (const auto& n : c.names) {
      book->AddSheet();
      book->SetSheetName(n.c_str());
    }
    EXPECT_EQ(book->SaveWorkbook(nullptr, nullptr, false, nullptr), c.ok) << c.names.front();
    EXPECT_EQ(fs::exists(file), c.ok);
    // The cases share one file name, so a file left from a good case would make the next refusal
    // look like a save. Removing a file that is not there does no harm.
    fs::remove(file);
  }
  auto book = NewBook(dir / "limits.xlsx");
  book->AddSheet();
  book->SetCellValue(16385, 1, 1.0);
  book->SetCellValue(1, 1048577, 1.0);
  book->SetCellValue(0, 1, 1.0);
  // The two ends start at -1 so that a call which writes nothing cannot pass for the 0 that an
  // empty sheet reports.
  int first = 0, lastColumn = -1, firstRow = 0, lastRow = -1;
  book->GetUsedRange(&first, &lastColumn, &firstRow, &lastRow);
  EXPECT_EQ(lastColumn, 0);
  EXPECT_EQ(lastRow, 0);
  // The limits themselves are valid cells. Column 16384 is XFD: X, F and D are 24, 6 and 4, and 24
  // * 676 + 6 * 26 + 4 = 16384.
  book->SetCellValue(16384, 1048576, 1.0);
  ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr));
  // Checked in the part itself: a sheet that uses its last cell is not one to hand a reader
  // that walks the whole grid.
  ExpectWellFormed(dir / "limits.xlsx");
  const std::string part = PartText(dir / "limits.xlsx", "xl/worksheets/sheet1.xml");
  // The dimension starts at A1 although the sheet's one cell is its last.
  EXPECT_TRUE(Has(part, "<dimension ref=\"A1:XFD1048576\"/>")) << part.substr(0, 400);
  EXPECT_TRUE(Has(part, "<c r=\"XFD1048576\"><v>1.00000000000000e+00</v></c>")) << part.substr(0, 400);
}

TEST(OfficeWorkbook, DefinedNamesAreWrittenAsGiven) {
  struct Case {
    std::vector<std::pair<std::wstring, std::wstring>> names;
    bool ok;
    std::vector<std::string> lines;  // as openpyxl lists them
  } cases[] = {
      {{{L"Total", L"'Data'!$B$7"}, {L"_Max.2", L"Data!$A$1:$A$3"}, {L"\\Path", L"Data!$C$1"}},
       true,
       {"name Total 'Data'!$B$7", "name _Max.2 Data!$A$1:$A$3", "name \\Path Data!$C$1"}},
      // Written as given: a reader takes them.
      {{{L"A1", L"Data!$A$1"}}, true, {"name A1 Data!$A$1"}},
      {{{L"has space", L"Data!$A$1"}}, true, {"name has space Data!$A$1"}},
      {{{L"R1C1", L"Data!$A$1"}}, true, {"name R1C1 Data!$A$1"}},
      {{{L"Total", L"Data!$A$1"}, {L"TOTAL", L"Data!$A$2"}}, true, {"name Total Data!$A$1", "name TOTAL Data!$A$2"}},
      {{{L"Ctl", L"Data!$A$1\x01"}}, false, {}},
      {{{L"C\x02tl", L"Data!$A$1"}}, false, {}},
  };
  // Unlike sheet names, two defined names that differ only in case are both kept, and names that
  // look like cells or contain a blank pass too. Only a control character, in the name or in its
  // reference, stops the save.
  for (const auto& c : cases) {
    SCOPED_TRACE(tabulon::EncodeUtf8(c.names.front().first));
    TempDir dir;
    const fs::path file = dir / "names.xlsx";
    auto book = NewBook(file);
    book->AddSheet();
    book->SetSheetName(L"Data");
    book->SetCellValue(1, 1, 1.0);
    for (const auto& [name, value] : c.names) book->AddDefinedName(name.c_str(), value.c_str());
    const bool saved = book->SaveWorkbook(nullptr, nullptr, false, nullptr);
    EXPECT_EQ(saved, c.ok) << book->LastError();
    EXPECT_EQ(fs::exists(file), saved);
    if (!saved) {
      // The error must name the reason, so that a save failing for some other cause does not pass
      // for this refusal.
      EXPECT_NE(book->LastError().find(L"control characters"), std::wstring::npos) << book->LastError();
      continue;
    }
    ExpectWellFormed(file);
    const std::string out = Read("read_workbook.py", {file.string()});
    // The line break ends the match: without it, a reference to $A$1 would also be found in
    // $A$1:$A$3 or $A$10.
    for (const auto& line : c.lines) EXPECT_TRUE(Has(out, line + "\n")) << line << "\n" << out;
  }
}

TEST(OfficeWorkbook, AUserTemplateKeepsEveryRelationshipAndItsStyles) {
  TempDir dir;
  auto tpl = tabulon::CPackageManager::TemplatePackage(tabulon::kEmptyBook);
  // A template whose relationship ids have gaps, with a part of its own.
  tpl->SetPart("xl/custom.xml", "<custom/>", "application/xml");
  // With three entries and ids up to rId7, an id counted up from the number of entries could run
  // into one in use. New relationships need ids that are free, and the template's own must stay as
  // they are.
  tpl->SetRelationships("xl/workbook.xml", {{"rId1", tabulon::RelationshipType("worksheet"), "worksheets/sheet1.xml"},
                                            {"rId3", tabulon::RelationshipType("styles"), "styles.xml"},
                                            {"rId7", tabulon::RelationshipType("customXml"), "custom.xml"}});
  std::wstring why;
  ASSERT_TRUE(tpl->Save(dir / "template.xltx", why));
  const fs::path file = dir / "from-template.xlsx";
  auto book = CreateZNQExcelOfficeManager();
  ASSERT_TRUE(book->CreateWorkbook((dir / "template.xltx").wstring().c_str(), file.wstring().c_str()));
  book->AddSheet();  // takes the template's sheet and its name
  book->SetCellValue(1, 1, std::wstring(L"kept"));
  book->SetCurrentCell(1, 1);
  book->SetFontBold(1, 1, true, true);
  book->AddSheet();
  book->SetSheetName(L"More");
  ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr)) << book->LastError();
  ExpectWellFormed(file);
  tabulon::CPackage saved;
  ASSERT_TRUE(saved.Load(file, why));
  std::set<std::string> ids;
  // A failed insert shows an id used twice. Targets are relative to the workbook part, so
  // worksheets/sheet1.xml is looked up as xl/worksheets/sheet1.xml, and each must lead to a stored
  // part.
  for (const auto& r : saved.Relationships("xl/workbook.xml")) {
    EXPECT_TRUE(ids.insert(r.id).second) << r.id;
    EXPECT_TRUE(saved.Has(tabulon::CPackage::ResolveTarget("xl/workbook.xml", r.target))) << r.target;
  }
  EXPECT_TRUE(ids.count("rId1") && ids.count("rId3") && ids.count("rId7"));
  EXPECT_TRUE(saved.Has("xl/custom.xml"));
  const std::string out = Read("read_workbook.py", {file.string()});
  // The first AddSheet took over the template's Sheet1 instead of adding a tab beside it, so two
  // calls give two tabs.
  EXPECT_TRUE(Has(out, "sheets ['More', 'Sheet1']")) << out;
  EXPECT_TRUE(Has(out, "cell Sheet1 A1 'kept' bold=True")) << out;
}

TEST(OfficeWorkbook, ATemplateThatIsNoWorkbookIsAnError) {
  TempDir dir;
  auto report = tabulon::CPackageManager::TemplatePackage(tabulon::kReportDocument);
  std::wstring why;
  ASSERT_TRUE(report->Save(dir / "report.docx", why));
  // The stream is a temporary and closes at the end of this statement, so the text is on disk
  // before the loop opens the file.
  std::ofstream(dir / "noise.xlsx") << "not a zip at all";
  for (const char* name : {"report.docx", "noise.xlsx", "missing.xlsx"}) {
    auto book = CreateZNQExcelOfficeManager();
    // The workbook is started all the same; the save then fails with the reason.
    EXPECT_TRUE(book->CreateWorkbook((dir / name).wstring().c_str(), (dir / "out.xlsx").wstring().c_str())) << name;
    // The reason is already there after CreateWorkbook, although that call returned true. A caller
    // who looks only at the result learns of the bad template at the save.
    EXPECT_FALSE(book->LastError().empty());
    book->AddSheet();
    EXPECT_FALSE(book->SaveWorkbook(nullptr, nullptr, false, nullptr));
    EXPECT_FALSE(fs::exists(dir / "out.xlsx"));
  }
}

TEST(OfficeWorkbook, EmbeddedChartsSitInADrawingOfTheirSheet) {
  TempDir dir;
  const fs::path file = dir / "embedded.xlsx";
  auto book = NewBook(file);
  book->AddSheet();
  book->SetSheetName(L"My table");
  book->SetCellValue(3, 2, std::wstring(L"Scenario 1"));
  book->SetCellValue(4, 2, std::wstring(L"Scenario 2"));
  book->SetCellValue(3, 3, 1.25);
  book->SetCellValue(4, 3, 2.5);
  for (int k = 0; k < 2; ++k) {
    const int chart = book->AddChart();
    book->SetChartType(chart, chart_type::kClusteredColumns);
    book->SetChartName(chart, L"Junction <RC> & \"more\"");  // names go into attributes
    book->AddSeries(chart);
    book->SetCurrentRange({3, 2}, {4, 2});
    book->SetSeriesRange(true);
    book->SetCurrentRange({3, 3}, {4, 3});
    book->SetSeriesRange(false);
    // The two corner cells are column and row, as elsewhere. The first chart covers rows 5 to 20
    // and the second rows 21 to 36, so they do not overlap.
    book->EmbedChart(chart, {2, 5 + 16 * k}, {9, 20 + 16 * k});
  }
  ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr)) << book->LastError();
  ExpectWellFormed(file);
  const std::string out = Read("read_workbook.py", {file.string()});
  // An embedded chart has no tab of its own, which is also why both charts can carry the same name
  // here.
  EXPECT_TRUE(Has(out, "sheets ['My table']")) << out;
  EXPECT_TRUE(Has(out, "charts My table 2")) << out;
  const std::string chart = PartText(file, "xl/charts/chart1.xml");
  // A workbook chart refers to its cells and caches none of them.
  EXPECT_TRUE(Has(chart, "<c:cat><c:strRef><c:f>'My table'!$C$2:$D$2</c:f></c:strRef></c:cat>")) << chart;
  EXPECT_FALSE(Has(chart, "Cache")) << chart;
}

TEST(OfficeWorkbook, AFailedSaveLeavesTheOldFileAndNoOther) {
  TempDir dir;
  const fs::path file = dir / "keep.xlsx";
  std::ofstream(file) << "old";
  auto book = NewBook(file);
  book->AddSheet();
  // A colon is not allowed in a sheet name, so this save is refused while a file already stands at
  // its target.
  book->SetSheetName(L"bad:name");
  EXPECT_FALSE(book->SaveWorkbook(nullptr, nullptr, false, nullptr));
  std::ifstream in(file);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "old");
  EXPECT_FALSE(NewBook(dir / "missing-folder" / "x.xlsx")->SaveWorkbook(nullptr, nullptr, false, nullptr));
  // The single entry left is keep.xlsx. This shows that neither failed save left a temporary file
  // behind and that the missing folder was not created.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}
