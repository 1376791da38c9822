// The spreadsheet writer: the model, and the save that turns it into parts.
#include "office/excel_xml.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <set>
#include <charconv>
#include <sstream>

#include <pugixml.hpp>

#include "office/content_types.h"
#include "office/xml_text.h"
#include "platform/base/product_log.h"
#include "platform/base/text.h"

namespace fs = std::filesystem;

namespace tabulon {

namespace {

constexpr const char* kSheetMain = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
constexpr const char* kMacroMain = "application/vnd.ms-excel.sheet.macroEnabled.main+xml";

// Accepts the main part of a workbook or of a workbook template, each with or without macros.
// CreateWorkbook uses it to turn away a readable package that holds another kind of document.
bool WorkbookContentType(const std::string& type) {
  return type == kSheetMain || type == kMacroMain ||
         type == "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml" ||
         type == "application/vnd.ms-excel.template.macroEnabled.main+xml";
}

}  // namespace

// Rows and columns count from 1. The binary search needs each row's cells sorted by column, an
// order SetCellValue keeps. A null result means that no cell is stored there, while a stored cell
// may still hold std::monostate, so callers that look for a value test for both. The pointer leads
// into the row's vector and must not be kept across a SetCellValue.
const CellValue* SExcelSheet::Find(int row, int column) const {
  if (row < 1 || row > static_cast<int>(rows.size())) return nullptr;
  const auto& cells = rows[row - 1];
  const auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                   [](const SCell& c, int col) { return c.column < col; });
  return it != cells.end() && it->column == column ? &it->value : nullptr;
}

// Returns false in every case, so a failing step can record its reason, log it and leave with one
// `return Fail(...)`.
bool CExcelXml::Fail(std::wstring why) {
  lastError_ = std::move(why);
  platform::WriteProductLog(1, L"Tabulon: " + lastError_);
  return false;
}

// The string list and its index are emptied together, because the numbers in stringIndex_ are
// positions in sharedStrings_. With the sheet and series selections at -1, Current and
// CurrentSeries give null until a sheet or series is added again.
void CExcelXml::ClearWorkbook() {
  sharedStrings_.clear();
  stringIndex_.clear();
  sheets_.clear();
  charts_.clear();
  styles_ = SStyleLists();
  definedNames_.clear();
  currentSheet_ = -1;
  seriesChart_ = seriesIndex_ = -1;
  pending_ = SExcelCellFormat();
}

// Gives true even when the template cannot be used. In that case template_ stays null and
// lastError_ holds the reason, which BuildPackage reports when the workbook is saved. Callers
// therefore learn of a bad template from SaveWorkbook, not from here.
bool CExcelXml::CreateWorkbook(const wchar_t* templatePath, const wchar_t* outputPath) {
  lastError_.clear();
  macroEnabled_ = true;
  if (outputPath) {
    // The extension comes with its dot, so "Book.XLSM" gives ".XLSM", then "XLSM", and matches
    // "xlsm" once lowered. Any other extension, or none, turns macros off.
    std::string ext = platform::PathFromWide(outputPath).extension().string();
    ext.erase(std::remove(ext.begin(), ext.end(), '.'), ext.end());
    macroEnabled_ = LowerCase(DecodeUtf8(ext)) == L"xlsm";
  }
  if (!outputPath) {
    // A new file name in the temporary folder: the first DocumentN.xlsm that does not exist.
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec);
    // With Document1.xlsm and Document2.xlsm present, the third pass picks Document3.xlsm. An
    // error from exists() also reads as "not there" and ends the loop. Only the name is chosen
    // here; no file is created.
    for (int i = 1;; ++i) {
      const fs::path candidate = folder / ("Document" + std::to_string(i) + ".xlsm");
      if (!fs::exists(candidate, ec)) {
        fileName_ = platform::WidePath(candidate);
        break;
      }
    }
  }
  // A kept workbook keeps its package, with the output file and the workbook part's content
  // type it was opened with.
  if (keepWorkbook_ && template_) return true;
  // Reached only for a new workbook. macroEnabled_ follows every call, even one that keeps the
  // open workbook, whereas packageMacroEnabled_ is set here alongside the package and decides the
  // content type BuildPackage gives the workbook part.
  outputPath_ = outputPath && *outputPath ? platform::PathFromWide(outputPath) : fs::path();
  packageMacroEnabled_ = macroEnabled_;
  ClearWorkbook();
  if (!package_) package_ = std::make_shared<CPackageManager>();
  std::unique_ptr<CPackage> package;
  // Dropped before the new template is loaded, so that an early return below leaves no template at
  // all and a save cannot go out with the previous workbook's package.
  template_.reset();
  keepWorkbook_ = false;
  if (templatePath && *templatePath) {
    // A template that cannot be used shows at the save, which then fails with the reason.
    package = std::make_unique<CPackage>();
    std::wstring why;
    if (!package->Load(platform::PathFromWide(templatePath), why)) {
      Fail(L"the workbook template " + std::wstring(templatePath) + L" cannot be used: " + why);
      return true;
    }
    // The main part is found through the package's root relationship rather than by a fixed path,
    // so a template may keep its workbook part under another name.
    const std::string main = package->FindRelated("", RelationshipType("officeDocument"));
    if (main.empty() || !WorkbookContentType(package->PartContentType(main))) {
      Fail(L"the template " + std::wstring(templatePath) + L" is not a workbook");
      return true;
    }
  } else {
    package = CPackageManager::TemplatePackage(kEmptyBook);
  }
  template_ = std::move(package);
  return true;
}

