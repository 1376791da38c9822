// The workbook packages part by part, read back with libzip and pugixml: element order,
// attribute values, part names, relationships and content types as the writer fixes them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <pugixml.hpp>

#include "office/package_manager.h"
#include "office/tabulon.h"
#include "office/tests/office_test_util.h"

using namespace office_test;

namespace {

// Builds workbooks through the manager interface, saves them into a temporary folder and checks
// the parts read back from the zip file. A test usually starts with Book, adds a sheet, sets
// values and styles on it, and calls SaveWorkbook; what it expects of the parts is checked after
// that. Sheet calls name no sheet and go to the one added last, and style calls often depend on
// the cell or range selected just before, so the order of calls matters. Parts are compared as raw
// bytes through Text, as parsed trees through ParsedPart, or by content type through TypeOf. This
// namespace recurs in the expected strings because elements the writer adds may carry their own
// xmlns attribute.
constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// Starts a workbook on the built-in template, which a null template path selects, with the output
// file already set, so that tests can save with null paths. EXPECT is used since the ASSERT macros
// return without a value and do not compile in a function that returns one.
boost::shared_ptr<IZNQExcelOfficeManager> Book(const fs::path& out) {
  auto book = CreateZNQExcelOfficeManager();
  EXPECT_TRUE(book->CreateWorkbook(nullptr, out.wstring().c_str()));
  return book;
}


// Gives the part's bytes unparsed, for checks on the declaration, on line breaks or on equality
// with a template, which a parsed tree would not show.
std::string Text(const fs::path& file, const std::string& name) { return ReadZipEntry(file, name).bytes; }

// The content type the content-type list gives a part.
std::string TypeOf(const fs::path& file, const std::string& part) {
  // The document is held in a variable because pugixml nodes point into it and become invalid once
  // it is destroyed.
  const auto types = ParsedPart(file, "[Content_Types].xml");
  // Part names in the list begin with a slash, while the tests pass zip entry names without one. A
  // part that has no Override of its own, such as one covered just by its extension's Default,
  // gives an empty string.
  for (auto o : types.child("Types").children("Override"))
    if (std::string(o.attribute("PartName").value()) == "/" + part) return o.attribute("ContentType").value();
  return {};
}

}  // namespace

TEST(WorkbookParts, TheWorksheetTextAsFixed) {
  TempDir dir;
  const fs::path file = dir / "sheet.xlsx";
  auto book = Book(file);
  book->AddSheet();
  // SetCellValue takes the column first: column 3, row 2 is C2.
  book->SetCellValue(3, 2, std::int32_t{5});
  ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr)) << book->LastError();
  const std::string text = Text(file, "xl/worksheets/sheet1.xml");
  // The declaration of the tree writer on a line of its own, then the elements unbroken.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<worksheet ", 0), 0u) << text;
  // The declaration is 38 characters long, so its line break is at index 38. A search from 40
  // passes over that one and finds any later break.
  EXPECT_EQ(text.find('\n', 40), std::string::npos) << text;
  const auto doc = ParsedPart(file, "xl/worksheets/sheet1.xml");
  auto ws = doc.child("worksheet");
  EXPECT_EQ(Attributes(ws),
            "xmlns=http://schemas.openxmlformats.org/spreadsheetml/2006/main "
            "xmlns:r=http://schemas.openxmlformats.org/officeDocument/2006/relationships "
            "xmlns:mc=http://schemas.openxmlformats.org/markup-compatibility/2006 mc:Ignorable=x14ac "
            "xmlns:x14ac=http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac");
  EXPECT_EQ(ChildNames(ws), "dimension sheetViews sheetFormatPr sheetData");
  // The dimension starts at A1 even though C2 is the one cell with a value.
  EXPECT_EQ(Attributes(ws.child("dimension")), "ref=A1:C2");
  EXPECT_EQ(Attributes(ws.child("sheetViews").child("sheetView")), "workbookViewId=0");
  EXPECT_EQ(Attributes(ws.child("sheetFormatPr")), "defaultRowHeight=14.4 x14ac:dyDescent=0.3");
  EXPECT_EQ(ChildNames(ws.child("sheetData")), "row");
  EXPECT_EQ(Attributes(ws.child("sheetData").child("row")), "r=2 spans=1:2");
  auto c = ws.child("sheetData").child("row").child("c");
  // A number carries no t attribute; text cells do, as the next test shows.
  EXPECT_EQ(Attributes(c), "r=C2");
  EXPECT_STREQ(c.child_value("v"), "5");
}

// Doubles are written in exponent form and integers as plain digits. A text cell holds an index
// into the shared strings instead of its text: "abc" is 0 and "second" is 1, both marked with the
// type s.
TEST(WorkbookParts, CellValuesAndReferences) {
  struct Case {
    int column, row;
    CellValue value;
    const char* reference;
    const char* text;
    const char* type;
  } cases[] = {
      {1, 1, 0.0, "A1", "0.000000e+00", ""},
      {2, 1, -2.5, "B1", "-2.50000000000000e+00", ""},
      {3, 1, 1234.5, "C1", "1.23450000000000e+03", ""},
      {4, 1, 0.1, "D1", "1.00000000000000e-01", ""},
      // Fourteen digits would give another number: this one keeps all it needs.
      {5, 1, 1.0 / 3.0, "E1", "3.3333333333333331e-01", ""},
      {16384, 1, std::int32_t{-7}, "XFD1", "-7", ""},
      {702, 2, std::wstring(L"abc"), "ZZ2", "0", "s"},
      {1, 3, std::wstring(L"second"), "A3", "1", "s"},
  };
  TempDir dir;
  const fs::path file = dir / "values.xlsx";
  auto book = Book(file);
  book->AddSheet();
  for (const auto& c : cases) book->SetCellValue(c.column, c.row, c.value);
  ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr)) << book->LastError();
  const auto doc = ParsedPart(file, "xl/worksheets/sheet1.xml");
  for (const auto& c : cases) {
    // The cell is looked up by its reference, so the check does not depend on where the writer
    // places it among the rows.
    const auto cell = doc.select_node((std::string("//c[@r='") + c.reference + "']").c_str()).node();
    ASSERT_TRUE(cell) << c.reference;
    // The text is compared, not the number, because the count of digits is part of what is fixed:
    // 0.1 is padded to fourteen decimals, while one third needs sixteen to read back as the same
    // double.
    EXPECT_STREQ(cell.child_value("v"), c.text) << c.reference;
    EXPECT_STREQ(cell.attribute("t").value(), c.type) << c.reference;
  }
  const auto sst = ParsedPart(file, "xl/sharedStrings.xml");
  // Both counts are 2, one for each text cell in the table; the six numbers add nothing to the
  // shared strings.
  EXPECT_EQ(Attributes(sst.child("sst")), std::string("xmlns=") + kMain + " count=2 uniqueCount=2");
}

// Three cells in row 1: A1 is empty and unstyled, B1 is empty with a fill, C1 has a value. A1 must
// be missing from the file, while B1 must be there, or its fill would be lost.
TEST(WorkbookParts, AnEmptyCellIsWrittenOnlyForItsStyle) {
  TempDir dir;
  const fs::path file = dir / "empty.xlsx";
  auto book = Book(file);
  book->AddSheet();
  book->SetCellValue(1, 1, CellValue{});
  book->SetCellValue(2, 1, CellValue{});
  book->SetCellValue(3, 1, std::int32_t{4});
  // Selection and style calls take the row first, unlike SetCellValue: row 1, column 2 is B1.
  book->SetCurrentCell(1, 2);
  book->SetFillColor(1, 2, 0xFF, true);
  ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr)) << book->LastError();
  const auto ws = ParsedPart(file, "xl/worksheets/sheet1.xml");
  auto row = ws.child("worksheet").child("sheetData").child("row");
  std::vector<std::string> cells;
  // The value is added to the text when there is a v element, so a styled cell without a value can
  // be told from one with a value.
  for (auto c : row.children("c")) cells.push_back(Attributes(c) + (c.child("v") ? " v=" + std::string(c.child_value("v")) : ""));
  // Style 1 is the first format appended after the template's own, which has index 0.
  EXPECT_EQ(cells, (std::vector<std::string>{"r=B1 s=1", "r=C1 v=4"}));
}

