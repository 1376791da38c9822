// tabulon-export: reads a study's scenario workbook and writes it again through Tabulon as a
// workbook with a chart, and a short report with the table and a chart.
// Usage: tabulon-export SCENARIOS.xlsx OUT.xlsx OUT.docx
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include <pugixml.hpp>

#include "office/package_manager.h"
#include "office/tabulon.h"
#include "office/xml_text.h"
#include "platform/base/text.h"

namespace {

constexpr const char* kUsage =
    "Usage: tabulon-export SCENARIOS.xlsx OUT.xlsx OUT.docx\n"
    "Reads the first worksheet of a study's scenario workbook and writes it again as the workbook\n"
    "OUT.xlsx (the table and a column chart of the last goal row) and the report OUT.docx (the\n"
    "table and a chart of the same goal). Existing output files are replaced whole.\n"
    "  --help   print this usage and exit\n"
    "Exit status: 0 when both files are written, 1 when a file cannot be read or written, 2 for a\n"
    "wrong command line.\n";

}  // namespace

// The cells of the input sheet go into one map, and both output files are written from that map
// alone. The order is command line, loading, workbook, report, and the first failure ends the run
// with its exit status. The workbook is saved before the report is opened, so a failure in the
// report leaves OUT.xlsx already written.
int main(int argc, char** argv) {
  // Help is looked for in a pass of its own, so it wins over an unknown option that stands before
  // it.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  for (int i = 1; i < argc; ++i) {
    // "--" ends the options: names after it may start with "-".
    if (std::strcmp(argv[i], "--") == 0) break;
    // A lone "-" has no second character and passes as a file name.
    if (argv[i][0] == '-' && argv[i][1] != '\0') {
      std::fprintf(stderr, "tabulon-export: unknown option '%s'\n%s", argv[i], kUsage);
      return 2;
    }
  }
  std::vector<char*> names;
  // A "--" in front of the names is dropped: "-- -a.xlsx b.xlsx c.docx" gives three names, the
  // first starting with "-".
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--") != 0 || !names.empty()) names.push_back(argv[i]);
  if (names.size() != 3) {
    std::fprintf(stderr, "tabulon-export: expected 3 file names, got %zu\n%s", names.size(), kUsage);
    return 2;
  }
  // The program name goes back in front so that argv[1] to argv[3] are the three files whether or
  // not "--" was given. From here argv points into this vector, which must not grow or go away
  // while argv is used.
  names.insert(names.begin(), argv[0]);
  argv = names.data();
  tabulon::CPackage source;
  std::wstring why;
  if (!source.Load(argv[1], why)) {
    std::fprintf(stderr, "tabulon-export: %s\n", platform::ToUtf8(why).c_str());
    return 1;
  }
  // The parts are found by following relationships, from the package to the workbook and from
  // there to the worksheet, so no part name is assumed.
  const std::string book = source.FindRelated("", tabulon::RelationshipType("officeDocument"));
  const std::string sheetPart = source.FindRelated(book, tabulon::RelationshipType("worksheet"));
  pugi::xml_document sheet, strings;
  if (!source.ReadXml(sheetPart, sheet)) {
    std::fprintf(stderr, "tabulon-export: %s holds no worksheet\n", argv[1]);
    return 1;
  }
  std::vector<std::wstring> shared;
  // This list must be filled before the cells are read, because a cell of type "s" holds only an
  // index into it. A workbook without this part leaves the list empty.
  if (source.ReadXml(source.FindRelated(book, tabulon::RelationshipType("sharedStrings")), strings))
    for (auto si : strings.child("sst").children("si")) shared.push_back(tabulon::DecodeUtf8(si.child_value("t")));
  // Keys are {row, column}, so a walk over the map goes row by row. The workbook calls below
  // differ in order: SetCellValue and the ranges take the column first, SetCurrentCell and
  // SetFontBold the row.
  std::map<std::pair<int, int>, CellValue> cells;
  int rows = 0, columns = 0;
  for (auto row : sheet.child("worksheet").child("sheetData").children("row"))
    for (auto c : row.children("c")) {
      const auto at = tabulon::ParseCellReference(tabulon::DecodeUtf8(c.attribute("r").value()));
      if (!at) continue;
      const std::string type = c.attribute("t").value();
      // A cell that gets neither text nor number keeps the default value, but it still enters the
      // map and counts towards the table's size.
      CellValue value;
      if (type == "inlineStr") value = tabulon::DecodeUtf8(c.child("is").child_value("t"));
      else if (type == "s") {
        const auto i = c.child("v").text().as_uint();
        if (i < shared.size()) value = shared[i];
      } else if (c.child("v")) value = c.child("v").text().as_double();
      cells[{at->row, at->column}] = value;
      // These are the highest row and column in use, not counts of cells: a sheet holding only D7
      // gives 7 rows and 4 columns.
      rows = std::max(rows, at->row);
      columns = std::max(columns, at->column);
    }
  // The goal shown: the last row with numbers.
  int goalRow = 0;
  // Scenarios start at column 3, so numbers further left do not make a goal row. With numbers in
  // C5 and D9 the result is 9; without any it stays 0.
  for (const auto& [at, v] : cells)
    if (std::holds_alternative<double>(v) && at.second >= 3) goalRow = std::max(goalRow, at.first);
  std::wstring goalName = L"Goal";
  // The goal's name stands in column 2 of its row. The default name stays when that cell is
  // missing or holds no text.
  if (const auto it = cells.find({goalRow, 2}); it != cells.end() && std::holds_alternative<std::wstring>(it->second))
    goalName = std::get<std::wstring>(it->second);

  auto workbook = CreateZNQExcelOfficeManager();
  workbook->CreateWorkbook(nullptr, platform::FromUtf8(argv[2]).c_str());
  workbook->AddSheet();
  workbook->SetSheetName(L"Scenarios");
  for (const auto& [at, v] : cells) {
    workbook->SetCellValue(at.second, at.first, v);
    if (at.first == 2 || at.second == 2) {
      workbook->SetCurrentCell(at.first, at.second);
      workbook->SetFontBold(at.first, at.second, true, true);
    }
  }
  workbook->AutoFitColumns(1, columns, 1, rows);
  // Without a goal row there is nothing to plot, and the workbook gets the table only.
  if (goalRow > 0) {
    const int chart = workbook->AddChart();
    workbook->SetChartName(chart, goalName.substr(0, 31).c_str());
    workbook->SetChartTitle(chart, goalName.c_str());
    workbook->SetChartType(chart, chart_type::kClusteredColumns);
    workbook->SetAxisTitle(chart, false, goalName.c_str());
    workbook->AddSeries(chart);
    workbook->SetSeriesName(goalName.c_str());
    // SetSeriesRange takes no cells itself, so the current range has to be set before each of its
    // two calls. With goal row 9 and 5 columns the ranges are the headings C2:E2 and the values
    // C9:E9.
    workbook->SetCurrentRange({3, 2}, {columns, 2});
    workbook->SetSeriesRange(true);
    workbook->SetCurrentRange({3, goalRow}, {columns, goalRow});
    workbook->SetSeriesRange(false);
    // The chart starts two rows below the last table row: 9 rows put it on rows 11 to 27.
    workbook->EmbedChart(chart, {2, rows + 2}, {10, rows + 18});
  }
  workbook->SetActiveSheet(L"Scenarios");
  workbook->AddDefinedName(L"FirstScenario", L"Scenarios!$C$2");
  if (!workbook->SaveWorkbook(nullptr, nullptr, false, nullptr)) {
    std::fprintf(stderr, "tabulon-export: %s\n", platform::ToUtf8(workbook->LastError()).c_str());
    return 1;
  }

  auto report = CreateZNQOfficeManager();
  if (!report->Open(nullptr, platform::FromUtf8(argv[3]).c_str())) {
    std::fprintf(stderr, "tabulon-export: %s\n", platform::ToUtf8(report->LastError()).c_str());
    return 1;
  }
  report->AddStyledParagraph(L"Heatsink study", report_style::kTitle);
  report->AddText(L"The scenarios of the study and their results.", false);
  // The report leaves out row 1 and column 1, hence one column less than the sheet.
  report->BeginTable(columns - 1);
  for (int r = 2; r <= rows; ++r)
    for (int c = 2; c <= columns; ++c) {
      const auto it = cells.find({r, c});
      // A missing cell is still written, as empty text. AddText is given no row or column, so
      // leaving the call out would shift the texts after it.
      std::wstring text;
      if (it != cells.end()) {
        if (const auto* s = std::get_if<std::wstring>(&it->second)) text = *s;
        else if (const auto* d = std::get_if<double>(&it->second)) text = tabulon::DecodeUtf8(tabulon::NumberText(*d));
      }
      report->AddText(text.c_str(), false);
    }
  report->EndTable();
  std::vector<double> x, y;
  for (int c = 3; c <= columns; ++c)
    if (const auto it = cells.find({goalRow, c}); it != cells.end() && std::holds_alternative<double>(it->second)) {
      // The x value is the scenario's number, counted from 1 at column 3. A cell without a number
      // is left out of both lists, which keeps them equally long: numbers in C and E alone give x
      // values 1 and 3.
      x.push_back(c - 2);
      y.push_back(std::get<double>(it->second));
    }
  report->EnableLinks();
  report->BeginAppendixEntry(L"Chart of the goal:", goalName.c_str());
  report->DisableLinks();
  report->AddChart(goalName.c_str(), {L"Scenario", goalName}, x, y, 0);
  if (!report->Save(nullptr, nullptr)) {
    std::fprintf(stderr, "tabulon-export: %s\n", platform::ToUtf8(report->LastError()).c_str());
    return 1;
  }
  std::printf("tabulon-export: wrote %s and %s\n", argv[2], argv[3]);
  return 0;
}