SExcelSheet* CExcelXml::Current() {
  return currentSheet_ >= 0 && currentSheet_ < static_cast<int>(sheets_.size()) ? &sheets_[currentSheet_] : nullptr;
}

// The index checks here, in Current and in CurrentSeries let the setters ignore a bad chart number
// or a missing selection. Selections are held as indices because the vectors move their elements
// when they grow; the pointers returned are good only until the next sheet, chart or series is
// added.
SExcelChart* CExcelXml::Chart(int chart) {
  return chart >= 0 && chart < static_cast<int>(charts_.size()) ? &charts_[chart] : nullptr;
}

SExcelSeries* CExcelXml::CurrentSeries() {
  SExcelChart* chart = Chart(seriesChart_);
  if (!chart || seriesIndex_ < 0 || seriesIndex_ >= static_cast<int>(chart->series.size())) return nullptr;
  return &chart->series[seriesIndex_];
}

// emplace leaves an existing entry alone, so a repeated text gets its first number back: "a", "b",
// "a" give 0, 1, 0. The number is the list's size before the push, which keeps index and list in
// step.
int CExcelXml::StringIndex(const std::wstring& text) {
  // Exact match: texts that differ only in case are different texts.
  const auto [it, added] = stringIndex_.emplace(text, static_cast<int>(sharedStrings_.size()));
  if (added) sharedStrings_.push_back(text);
  return it->second;
}

// Takes the column first, while Find takes the row first. A missing sheet or cell yields a default
// CellValue, and the result is 0 either way.
long CExcelXml::GetCellValue(int column, int row, CellValue* out) {
  if (!out) return 0;
  const SExcelSheet* sheet = Current();
  const CellValue* value = sheet ? sheet->Find(row, column) : nullptr;
  *out = value ? *value : CellValue{};
  return 0;
}