// For text and integers the width is the number of characters plus 2: "123456789" gives 9 + 2 = 11
// and -120 gives 4 + 2 = 6. In the third case the second fit sees "ab", which would need 4, and
// the column has to stay at 14.
TEST(WorkbookParts, ColumnWidthsOnlyGrow) {
  struct Case {
    std::vector<CellValue> first, second;  // column A, fitted after each
    const char* width;                     // written after both fits, or "" for no "cols"
  } cases[] = {
      {{std::wstring(L"123456789")}, {}, "11"},
      {{1.5}, {}, "13"},
      {{std::wstring(L"twelve chars")}, {std::wstring(L"ab")}, "14"},
      {{std::int32_t{-120}}, {}, "6"},
      {{}, {}, ""},
  };
  TempDir dir;
  int n = 0;
  for (const auto& c : cases) {
    const fs::path file = dir / ("w" + std::to_string(n++) + ".xlsx");
    auto book = Book(file);
    book->AddSheet();
    // B1 gives the sheet a value in every case, so the last case is about an empty column A and
    // not about an empty sheet, which would take another path in the save.
    book->SetCellValue(2, 1, std::int32_t{1});
    for (std::size_t r = 0; r < c.first.size(); ++r) book->SetCellValue(1, static_cast<int>(r) + 1, c.first[r]);
    book->AutoFitColumns(1, 1, 1, 5);
    // The second values overwrite the first from row 1 down, so the later fit no longer sees the
    // long text and the width can come just from the fit before.
    for (std::size_t r = 0; r < c.second.size(); ++r) book->SetCellValue(1, static_cast<int>(r) + 1, c.second[r]);
    if (!c.second.empty()) book->AutoFitColumns(1, 1, 1, 5);
    ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr)) << book->LastError();
    const auto doc = ParsedPart(file, "xl/worksheets/sheet1.xml");
    auto col = doc.child("worksheet").child("cols").child("col");
    // A column without values gets no width, and with no width to write the whole cols element
    // must be left out.
    if (*c.width == 0) {
      EXPECT_FALSE(doc.child("worksheet").child("cols")) << n;
      continue;
    }
    // The position matters as much as the presence: the worksheet schema is a sequence in which
    // cols comes before sheetData.
    EXPECT_EQ(ChildNames(doc.child("worksheet")), "dimension sheetViews sheetFormatPr cols sheetData") << n;
    EXPECT_EQ(Attributes(col), std::string("min=1 max=1 width=") + c.width + " bestFit=1 customWidth=1") << n;
  }
}

// Two worksheets and a chart sheet are saved together, to fix their order, their ids and the chain
// of relationships from the workbook down to the chart.
TEST(WorkbookParts, SheetEntriesIdsAndTheActiveTab) {
  TempDir dir;
  const fs::path file = dir / "tabs.xlsx";
  auto book = Book(file);
  for (const wchar_t* name : {L"A", L"B"}) {
    book->AddSheet();
    book->SetSheetName(name);
    book->SetCellValue(1, 1, 1.0);
  }
  // The number AddChart returns is the handle that the later chart calls take.
  const int chart = book->AddChart();
  book->SetChartName(chart, L"C");
  book->SetActiveSheet(L"A");
  ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr)) << book->LastError();
  const auto doc = ParsedPart(file, "xl/workbook.xml");
  auto wb = doc.child("workbook");
  EXPECT_EQ(ChildNames(wb), "fileVersion workbookPr bookViews sheets calcPr");
  std::vector<std::string> entries;
  for (auto s : wb.child("sheets").children("sheet")) entries.push_back(Attributes(s));
  // New entries go in front of the existing ones, so the tabs read C, B, A, the reverse of the
  // order in which they were added. A uses the template's own entry and keeps rId1. The others are
  // inserted with their own xmlns, and their ids begin at rId5 because rId4 goes to the shared
  // strings.
  const std::vector<std::string> expected = {std::string("xmlns=") + kMain + " name=C sheetId=3 r:id=rId6",
                                             std::string("xmlns=") + kMain + " name=B sheetId=2 r:id=rId5",
                                             "name=A sheetId=1 r:id=rId1"};
  EXPECT_EQ(entries, expected);
  // The active tab is a position counted from 0 in the written order, not a sheet id: A was added
  // first but stands last, at 2.
  EXPECT_EQ(Attributes(wb.child("bookViews").child("workbookView")),
            "xWindow=672 yWindow=300 windowWidth=19812 windowHeight=9528 activeTab=2");
  // The workbook's relationships: the template's three, the shared strings, then the tabs added.
  const auto rels = ParsedPart(file, "xl/_rels/workbook.xml.rels");
  std::vector<std::string> found;
  for (auto r : rels.child("Relationships").children("Relationship"))
    found.push_back(std::string(r.attribute("Id").value()) + " " +
                    std::string(r.attribute("Type").value()).substr(std::string(tabulon::kRelationshipBase).size()) + " " +
                    r.attribute("Target").value());
  // Sorted, so that the list does not depend on the order in the file. Sorting as text works while
  // the ids have one digit; rId10 would come before rId2.
  std::sort(found.begin(), found.end());
  const std::vector<std::string> wanted = {"rId1 worksheet worksheets/sheet1.xml", "rId2 theme theme/theme1.xml",
                                           "rId3 styles styles.xml", "rId4 sharedStrings sharedStrings.xml",
                                           "rId5 worksheet worksheets/sheet2.xml", "rId6 chartsheet chartsheets/sheet1.xml"};
  EXPECT_EQ(found, wanted);
  // A chart sheet's parts share its number and each relates to the next as rId1.
  EXPECT_EQ(ParsedPart(file, "xl/chartsheets/_rels/sheet1.xml.rels").child("Relationships").child("Relationship").attribute("Target").value(),
            std::string("../drawings/drawing1.xml"));
  EXPECT_EQ(ParsedPart(file, "xl/drawings/_rels/drawing1.xml.rels").child("Relationships").child("Relationship").attribute("Target").value(),
            std::string("../charts/chart1.xml"));
  const auto chartsheet = ParsedPart(file, "xl/chartsheets/sheet1.xml");
  EXPECT_EQ(ChildNames(chartsheet.child("chartsheet")), "sheetPr sheetViews pageMargins drawing");
  EXPECT_EQ(Attributes(chartsheet.child("chartsheet").child("sheetViews").child("sheetView")),
            "zoomScale=96 workbookViewId=0 zoomToFit=1");
  const auto drawing = ParsedPart(file, "xl/drawings/drawing1.xml");
  EXPECT_EQ(Attributes(drawing.select_node("//xdr:ext").node()), "cx=8651875 cy=6278563");
  // The active tab is looked for with case: another spelling sets none.
  const fs::path other = dir / "case.xlsx";
  auto second = Book(other);
  second->AddSheet();
  second->SetSheetName(L"Data");
  second->SetCellValue(1, 1, 1.0);
  // HasSheet, by contrast, ignores case, so a name it finds may still set no active tab here.
  second->SetActiveSheet(L"data");
  ASSERT_TRUE(second->SaveWorkbook(nullptr, nullptr, false, nullptr));
  // The attribute has to be absent altogether, not written as 0.
  EXPECT_FALSE(ParsedPart(other, "xl/workbook.xml").select_node("//workbookView/@activeTab"));
  // The name compared is the one the caller gave: an unnamed first sheet is the tab shown when no
  // name was given to show, and the template's name of it is not looked at.
  struct Case {
    const wchar_t* active;
    const char* tab;  // "" for none
  } cases[] = {{nullptr, "1"}, {L"Sheet1", ""}, {L"B", "0"}};
  int n = 0;
  for (const auto& c : cases) {
    const fs::path file2 = dir / ("active" + std::to_string(n++) + ".xlsx");
    auto book2 = Book(file2);
    book2->AddSheet();
    book2->SetCellValue(1, 1, 1.0);
    book2->AddSheet();
    book2->SetSheetName(L"B");
    // With null the call is left out, so no name to show is set, and the unnamed sheet matches
    // that. The sheet B goes in front of it, which puts B at tab 0 and the unnamed one at tab 1.
    if (c.active) book2->SetActiveSheet(c.active);
    ASSERT_TRUE(book2->SaveWorkbook(nullptr, nullptr, false, nullptr)) << book2->LastError();
    const auto view = ParsedPart(file2, "xl/workbook.xml").select_node("//workbookView").node();
    EXPECT_EQ(std::string(view.attribute("activeTab").value()), c.tab) << n;
  }
}

