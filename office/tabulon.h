// Tabulon: the office writers. The product obtains a spreadsheet writer or a report writer
// from the two factories and drives it call by call; nothing else is exported.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_unknown.h"

#define TABULON_API __attribute__((visibility("default")))

/// A cell: column and row from 1; -1 in both means no cell.
struct SExcelCellPos {
  std::int32_t column = -1;
  std::int32_t row = -1;
};

/// A cell value: empty, text, whole number or number.
using CellValue = std::variant<std::monostate, std::wstring, std::int32_t, double>;

/// Progress of a save, fractions from 0 to 1.
class IExportProgress {
 public:
  virtual ~IExportProgress() = default;
  virtual void SetProgress(double fraction) = 0;
};

/// Chart types (the automation numbering the product uses).
namespace chart_type {
inline constexpr int kClusteredColumns = 51;
inline constexpr int kStackedColumns = 52;
inline constexpr int kScatterSmooth = 72;
inline constexpr int kScatterLines = 74;
inline constexpr int kScatterLinesNoMarkers = 75;
inline constexpr int kScatterMarkers = -4169;
}  // namespace chart_type

/// The spreadsheet writer. Cell-value operations take (column, row), style operations
/// (row, column), both from 1.
class IZNQExcelOfficeManager : public IZNQUnknown {
 public:
  /// Starts a workbook from a template (null: the built-in one); always true. Without an output
  /// path the file is the first free DocumentN.xlsm of the temporary folder (GetFileName). A
  /// template that cannot be read or is no workbook is told by LastError, and the save fails.
  virtual bool CreateWorkbook(const wchar_t* templatePath, const wchar_t* outputPath) = 0;
  /// Writes the package (null path: the output path given to CreateWorkbook, else the generated
  /// file name). False, with LastError, when a sheet name is unusable or the file cannot be written.
  virtual bool SaveWorkbook(void* unused, const wchar_t* path, bool skipContentTypesRewrite,
                            IExportProgress* progress) = 0;
  virtual long GetCellValue(int column, int row, CellValue* out) = 0;
  /// Rows and columns outside the format's limits are refused (logged, nothing stored).
  virtual void SetCellValue(int column, int row, const CellValue& value) = 0;
  virtual int GetDataRowCount(int column, int firstRow) = 0;
  virtual void SetKeepWorkbook(bool keep) = 0;
  virtual void GetDefinedNameCell(const wchar_t* name, int* row, int* column) = 0;
  virtual void AddSheet() = 0;
  virtual int AddChart() = 0;
  virtual bool FindChart(const wchar_t* name, int* index) = 0;
  virtual bool HasSheet(const wchar_t* name) = 0;
  virtual bool AddSeries(int chart) = 0;
  virtual void SetSheetName(const wchar_t* name) = 0;
  virtual void SetSheetTag(int tag) = 0;
  virtual void SetCurrentCell(int row, int column) = 0;
  virtual void SetSeriesRange(bool xValues) = 0;
  virtual void SetSeriesColor(int color) = 0;
  virtual void SetSeriesName(const wchar_t* name) = 0;
  virtual void SetSeriesMarkerStyle(int style) = 0;
  virtual void SetChartName(int chart, const wchar_t* name) = 0;
  virtual void SetChartTitle(int chart, const wchar_t* title) = 0;
  virtual void SetChartType(int chart, int type) = 0;
  virtual void SetAxisTitle(int chart, bool xAxis, const wchar_t* title) = 0;
  virtual void SetAxisMajorUnit(int chart, bool xAxis, double unit) = 0;
  virtual void SetAxisMajorGridlines(int chart, bool xAxis, bool on) = 0;
  virtual void SetAxisMinorGridlines(int chart, bool xAxis, bool on) = 0;
  virtual void SetAxisMinimum(int chart, bool xAxis, double value) = 0;
  virtual void SetAxisMaximum(int chart, bool xAxis, double value) = 0;
  virtual void DeleteChartXAxis(int chart) = 0;
  virtual void GetFileName(std::wstring& out) = 0;
  virtual void HideChartLegend(int chart) = 0;
  virtual void SetSeriesChartType(int type) = 0;
  virtual void SetCurrentRange(SExcelCellPos first, SExcelCellPos last) = 0;
  virtual void SetFillColor(int row, int column, int color, bool atCell) = 0;
  virtual void Reserved() = 0;
  virtual void SetBorder(int lineStyle) = 0;
  virtual void MergeCells() = 0;
  virtual void GetUsedRange(int* firstColumn, int* lastColumn, int* firstRow, int* lastRow) = 0;
  virtual void SetFontColor(int row, int column, int color, bool atCell) = 0;
  virtual void SetFontBold(int row, int column, bool bold, bool atCell) = 0;
  virtual void SetFontSize(int row, int column, int size, bool atCell) = 0;
  virtual void SetFontUnderline(int row, int column, int kind, bool atCell) = 0;
  virtual void SetPointFilled(int point, bool filled) = 0;
  virtual void SetPointFillColor(int point, const int& color) = 0;
  virtual void SetPointLineColor(int point, const int& color) = 0;
  virtual void SetPointMarkerSize(int point, int size) = 0;
  virtual void SetPointMarkerStyle(int point, int style) = 0;
  virtual void SetChartOverlap(int chart, int overlap) = 0;
  virtual void SetChartGapWidth(int chart, int gapWidth) = 0;
  virtual long AutoFitColumns(int firstColumn, int lastColumn, int firstRow, int lastRow) = 0;
  virtual void SetIndent(int level) = 0;
  virtual void SetActiveSheet(const wchar_t* name) = 0;
  virtual void AddDefinedName(const wchar_t* name, const wchar_t* value) = 0;
  /// Places a chart on its data sheet between two cells (a drawing of that sheet) instead of
  /// on a chart sheet of its own.
  virtual void EmbedChart(int chart, SExcelCellPos from, SExcelCellPos to) = 0;
  /// Why the last failing operation failed.
  virtual std::wstring LastError() const = 0;
  /// Alignment of the current style selection, in the automation numbering: horizontal -4131
  /// left, -4108 centre, -4152 right; vertical -4160 top, -4108 centre, -4107 bottom; any other
  /// value leaves that direction as it is.
  virtual void SetAlignment(int horizontal, int vertical) = 0;
  /// Text of the current style selection wrapped within its cells, or not.
  virtual void SetWrapText(bool wrap) = 0;
  /// The width of a whole column of the current sheet, in characters; the width set last wins
  /// over an earlier one and over AutoFitColumns.
  virtual void SetColumnWidth(int column, double width) = 0;
  /// Weight of the current style selection's border line, in the automation numbering: 1
  /// hairline, 2 thin, -4138 medium, 4 thick; a selection without a border gets a continuous one.
  virtual void SetBorderWeight(int weight) = 0;
};