void CExcelXml::SetCellValue(int column, int row, const CellValue& value) {
  SExcelSheet* sheet = Current();
  if (!sheet) return;
  if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns) {
    platform::WriteProductLog(1, L"Tabulon: cell (" + std::to_wstring(column) + L", " + std::to_wstring(row) +
                           L") lies outside the sheet's limits and is not stored");
    return;
  }
  // Each text must be registered before it is stored, since WorksheetXml looks it up with at(),
  // which throws on an unknown text. Overwriting the cell later leaves the text in the list.
  if (const auto* text = std::get_if<std::wstring>(&value)) StringIndex(*text);
  // Rows skipped over become empty vectors, which WorksheetXml passes by without writing an
  // element.
  if (static_cast<int>(sheet->rows.size()) < row) sheet->rows.resize(row);
  auto& cells = sheet->rows[row - 1];
  // A new row takes the room of the row above: a table's rows are as wide as each other, and
  // growing each row by doubling would hold up to twice the cells' memory.
  if (cells.capacity() == 0 && row >= 2) cells.reserve(std::max<std::size_t>(1, sheet->rows[row - 2].size()));
  // Filling a row from left to right ends here, with no search. Cells arriving out of order, or a
  // second time, take the branch below, which inserts at the sorted place or replaces the value so
  // that a column occurs once per row.
  if (cells.empty() || cells.back().column < column) {
    cells.push_back({column, value});
  } else {
    auto it = std::lower_bound(cells.begin(), cells.end(), column, [](const SCell& c, int col) { return c.column < col; });
    if (it != cells.end() && it->column == column)
      it->value = value;
    else
      cells.insert(it, SCell{column, value});
  }
  // These bounds only grow here, and storing an empty value widens them too. GetDataRowCount
  // therefore tests the values themselves.
  sheet->maxColumn = std::max(sheet->maxColumn, column);
  sheet->maxRow = std::max(sheet->maxRow, row);
}

// The result is the distance from `firstRow` to the highest row found. With values in A1:B11 and
// column C empty, a call for column 1 and row 2 stops at column 3, finds row 11 and returns 9.
int CExcelXml::GetDataRowCount(int column, int firstRow) {
  // The block of columns from `column` to the first column without any value (the whole used
  // width when `column` itself is empty); the highest row with a value in any of its columns,
  // counted from `firstRow`. The last used column and row take part.
  const SExcelSheet* sheet = Current();
  if (!sheet) return 0;
  auto has = [&](int r, int c) {
    const CellValue* v = sheet->Find(r, c);
    return v && !std::holds_alternative<std::monostate>(*v);
  };
  auto columnUsed = [&](int c) {
    for (int r = 1; r <= sheet->maxRow; ++r)
      if (has(r, c)) return true;
    return false;
  };
  int end = sheet->maxColumn + 1;
  for (int c = column; c <= sheet->maxColumn; ++c)
    if (!columnUsed(c)) {
      // `end` is one past the block. When the very first column is the empty one it keeps its
      // starting value, one past the last used column, and so the whole width is searched.
      if (c != column) end = c;
      break;
    }
  // Starting from `firstRow` makes the result 0, not negative, when no value lies at or below that
  // row.
  int highest = firstRow;
  for (int c = column; c < end; ++c)
    for (int r = sheet->maxRow; r >= firstRow; --r)
      if (has(r, c)) {
        highest = std::max(highest, r);
        break;
      }
  return highest - firstRow;
}

// Both outputs are zeroed first, so 0, 0 tells the caller that no cell was found. Names added to
// this workbook are tried before the template's. A matching name whose value is not a cell
// reference does not end the search; the next one of that name gets its turn.
void CExcelXml::GetDefinedNameCell(const wchar_t* name, int* row, int* column) {
  if (row) *row = 0;
  if (column) *column = 0;
  if (!name) return;
  auto answer = [&](const std::wstring& value) {
    const auto cell = ParseCellReference(value);
    if (!cell) return false;
    if (row) *row = cell->row;
    if (column) *column = cell->column;
    return true;
  };
  for (const auto& [n, value] : definedNames_)
    if (LowerCase(n) == LowerCase(name) && answer(value)) return;
  if (!template_) return;
  pugi::xml_document doc;
  const std::string main = template_->FindRelated("", RelationshipType("officeDocument"));
  if (!template_->ReadXml(main, doc)) return;
  // pugixml answers a missing child with an empty node, so a template without defined names simply
  // gives the loop nothing to visit.
  for (auto d : doc.child("workbook").child("definedNames").children("definedName"))
    if (LowerCase(DecodeUtf8(d.attribute("name").value())) == LowerCase(name) &&
        answer(DecodeUtf8(d.text().get())))
      return;
}

