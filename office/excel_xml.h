// The spreadsheet writer: the workbook model built call by call, and its save into a package.
#pragma once

#include <boost/enable_shared_from_this.hpp>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <string>
#include <unordered_map>
#include <vector>

#include "office/chart_xml.h"
#include "office/package_manager.h"
#include "office/tabulon.h"

namespace tabulon {

struct SCell {
  int column = 0;
  CellValue value;
};

struct SExcelSheet {
  std::vector<std::vector<SCell>> rows;  // index row - 1, cells sorted by column
  int maxRow = 0;
  int maxColumn = 0;
  std::wstring name;
  int tag = 0;
  std::map<int, int> columnWidths;
  std::map<int, double> setWidths;  // by SetColumnWidth
  int tabPosition = 0;
  const CellValue* Find(int row, int column) const;
};

/// One formatting record: what a style operation set on a cell or a range.
struct SCellFormat {
  SExcelCellPos first, last;
  std::optional<bool> bold;
  std::optional<int> size, color, underline, fill, border, indent, horizontal, vertical;
  std::optional<bool> wrap;
  bool merged = false;
};

/// The style index of each styled cell of a sheet, and the cells of merged ranges that show no
/// value (every cell but the top-left one).
struct SSheetStyles {
  std::map<std::pair<int, int>, int> xf;  // (row, column) -> "s"
  std::set<std::pair<int, int>> hidden;
};

/// The resolved look of one cell.
struct SCellStyle {
  bool bold = false;
  int size = 0, color = -1, underline = -4142;
  int fill = -1, border = -1, indent = 0;
  int horizontal = 0, vertical = 0;  // 0: not set
  bool wrap = false;
  auto Key() const { return std::tie(bold, size, color, underline, fill, border, indent, horizontal, vertical, wrap); }
  bool operator<(const SCellStyle& o) const { return Key() < o.Key(); }
};

class CExcelXml : public IZNQExcelOfficeManager,
                  public CZNQAPIBaseClass<CExcelXml>,
                  public boost::enable_shared_from_this<CExcelXml> {
 public:
  CExcelXml() = default;
  explicit CExcelXml(std::shared_ptr<CPackageManager> package) : package_(std::move(package)) {}

  long QueryInterface(boost::any& request) override {
    return AnswerQuery<IZNQExcelOfficeManager, IZNQUnknown>(request);
  }
  bool CreateWorkbook(const wchar_t* templatePath, const wchar_t* outputPath) override;
  bool SaveWorkbook(void* unused, const wchar_t* path, bool skipContentTypesRewrite,
                    IExportProgress* progress) override;
  long GetCellValue(int column, int row, CellValue* out) override;
  void SetCellValue(int column, int row, const CellValue& value) override;
  int GetDataRowCount(int column, int firstRow) override;
  void SetKeepWorkbook(bool keep) override { keepWorkbook_ = keep; }
  void GetDefinedNameCell(const wchar_t* name, int* row, int* column) override;
  void AddSheet() override;
  int AddChart() override;
  bool FindChart(const wchar_t* name, int* index) override;
  bool HasSheet(const wchar_t* name) override;
  bool AddSeries(int chart) override;
  void SetSheetName(const wchar_t* name) override;
  void SetSheetTag(int tag) override;
  void SetCurrentCell(int row, int column) override;
  void SetSeriesRange(bool xValues) override;
  void SetSeriesColor(int color) override;
  void SetSeriesName(const wchar_t* name) override;
  void SetSeriesMarkerStyle(int style) override;
  void SetChartName(int chart, const wchar_t* name) override;
  void SetChartTitle(int chart, const wchar_t* title) override;
  void SetChartType(int chart, int type) override;
  void SetAxisTitle(int chart, bool xAxis, const wchar_t* title) override;
  void SetAxisMajorUnit(int chart, bool xAxis, double unit) override;
  void SetAxisMajorGridlines(int chart, bool xAxis, bool on) override;
  void SetAxisMinorGridlines(int chart, bool xAxis, bool on) override;
  void SetAxisMinimum(int chart, bool xAxis, double value) override;
  void SetAxisMaximum(int chart, bool xAxis, double value) override;
  void DeleteChartXAxis(int chart) override;
  void GetFileName(std::wstring& out) override { out = fileName_; }
  void HideChartLegend(int chart) override;
  void SetSeriesChartType(int type) override;
  void SetCurrentRange(SExcelCellPos first, SExcelCellPos last) override;
  void SetFillColor(int row, int column, int color, bool atCell) override;
  void Reserved() override {}
  void SetBorder(int lineStyle) override;
  void MergeCells() override;
  void GetUsedRange(int* firstColumn, int* lastColumn, int* firstRow, int* lastRow) override;
  void SetFontColor(int row, int column, int color, bool atCell) override;
  void SetFontBold(int row, int column, bool bold, bool atCell) override;
  void SetFontSize(int row, int column, int size, bool atCell) override;
  void SetFontUnderline(int row, int column, int kind, bool atCell) override;
  void SetPointFilled(int point, bool filled) override;
  void SetPointFillColor(int point, const int& color) override;
  void SetPointLineColor(int point, const int& color) override;
  void SetPointMarkerSize(int point, int size) override;
  void SetPointMarkerStyle(int point, int style) override;
  void SetChartOverlap(int chart, int overlap) override;
  void SetChartGapWidth(int chart, int gapWidth) override;
  long AutoFitColumns(int firstColumn, int lastColumn, int firstRow, int lastRow) override;
  void SetIndent(int level) override;
  void SetActiveSheet(const wchar_t* name) override { activeSheet_ = name ? name : L""; }
  void AddDefinedName(const wchar_t* name, const wchar_t* value) override;
  void EmbedChart(int chart, SExcelCellPos from, SExcelCellPos to) override;
  std::wstring LastError() const override { return lastError_; }
  void SetAlignment(int horizontal, int vertical) override;
  void SetWrapText(bool wrap) override;
  void SetColumnWidth(int column, double width) override;

  /// The package of the last save, for a writer that embeds it (the report's chart data).
  bool BuildPackage(CPackage& package, const std::filesystem::path& output, IExportProgress* progress = nullptr);
  const std::vector<SExcelSheet>& Sheets() const { return sheets_; }
  /// The data workbook of a report chart: the built-in one with its sheet "Plot data" holding
  /// the axis titles and the chart's points, as zip bytes with the parts stored.
  static bool BuildChartDataWorkbook(const SExcelChart& chart, std::string& bytes, std::wstring& why);
  /// The line-style words of the styles part; empty for a style the format has no word for.
  static std::string LineStyleWord(int lineStyle);

 private:
  void ClearWorkbook();
  SExcelSheet* Current();
  SExcelChart* Chart(int chart);
  SExcelSeries* CurrentSeries();
  SCellFormat& FormatFor(int row, int column, bool atCell);
  std::string WorksheetXml(const SExcelSheet& sheet, const SSheetStyles& styles, const std::string& drawingId,
                           IExportProgress* progress);
  int StringIndex(const std::wstring& text);
  bool Fail(std::wstring why);

  std::shared_ptr<CPackageManager> package_;
  std::unique_ptr<CPackage> template_;
  std::wstring lastError_;
  std::vector<std::wstring> sharedStrings_;
  std::unordered_map<std::wstring, int> stringIndex_;
  int stringBase_ = 0;
  bool keepWorkbook_ = false;
  bool macroEnabled_ = true;
  std::wstring activeSheet_;
  std::wstring fileName_;
  std::filesystem::path outputPath_;
  std::vector<SExcelSheet> sheets_;
  std::vector<SExcelChart> charts_;
  std::vector<std::vector<SCellFormat>> formats_;  // per sheet
  int currentSheet_ = -1;
  int seriesChart_ = -1, seriesIndex_ = -1;
  std::vector<std::pair<std::wstring, std::wstring>> definedNames_;
  // The style selection.
  SExcelCellPos selFirst_, selLast_;
  int openFormat_ = -1;
};

}  // namespace tabulon