// One chart sheet is made for each table row, all on the same data sheet and saved in one
// workbook, so that the numbering across charts can be checked too.
TEST(WorkbookParts, ChartSheetsMadeThroughTheInterface) {
  // Each chart sheet's group by its type, and the axis ids running on across the chart sheets.
  struct Case {
    // The number handed to SetChartType. Several numbers may share a result: 52 and 75 both give a
    // stacked bar chart, 72 and -4169 both a smooth scatter chart.
    int type;
    const char* group;
    const char* style;  // c:grouping or c:scatterStyle
  } cases[] = {
      {72, "c:scatterChart", "smoothMarker"}, {74, "c:scatterChart", "lineMarker"},
      {-4169, "c:scatterChart", "smoothMarker"}, {51, "c:barChart", "clustered"},
      {52, "c:barChart", "stacked"}, {75, "c:barChart", "stacked"},
  };
  TempDir dir;
  const fs::path file = dir / "charts.xlsx";
  auto book = Book(file);
  book->AddSheet();
  // The apostrophe is there to test the quoting of sheet names in the series formulas.
  book->SetSheetName(L"Plot's data");
  for (int r = 1; r <= 5; ++r) {
    book->SetCellValue(1, r, 1.0 * r);
    book->SetCellValue(2, r, 2.0 * r);
  }
  for (const auto& c : cases) {
    const int chart = book->AddChart();
    book->SetChartName(chart, (L"C" + std::to_wstring(chart)).c_str());
    book->SetChartType(chart, c.type);
    ASSERT_TRUE(book->AddSeries(chart));
    // SetSeriesRange takes the range selected just before it, so each of its two calls needs a
    // selection of its own. The call with false takes B2:B5, which is the range found below in the
    // values formula. Positions here are column first, then row, and row 1 is left out of the
    // series.
    book->SetCurrentRange({1, 2}, {1, 5});
    book->SetSeriesRange(true);
    book->SetCurrentRange({2, 2}, {2, 5});
    book->SetSeriesRange(false);
  }
  ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr)) << book->LastError();
  int n = 0;
  for (const auto& c : cases) {
    // Chart parts are numbered from 1 in the order of the table, so n is raised before it is used
    // in the names.
    ++n;
    SCOPED_TRACE(c.type);
    const std::string part = "xl/charts/chart" + std::to_string(n) + ".xml";
    EXPECT_EQ(TypeOf(file, part), "application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
    const auto doc = ParsedPart(file, part);
    auto plot = doc.child("c:chartSpace").child("c:chart").child("c:plotArea");
    auto group = plot.child(c.group);
    ASSERT_TRUE(group);
    // The style sits in a different element for each group: bar charts have a grouping, scatter
    // charts a scatterStyle.
    EXPECT_STREQ(group.child(std::string(c.group) == "c:barChart" ? "c:grouping" : "c:scatterStyle").attribute("val").value(),
                 c.style);
    std::vector<std::string> ids;
    for (auto id : group.children("c:axId")) ids.push_back(id.attribute("val").value());
    // Two axes per chart, numbered on through the workbook: the first chart has 1 and 2, the third
    // 5 and 6.
    EXPECT_EQ(ids, (std::vector<std::string>{std::to_string(2 * n - 1), std::to_string(2 * n)}));
    // A sheet name always between apostrophes (its own doubled), columns and rows absolute.
    const auto values = doc.select_node("//c:val/c:numRef/c:f | //c:yVal/c:numRef/c:f").node();
    EXPECT_STREQ(values.text().get(), "'Plot''s data'!$B$2:$B$5");
    // The chart refers to the cells and carries no copy of their numbers.
    EXPECT_FALSE(doc.select_node("//c:numCache"));
    EXPECT_EQ(TypeOf(file, "xl/chartsheets/sheet" + std::to_string(n) + ".xml"),
              "application/vnd.openxmlformats-officedocument.spreadsheetml.chartsheet+xml");
    EXPECT_EQ(TypeOf(file, "xl/drawings/drawing" + std::to_string(n) + ".xml"),
              "application/vnd.openxmlformats-officedocument.drawing+xml");
  }
}

// Two sheets that the save treats differently: an unnamed one with a value, and a named one that
// is left empty.
TEST(WorkbookParts, AFirstSheetWithoutNameKeepsTheTemplatesAndEmptySheetsKeepTheirText) {
  TempDir dir;
  const fs::path file = dir / "names.xlsx";
  auto book = Book(file);
  book->AddSheet();
  book->SetCellValue(1, 1, 1.0);
  book->AddSheet();
  book->SetSheetName(L"Data");
  ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr)) << book->LastError();
  const auto doc = ParsedPart(file, "xl/workbook.xml");
  std::string names;
  for (auto s : doc.child("workbook").child("sheets").children("sheet")) names += std::string(s.attribute("name").value()) + " ";
  // "Data" was added second and goes in front. The first sheet received no name, so the template's
  // name Sheet1 stays in its entry.
  EXPECT_EQ(names, "Data Sheet1 ");
  // The sheet without values is the worksheet template's text.
  EXPECT_EQ(Text(file, "xl/worksheets/sheet2.xml"), tabulon::CPackageManager::TemplateText(tabulon::kSheet));
  // The pageMargins element shows that this sheet was not rewritten: a sheet with values is
  // written without it, as the first test's list of children shows.
  EXPECT_EQ(ChildNames(ParsedPart(file, "xl/worksheets/sheet2.xml").child("worksheet")),
            "dimension sheetViews sheetFormatPr sheetData pageMargins");
}

TEST(WorkbookParts, DefinedNamesGoBeforeTheCalculationProperties) {
  TempDir dir;
  const fs::path file = dir / "names.xlsx";
  auto book = Book(file);
  book->AddSheet();
  book->SetSheetName(L"Data");
  // Column 2, row 7, the same cell as the $B$7 that the name refers to.
  book->SetCellValue(2, 7, 3.0);
  book->AddDefinedName(L"Total", L"'Data'!$B$7");
  ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr)) << book->LastError();
  const auto doc = ParsedPart(file, "xl/workbook.xml");
  // The workbook schema is a sequence, so definedNames has to stand after sheets and before
  // calcPr, not at the end.
  EXPECT_EQ(ChildNames(doc.child("workbook")), "fileVersion workbookPr bookViews sheets definedNames calcPr");
  EXPECT_EQ(Attributes(doc.child("workbook").child("calcPr")), "calcId=145621");
  EXPECT_STREQ(doc.child("workbook").child("definedNames").child_value("definedName"), "'Data'!$B$7");
  int row = 0, column = 0;
  // The cell is worked out from the name's formula: $B$7 gives row 7 and column 2.
  book->GetDefinedNameCell(L"Total", &row, &column);
  EXPECT_EQ(row, 7);
  EXPECT_EQ(column, 2);
}

// The output file's extension decides the type, without regard to case. The built-in template has
// a macro-enabled template type of its own, so the save has to replace it in both cases.
TEST(WorkbookParts, MacroContentTypeByTheOutputName) {
  struct Case {
    const char* name;
    const char* type;
  } cases[] = {{"Report.XLSM", "application/vnd.ms-excel.sheet.macroEnabled.main+xml"},
               {"Report.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"}};
  TempDir dir;
  for (const auto& c : cases) {
    auto book = Book(dir / c.name);
    book->AddSheet();
    book->SetCellValue(1, 1, 1.0);
    ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr)) << book->LastError();
    EXPECT_EQ(TypeOf(dir / c.name, "xl/workbook.xml"), c.type) << c.name;
  }
}

TEST(WorkbookParts, WithoutAnOutputPathTheFirstFreeDocumentNumber) {
  TempDir dir;
  const char* old = getenv("TMPDIR");
  // The value is copied because a later setenv may overwrite or invalidate the text that getenv's
  // pointer refers to.
  const std::string kept = old ? old : "";
  setenv("TMPDIR", dir.path().c_str(), 1);
  // The stream is a temporary that closes at the end of the statement, so Document1 is already on
  // disk when CreateWorkbook looks for a free name.
  std::ofstream(dir / "Document1.xlsm") << "taken";
  auto book = CreateZNQExcelOfficeManager();
  ASSERT_TRUE(book->CreateWorkbook(nullptr, nullptr));
  std::wstring name;
  book->GetFileName(name);
  EXPECT_EQ(fs::path(name), dir / "Document2.xlsm");
  EXPECT_FALSE(fs::exists(dir / "Document2.xlsm"));  // chosen, not made
  book->AddSheet();
  book->SetCellValue(1, 1, 1.0);
  EXPECT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr)) << book->LastError();
  // The generated name ends in .xlsm, so the macro-enabled type follows from it as it would from a
  // name given by the caller.
  EXPECT_EQ(TypeOf(dir / "Document2.xlsm", "xl/workbook.xml"), "application/vnd.ms-excel.sheet.macroEnabled.main+xml");
  // With an output path the generated name stays as it was.
  auto other = CreateZNQExcelOfficeManager();
  other->CreateWorkbook(nullptr, (dir / "x.xlsx").wstring().c_str());
  other->GetFileName(name);
  // The variable still held the first book's path before the call, so an empty result shows that
  // GetFileName wrote to it.
  EXPECT_TRUE(name.empty());
  // The environment belongs to the whole process, so later tests would see the change. A variable
  // that was not set before is removed, because an empty TMPDIR is not the same as none.
  if (old) setenv("TMPDIR", kept.c_str(), 1);
  else unsetenv("TMPDIR");
}