void CExcelXml::AddSheet() {
  sheets_.emplace_back();
  // Sheets and charts draw their positions from one sequence: adding a sheet, a chart and a sheet
  // gives 0, 1 and 2. BuildPackage sorts the tabs by this number.
  sheets_.back().tabPosition = static_cast<int>(sheets_.size() + charts_.size()) - 1;
  currentSheet_ = static_cast<int>(sheets_.size()) - 1;
}

int CExcelXml::AddChart() {
  charts_.emplace_back();
  charts_.back().tabPosition = static_cast<int>(sheets_.size() + charts_.size()) - 1;
  // The chart is tied to the sheet added last, or to -1 when there is none, in which case its
  // references name no sheet. Add the data sheet before its chart.
  charts_.back().dataSheet = static_cast<int>(sheets_.size()) - 1;
  return static_cast<int>(charts_.size()) - 1;
}

// Names are compared without regard to case and the first match wins. `index` is set to -1 up
// front, so it is defined on every path that returns false.
bool CExcelXml::FindChart(const wchar_t* name, int* index) {
  if (index) *index = -1;
  if (!name) return false;
  for (std::size_t i = 0; i < charts_.size(); ++i)
    if (LowerCase(charts_[i].name) == LowerCase(name)) {
      if (index) *index = static_cast<int>(i);
      return true;
    }
  return false;
}

// Looks only at the sheets of the model; tabs that exist in the template alone are not found.
bool CExcelXml::HasSheet(const wchar_t* name) {
  if (!name) return false;
  return std::any_of(sheets_.begin(), sheets_.end(),
                     [&](const SExcelSheet& s) { return LowerCase(s.name) == LowerCase(name); });
}

// The new series becomes the one that the SetSeries and SetPoint methods act on. A refused call,
// for a bad chart number or a chart that already has 255 series, leaves the earlier selection in
// place.
bool CExcelXml::AddSeries(int chart) {
  SExcelChart* c = Chart(chart);
  if (!c || c->series.size() >= 255) return false;
  SExcelSeries series;
  series.chartType = c->chartType;
  c->series.push_back(series);
  seriesChart_ = chart;
  seriesIndex_ = static_cast<int>(c->series.size()) - 1;
  return true;
}

void CExcelXml::SetSheetName(const wchar_t* name) {
  if (SExcelSheet* sheet = Current()) sheet->name = name ? name : L"";
}
void CExcelXml::SetSheetTag(int tag) {
  if (SExcelSheet* sheet = Current()) sheet->tag = tag;
}

// A selection only moves the pending record; its last cell stays as it was for a single cell.
void CExcelXml::SetCurrentCell(int row, int column) {
  // The position holds the column first, the reverse of this method's parameters.
  pending_.first = {column, row};
  pending_.isRange = false;
  pending_.merged = false;
}

void CExcelXml::SetCurrentRange(SExcelCellPos first, SExcelCellPos last) {
  pending_.first = first;
  pending_.last = last;
  pending_.isRange = true;
  pending_.merged = false;
}

// Copies both corners of the pending selection, so SetCurrentRange has to come first, once for the
// X values and once for the others.
void CExcelXml::SetSeriesRange(bool xValues) {
  SExcelSeries* s = CurrentSeries();
  if (!s) return;
  (xValues ? s->xFirst : s->valuesFirst) = pending_.first;
  (xValues ? s->xLast : s->valuesLast) = pending_.last;
}

