// Chart sheets read back by openpyxl: the column group's overlap, the colour-variation flag of
// each group and the markers of series and points; and LibreOffice, where installed, opening a
// workbook with such charts and defined names and a report.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "office/tabulon.h"
#include "office/tests/office_test_util.h"

using namespace office_test;

namespace {

// Builds workbooks through the office manager, saves them to a private folder and lets another
// program judge the result. In the first test a table of cases drives both sides: its numbers go
// into the setters, and its text lines must turn up in what the Python reader prints. In the
// second, LibreOffice converts a workbook and a report to plain text, which is searched for known
// content. The setters for ranges and markers take no chart or series number, so they have to
// follow the AddSeries call they belong to.
struct Point {
  // The index comes back unchanged: index 4 on the first series is read as "point Smooth 0 4".
  int index, style, size;
  bool filled;
  // Colours hold red in the lowest byte, while the reader prints red first: 0x0000FF is expected
  // as ff0000. When filled is false, the fill colour is ignored and nofill is expected.
  int fill, line;
};

struct ChartCase {
  const wchar_t* name;
  int type;
  int overlap, gapWidth;  // -1: not set
  // One entry per series, so the length sets how many are added; -1 leaves the style unset.
  std::vector<int> seriesMarkers;
  std::vector<Point> points;  // of the first series
  // Text the reader must print, in any order; lines it prints beyond these do not fail the case.
  std::vector<std::string> lines;
};

}  // namespace

TEST(OfficeChart, GroupsAndMarkersReadBackAsSet) {
  // Chart names must differ, since the name is what ties an expected line to its case.
  const ChartCase cases[] = {
      // An overlap never set is no overlap, in a stacked group too.
      // (The reader shows its own default, 150, for a gap width the file leaves out.)
      {L"Stacked",
       chart_type::kStackedColumns,
       -1,
       -1,
       {-1},
       {},
       {"chart Stacked barChart overlap=None gapWidth=150 varyColors=False"}},
      {L"Clustered",
       chart_type::kClusteredColumns,
       30,
       80,
       {-1},
       {},
       {"chart Clustered barChart overlap=30 gapWidth=80 varyColors=False"}},
      {L"Over",
       chart_type::kStackedColumns,
       250,
       900,
       {-1},
       {},
       {"chart Over barChart overlap=100 gapWidth=500 varyColors=False"}},
      // Only the smooth scatter kinds carry the colour-variation flag.
      {L"Lines",
       chart_type::kScatterLines,
       -1,
       -1,
       {-1},
       {},
       {"chart Lines scatterChart overlap=None gapWidth=None varyColors=None",
        "series Lines 0 marker circle 3 fill=0000ff line=0000ff"}},
      {L"Smooth",
       chart_type::kScatterSmooth,
       -1,
       -1,
       {-4105, 2},
       {{4, 0, 0, false, 0, 0x00FF00}, {1, -4147, 9, true, 0x0000FF, 0}, {2, -4105, 5, true, 0xFFFFFF, 0}},
       {"chart Smooth scatterChart overlap=None gapWidth=None varyColors=False",
        "series Smooth 0 marker diamond 7 fill=0000ff line=0000ff",
        "series Smooth 1 marker circle 3 fill=0000ff line=0000ff",
        "point Smooth 0 1 marker picture 9 fill=ff0000 line=000000",
        "point Smooth 0 2 marker auto 5 fill=ffffff line=000000",
        "point Smooth 0 4 marker None None fill=nofill line=00ff00"}},
      {L"Bare",
       chart_type::kScatterLinesNoMarkers,
       -1,
       -1,
       {8},
       {{1, 8, 9, true, 0, 0}},
       {"series Bare 0 marker None None fill=- line=-"}},
      {L"Dots",
       chart_type::kScatterMarkers,
       -1,
       -1,
       {8},
       {},
       {"chart Dots scatterChart overlap=None gapWidth=None varyColors=False",
        "series Dots 0 marker circle 3 fill=- line=-"}},
  };
  TempDir dir;
  const fs::path file = dir / "charts.xlsx";
  auto book = CreateZNQExcelOfficeManager();
  ASSERT_TRUE(book->CreateWorkbook(nullptr, file.wstring().c_str()));
  book->AddSheet();
  book->SetSheetName(L"Data");
  // Six rows give each series points 0 to 5, enough for the highest point index used, 4.
  for (int r = 1; r <= 6; ++r) {
    book->SetCellValue(1, r, static_cast<double>(r));
    book->SetCellValue(2, r, r * 2.5);
  }
  for (const auto& c : cases) {
    const int chart = book->AddChart();
    book->SetChartName(chart, c.name);
    book->SetChartType(chart, c.type);
    // Values out of range are passed on as they stand, to see them limited: overlap 250 is read
    // back as 100 and gap width 900 as 500.
    if (c.overlap != -1) book->SetChartOverlap(chart, c.overlap);
    if (c.gapWidth != -1) book->SetChartGapWidth(chart, c.gapWidth);
    for (std::size_t i = 0; i < c.seriesMarkers.size(); ++i) {
      ASSERT_TRUE(book->AddSeries(chart));
      // SetSeriesRange takes its cells from the current range, so each call needs its own
      // selection just before it. Pairs are column, then row: {1, 1} to {1, 6} is A1:A6.
      book->SetCurrentRange({1, 1}, {1, 6});
      book->SetSeriesRange(true);
      book->SetCurrentRange({2, 1}, {2, 6});
      book->SetSeriesRange(false);
      if (c.seriesMarkers[i] != -1) book->SetSeriesMarkerStyle(c.seriesMarkers[i]);
      // Points belong to the first series only; without this, later series would receive them too.
      if (i > 0) continue;
      for (const auto& p : c.points) {
        book->SetPointMarkerStyle(p.index, p.style);
        book->SetPointMarkerSize(p.index, p.size);
        book->SetPointFilled(p.index, p.filled);
        book->SetPointFillColor(p.index, p.fill);
        book->SetPointLineColor(p.index, p.line);
      }
    }
  }
  ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr)) << book->LastError();
  // A fatal failure inside this helper only leaves the helper, so the reader below still runs.
  ExpectWellFormed(file);
  const std::string out = Read("read_charts.py", {file.string()});
  // The added newline pins the end of a match, so a line ending in "overlap=30" could not pass for
  // "overlap=300"; the start is not pinned.
  for (const auto& c : cases)
    for (const auto& line : c.lines)
      EXPECT_NE(out.find(line + "\n"), std::string::npos) << line << "\n" << out;
  // Lines without markers keep no point of their own.
  EXPECT_EQ(out.find("point Bare"), std::string::npos) << out;
}

