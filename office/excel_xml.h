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

/// A font record, made for one cell; equal fonts are merged at save.
struct SExcelFont {
  bool bold = false;
  int color = 0;  // 0: the theme's text colour
  int size = 0;   // written only above 0
  int underline = -4142;
  int row = 0, column = 0, sheet = 0;
};

/// A border: a line style on the sides of a mask (1 left, 2 right, 4 top, 8 bottom, 16 diagonal).
struct SExcelBorder {
  int lineStyle = 1;
  int sides = 15;
  int weight = 2;  // thin, as a line style alone draws it
};

/// One formatting record: a cell or a range and the indices of what the style operations set on
/// it (-1: none). Alignment and wrapping are kept beside the four indices of the record's key.
struct SExcelCellFormat {
  int font = -1, fill = -1, border = -1, indent = -1;
  int horizontal = 0, vertical = 0;  // 0: not set
  int wrap = -1;                     // -1: not set
  int xf = -1;
  SExcelCellPos first{0, 0}, last{0, 0};
  bool isRange = false;
  bool merged = false;
  std::vector<int> members;
  int parent = -1;
  int sheet = 0;
};

/// One distinct combination of a record's font, fill, border and indent (and alignment).
struct SExcelXf {
  int font = -1, fill = -1, border = -1, indent = -1;
  int horizontal = 0, vertical = 0, wrap = -1;
  auto Key() const { return std::tie(font, fill, border, indent, horizontal, vertical, wrap); }
  bool operator==(const SExcelXf& o) const { return Key() == o.Key(); }
};

/// The style index of each styled cell of a sheet, and the cells of merged ranges that show no
/// value (every cell but the top-left one).
struct SSheetStyles {
  std::map<std::pair<int, int>, int> xf;  // (row, column) -> "s"
  std::set<std::pair<int, int>> hidden;
};

/// The style lists of a workbook (fonts, fill colours, borders, cell formats and xfs) and the
/// look-ups the save makes in them.
struct SStyleLists {
  std::vector<SExcelFont> fonts;
  std::vector<int> fills;
  std::vector<SExcelBorder> borders;
  std::vector<SExcelCellFormat> formats;
  std::vector<SExcelXf> xfs;
  bool merged = false;
  int firstMergeBorder = 0;
  int xfBase = 0;
  int currentSheet = 0;

  void Prepare();
  int CellStyleIndex(int row, int column) const;
  bool MergedCellStyleIndex(int row, int column, int& xf) const;

 private:
  bool Covers(const SExcelCellFormat& f, int row, int column) const;
  bool FindNestedMergedStyle(const SExcelCellFormat& range, int row, int column, int& xf, bool& hidden) const;
  void FindMergedCellXf(const SExcelCellFormat& record, int row, int column, int& xf) const;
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
  void SetBorderWeight(int weight) override;

  /// The package of the last save, for a writer that embeds it (the report's chart data).
  bool BuildPackage(CPackage& package, const std::filesystem::path& output, IExportProgress* progress = nullptr);
  const std::vector<SExcelSheet>& Sheets() const { return sheets_; }
  /// The data workbook of a report chart: the built-in one with its sheet "Plot data" holding
  /// the axis titles and the chart's points, as zip bytes with the parts stored.
  static bool BuildChartDataWorkbook(const SExcelChart& chart, std::string& bytes, std::wstring& why);
  /// The line-style words of the styles part; empty for a style the format has no word for.
  static std::string LineStyleWord(int lineStyle, int weight = 2);

 private:
  void ClearWorkbook();
  SExcelSheet* Current();
  SExcelChart* Chart(int chart);
  SExcelSeries* CurrentSeries();
  SExcelCellFormat& CurrentCellFormat();
  int FindCellFormat(int row, int column);
  SExcelCellFormat& FormatFor(int row, int column, bool atCell);
  void SetFontAttribute(int row, int column, bool atCell, int kind, int value);
  /// Appends the style lists to the styles part and gives each written cell its index; false,
  /// with LastError, when the styles part has no style sheet or no font list.
  bool WriteStyles(CPackage& package, std::vector<SSheetStyles>& cellStyles);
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
  bool packageMacroEnabled_ = true;  // the choice the open package was made with
  std::wstring activeSheet_;
  std::wstring fileName_;
  std::filesystem::path outputPath_;
  std::vector<SExcelSheet> sheets_;
  std::vector<SExcelChart> charts_;
  SStyleLists styles_;
  SExcelCellFormat pending_;  // the selection, until a style operation makes it a record
  int currentSheet_ = -1;
  int seriesChart_ = -1, seriesIndex_ = -1;
  std::vector<std::pair<std::wstring, std::wstring>> definedNames_;
};

}  // namespace tabulon