void CExcelXml::SetSeriesColor(int color) {
  if (auto* s = CurrentSeries()) s->color = color;
}
void CExcelXml::SetSeriesName(const wchar_t* name) {
  if (auto* s = CurrentSeries()) s->name = name ? name : L"";
}
void CExcelXml::SetSeriesMarkerStyle(int style) {
  if (auto* s = CurrentSeries()) s->markerStyle = style;
}
void CExcelXml::SetSeriesChartType(int type) {
  auto* s = CurrentSeries();
  if (!s) return;
  s->chartType = type;
}
void CExcelXml::SetChartName(int chart, const wchar_t* name) {
  if (auto* c = Chart(chart)) c->name = name ? name : L"";
}
void CExcelXml::SetChartTitle(int chart, const wchar_t* title) {
  if (auto* c = Chart(chart)) c->title = title ? title : L"";
}
// Overwrites the type of every series already in the chart, and later series start from it. A
// series that should differ needs SetSeriesChartType after this call.
void CExcelXml::SetChartType(int chart, int type) {
  auto* c = Chart(chart);
  if (!c) return;
  c->chartType = type;
  for (auto& s : c->series) s.chartType = type;
}
void CExcelXml::SetAxisTitle(int chart, bool xAxis, const wchar_t* title) {
  if (auto* c = Chart(chart)) (xAxis ? c->xAxis : c->yAxis).title = title ? title : L"";
}
void CExcelXml::SetAxisMajorUnit(int chart, bool xAxis, double unit) {
  if (auto* c = Chart(chart)) (xAxis ? c->xAxis : c->yAxis).majorUnit = unit;
}
void CExcelXml::SetAxisMajorGridlines(int chart, bool xAxis, bool on) {
  if (auto* c = Chart(chart)) (xAxis ? c->xAxis : c->yAxis).majorGridlines = on;
}
void CExcelXml::SetAxisMinorGridlines(int chart, bool xAxis, bool on) {
  if (auto* c = Chart(chart)) (xAxis ? c->xAxis : c->yAxis).minorGridlines = on;
}
void CExcelXml::SetAxisMinimum(int chart, bool xAxis, double value) {
  if (auto* c = Chart(chart)) {
    auto& axis = xAxis ? c->xAxis : c->yAxis;
    // The flag tells a limit set to 0 apart from one that was not set.
    axis.hasMinimum = true;
    axis.minimum = value;
  }
}
void CExcelXml::SetAxisMaximum(int chart, bool xAxis, double value) {
  if (auto* c = Chart(chart)) {
    auto& axis = xAxis ? c->xAxis : c->yAxis;
    axis.hasMaximum = true;
    axis.maximum = value;
  }
}
void CExcelXml::DeleteChartXAxis(int chart) {
  if (auto* c = Chart(chart)) c->xAxis.deleted = true;
}
void CExcelXml::HideChartLegend(int chart) {
  if (auto* c = Chart(chart)) c->noLegend = true;
}
void CExcelXml::SetChartOverlap(int chart, int overlap) {
  if (auto* c = Chart(chart)) c->overlap = overlap;
}
void CExcelXml::SetChartGapWidth(int chart, int gapWidth) {
  if (auto* c = Chart(chart)) c->gapWidth = gapWidth;
}
// An embedded chart gets no tab; BuildPackage draws it on its data sheet. A `from` row below 1
// becomes cell A1 there, and a `to` row not beneath `from` becomes 8 columns and 15 rows further
// on: from column 1, row 1 to column 9, row 16.
void CExcelXml::EmbedChart(int chart, SExcelCellPos from, SExcelCellPos to) {
  if (auto* c = Chart(chart)) {
    c->embedded = true;
    c->from = from;
    c->to = to;
  }
}

// The map lookup creates the point's record on first use, so setting one field also brings the
// other fields into being with their defaults. With no current series nothing happens.
template <class F>
void PointField(SExcelSeries* s, int point, F set) {
  if (s) set(s->points[point]);
}
void CExcelXml::SetPointFilled(int point, bool filled) {
  PointField(CurrentSeries(), point, [&](SPointFormat& p) { p.filled = filled; });
}
void CExcelXml::SetPointFillColor(int point, const int& color) {
  PointField(CurrentSeries(), point, [&](SPointFormat& p) { p.fillColor = color; });
}
void CExcelXml::SetPointLineColor(int point, const int& color) {
  PointField(CurrentSeries(), point, [&](SPointFormat& p) { p.lineColor = color; });
}
void CExcelXml::SetPointMarkerSize(int point, int size) {
  PointField(CurrentSeries(), point, [&](SPointFormat& p) { p.markerSize = size; });
}
void CExcelXml::SetPointMarkerStyle(int point, int style) {
  PointField(CurrentSeries(), point, [&](SPointFormat& p) { p.markerStyle = style; });
}