// One cell gets a border, a bold and coloured font and a fill, and the test follows it from the
// appended font, fill and border to the format that combines them and on to the cell's style
// index.
TEST(WorkbookParts, OneStyledCellInTheStylesPart) {
  TempDir dir;
  const fs::path file = dir / "styled.xlsx";
  auto book = Book(file);
  book->AddSheet();
  book->SetCellValue(2, 2, std::wstring(L"x"));
  // The selection is what SetBorder works on, since that call takes no cell. The font and fill
  // calls that follow name the cell themselves.
  book->SetCurrentCell(2, 2);
  book->SetBorder(1);
  book->SetFontBold(2, 2, true, true);
  // Colours are passed with red in the lowest byte and written with red first: 0x0000FF becomes
  // ff0000, and the fill's 0x00FFFF becomes ffff00.
  book->SetFontColor(2, 2, 0x0000FF, true);
  book->SetFillColor(2, 2, 0x00FFFF, true);
  ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr)) << book->LastError();
  const auto doc = ParsedPart(file, "xl/styles.xml");
  auto sheet = doc.child("styleSheet");
  EXPECT_EQ(std::string(sheet.child("fonts").attribute("count").value()), "2");
  auto font = sheet.child("fonts").last_child();
  // Setting bold and a colour gives a font without an sz element: a size is written when one was
  // set, as the next test shows.
  EXPECT_EQ(ChildNames(font), "b color name family scheme");
  EXPECT_EQ(Attributes(font.child("color")), "rgb=ff0000");
  EXPECT_EQ(Attributes(font.child("name")), "val=Calibri");
  EXPECT_EQ(Attributes(font.child("family")), "val=2");
  EXPECT_EQ(Attributes(font.child("scheme")), "val=minor");
  // The template has two fills, so the new one is the third and is referred to as fillId 2. Fonts
  // and borders start with one each, which makes the new ones index 1.
  EXPECT_EQ(std::string(sheet.child("fills").attribute("count").value()), "3");
  auto pattern = sheet.child("fills").last_child().child("patternFill");
  EXPECT_EQ(Attributes(pattern), "patternType=solid");
  EXPECT_EQ(ChildNames(pattern), "fgColor bgColor");
  EXPECT_EQ(Attributes(pattern.child("fgColor")), "rgb=ffff00");
  EXPECT_EQ(Attributes(pattern.child("bgColor")), "indexed=64");
  EXPECT_EQ(std::string(sheet.child("borders").attribute("count").value()), "2");
  auto border = sheet.child("borders").last_child();
  EXPECT_EQ(ChildNames(border), "left right top bottom diagonal");
  for (const char* side : {"left", "right", "top", "bottom"}) {
    // The border's child elements are inserted with their own xmlns attribute, so it is part of
    // the expected text; the font and fill elements above have none.
    EXPECT_EQ(Attributes(border.child(side)), std::string("xmlns=") + kMain + " style=thin") << side;
    EXPECT_EQ(Attributes(border.child(side).child("color")), std::string("xmlns=") + kMain + " indexed=64") << side;
  }
  EXPECT_EQ(Attributes(border.child("diagonal")), std::string("xmlns=") + kMain);
  // The diagonal element is written although it has neither a style nor a colour, since the list
  // of children above requires it.
  EXPECT_FALSE(border.child("diagonal").first_child());
  EXPECT_EQ(std::string(sheet.child("cellXfs").attribute("count").value()), "2");
  // The ids are positions in the fonts, fills and borders lists, counted from 0. The fill and the
  // border come with an apply attribute, the font does not.
  EXPECT_EQ(Attributes(sheet.child("cellXfs").last_child()),
            "numFmtId=0 fontId=1 fillId=2 borderId=1 applyFill=1 applyBorder=1");
  const auto ws = ParsedPart(file, "xl/worksheets/sheet1.xml");
  EXPECT_EQ(Attributes(ws.select_node("//c[@r='B2']").node()), "r=B2 s=1 t=s");
}

// A single font operation is applied per workbook, so each expected list shows just what that
// operation adds to the common color, name, family and scheme elements.
TEST(WorkbookParts, FontsAsTheOperationsSetThem) {
  struct Case {
    std::function<void(IZNQExcelOfficeManager&)> style;
    const char* children;
    const char* colour;
    const char* underline;
  } cases[] = {
      {[](IZNQExcelOfficeManager& b) { b.SetFontSize(1, 1, 14, true); }, "sz color name family scheme", "theme=1", ""},
      {[](IZNQExcelOfficeManager& b) { b.SetFontUnderline(1, 1, 2, true); }, "u color name family scheme", "theme=1", ""},
      {[](IZNQExcelOfficeManager& b) { b.SetFontUnderline(1, 1, -4119, true); }, "u color name family scheme", "theme=1",
       "val=double"},
      {[](IZNQExcelOfficeManager& b) { b.SetFontColor(1, 1, 0x123456, true); }, "color name family scheme", "rgb=563412", ""},
  };
  TempDir dir;
  int n = 0;
  for (const auto& c : cases) {
    const fs::path file = dir / ("f" + std::to_string(n++) + ".xlsx");
    auto book = Book(file);
    book->AddSheet();
    book->SetCellValue(1, 1, 1.0);
    // No cell is selected beforehand: with true as the last argument these operations go to the
    // cell given by row and column.
    c.style(*book);
    ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr)) << book->LastError();
    const auto doc = ParsedPart(file, "xl/styles.xml");
    // The font made by the operation is appended after the template's, so it is the last one.
    auto font = doc.child("styleSheet").child("fonts").last_child();
    EXPECT_EQ(ChildNames(font), c.children) << n;
    // Without a colour operation the font refers to theme colour 1. With one, the bytes are turned
    // round: 0x123456 is written as 563412.
    EXPECT_EQ(Attributes(font.child("color")), c.colour) << n;
    // Underline 2 gives a u element without attributes, so its text here is empty, just as when
    // there is no u element at all; the list of children tells the two apart.
    EXPECT_EQ(Attributes(font.child("u")), c.underline) << n;
    // The workbook's xfs carry only these attributes.
    EXPECT_EQ(Attributes(doc.child("styleSheet").child("cellXfs").last_child()), "numFmtId=0 fontId=1 fillId=0 borderId=0") << n;
  }
}

TEST(WorkbookParts, AWorkbookWithoutStylesKeepsTheTemplatesStylesPart) {
  TempDir dir;
  const fs::path file = dir / "plain.xlsx";
  auto book = Book(file);
  book->AddSheet();
  book->SetCellValue(1, 1, 1.0);
  ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr));
  auto tpl = tabulon::CPackageManager::TemplatePackage(tabulon::kEmptyBook);
  // The bytes are compared, so even reading the styles part and writing it again in another layout
  // would fail here.
  EXPECT_EQ(Text(file, "xl/styles.xml"), *tpl->Part("xl/styles.xml"));
  EXPECT_FALSE(ParsedPart(file, "xl/worksheets/sheet1.xml").select_node("//c/@s"));
}

