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

/// What the writer needs of the data sheet: its name and its values.
struct ChartSource {
  std::wstring sheetName;
  std::function<CellValue(int row, int column)> value;
};

/// The chart part of one chart; axis ids are 2n+1 and 2n+2 for the chart numbered n.
std::string WriteChartXml(const SExcelChart& chart, const ChartSource& source, int number,
                          const std::string& externalDataId = {});

/// "'My sheet'!$A$1:$A$5": quoted when the name needs it, apostrophes doubled.
std::wstring RangeReference(const std::wstring& sheet, SExcelCellPos first, SExcelCellPos last);

}  // namespace tabulon