void CExcelXml::SetColumnWidth(int column, double width) {
  SExcelSheet* sheet = Current();
  // Written as !(width >= 0) so that NaN is refused along with negative widths.
  if (!sheet || column < 1 || column > kMaxColumns || !(width >= 0) || width > 255) return;
  sheet->setWidths[column] = width;
  // A column must not stand in both width maps, because WorksheetXml would then write two entries
  // for it. This line and the setWidths test in AutoFitColumns keep them apart.
  sheet->columnWidths.erase(column);
}

// The heavier words are tried first, and a pair without one falls through to the plain word for
// its line style: weight -4138 with style 4 gives "mediumDashDot", but with style -4119 it gives
// "double". An unknown style gives an empty string.
std::string CExcelXml::LineStyleWord(int lineStyle, int weight) {
  if (weight == 1 && lineStyle == 1) return "hair";
  if (weight == 4 && lineStyle == 1) return "thick";
  if (weight == -4138) {
    switch (lineStyle) {
      case 1: return "medium";
      case -4115: return "mediumDashed";
      case 4: return "mediumDashDot";
      case 5: return "mediumDashDotDot";
      default: break;
    }
  }
  switch (lineStyle) {
    case 1: return "thin";
    case -4115: return "dashed";
    case -4118: return "dotted";
    case -4119: return "double";
    case 4: return "dashDot";
    case 5: return "dashDotDot";
    case 13: return "slantDashDot";
    default: return {};
  }
}

// The range starts at row 1 and column 1 wherever the data begins. With no sheet, or nothing
// stored, the last row and column are 0, so a loop from first to last does not run.
void CExcelXml::GetUsedRange(int* firstColumn, int* lastColumn, int* firstRow, int* lastRow) {
  const SExcelSheet* sheet = Current();
  if (firstColumn) *firstColumn = 1;
  if (firstRow) *firstRow = 1;
  if (lastColumn) *lastColumn = sheet ? sheet->maxColumn : 0;
  if (lastRow) *lastRow = sheet ? sheet->maxRow : 0;
}

long CExcelXml::AutoFitColumns(int firstColumn, int lastColumn, int firstRow, int lastRow) {
  SExcelSheet* sheet = Current();
  if (!sheet) return 0;
  // A width only grows: the longest text or whole number seen, a number counting as 11.
  for (int c = std::max(firstColumn, 1); c <= std::min(lastColumn, kMaxColumns); ++c) {
    const auto stored = sheet->columnWidths.find(c);
    // Starting from the stored width is what keeps a second call over fewer rows from narrowing
    // the column.
    std::size_t w = stored == sheet->columnWidths.end() ? 0 : static_cast<std::size_t>(stored->second);
    for (int r = std::max(firstRow, 1); r <= std::min(lastRow, sheet->maxRow); ++r) {
      const CellValue* v = sheet->Find(r, c);
      if (!v || std::holds_alternative<std::monostate>(*v)) continue;
      if (const auto* s = std::get_if<std::wstring>(v)) {
        // The length is taken up to the first null character, not over the whole string.
        // "Temperature (K)" counts 15, which WorksheetXml writes as 17.
        w = std::max(w, std::wstring_view(s->c_str()).size());
      } else if (const auto* n = std::get_if<std::int32_t>(v)) {
        w = std::max(w, std::to_string(*n).size());
      } else if (w <= 10) {
        w = 11;
      }
    }
    // A column with nothing in it gets no entry and keeps the default width.
    if (w > 0 && !sheet->setWidths.count(c)) sheet->columnWidths[c] = static_cast<int>(w);
  }
  return 0;
}

void CExcelXml::AddDefinedName(const wchar_t* name, const wchar_t* value) {
  // The text is stored as given; BuildPackage refuses the save if it holds control characters.
  if (name && value) definedNames_.emplace_back(name, value);
}