// Each case damages one thing in the template. A missing styleSheet or fonts list makes the save
// fail; without fills or borders the rest of the style still works; without cellXfs there is
// nothing for a cell to refer to, so the cell stays unstyled but the workbook is saved.
TEST(WorkbookParts, AStylesPartWithoutItsListsOrItsSheet) {
  // A template's styles part cut down: what a styled workbook on it gives.
  struct Case {
    const char* name;
    std::function<void(pugi::xml_node sheet)> cut;  // on the template's styleSheet element
    bool saved;
    const char* cellStyle;  // the styled cell's "s", "" for none
  } cases[] = {
      {"no style sheet", [](pugi::xml_node sheet) { sheet.set_name("styles"); }, false, ""},
      {"no fonts", [](pugi::xml_node sheet) { sheet.remove_child("fonts"); }, false, ""},
      {"no fills", [](pugi::xml_node sheet) { sheet.remove_child("fills"); }, true, "1"},
      {"no borders", [](pugi::xml_node sheet) { sheet.remove_child("borders"); }, true, "1"},
      {"no cell formats", [](pugi::xml_node sheet) { sheet.remove_child("cellXfs"); }, true, ""},
      {"all there", [](pugi::xml_node) {}, true, "1"},
  };
  TempDir dir;
  int n = 0;
  for (const auto& c : cases) {
    auto tpl = tabulon::CPackageManager::TemplatePackage(tabulon::kEmptyBook);
    pugi::xml_document styles;
    ASSERT_TRUE(tpl->ReadXml("xl/styles.xml", styles));
    c.cut(styles.child("styleSheet"));
    tpl->WriteXml("xl/styles.xml", styles);
    // Both names get the same number: the second declarator is evaluated after the first, and n is
    // raised there.
    const fs::path templ = dir / ("t" + std::to_string(n) + ".xltm"), file = dir / ("s" + std::to_string(n++) + ".xlsx");
    std::wstring why;
    ASSERT_TRUE(tpl->Save(templ, why));
    auto book = CreateZNQExcelOfficeManager();
    // The changed template goes through a file because CreateWorkbook takes a path to a template,
    // not a package.
    ASSERT_TRUE(book->CreateWorkbook(templ.wstring().c_str(), file.wstring().c_str()));
    book->AddSheet();
    book->SetCellValue(1, 1, std::wstring(L"x"));
    // All three style kinds are set, so that a cell whose fill or border cannot be stored still
    // has a font that calls for a format of its own.
    book->SetCurrentCell(1, 1);
    book->SetBorder(1);
    book->SetFontBold(1, 1, true, true);
    book->SetFillColor(1, 1, 0xFF, true);
    EXPECT_EQ(book->SaveWorkbook(nullptr, nullptr, false, nullptr), c.saved) << c.name;
    if (!c.saved) {
      EXPECT_FALSE(book->LastError().empty()) << c.name;
      // A failed save must leave no output file behind that could be taken for a result.
      EXPECT_FALSE(fs::exists(file)) << c.name;
      continue;
    }
    const auto ws = ParsedPart(file, "xl/worksheets/sheet1.xml");
    EXPECT_STREQ(ws.select_node("//c[@r='A1']").node().attribute("s").value(), c.cellStyle) << c.name;
    // The lists the template has are extended; one it lacks stays absent and counts 0.
    const auto out = ParsedPart(file, "xl/styles.xml");
    auto sheet = out.child("styleSheet");
    const auto xf = sheet.child("cellXfs").last_child();
    if (std::string(c.name) == "no fills") {
      EXPECT_FALSE(sheet.child("fills")) << c.name;
      // Index 0 stands for no fill of the cell's own, and applyFill has to go with it. The format
      // itself is still there because of the font and the border.
      EXPECT_STREQ(xf.attribute("fillId").value(), "0") << c.name;
      EXPECT_FALSE(xf.attribute("applyFill")) << c.name;
    }
    if (std::string(c.name) == "no borders") {
      EXPECT_FALSE(sheet.child("borders")) << c.name;
      EXPECT_STREQ(xf.attribute("borderId").value(), "0") << c.name;
    }
    if (std::string(c.name) == "all there") {
      // The uncut template serves as the control: the same operations give the full format when no
      // list is missing.
      EXPECT_EQ(Attributes(xf), "numFmtId=0 fontId=1 fillId=2 borderId=1 applyFill=1 applyBorder=1");
    }
  }
}

// Merging is done by appearance: inner borders are dropped and one value is shown. The border
// variants come corners first, then edges, then the inside. For 3 by 3 cells that is 5, 9, 6, 10
// for the corners, 4, 8, 1, 2 for the edges and 0 for the middle.
TEST(WorkbookParts, AMergedRangeIsShownAsOneCell) {
  struct Case {
    SExcelCellPos first, last;
    std::vector<const char*> masks;  // of the border variants added after the frame's own
  } cases[] = {
      {{1, 1}, {3, 3}, {"5", "9", "6", "10", "4", "8", "1", "2", "0"}},
      {{1, 1}, {2, 1}, {"13", "14"}},
      {{1, 1}, {1, 3}, {"7", "11", "3"}},
      {{1, 1}, {1, 1}, {}},
  };
  // Turns the sides that have a line into a number: left 1, right 2, top 4, bottom 8. The top left
  // corner of a frame has left and top, 1 + 4 = 5; the left cell of a single row has 1 + 4 + 8 =
  // 13.
  auto mask = [](pugi::xml_node border) {
    int m = 0, bit = 1;
    for (const char* side : {"left", "right", "top", "bottom"}) {
      if (border.child(side).attribute("style")) m |= bit;
      bit <<= 1;
    }
    return std::to_string(m);
  };
  TempDir dir;
  int n = 0;
  for (const auto& c : cases) {
    const fs::path file = dir / ("m" + std::to_string(n++) + ".xlsx");
    auto book = Book(file);
    book->AddSheet();
    for (int r = c.first.row; r <= c.last.row; ++r)
      for (int col = c.first.column; col <= c.last.column; ++col) book->SetCellValue(col, r, 1.0 * r * col);
    book->SetCurrentRange(c.first, c.last);
    book->SetBorder(1);
    // The range is selected again because an operation uses the selection up; without this
    // MergeCells would not work on the bordered range.
    book->SetCurrentRange(c.first, c.last);
    book->MergeCells();
    ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr)) << book->LastError();
    const auto styles = ParsedPart(file, "xl/styles.xml");
    std::vector<std::string> masks;
    int k = 0;
    // The first two borders are passed over: the template's own and the full frame set by
    // SetBorder. A range of one cell adds no more than these, so its list is empty.
    for (auto b : styles.child("styleSheet").child("borders").children("border"))
      if (k++ >= 2) masks.push_back(mask(b));
    EXPECT_EQ(masks, std::vector<std::string>(c.masks.begin(), c.masks.end())) << n;
    const auto ws = ParsedPart(file, "xl/worksheets/sheet1.xml");
    // No real merge is written to the sheet; the look comes from the borders and the missing
    // values alone.
    EXPECT_FALSE(ws.child("worksheet").child("mergeCells")) << n;
    for (auto cell : ws.select_nodes("//c")) {
      const bool topLeft = std::string(cell.node().attribute("r").value()) == "A1";
      // The cells beside A1 stay in the file for their borders but lose their values, so the shown
      // cell is the one with a v element.
      EXPECT_EQ(std::string(cell.node().child_value("v")).empty(), !topLeft) << n << " " << cell.node().attribute("r").value();
    }
  }
}

