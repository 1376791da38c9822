#include "calculator/view/report.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include <boost/make_shared.hpp>
#include <pugixml.hpp>

#include "calculator/catalogue.h"
#include "calculator/relation_eval.h"
#include "calculator/view/numaro_view.h"
#include "office/excel_xml.h"
#include "office/package_manager.h"
#include "platform/base/text.h"

namespace numaro {

std::string SpreadsheetColumn(long col) {
  if (col < 1) col = 1;
  std::string name;
  for (long c = col; c > 0; c = (c - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
  return name;
}

namespace {
// A grid cell's place in the report.
std::string ReportCell(std::int32_t grid_col, std::int32_t grid_row) {
  return SpreadsheetColumn(grid_col) + std::to_string(std::max<std::int32_t>(grid_row + 2, 1));
}
}  // namespace

std::string ReportFormula(std::string_view relation_text) {
  RelationProgram program;
  if (!program.Compile(relation_text)) return {};
  // "@" references read a title cell's leading number, which the sheet has no formula for.
  for (const auto& ref : program.References())
    if (ref.col == 1) return {};
  return program.SpreadsheetFormula([&](int slot) {
    const auto& ref = program.References()[static_cast<std::size_t>(slot)];
    return ReportCell(ref.col, ref.row);
  });
}

namespace {
// The live formula of a parameter's value cell: only where the spreadsheet computes what
// the relation computes. Every reference must name a value cell that the report writes
// as a number (a defined block parameter), and the relation must evaluate without an
// error of its own, which the spreadsheet would show as an error value instead.
std::string LiveFormula(const CNumaroDoc& doc, const CParameter& p) {
  if (!p.m_bDefined) return {};
  std::string text = p.RelationText();
  if (p.m_strLabel.find('=') == std::string::npos || text.empty()) return {};
  const std::string formula = ReportFormula(text);
  if (formula.empty()) return {};
  std::size_t start = 0, end = 0;
  std::int32_t row = 0, col = 0;
  while (FindNextReference(text, start, end, row, col)) {
    const CParameter* source = doc.BlockParameter(row - 1, col);
    if (source == nullptr || !source->m_bDefined) return {};
    SubstituteReferenceValue(text, start, end, source->m_dValue);
  }
  double value = 0.0;
  if (EvaluateExpression(text, value) != eval_code::ok) return {};
  return formula;
}

// A label with each cell reference moved to the report's cell, left to right, the rest of its
// text as written. A title cell's reference ("@") has no cell of its own there and stays.
std::string ReportLabel(std::string label) {
  std::size_t from = 0, start = 0, end = 0;
  std::int32_t row = 0, col = 0;
  while (start = from, FindNextReference(label, start, end, row, col)) {
    if (col == 1) {
      from = end;
      continue;
    }
    const std::string cell = ReportCell(col, row);
    label.replace(start, end - start, cell);
    from = start + cell.size();
  }
  return label;
}

// Puts each formula into its cell of the package's first worksheet, before the cached
// value that the cell already holds.
bool AddFormulas(tabulon::CPackage& package, const std::map<std::string, std::string>& formulas) {
  using tabulon::CPackage;
  using tabulon::RelationshipType;
  if (formulas.empty()) return true;
  const std::string workbook_part = package.FindRelated("", RelationshipType("officeDocument"));
  pugi::xml_document workbook;
  if (!package.ReadXml(workbook_part, workbook)) return false;
  const std::string first_id =
      workbook.child("workbook").child("sheets").child("sheet").attribute("r:id").value();
  std::string sheet_part;
  for (const auto& r : package.Relationships(workbook_part))
    if (r.id == first_id && r.type == RelationshipType("worksheet"))
      sheet_part = CPackage::ResolveTarget(workbook_part, r.target);
  pugi::xml_document sheet;
  if (sheet_part.empty() || !package.ReadXml(sheet_part, sheet)) return false;
  std::size_t placed = 0;
  for (auto row : sheet.child("worksheet").child("sheetData").children("row"))
    for (auto cell : row.children("c")) {
      const auto it = formulas.find(cell.attribute("r").value());
      if (it == formulas.end()) continue;
      auto value = cell.child("v");
      auto f = value ? cell.insert_child_before("f", value) : cell.append_child("f");
      f.text().set(it->second.c_str());
      ++placed;
    }
  package.WriteXml(sheet_part, sheet);
  return placed == formulas.size();
}
}  // namespace

bool WriteReport(const CNumaroDoc& doc, const std::string& document_path, const std::filesystem::path& out,
                 std::string* why) {
  auto book = boost::make_shared<tabulon::CExcelXml>();
  if (!book->CreateWorkbook(nullptr, platform::WidePath(out).c_str())) {
    if (why) *why = platform::ToUtf8(book->LastError());
    return false;
  }
  book->AddSheet();
  book->SetSheetName(L"Report");
  auto text = [&](long col, long row, const std::string& value) {
    book->SetCellValue(static_cast<int>(col), static_cast<int>(row), CellValue(platform::FromUtf8(value)));
  };
  auto number = [&](long col, long row, double value) {
    book->SetCellValue(static_cast<int>(col), static_cast<int>(row), CellValue(value));
  };
  // The look of each styled cell, given to the workbook cell by cell at the end: the cell is
  // selected before each of its operations, so all of them go to its one record.
  struct Look {
    bool bold = false, wrap = false, frame = false;
    std::optional<int> fill;
  };
  std::map<std::pair<long, long>, Look> looks;  // (row, column)
  auto bold = [&](long col, long row) { looks[{row, col}].bold = true; };
  // The width applies to the cell's whole column; the one set last wins.
  auto width = [&](long col, double w) { book->SetColumnWidth(static_cast<int>(col), w); };
  auto wrap = [&](long col, long row) { looks[{row, col}].wrap = true; };
  auto frame = [&](long col, long row) { looks[{row, col}].frame = true; };
  // A block's title or label: bold, wrapped, and its column as wide as such a cell needs.
  auto heading = [&](long col, long row, double w) {
    bold(col, row);
    width(col, w);
    wrap(col, row);
  };
  text(1, 1, ViewText(61628));
  text(1, 2, document_path);
  text(1, 3, ViewText(61630));
  bold(1, 3);
  width(1, 50);
  text(2, 3, ViewText(61631));
  bold(2, 3);
  // The last grid row that shows a text (its extent): the bands below reach down to it.
  std::int32_t last_row = 0;
  auto shown = [&](std::int32_t row, bool shows) {
    if (shows) last_row = std::max(last_row, row);
  };
  for (const auto& c : doc.cells) {
    // A computed cell (a module's result table) shows its value rounded to six digits;
    // the sheet gets the value itself, so nothing is lost to the shown text.
    if (c->m_bComputed && std::isfinite(c->m_dValue))
      number(c->m_nCol, c->m_nRow + 2, c->m_dValue);
    else
      text(c->m_nCol, c->m_nRow + 2, c->m_strText);
    // A value with a unit is always shown; a plain number cell shows its text.
    shown(c->m_nRow, !c->m_strText.empty() || c->m_nUnitKind != kind::number);
  }
  // A parameter: its label (relation references moved to the report's cells when the
  // relation has an equal-meaning form there) and its value as a number, computed by a
  // live formula where the spreadsheet means the same, the value cached beside it.
  std::map<std::string, std::string> formulas;
  auto parameter = [&](const CParameter& p, std::int32_t header_row) {
    shown(header_row, !p.m_strLabel.empty());
    shown(header_row + 1, p.m_bDefined);
    if (p.m_bDefined) number(p.m_nCol, header_row + 3, p.m_dValue);
    if (std::string live = LiveFormula(doc, p); !live.empty())
      formulas[ReportCell(p.m_nCol, header_row + 1)] = std::move(live);
    const std::string label = p.m_strLabel.find('=') != std::string::npos ? ReportLabel(p.m_strLabel) : p.m_strLabel;
    text(p.m_nCol, header_row + 2, label);
    heading(p.m_nCol, header_row + 2, 15);
  };
  for (const auto& f : doc.formulas) {
    text(1, f->m_nRow + 2, f->m_strTitle);
    heading(1, f->m_nRow + 2, 30);
    shown(f->m_nRow, !f->m_strTitle.empty());
    for (int i = 0; i < f->m_nCount; ++i) parameter(*f->m_pParams[static_cast<std::size_t>(i)], f->m_nRow);
  }
  for (const auto& m : doc.modules) {
    text(1, m->m_nRow + 2, m->m_strTitle);
    heading(1, m->m_nRow + 2, 30);
    shown(m->m_nRow, !m->m_strTitle.empty());
    // The results heading is always shown, two rows below the title.
    shown(m->m_nRow + 2, true);
    for (int i = 0; i < m->m_nInputCount; ++i) parameter(*m->m_pInputs[static_cast<std::size_t>(i)], m->m_nRow);
    text(1, m->m_nRow + 4, ViewText(61663));
    heading(1, m->m_nRow + 4, 15);
    for (int i = 0; i < m->m_nOutputCount; ++i) {
      const CParameter& o = *m->m_pOutputs[static_cast<std::size_t>(i)];
      text(o.m_nCol, m->m_nRow + 4, o.m_strLabel);
      heading(o.m_nCol, m->m_nRow + 4, 15);
    }
  }
  // The title and unknown columns banded grey and light green (the spreadsheet palette's colours
  // 15 and 35), down to the last used row, each cell framed.
  constexpr int kGrey = 0xC0C0C0, kLightGreen = 0xCCFFCC;
  for (long k = 3; last_row > 0 && k <= last_row + 2; ++k) {
    looks[{k, 1}].fill = kGrey;
    frame(1, k);
    looks[{k, 2}].fill = kLightGreen;
    frame(2, k);
    // A band cell without a text is there all the same, to show its colour and frame.
    for (int col : {1, 2}) {
      CellValue held;
      book->GetCellValue(col, static_cast<int>(k), &held);
      if (std::holds_alternative<std::monostate>(held)) book->SetCellValue(col, static_cast<int>(k), CellValue{});
    }
  }
  for (const auto& [at, look] : looks) {
    const int row = static_cast<int>(at.first), col = static_cast<int>(at.second);
    book->SetCurrentCell(row, col);
    if (look.bold) book->SetFontBold(row, col, true, true);
    if (look.fill) book->SetFillColor(row, col, *look.fill, true);
    if (look.wrap) {
      book->SetCurrentCell(row, col);
      book->SetWrapText(true);
    }
    if (look.frame) {
      // A continuous hairline.
      book->SetCurrentCell(row, col);
      book->SetBorder(1);
      book->SetCurrentCell(row, col);
      book->SetBorderWeight(1);
    }
  }
  tabulon::CPackage package;
  if (!book->BuildPackage(package, out)) {
    if (why) *why = platform::ToUtf8(book->LastError());
    return false;
  }
  if (!AddFormulas(package, formulas)) {
    if (why) *why = "the formulas could not be placed in the worksheet";
    return false;
  }
  std::wstring failed;
  if (!package.Save(out, failed)) {
    if (why) *why = platform::ToUtf8(failed);
    return false;
  }
  return true;
}

}  // namespace numaro