// Needs stringBase_ and the sheet's styles, so BuildPackage calls it after the shared strings and
// WriteStyles. The worksheet format fixes the order of the elements: dimension, views, format,
// columns, data, drawing. A new element must go in at its own place.
std::string CExcelXml::WorksheetXml(const SExcelSheet& sheet, const SSheetStyles& styles,
                                    const std::string& drawingId, IExportProgress* progress) {
  if (progress) progress->SetProgress(0.0);
  // Room for the whole text at once, as a cell and its row take at most about this much: growing
  // by doubling would hold the old and the new text at the peak. Room never written to is never
  // touched, so it costs no memory.
  std::size_t cells = 0;
  for (const auto& row : sheet.rows) cells += row.size();
  std::string out;
  // For 1000 rows of 5 cells this is 4096 + 40000 + 240000 = 284096 bytes. It is an estimate, not
  // a limit; longer text still fits by growing.
  out.reserve(4096 + static_cast<std::size_t>(sheet.maxRow) * 40 + cells * 48);
  out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<worksheet xmlns=\"";
  out += kMainNs;
  out += "\" xmlns:r=\"";
  out += kRelNs;
  // The Ignorable list lets a reader that does not know the x14ac prefix skip the dyDescent
  // attribute below. The prefix must be declared for either use to be valid.
  out += "\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"x14ac\" "
         "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\">";
  out += "<dimension ref=\"A1:" + (sheet.maxRow >= 1 && sheet.maxColumn >= 1 ? CellReference(sheet.maxRow, sheet.maxColumn) : std::string()) + "\"/>";
  out += "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
         "<sheetFormatPr defaultRowHeight=\"14.4\" x14ac:dyDescent=\"0.3\"/>";
  if (!sheet.columnWidths.empty() || !sheet.setWidths.empty()) {
    out += "<cols>";
    auto fitted = sheet.columnWidths.begin();
    auto set = sheet.setWidths.begin();
    while (fitted != sheet.columnWidths.end() || set != sheet.setWidths.end()) {
      // Merges two maps sorted by column, so the entries come out in ascending order: fitted
      // widths for 1 and 3 and a set width for 2 give 1, 2, 3.
      const bool fromSet = set != sheet.setWidths.end() && (fitted == sheet.columnWidths.end() || set->first < fitted->first);
      const int column = fromSet ? set->first : fitted->first;
      out += "<col min=\"" + std::to_string(column) + "\" max=\"" + std::to_string(column) + "\" width=\"";
      if (fromSet) {
        out += NumberText(set->second) + "\" customWidth=\"1\"/>";
        ++set;
      } else {
        // A fitted width is a count of characters and gets 2 added as margin, whereas a set width
        // goes out as the caller gave it.
        out += std::to_string(fitted->second + 2) + "\" bestFit=\"1\" customWidth=\"1\"/>";
        ++fitted;
      }
    }
    out += "</cols>";
  }
  // Column letters made once per sheet, not once per cell.
  std::vector<std::string> columnNames(static_cast<std::size_t>(sheet.maxColumn) + 1);
  for (int c = 1; c <= sheet.maxColumn; ++c) columnNames[c] = ColumnName(c);
  if (progress) progress->SetProgress(0.25);
  bool any = false;
  const int lastRow = static_cast<int>(sheet.rows.size());
  for (int row = 1; row <= lastRow; ++row) {
    const std::vector<SCell>& cellsOfRow = sheet.rows[row - 1];
    if (cellsOfRow.empty()) continue;
    // Opened at the first row that has cells; `any` then decides below between the closing tag and
    // an empty element, which the format requires even in a sheet without data.
    if (!any) out += "<sheetData>";
    any = true;
    const std::string rowText = std::to_string(row);
    out += "<row r=\"";
    out += rowText;
    out += "\" spans=\"1:2\">";
    for (const SCell& cell : cellsOfRow) {
      const CellValue& value = cell.value;
      const std::pair<int, int> at{row, cell.column};
      if (std::holds_alternative<std::monostate>(value)) {
        // An empty cell holds no number: it is written only to carry its style, without a value.
        const auto xf = styles.xf.find(at);
        if (xf != styles.xf.end())
          out += "<c r=\"" + columnNames[cell.column] + rowText + "\" s=\"" + std::to_string(xf->second) + "\"/>";
        continue;
      }
      out += "<c r=\"";
      out += columnNames[cell.column];
      out += rowText;
      out += '"';
      if (!styles.xf.empty()) {
        const auto xf = styles.xf.find(at);
        if (xf != styles.xf.end()) out += " s=\"" + std::to_string(xf->second) + "\"";
      }
      // The text is held back until the type is settled, because the type attribute has to be
      // written before the tag is closed.
      std::string text;
      if (const auto* t = std::get_if<std::wstring>(&value)) {
        out += " t=\"s\"";
        // The file's list starts with the template's strings. If those number 4, the workbook's
        // text 2 is entry 6.
        text = std::to_string(stringIndex_.at(*t) + stringBase_);
      } else if (const auto* whole = std::get_if<std::int32_t>(&value)) {
        text = std::to_string(*whole);
      } else {
        // Whatever is not empty, text or a whole number is taken to be a double here. A further
        // alternative in CellValue would make std::get throw, so it needs its own branch above.
        const double d = std::get<double>(value);
        if (std::isfinite(d)) {
          text = CellNumberText(d);
        } else {
          // The format has no number for these: the error value a formula would give.
          platform::WriteProductLog(1, L"Tabulon: cell " + DecodeUtf8(columnNames[cell.column] + rowText) +
                                           L" of sheet " + sheet.name +
                                           L" holds a value that is not finite; written as an error value");
          out += " t=\"e\"";
          text = std::isnan(d) ? "#N/A" : "#NUM!";
        }
      }
      // A hidden cell keeps its place and style but is written without its value.
      if (!styles.hidden.empty() && styles.hidden.count(at)) {
        out += "><v/></c>";
      } else {
        out += "><v>";
        out += text;
        out += "</v></c>";
      }
    }
    out += "</row>";
  }
  out += any ? "</sheetData>" : "<sheetData/>";
  if (progress) progress->SetProgress(0.5);
  if (!drawingId.empty()) out += "<drawing r:id=\"" + drawingId + "\"/>";
  out += "</worksheet>";
  if (progress) progress->SetProgress(0.75);
  return out;
}