// Saves a workbook with a single number in it, so that what is read back is nearly the bare
// template. A change to the built-in template text should show up here first.
TEST(WorkbookParts, TheBuiltInWorkbookTemplate) {
  TempDir dir;
  const fs::path file = dir / "template.xlsx";
  auto book = Book(file);
  book->AddSheet();
  book->SetCellValue(1, 1, 1.0);
  ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr));
  struct Case {
    const char* part;
    const char* type;
  } parts[] = {
      {"xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"},
      {"xl/worksheets/sheet1.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"},
      {"xl/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml"},
      {"xl/styles.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"},
      {"xl/sharedStrings.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"},
      {"docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml"},
      {"docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml"},
  };
  // The workbook part already has the type that goes with the .xlsx name, not the type stored in
  // the template, which the end of this test checks.
  for (const auto& p : parts) EXPECT_EQ(TypeOf(file, p.part), p.type) << p.part;
  const auto rels = ParsedPart(file, "_rels/.rels");
  std::string found;
  for (auto r : rels.child("Relationships").children("Relationship"))
    found += std::string(r.attribute("Id").value()) + ">" + r.attribute("Target").value() + " ";
  EXPECT_EQ(found, "rId1>xl/workbook.xml rId2>docProps/core.xml rId3>docProps/app.xml ");
  const auto wb = ParsedPart(file, "xl/workbook.xml");
  EXPECT_EQ(Attributes(wb.child("workbook").child("fileVersion")), "appName=xl lastEdited=5 lowestEdited=5 rupBuild=9302");
  EXPECT_EQ(Attributes(wb.child("workbook").child("workbookPr")), "defaultThemeVersion=124226");
  EXPECT_EQ(ChildNames(wb.child("workbook")), "fileVersion workbookPr bookViews sheets calcPr");
  // The unnamed first sheet matches the tab to show, which no call named.
  EXPECT_EQ(Attributes(wb.child("workbook").child("bookViews").child("workbookView")),
            "xWindow=672 yWindow=300 windowWidth=19812 windowHeight=9528 activeTab=0");
  EXPECT_EQ(Attributes(wb.child("workbook").child("sheets").child("sheet")), "name=Sheet1 sheetId=1 r:id=rId1");
  EXPECT_EQ(Attributes(wb.child("workbook").child("calcPr")), "calcId=145621");
  // The template's three relationships, then the shared strings the save adds.
  found.clear();
  for (auto r : ParsedPart(file, "xl/_rels/workbook.xml.rels").child("Relationships").children("Relationship"))
    found += std::string(r.attribute("Id").value()) + ">" + r.attribute("Target").value() + " ";
  EXPECT_EQ(found, "rId1>worksheets/sheet1.xml rId2>theme/theme1.xml rId3>styles.xml rId4>sharedStrings.xml ");
  std::string defaults;
  for (auto d : ParsedPart(file, "[Content_Types].xml").child("Types").children("Default"))
    defaults += std::string(d.attribute("Extension").value()) + ">" + d.attribute("ContentType").value() + " ";
  EXPECT_EQ(defaults, "rels>application/vnd.openxmlformats-package.relationships+xml xml>application/xml ");
  const auto styles = ParsedPart(file, "xl/styles.xml");
  auto sheet = styles.child("styleSheet");
  // The order of these lists is fixed by the schema, so new fonts, fills, borders and formats have
  // to be added inside their lists and not at the end of the part.
  EXPECT_EQ(ChildNames(sheet), "fonts fills borders cellStyleXfs cellXfs cellStyles dxfs tableStyles extLst");
  EXPECT_EQ(ChildNames(sheet.child("fonts").child("font")), "sz color name family scheme");
  EXPECT_EQ(Attributes(sheet.child("fonts").child("font").child("name")), "val=Calibri");
  EXPECT_EQ(Attributes(sheet.child("cellStyles").child("cellStyle")), "name=Normal xfId=0 builtinId=0");
  EXPECT_EQ(Attributes(sheet.child("tableStyles")),
            "count=0 defaultTableStyle=TableStyleMedium2 defaultPivotStyle=PivotStyleLight16");
  EXPECT_EQ(Attributes(sheet.select_node("//x14:slicerStyles").node()), "defaultSlicerStyle=SlicerStyleLight1");
  const auto theme = ParsedPart(file, "xl/theme/theme1.xml");
  // The theme's root also carries namespace attributes, so its name is looked for inside the text
  // and not compared as a whole.
  EXPECT_EQ(Attributes(theme.document_element()).find("name=Office Theme") != std::string::npos, true);
  EXPECT_STREQ(theme.select_node("//a:clrScheme").node().attribute("name").value(), "Office");
  const auto app = ParsedPart(file, "docProps/app.xml");
  EXPECT_STREQ(app.child("Properties").child_value("Application"), "Microsoft Excel");
  EXPECT_STREQ(app.child("Properties").child_value("Company"), "Brantlewick");
  EXPECT_STREQ(app.child("Properties").child_value("AppVersion"), "14.0300");
  // The template itself is a macro-enabled template.
  auto tpl = tabulon::CPackageManager::TemplatePackage(tabulon::kEmptyBook);
  EXPECT_EQ(tpl->PartContentType("xl/workbook.xml"), "application/vnd.ms-excel.template.macroEnabled.main+xml");
}

// The third argument of SaveWorkbook decides whether the finished package is packed again. Both
// settings are tried on the same content, and the content-type list and the compression of the
// entries show which way was taken.
TEST(WorkbookParts, TheRepackedContentTypeList) {
  TempDir dir;
  for (const bool skip : {false, true}) {
    const fs::path file = dir / (skip ? "kept.xlsx" : "repacked.xlsx");
    auto book = Book(file);
    book->AddSheet();
    book->SetCellValue(1, 1, 1.0);
    ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, skip, nullptr));
    const std::string types = Text(file, "[Content_Types].xml");
    // The comparison with !skip covers both directions: the declaration on its own line must be
    // there after re-packing and must not be there without it.
    EXPECT_EQ(types.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Types", 0) == 0, !skip) << types.substr(0, 80);
    // Re-packed, the parts are compressed; left as the packaging writes them, they are stored.
    EXPECT_EQ(ReadZipEntry(file, "xl/worksheets/sheet1.xml").method, skip ? ZIP_CM_STORE : ZIP_CM_DEFLATE);
    if (skip) {
      // Without re-packing, no entry may be compressed, so the whole zip directory is walked and
      // not just the worksheet.
      for (const auto& name : ZipNames(file)) EXPECT_EQ(ReadZipEntry(file, name).method, ZIP_CM_STORE) << name;
    }
  }
}

// Follows the keep flag through two creates: the one after SetKeepWorkbook leaves the workbook as
// it is, and the one after the save begins anew.
TEST(WorkbookParts, AKeptWorkbookSurvivesTheNextCreate) {
  TempDir dir;
  auto book = CreateZNQExcelOfficeManager();
  ASSERT_TRUE(book->CreateWorkbook(nullptr, (dir / "first.xlsx").wstring().c_str()));
  book->AddSheet();
  book->SetSheetName(L"Data");
  book->SetCellValue(2, 3, std::int32_t{7});
  book->SetKeepWorkbook(true);
  // The model, the package, its output file and its workbook content type stay.
  EXPECT_TRUE(book->CreateWorkbook(nullptr, (dir / "second.xlsm").wstring().c_str()));
  CellValue v;
  book->GetCellValue(2, 3, &v);
  EXPECT_EQ(v, CellValue(std::int32_t{7}));
  ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr)) << book->LastError();
  // The save went to the first path, so the second file must not exist, and the type below must
  // not be the macro-enabled one that its .xlsm name would call for.
  EXPECT_FALSE(fs::exists(dir / "second.xlsm"));
  EXPECT_EQ(TypeOf(dir / "first.xlsx", "xl/workbook.xml"),
            "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
  EXPECT_STREQ(ParsedPart(dir / "first.xlsx", "xl/worksheets/sheet1.xml").select_node("//c[@r='B3']/v").node().child_value(), "7");
  // The save ends the keeping: the next create starts an empty workbook.
  ASSERT_TRUE(book->CreateWorkbook(nullptr, (dir / "third.xlsx").wstring().c_str()));
  book->AddSheet();
  book->GetCellValue(2, 3, &v);
  // The variable held 7 before the call, so the empty value shows that GetCellValue also writes
  // its result for a cell that does not exist.
  EXPECT_EQ(v, CellValue{});
  // The sheet named Data belonged to the kept workbook, so its absence shows that the sheets were
  // dropped as well as the values.
  EXPECT_FALSE(book->HasSheet(L"Data"));
}

// Works on the model alone. Nothing is saved, so a null output path is enough.
TEST(WorkbookParts, TheModelsOperations) {
  auto book = CreateZNQExcelOfficeManager();
  ASSERT_TRUE(book->CreateWorkbook(nullptr, nullptr));
  EXPECT_EQ(book->AddChart(), 0);  // before any sheet: no data sheet
  book->AddSheet();
  int first = -1, lastColumn = -1, firstRow = -1, lastRow = -1;
  book->GetUsedRange(&first, &lastColumn, &firstRow, &lastRow);
  // An empty sheet has its last column and row at 0, below the first at 1, so a loop from first to
  // last runs zero times.
  EXPECT_EQ(std::vector<int>({first, lastColumn, firstRow, lastRow}), std::vector<int>({1, 0, 1, 0}));
  book->SetCellValue(3, 4, std::int32_t{1});
  book->SetCellValue(3, 4, 2.0);  // the second value replaces the first
  CellValue v;
  EXPECT_EQ(book->GetCellValue(3, 4, &v), 0);
  EXPECT_EQ(std::get<double>(v), 2.0);
  // The return value is 0 for a missing cell too, the same as for one with a value. What tells
  // them apart is the empty value in v.
  EXPECT_EQ(book->GetCellValue(9, 9, &v), 0);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(v));
  book->GetUsedRange(&first, &lastColumn, &firstRow, &lastRow);
  // The used range starts at column 1 and row 1 even though the one value is at column 3, row 4;
  // just the far ends follow the data.
  EXPECT_EQ(std::vector<int>({first, lastColumn, firstRow, lastRow}), std::vector<int>({1, 3, 1, 4}));
  book->SetSheetName(L"Data");
  EXPECT_TRUE(book->HasSheet(L"DATA"));
  EXPECT_FALSE(book->HasSheet(L"Other"));
  const int chart = book->AddChart();
  book->SetChartName(chart, L"Plot");
  // A start value that is neither a valid result here nor -1, so that each change made by
  // FindChart can be seen.
  int index = 7;
  // Chart names are found without regard to case, like sheet names in HasSheet.
  EXPECT_TRUE(book->FindChart(L"plot", &index));
  EXPECT_EQ(index, chart);
  EXPECT_FALSE(book->FindChart(L"none", &index));
  // A failed search overwrites the index with -1, so the earlier result does not linger.
  EXPECT_EQ(index, -1);
  for (int k = 0; k < 255; ++k) ASSERT_TRUE(book->AddSeries(chart));
  EXPECT_FALSE(book->AddSeries(chart));  // at most 255 series
  // There is no chart with this number, and the call refuses it by returning false.
  EXPECT_FALSE(book->AddSeries(5));
}