/// Report styles: 1 to 5 paragraph styles, 6 the hyperlink character style.
namespace report_style {
inline constexpr int kTitle = 1, kHeading1 = 2, kHeading2 = 3, kHeading3 = 4, kCaption = 5, kHyperlink = 6;
}

/// The report writer.
class IZNQOfficeManager : public IZNQUnknown {
 public:
  /// Writes the appendix and the package (empty path: the output path given to Open).
  virtual bool Save(void* unused, const wchar_t* path) = 0;
  virtual void AddText(const wchar_t* text, bool toAppendix) = 0;
  virtual bool NewParagraph() = 0;
  virtual void AddStyledParagraph(const wchar_t* text, int style) = 0;
  virtual bool BeginTable(int columns) = 0;
  virtual void EndTable() = 0;
  virtual void SetCellLineCount(int lines) = 0;
  virtual void AddHyperlink(const wchar_t* prefix, const wchar_t* linkText) = 0;
  virtual void SetAppendixOnly(bool on) = 0;
  virtual void BeginAppendixEntry(const wchar_t* title, const wchar_t* linkText) = 0;
  virtual void PushHeading(const wchar_t* text, int style) = 0;
  virtual void AddChart(const wchar_t* title, const std::vector<std::wstring>& axisTitles,
                        const std::vector<double>& x, const std::vector<double>& y, int unitRange) = 0;
  virtual void EnableLinks() = 0;
  virtual void DisableLinks() = 0;
  virtual void ClearMarkers() = 0;
  virtual bool FindMarker(const wchar_t* marker, bool now) = 0;
  /// Starts a document from a template (null: the built-in one). False, with LastError, when
  /// the template cannot be read or is no word-processing document or template.
  virtual bool Open(const wchar_t* templatePath, const wchar_t* outputPath) = 0;
  virtual std::wstring LastError() const = 0;
};

TABULON_API boost::shared_ptr<IZNQExcelOfficeManager> CreateZNQExcelOfficeManager();
TABULON_API boost::shared_ptr<IZNQOfficeManager> CreateZNQOfficeManager();
