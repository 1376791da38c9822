// The spreadsheet report: relations translated only where the spreadsheet means
// the same, as live formulas with their values cached, everything else values and
// texts; the workbook read back by openpyxl.
#include "calculator/view/report.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "calculator/catalogue.h"
#include "calculator/discharge.h"
#include "office/package_manager.h"

namespace numaro {
namespace {

TEST(Report, FormulasOnlyWhereTheMeaningIsEqual) {
  const struct {
    const char* relation;
    const char* formula;
  } cases[] = {
      {"A1*2", "B4*2"},                      // the report's cell of grid (2, 2)
      {"2*3^2", "POWER((2*3),2)"},           // left to right, not the sheet's precedence
      {"-A1^2", "0-POWER(B4,2)"},            // the sign applies after the power
      {"log(A1)+log10(B2)", "LN(B4)+LOG10(C5)"},
      {"Z5+1", "AA8+1"},
      {"2e5+A1", "2e+05+B4"},
      {"arctan(A1)", "ATAN(B4)+1.5707963"},
      {"@3*2", ""},                          // a title cell's leading number
      {"(2)3", ""},                          // a value dropped unread
      {"2A1", ""},                           // means something else once written out
      {"sqrt(A1)", ""},                      // no such function here
  };
  for (const auto& c : cases) EXPECT_EQ(ReportFormula(c.relation), c.formula) << c.relation;
  EXPECT_EQ(SpreadsheetColumn(0), "A");
  EXPECT_EQ(SpreadsheetColumn(26), "Z");
  EXPECT_EQ(SpreadsheetColumn(28), "AB");
}

bool HaveOpenpyxl() { return std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") == 0; }

// Every non-empty cell by its address: its type, its value (a formula's text) and the
// value a reader that takes cached results sees; both read in read-only mode.
struct ReadCell {
  std::string type, value, cached;
};
std::map<std::string, ReadCell> ReadBack(const std::filesystem::path& book) {
  const std::string script =
      "import sys, openpyxl\n"
      "live = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
      "cached = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)\n"
      "values = {c.coordinate: c.value for row in cached.active.iter_rows() for c in row if c.value is not "
      "None}\n"
      "for row in live.active.iter_rows():\n"
      "    for c in row:\n"
      "        if c.value is not None:\n"
      "            print(f'{c.coordinate}\\t{c.data_type}\\t{c.value!r}\\t{values.get(c.coordinate)!r}')\n";
  const auto py = book.parent_path() / "read.py";
  FILE* f = std::fopen(py.c_str(), "w");
  std::fputs(script.c_str(), f);
  std::fclose(f);
  std::map<std::string, ReadCell> cells;
  FILE* pipe = popen(("/usr/bin/python3 '" + py.string() + "' '" + book.string() + "'").c_str(), "r");
  char line[4096];
  while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string s(line);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    const auto t1 = s.find('\t'), t2 = s.find('\t', t1 + 1), t3 = s.find('\t', t2 + 1);
    cells[s.substr(0, t1)] = {s.substr(t1 + 1, t2 - t1 - 1), s.substr(t2 + 1, t3 - t2 - 1), s.substr(t3 + 1)};
  }
  if (pipe != nullptr) pclose(pipe);
  return cells;
}

TEST(Report, WorkbookReadBack) {
  if (!HaveOpenpyxl()) GTEST_SKIP() << "the system's python3 with openpyxl is not installed";
  const auto dir = std::filesystem::temp_directory_path() / ("numaro_report_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  CNumaroDoc doc;
  auto vol = MakeFormula(*FindKindByClass("CFormula_Volume_Rate"), 2);
  doc.formulas.push_back(std::move(vol));
  doc.SetBlockValue(2, 3, 2.5);
  doc.SetBlockValue(2, 4, 0.4);
  auto mach = MakeFormula(*FindKindByClass("CFormulaMa"), 4);
  doc.formulas.push_back(std::move(mach));
  doc.BlockParameter(4, 3)->m_strLabel = "V=A2*2";
  doc.SetBlockValue(4, 3, doc.LinkRelation(4, 3));
  doc.SetBlockValue(4, 4, 1e-7);
  // A label from a foreign file that a spreadsheet would run: it stays text.
  doc.BlockParameter(2, 4)->m_strLabel = "=cmd|'/c calc'!A1";
  doc.cells.push_back(std::make_unique<CCellText>(8, 3, "=HYPERLINK(\"x\")"));
  doc.modules.push_back(MakeModule(10));
  const double in[] = {10e5, 300.0, 0.029, 0.05, 1e5, 0.8, 0.005, 1.4, 3};
  for (int i = 0; i < 9; ++i) doc.SetBlockValue(10, 3 + i, in[i]);
  ASSERT_TRUE(RunModule(doc, *doc.modules[0]));

  // Relations of other sorts, below the module: from a free cell, one that divides by
  // zero, one that names a column without a parameter, one that reads a title cell, and
  // one over two defined values.
  doc.SetCellText(96, 3, "4");
  for (std::int32_t row : {100, 102, 104})
    doc.formulas.push_back(MakeFormula(*FindKindByClass("CFormula_Volume_Rate"), row));
  auto relate = [&](std::int32_t row, std::int32_t col, const char* label) {
    doc.BlockParameter(row, col)->m_strLabel = label;
    doc.SetBlockValue(row, col, doc.LinkRelation(row, col));
  };
  relate(100, 3, "V=B95");
  relate(100, 4, "A=A2/0");
  relate(102, 3, "V=B2+A2*2");
  relate(102, 4, "A=D2");
  relate(104, 3, "V=@2*2");

  const auto book = dir / "report.xlsx";
  std::string why;
  ASSERT_TRUE(WriteReport(doc, "/somewhere/sheet.qjc", book, &why)) << why;
  const auto cells = ReadBack(book);
  ASSERT_FALSE(cells.empty());
  EXPECT_EQ(cells.at("A2").value, "'/somewhere/sheet.qjc'");
  EXPECT_EQ(cells.at("A4").value, "'" + doc.formulas[0]->m_strTitle + "'");
  EXPECT_EQ(cells.at("B5").type, "n");  // Vol = 2.5 · 0.4
  EXPECT_EQ(cells.at("B5").value, "1.0");  // numbers are written in exponent form
  EXPECT_EQ(cells.at("C5").value, "2.5");
  // Its reference moves like any label's, and it stays text.
  EXPECT_EQ(cells.at("D4").value, "\"=cmd|'/c calc'!B4\"");
  EXPECT_EQ(cells.at("D4").type, "s");
  EXPECT_EQ(cells.at("C6").value, "'V=B5*2'");  // the value cell B5 of the first formula
  // A label's references are moved one by one and the rest of it kept as written; a title
  // cell's reference stays.
  EXPECT_EQ(cells.at("C104").value, "'V=C5+B5*2'");
  EXPECT_EQ(cells.at("C106").value, "'V=@2*2'");
  EXPECT_EQ(cells.at("D102").value, "'A=B5/0'");
  EXPECT_EQ(cells.at("D7").value, "1e-07");
  EXPECT_EQ(cells.at("C10").value, "'=HYPERLINK(\"x\")'");
  EXPECT_EQ(cells.at("C10").type, "s");
  // Live formulas where the spreadsheet computes the same, each with its value cached;
  // values alone elsewhere.
  const struct {
    const char* at;
    const char* type;
    const char* value;
    const char* cached;
  } values[] = {
      {"C7", "f", "'=B5*2'", "2.0"},           // V=A2*2 of the Mach formula
      {"C105", "f", "'=C5+(B5*2)'", "4.5"},  // V=B2+A2*2
      {"C103", "n", "4.0", "4.0"},               // from a free cell, which the report keeps as text
      {"D103", "n", "0.0", "0.0"},               // a division by zero, an error in the spreadsheet
      {"C107", "n", "0.0", "0.0"},               // a title cell's leading number
  };
  for (const auto& v : values) {
    SCOPED_TRACE(v.at);
    ASSERT_TRUE(cells.contains(v.at));
    EXPECT_EQ(cells.at(v.at).type, v.type);
    EXPECT_EQ(cells.at(v.at).value, v.value);
    EXPECT_EQ(cells.at(v.at).cached, v.cached);
  }
  // D2 names no parameter: the relation gives 0, and the cell holds no formula.
  EXPECT_NE(cells.at("D105").type, "f");
  for (const auto& [at, cell] : cells) {
    if (cell.type == "f") {
      EXPECT_TRUE(at == "C7" || at == "C105") << at;
    }
  }
  // The module: its results heading, and its table as the free cells hold it.
  EXPECT_EQ(cells.at("A14").value, "'Results'");
  // Its table: numbers, each the computed value to the last bit, not the grid's
  // six-digit display of it.
  std::size_t table_cells = 0, beyond_display = 0;
  for (const auto& c : doc.cells) {
    if (!c->m_bComputed) continue;
    ++table_cells;
    const std::string at = SpreadsheetColumn(c->m_nCol) + std::to_string(c->m_nRow + 2);
    SCOPED_TRACE(at);
    ASSERT_TRUE(cells.contains(at));
    EXPECT_EQ(cells.at(at).type, "n");
    EXPECT_EQ(std::strtod(cells.at(at).value.c_str(), nullptr), c->m_dValue) << cells.at(at).value;
    if (std::strtod(c->m_strText.c_str(), nullptr) != c->m_dValue) ++beyond_display;
  }
  EXPECT_EQ(cells.at("A15").value, "0.0");
  EXPECT_GE(table_cells, 6u);
  EXPECT_GT(beyond_display, 0u);  // the fixture has values the display rounds
  std::filesystem::remove_all(dir);
}

// Column widths, wrapping and frames as the report sets them: a block title's column 30 wide, a
// label's 15, the width set last winning; titles and labels wrapped; the two banded columns framed
// with hairlines and filled.
TEST(Report, WidthsWrapAndFrames) {
  const auto dir = std::filesystem::temp_directory_path() / ("numaro_layout_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  struct Case {
    bool module;
    const char* columnA;
  } cases[] = {{false, "30"}, {true, "15"}};
  for (const auto& c : cases) {
    CNumaroDoc doc;
    doc.formulas.push_back(MakeFormula(*FindKindByClass("CFormula_Volume_Rate"), 2));
    doc.SetBlockValue(2, 3, 2.5);
    if (c.module) doc.modules.push_back(MakeModule(10));
    const auto book = dir / (c.module ? "module.xlsx" : "formula.xlsx");
    std::string why;
    ASSERT_TRUE(WriteReport(doc, "", book, &why)) << why;
    tabulon::CPackage package;
    std::wstring failed;
    ASSERT_TRUE(package.Load(book, failed));
    pugi::xml_document sheet, styles;
    ASSERT_TRUE(package.ReadXml("xl/worksheets/sheet1.xml", sheet));
    ASSERT_TRUE(package.ReadXml("xl/styles.xml", styles));
    std::map<std::string, std::string> widths;
    for (auto col : sheet.child("worksheet").child("cols").children("col"))
      widths[col.attribute("min").value()] = col.attribute("width").value();
    EXPECT_EQ(widths["1"], c.columnA) << c.module;
    EXPECT_EQ(widths["3"], "15");  // the first parameter's label column
    auto xfOf = [&](const char* at) {
      const auto cell = sheet.select_node((std::string("//c[@r='") + at + "']").c_str()).node();
      int index = cell.attribute("s").as_int(-1), k = 0;
      for (auto xf : styles.child("styleSheet").child("cellXfs").children("xf"))
        if (k++ == index) return xf;
      return pugi::xml_node();
    };
    auto border = [&](pugi::xml_node xf) {
      int k = 0, id = xf.attribute("borderId").as_int();
      for (auto b : styles.child("styleSheet").child("borders").children("border"))
        if (k++ == id) return std::string(b.child("left").attribute("style").value());
      return std::string();
    };
    EXPECT_STREQ(xfOf("A4").child("alignment").attribute("wrapText").value(), "1");  // the formula's title
    EXPECT_STREQ(xfOf("C4").child("alignment").attribute("wrapText").value(), "1");  // a label
    // Frames are continuous hairlines.
    EXPECT_EQ(border(xfOf("A4")), "hair");
    EXPECT_EQ(border(xfOf("A3")), "hair");
    EXPECT_EQ(border(xfOf("B3")), "hair");
    EXPECT_EQ(border(xfOf("C4")), "");  // outside the bands
    auto fill = [&](pugi::xml_node xf) {
      int k = 0, id = xf.attribute("fillId").as_int();
      for (auto f : styles.child("styleSheet").child("fills").children("fill"))
        if (k++ == id) return std::string(f.child("patternFill").child("fgColor").attribute("rgb").value());
      return std::string();
    };
    EXPECT_EQ(fill(xfOf("A3")), "c0c0c0");
    EXPECT_EQ(fill(xfOf("B3")), "ccffcc");
  }
  std::filesystem::remove_all(dir);
}

// The two banded columns reach from row 3 down to the last grid row that shows a text, plus 2;
// a band cell without a text is there to carry its colour and frame.
TEST(Report, BandsReachTheLastShownRow) {
  const auto dir = std::filesystem::temp_directory_path() / ("numaro_bands_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  struct Case {
    const char* name;
    std::function<void(CNumaroDoc&)> fill;
    int lastBanded;  // 0: no bands
  } cases[] = {
      {"empty", [](CNumaroDoc&) {}, 0},
      {"a free cell", [](CNumaroDoc& d) { d.cells.push_back(std::make_unique<CCellText>(5, 3, "x")); }, 7},
      {"a formula without values",
       [](CNumaroDoc& d) { d.formulas.push_back(MakeFormula(*FindKindByClass("CFormula_Volume_Rate"), 2)); }, 4},
      {"a formula with a value",
       [](CNumaroDoc& d) {
         d.formulas.push_back(MakeFormula(*FindKindByClass("CFormula_Volume_Rate"), 2));
         d.SetBlockValue(2, 3, 2.5);
       },
       5},
      {"a module", [](CNumaroDoc& d) { d.modules.push_back(MakeModule(10)); }, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CNumaroDoc doc;
    c.fill(doc);
    const auto book = dir / "bands.xlsx";
    std::string why;
    ASSERT_TRUE(WriteReport(doc, "", book, &why)) << why;
    tabulon::CPackage package;
    std::wstring failed;
    ASSERT_TRUE(package.Load(book, failed));
    pugi::xml_document sheet, styles;
    ASSERT_TRUE(package.ReadXml("xl/worksheets/sheet1.xml", sheet));
    ASSERT_TRUE(package.ReadXml("xl/styles.xml", styles));
    auto fillAt = [&](const std::string& at) {
      const auto cell = sheet.select_node(("//c[@r='" + at + "']").c_str()).node();
      if (!cell.attribute("s")) return std::string();
      int k = 0;
      pugi::xml_node xf;
      for (auto x : styles.child("styleSheet").child("cellXfs").children("xf"))
        if (k++ == cell.attribute("s").as_int()) xf = x;
      k = 0;
      for (auto f : styles.child("styleSheet").child("fills").children("fill"))
        if (k++ == xf.attribute("fillId").as_int() && xf.attribute("applyFill"))
          return std::string(f.child("patternFill").child("fgColor").attribute("rgb").value());
      return std::string();
    };
    for (int row = 3; row <= std::max(c.lastBanded, 3) + 1; ++row) {
      const bool banded = row <= c.lastBanded;
      EXPECT_EQ(fillAt("A" + std::to_string(row)), banded ? "c0c0c0" : "") << row;
      EXPECT_EQ(fillAt("B" + std::to_string(row)), banded ? "ccffcc" : "") << row;
    }
  }
  std::filesystem::remove_all(dir);
}

// A spreadsheet program opens the report and shows the formulas' values; LibreOffice is
// asked only where it is installed.
TEST(Report, ASpreadsheetProgramShowsTheFormulasValues) {
  if (std::system("command -v soffice >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "soffice (LibreOffice) is not installed, so no spreadsheet program opens the report";
  const auto dir =
      std::filesystem::temp_directory_path() / ("numaro_report_soffice_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  CNumaroDoc doc;
  for (std::int32_t row : {2, 4})
    doc.formulas.push_back(MakeFormula(*FindKindByClass("CFormula_Volume_Rate"), row));
  doc.SetBlockValue(2, 3, 2.5);
  doc.SetBlockValue(2, 4, 0.4);
  doc.BlockParameter(4, 3)->m_strLabel = "V=A2*3";
  doc.SetBlockValue(4, 3, doc.LinkRelation(4, 3));
  const auto book = dir / "report.xlsx";
  ASSERT_TRUE(WriteReport(doc, "", book));
  const std::string command = "cd '" + dir.string() + "' && HOME='" + dir.string() +
                              "' soffice --headless --convert-to csv report.xlsx >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream csv(dir / "report.csv");
  std::vector<std::string> lines;
  for (std::string line; std::getline(csv, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 7u);
  // Row 7, column C: V = Vol · 3 = 1 · 3.
  std::vector<std::string> fields;
  std::stringstream row(lines[6]);
  for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
  ASSERT_GE(fields.size(), 3u) << lines[6];
  EXPECT_EQ(fields[2], "3") << lines[6];
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace numaro