TEST(WorkbookParts, DataRowsOfAColumnBlock) {
  auto book = CreateZNQExcelOfficeManager();
  ASSERT_TRUE(book->CreateWorkbook(nullptr, nullptr));
  book->AddSheet();
  // A header in row 2 over columns B and C, data down to row 6 in C; column E stands apart.
  book->SetCellValue(2, 2, std::wstring(L"x"));
  book->SetCellValue(3, 2, std::wstring(L"y"));
  for (int r = 3; r <= 5; ++r) book->SetCellValue(2, r, 1.0 * r);
  for (int r = 3; r <= 6; ++r) book->SetCellValue(3, r, 2.0 * r);
  book->SetCellValue(5, 9, 1.0);
  // The arguments are a column and the header row. Column B ends at row 5, but its neighbour C
  // belongs to the same block and ends at row 6, so the count is 6 - 2 = 4.
  EXPECT_EQ(book->GetDataRowCount(2, 2), 4);
  // Column E is a block of its own, cut off by the empty column D. Its last value is in row 9, so
  // 9 - 2 = 7, with the empty rows between counted in.
  EXPECT_EQ(book->GetDataRowCount(5, 2), 7);
  EXPECT_EQ(book->GetDataRowCount(4, 2), 7);  // an empty first column: the whole used width
}

// Builds a template with three worksheets, a gap in their numbers and shared strings of its own,
// to show which sheet takes the data, how the strings are continued and which number an added
// sheet gets.
TEST(WorkbookParts, ATemplatesDataSheetAndSharedStrings) {
  TempDir dir;
  auto tpl = tabulon::CPackageManager::TemplatePackage(tabulon::kEmptyBook);
  const std::string& sheet = tabulon::CPackageManager::TemplateText(tabulon::kSheet);
  std::string plot = sheet;
  // Worked on a copy, as the template text is a shared constant. The sheetPr element must come
  // before dimension in the worksheet schema.
  plot.insert(plot.find("<dimension"), "<sheetPr codeName=\"PlotData\"/>");
  tpl->SetPart("xl/worksheets/sheet2.xml", plot, tabulon::ContentType("spreadsheetml.worksheet"));
  // The number 3 is left free on purpose, so that counting the worksheets stops at 2.
  tpl->SetPart("xl/worksheets/sheet4.xml", sheet, tabulon::ContentType("spreadsheetml.worksheet"));
  tpl->SetPart("xl/sharedStrings.xml",
               "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"2\" uniqueCount=\"2\">"
               "<si><t>a</t></si><si><t>b</t></si></sst>",
               tabulon::ContentType("spreadsheetml.sharedStrings"));
  // The existing relationships are read first and extended, because SetRelationships is given the
  // full list; the template's three ids come before rId4.
  auto rels = tpl->Relationships("xl/workbook.xml");
  rels.push_back({"rId4", tabulon::RelationshipType("worksheet"), "worksheets/sheet2.xml"});
  rels.push_back({"rId5", tabulon::RelationshipType("worksheet"), "worksheets/sheet4.xml"});
  rels.push_back({"rId6", tabulon::RelationshipType("sharedStrings"), "sharedStrings.xml"});
  tpl->SetRelationships("xl/workbook.xml", rels);
  std::wstring why;
  ASSERT_TRUE(tpl->Save(dir / "template.xltm", why));
  const fs::path file = dir / "out.xlsx";
  auto book = CreateZNQExcelOfficeManager();
  ASSERT_TRUE(book->CreateWorkbook((dir / "template.xltm").wstring().c_str(), file.wstring().c_str()));
  book->AddSheet();
  book->SetCellValue(1, 1, std::wstring(L"first"));
  book->AddSheet();
  book->SetSheetName(L"More");
  book->SetCellValue(1, 1, 1.0);
  ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr)) << book->LastError();
  // The sheet with the code name takes the data; the template's two strings stay first.
  EXPECT_STREQ(ParsedPart(file, "xl/worksheets/sheet2.xml").select_node("//c[@r='A1']").node().child_value("v"), "2");
  // The template's first worksheet gets no cells: the code name decides where the data goes, not
  // the position.
  EXPECT_FALSE(ParsedPart(file, "xl/worksheets/sheet1.xml").select_node("//c"));
  const auto sst = ParsedPart(file, "xl/sharedStrings.xml");
  EXPECT_EQ(Attributes(sst.child("sst")), std::string("xmlns=") + kMain + " count=3 uniqueCount=3");
  // The worksheets counted up to the first gap: two; the added sheet is the third.
  EXPECT_STREQ(ParsedPart(file, "xl/worksheets/sheet3.xml").select_node("//c[@r='A1']").node().child_value("v"),
               "1.00000000000000e+00");
  const auto wb = ParsedPart(file, "xl/workbook.xml");
  // The ids go on after the template's: rId6 is taken by the shared strings, so the added sheet
  // gets rId7. Its entry is placed in front.
  EXPECT_EQ(Attributes(wb.child("workbook").child("sheets").first_child()),
            std::string("xmlns=") + kMain + " name=More sheetId=3 r:id=rId7");
  // No second shared-strings relationship.
  int strings = 0;
  const auto relsDoc = ParsedPart(file, "xl/_rels/workbook.xml.rels");  // held: the loop reads its nodes
  for (auto r : relsDoc.child("Relationships").children("Relationship"))
    strings += std::string(r.attribute("Type").value()).find("sharedStrings") != std::string::npos;
  EXPECT_EQ(strings, 1);
}