TEST(OfficeChart, LibreOfficeOpensAWorkbookWithChartsAndNamesAndAReport) {
  std::string where;
  // Any non-zero status skips the test, including the -1 returned when no shell could be started.
  if (office_test::Run("command -v soffice", where) != 0)
    GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  TempDir dir;
  const fs::path book = dir / "book.xlsx", report = dir / "report.docx";
  auto workbook = CreateZNQExcelOfficeManager();
  ASSERT_TRUE(workbook->CreateWorkbook(nullptr, book.wstring().c_str()));
  workbook->AddSheet();
  workbook->SetSheetName(L"Data");
  // Writes 2.5, 5 and 7.5; the last is looked for in the CSV below.
  for (int r = 1; r <= 3; ++r) workbook->SetCellValue(1, r, r * 2.5);
  for (const int type : {chart_type::kStackedColumns, chart_type::kScatterLines}) {
    const int chart = workbook->AddChart();
    workbook->SetChartType(chart, type);
    ASSERT_TRUE(workbook->AddSeries(chart));
    workbook->SetCurrentRange({1, 1}, {1, 3});
    workbook->SetSeriesRange(false);
    workbook->SetPointMarkerStyle(1, -4105);
  }
  workbook->AddDefinedName(L"Total", L"'Data'!$A$3");
  ASSERT_TRUE(workbook->SaveWorkbook(nullptr, nullptr, false, nullptr)) << workbook->LastError();
  auto document = CreateZNQOfficeManager();
  ASSERT_TRUE(document->Open(nullptr, report.wstring().c_str()));
  // XML 1.0 does not allow the character 1, so the text is expected back as "az". The escape ends
  // at z because z is no hex digit; a letter from a to f there would become part of it.
  document->AddText(L"a\x01z", false);
  ASSERT_TRUE(document->Save(nullptr, nullptr));
  // A private profile, so that the run shares nothing with another.
  const std::string command =
      "cd '" + dir.path().string() + "' && soffice --headless --norestore -env:UserInstallation=file://" +
      (dir / "profile").string() +
      // Every sheet to a file of its own: the chart sheets come before the data sheet.
      " --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1'"
      " --outdir out book.xlsx && soffice --headless " +
      "--norestore -env:UserInstallation=file://" + (dir / "profile").string() +
      " --convert-to 'txt:Text (encoded):UTF8' --outdir out report.docx";
  std::string out;
  // The commands are joined with &&, so status 0 means that both conversions ran and succeeded.
  ASSERT_EQ(office_test::Run(command, out), 0) << out;
  // A missing output file reads as empty text, which then fails the searches below.
  std::ifstream csv(dir / "out" / "book-Data.csv"), text(dir / "out" / "report.txt");
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  const std::string table((std::istreambuf_iterator<char>(csv)), std::istreambuf_iterator<char>());
  const std::string words((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
  EXPECT_NE(table.find("7.5"), std::string::npos) << table;
  EXPECT_NE(words.find("az"), std::string::npos) << words;
}
