// Chart records shared by the workbook model and the chart writer, and the writer of a chart
// part from one record.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "office/tabulon.h"

namespace tabulon {

struct SPointFormat {
  bool filled = false;
  int fillColor = 0;
  int lineColor = 0;
  int markerSize = 0;
  int markerStyle = 0;
};

struct SExcelAxis {
  std::wstring title;
  double majorUnit = 0;
  bool majorGridlines = true;
  bool minorGridlines = false;
  bool hasMinimum = false, hasMaximum = false;
  double minimum = 0, maximum = 0;
  bool deleted = false;
};

struct SExcelSeries {
  std::wstring name;
  SExcelCellPos xFirst, xLast, valuesFirst, valuesLast;
  int color = 0xFF0000;
  int markerStyle = -1;
  int chartType = chart_type::kScatterSmooth;
  std::map<int, SPointFormat> points;
};

struct SExcelChart {
  std::wstring name;
  std::wstring title;
  int chartType = chart_type::kScatterSmooth;
  SExcelAxis xAxis, yAxis;
  std::vector<SExcelSeries> series;
  bool noLegend = false;
  int overlap = -1;
  int gapWidth = -1;
  int tabPosition = 0;
  int dataSheet = -1;
  bool embedded = false;
  SExcelCellPos from, to;
  bool unitRangeY = false;
  // A report chart: its title, shown above it, and its points.
  std::wstring reportTitle;
  std::vector<double> xData, yData;
};

/// True for the chart types the writer knows.
bool KnownChartType(int type);
/// True for the scatter kinds.
bool ScatterType(int type);

/// The chart part of a chart sheet (or of a chart placed on a sheet) of a workbook: its
/// series refer to cells of the sheet `dataSheetName`; the X axis gets the id `nextAxisId`,
/// the Y axis the next one.
std::string WriteWorkbookChart(const SExcelChart& chart, const std::wstring& dataSheetName, int nextAxisId);
/// The chart part of a report chart: one series over the "Plot data" sheet of its data
/// workbook, with its values cached; `dataRelId` is the relationship to that workbook.
std::string WriteReportChart(const SExcelChart& chart, int nextAxisId, const std::string& dataRelId);

/// "'Sheet'!$A$2:$A$11", or "'Sheet'!$B$3" when the last cell is not set; apostrophes of the
/// name doubled.
std::wstring BuildRangeFormula(const std::wstring& sheet, SExcelCellPos first, SExcelCellPos last);

}  // namespace tabulon