// The style records and the styles part for sequences of style operations: the xfs appended
// after the template's one, the fill colours appended after its two, and each cell's "s".
TEST(WorkbookParts, StyleRecordsAndTheirIndices) {
  using Ops = std::function<void(IZNQExcelOfficeManager&)>;
  struct Case {
    const char* name;
    std::vector<SExcelCellPos> values;  // cells given a value
    Ops ops;
    std::vector<std::string> xfs;
    std::vector<std::string> fills;
    std::vector<std::pair<std::string, std::string>> s;  // cell, "s" ("" for none)
  } cases[] = {
      {"a cell's own fill comes before the range's it lies in",
       {{1, 1}, {2, 2}, {3, 3}},
       [](IZNQExcelOfficeManager& b) {
         // The cell's record is made first and the range's second, and B2 lies in both. It takes
         // the earlier record, format 1, while the other cells take the range's, format 2.
         b.SetCurrentCell(2, 2);
         b.SetFillColor(2, 2, 0x0000FF, true);
         b.SetCurrentRange({1, 1}, {3, 3});
         b.SetFillColor(1, 1, 0xFF0000, false);
       },
       {"numFmtId=0 fontId=0 fillId=2 borderId=0 applyFill=1", "numFmtId=0 fontId=0 fillId=3 borderId=0 applyFill=1"},
       {"ff0000", "0000ff"},
       {{"A1", "2"}, {"B2", "1"}, {"C3", "2"}}},
      {"a second operation after one selection makes a record that covers no cell, with its own xf",
       {{1, 1}, {2, 1}},
       [](IZNQExcelOfficeManager& b) {
         // The bold call uses the selection up. With false as the last argument the fill call has
         // no cell to go to, so A1 stays bold without a fill, yet the empty record still takes
         // format 2. The border of B1 therefore ends up at format 3.
         b.SetCurrentCell(1, 1);
         b.SetFontBold(1, 1, true, false);
         b.SetFillColor(1, 1, 0x00FF00, false);
         b.SetCurrentCell(1, 2);
         b.SetBorder(1);
       },
       {"numFmtId=0 fontId=1 fillId=0 borderId=0", "numFmtId=0 fontId=0 fillId=2 borderId=0 applyFill=1",
        "numFmtId=0 fontId=0 fillId=0 borderId=1 applyBorder=1"},
       {"00ff00"},
       {{"A1", "1"}, {"B1", "3"}}},
      {"operations at a cell find its record again",
       {{1, 1}, {2, 1}},
       [](IZNQExcelOfficeManager& b) {
         b.SetCurrentCell(1, 1);
         b.SetFontBold(1, 1, true, true);
         b.SetCurrentCell(1, 2);
         b.SetFontBold(1, 2, true, true);
         // B1 was selected last, but with true as the last argument both calls return to the
         // record of A1. Its bold and size go into one font, which comes before the font of B1
         // because its record is older.
         b.SetFillColor(1, 1, 0x0000FF, true);
         b.SetFontSize(1, 1, 14, true);
       },
       {"numFmtId=0 fontId=1 fillId=2 borderId=0 applyFill=1", "numFmtId=0 fontId=2 fillId=0 borderId=0"},
       {"ff0000"},
       {{"A1", "1"}, {"B1", "2"}}},
      {"equal fonts of two cells become one font and one xf",
       {{1, 1}, {2, 1}},
       [](IZNQExcelOfficeManager& b) {
         // The two cells have separate records, but equal fonts are written once. The formats
         // built from them are then equal too, so both cells refer to format 1.
         b.SetCurrentCell(1, 1);
         b.SetFontBold(1, 1, true, true);
         b.SetCurrentCell(1, 2);
         b.SetFontBold(1, 2, true, true);
       },
       {"numFmtId=0 fontId=1 fillId=0 borderId=0"},
       {},
       {{"A1", "1"}, {"B1", "1"}}},
      {"a merged range of one cell keeps its value and its whole frame",
       {{1, 1}, {2, 2}},
       [](IZNQExcelOfficeManager& b) {
         b.SetCurrentRange({2, 2}, {2, 2});
         b.SetBorder(1);
         // For one cell the frame already has its four sides, so merging adds no border variants.
         b.SetCurrentRange({2, 2}, {2, 2});
         b.MergeCells();
       },
       {"numFmtId=0 fontId=0 fillId=0 borderId=1 applyBorder=1"},
       {},
       {{"A1", ""}, {"B2", "1"}}},
      {"a range of one cell is not the cell's own record",
       {{1, 1}},
       [](IZNQExcelOfficeManager& b) {
         b.SetCurrentRange({1, 1}, {1, 1});
         b.SetFillColor(1, 1, 0x0000FF, false);
         // This call does not find the record of the range, although the range is just A1, and
         // makes a second one. The cell shows the first record that covers it, so it has the fill
         // and is not bold.
         b.SetFontBold(1, 1, true, true);
       },
       {"numFmtId=0 fontId=0 fillId=2 borderId=0 applyFill=1", "numFmtId=0 fontId=1 fillId=0 borderId=0"},
       {"ff0000"},
       {{"A1", "1"}}},
      {"no line style removes the record's border",
       {{1, 1}},
       [](IZNQExcelOfficeManager& b) {
         b.SetCurrentCell(1, 1);
         b.SetBorder(1);
         b.SetCurrentCell(1, 1);
         // The cell is selected again so that the call reaches the same record. The border goes,
         // but the record stays and still gives a format, which is why A1 has style 1 and not
         // none.
         b.SetBorder(-4142);
       },
       {"numFmtId=0 fontId=0 fillId=0 borderId=0"},
       {},
       {{"A1", "1"}}},
      {"two colours on one cell keep both fills, the cell the second",
       {{1, 1}},
       [](IZNQExcelOfficeManager& b) {
         b.SetCurrentCell(1, 1);
         b.SetFillColor(1, 1, 0x0000FF, true);
         // The second colour does not replace the first in the fills list: both stay there, at 2
         // and 3, and the cell's one format refers to 3.
         b.SetFillColor(1, 1, 0x00FF00, true);
       },
       {"numFmtId=0 fontId=0 fillId=3 borderId=0 applyFill=1"},
       {"ff0000", "00ff00"},
       {{"A1", "1"}}},
      {"a merged range shows its value once and frames its edges",
       {{1, 1}, {2, 1}, {1, 2}, {2, 2}},
       [](IZNQExcelOfficeManager& b) {
         b.SetCurrentRange({1, 1}, {2, 2});
         b.SetBorder(1);
         b.SetCurrentRange({1, 1}, {2, 2});
         b.MergeCells();
       },
       // The range's own xf, then one per corner variant (borders 2 to 5: masks 5, 9, 6, 10).
       {"numFmtId=0 fontId=0 fillId=0 borderId=1 applyBorder=1", "numFmtId=0 fontId=0 fillId=0 borderId=2 applyBorder=1",
        "numFmtId=0 fontId=0 fillId=0 borderId=3 applyBorder=1", "numFmtId=0 fontId=0 fillId=0 borderId=4 applyBorder=1",
        "numFmtId=0 fontId=0 fillId=0 borderId=5 applyBorder=1"},
       {},
       {{"A1", "2"}, {"A2", "3"}, {"B1", "4"}, {"B2", "5"}}},
  };
  TempDir dir;
  int n = 0;
  for (const auto& c : cases) {
    const fs::path file = dir / ("st" + std::to_string(n++) + ".xlsx");
    auto book = Book(file);
    book->AddSheet();
    for (const auto& at : c.values) book->SetCellValue(at.column, at.row, 1.0);
    c.ops(*book);
    ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr)) << book->LastError();
    const auto styles = ParsedPart(file, "xl/styles.xml");
    auto sheet = styles.child("styleSheet");
    std::vector<std::string> xfs, fills;
    int k = 0;
    // The first format is the template's, so collecting starts at the second; below, the first two
    // fills are left out for the same reason.
    for (auto xf : sheet.child("cellXfs").children("xf"))
      if (k++ >= 1) xfs.push_back(Attributes(xf));
    k = 0;
    for (auto fill : sheet.child("fills").children("fill"))
      if (k++ >= 2) fills.push_back(fill.child("patternFill").child("fgColor").attribute("rgb").value());
    EXPECT_EQ(xfs, c.xfs) << c.name;
    // The count attribute is kept by the writer separately from the elements, so the two could
    // drift apart; here it has to be the template's one plus those appended.
    EXPECT_EQ(std::string(sheet.child("cellXfs").attribute("count").value()), std::to_string(1 + c.xfs.size())) << c.name;
    EXPECT_EQ(fills, c.fills) << c.name;
    const auto ws = ParsedPart(file, "xl/worksheets/sheet1.xml");
    for (const auto& [ref, s] : c.s) {
      const auto cell = ws.select_node(("//c[@r='" + ref + "']").c_str()).node();
      ASSERT_TRUE(cell) << c.name << " " << ref;
      // pugixml gives an empty text for a missing attribute, so "" in the table means that the
      // cell has no style.
      EXPECT_EQ(std::string(cell.attribute("s").value()), s) << c.name << " " << ref;
    }
  }
}

// Border weights: the words of the styles part for a line style and a weight.
TEST(WorkbookParts, BorderWeights) {
  struct Case {
    int lineStyle;  // 0: no line style set
    int weight;
    const char* word;
  } cases[] = {{1, 1, "hair"}, {1, 2, "thin"}, {1, -4138, "medium"}, {1, 4, "thick"},
               {-4115, -4138, "mediumDashed"}, {4, -4138, "mediumDashDot"}, {5, -4138, "mediumDashDotDot"},
               {-4118, 1, "dotted"}, {0, 1, "hair"}};
  TempDir dir;
  int n = 0;
  for (const auto& c : cases) {
    const fs::path file = dir / ("w" + std::to_string(n++) + ".xlsx");
    auto book = Book(file);
    book->AddSheet();
    book->SetCellValue(1, 1, 1.0);
    if (c.lineStyle) {
      book->SetCurrentCell(1, 1);
      book->SetBorder(c.lineStyle);
    }
    // Selected again because SetBorder used up the first selection; the weight then joins the line
    // style in the same record.
    book->SetCurrentCell(1, 1);
    book->SetBorderWeight(c.weight);
    ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr)) << book->LastError();
    const auto styles = ParsedPart(file, "xl/styles.xml");
    const auto ws = ParsedPart(file, "xl/worksheets/sheet1.xml");
    // A cell without a style gives -1, which matches no format, so the word stays empty and the
    // comparison fails instead of reading the template's border.
    const int s = ws.select_node("//c[@r='A1']").node().attribute("s").as_int(-1);
    int k = 0, borderId = -1;
    for (auto xf : styles.child("styleSheet").child("cellXfs").children("xf"))
      if (k++ == s) borderId = xf.attribute("borderId").as_int();
    k = 0;
    std::string word;
    for (auto b : styles.child("styleSheet").child("borders").children("border"))
      if (k++ == borderId) word = b.child("top").attribute("style").value();
    EXPECT_EQ(word, c.word) << n;
  }
}