bool CExcelXml::SaveWorkbook(void*, const wchar_t* path, bool skipContentTypesRewrite,
                             IExportProgress* progress) {
  // Cleared even if the save fails, so the next CreateWorkbook starts a new workbook unless it is
  // asked again to keep this one.
  keepWorkbook_ = false;
  // With a template at hand, errors from earlier calls are forgotten. Without one, the reason
  // CreateWorkbook recorded is kept, because BuildPackage reports it as the cause of the failure.
  const std::wstring failed = template_ ? std::wstring() : lastError_;
  lastError_ = failed;
  // An explicit path wins. Next comes the temporary name CreateWorkbook picked, provided no output
  // path was given, and last the output path.
  const fs::path target = path && *path ? platform::PathFromWide(path)
                          : !fileName_.empty() && outputPath_.empty() ? platform::PathFromWide(fileName_.c_str())
                                                                      : outputPath_;
  if (target.empty()) return Fail(L"no file was given to save the workbook to");
  CPackage package;
  // The parts are built in a copy of the template, so template_ itself stays unchanged by a save.
  if (!BuildPackage(package, target, progress)) return false;
  // The rewritten content-type list goes into the one package written; a list the rewrite
  // cannot read keeps the package's own.
  std::optional<std::string> types;
  if (!skipContentTypesRewrite) types = RewriteContentTypesText(package.ContentTypesXml());
  // Without the rewrite the package stays as the packaging writes it: its parts stored.
  package.SetStored(!types);
  std::wstring why;
  if (!package.Save(target, why, types ? &*types : nullptr)) return Fail(why);
  return true;
}

}  // namespace tabulon
