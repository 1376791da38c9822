// The chart writer. Elements go in the order the chart schema fixes; values the schema does
// not allow (marker sizes, gap widths, overlaps, axis bounds and units that are not finite
// numbers) are left out or brought into range rather than written.
#include "office/chart_xml.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <sstream>

#include <pugixml.hpp>

#include "office/package_manager.h"
#include "office/xml_text.h"

namespace tabulon {

namespace {

// Appends at the end of the parent, so the order of the calls is the order in the file, and the
// schema depends on it.
pugi::xml_node Val(pugi::xml_node parent, const char* name, const std::string& value) {
  auto node = parent.append_child(name);
  node.append_attribute("val") = value.c_str();
  return node;
}
pugi::xml_node Val(pugi::xml_node parent, const char* name, long value) {
  return Val(parent, name, std::to_string(value));
}

std::string Rgb(int colour) {
  char text[8];
  // The lowest byte is red: 0x00FF80 becomes "80ff00".
  std::snprintf(text, sizeof text, "%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  return text;
}

void SolidFill(pugi::xml_node parent, int colour) {
  if (parent) Val(parent.append_child("a:solidFill"), "a:srgbClr", Rgb(colour));
}

// The paragraph of a rich-text title: empty default run properties, one run in English.
void TitleParagraph(pugi::xml_node rich, const std::wstring& text) {
  // The caller must have added a:bodyPr already, since the schema puts it before the list style.
  rich.append_child("a:lstStyle");
  auto p = rich.append_child("a:p");
  p.append_child("a:pPr").append_child("a:defRPr");
  auto run = p.append_child("a:r");
  run.append_child("a:rPr").append_attribute("lang") = "en-US";
  run.append_child("a:t").text() = EncodeUtf8(DocumentText(text)).c_str();
}

void ChartTitle(pugi::xml_node chart, const std::wstring& text) {
  auto title = chart.append_child("c:title");
  auto rich = title.append_child("c:tx").append_child("c:rich");
  title.append_child("c:layout");
  Val(title, "c:overlay", 0);
  rich.append_child("a:bodyPr");
  TitleParagraph(rich, text);
  // Goes on the chart, not on the title, and has its place between the title and the plot area;
  // call this before the plot area is added.
  Val(chart, "c:autoTitleDeleted", 0);
}

void AxisTitle(pugi::xml_node axis, const std::wstring& text, bool withLayout, bool horizontal) {
  auto title = axis.append_child("c:title");
  auto rich = title.append_child("c:tx").append_child("c:rich");
  auto body = rich.append_child("a:bodyPr");
  // Without these two attributes the direction of the title is left to the application.
  if (horizontal) {
    body.append_attribute("rot") = 0;
    body.append_attribute("vert") = "horz";
  }
  TitleParagraph(rich, text);
  if (withLayout) {
    title.append_child("c:layout");
    Val(title, "c:overlay", 0);
  }
}

constexpr int kAutomaticMarker = -4105;

// The symbol of a point's marker-style number; empty for a number the table does not know.
std::string Symbol(int style) {
  // Numbers outside the table give an empty text, on which DataPoint leaves the symbol element
  // out.
  switch (style) {
    case 1: return "square";
    case 2: return "diamond";
    case 3: return "triangle";
    case 5: return "star";
    case 8: return "circle";
    case 9: return "plus";
    case -4168: return "x";
    case -4147: return "picture";
    case -4142: return "none";
    case -4118: return "dot";
    case -4115: return "dash";
    case kAutomaticMarker: return "auto";  // the format's word for the automatic marker
    default: return {};
  }
}

bool Column(int type) { return type == chart_type::kClusteredColumns || type == chart_type::kStackedColumns; }
bool ScatterGroup(int type) {
  return type == chart_type::kScatterSmooth || type == chart_type::kScatterLines || type == chart_type::kScatterMarkers;
}

// The line and fill of a series or of its marker, in the series colour.
void SeriesShape(pugi::xml_node parent, bool withFill, const SExcelSeries& s, int type) {
  // The line is built aside and copied in at the end, because the fill has to precede it in
  // c:spPr.
  pugi::xml_document scratch;
  auto ln = scratch.append_child("a:ln");
  // Markers only: the line joining the points is switched off.
  if (type == chart_type::kScatterMarkers) {
    ln.append_child("a:noFill");
  } else {
    SolidFill(ln, s.color);
    Val(ln, "a:prstDash", "solid");
  }
  // Nothing has been attached to the parent yet, so a stacked column series gets no shape
  // properties and its look is left to the application.
  if (type == chart_type::kStackedColumns) return;
  auto sp = parent.append_child("c:spPr");
  if (withFill) SolidFill(sp, s.color);
  sp.append_copy(ln);
}

void DataPoint(pugi::xml_node ser, int point, const SPointFormat& format) {
  auto dpt = ser.append_child("c:dPt");
  Val(dpt, "c:idx", point);
  auto marker = dpt.append_child("c:marker");
  if (const std::string symbol = Symbol(format.markerStyle); !symbol.empty()) Val(marker, "c:symbol", symbol);
  // Sizes are brought into 2 to 72, so 1 becomes 2 and 100 becomes 72. Zero or less counts as
  // unset and writes no size.
  if (format.markerSize > 0) Val(marker, "c:size", std::clamp(format.markerSize, 2, 72));
  auto sp = marker.append_child("c:spPr");
  // Its fill colour, then, when it is not filled, the no-fill that hides it.
  SolidFill(sp, format.fillColor);
  if (!format.filled) sp.append_child("a:noFill");
  auto ln = sp.append_child("a:ln");
  SolidFill(ln, format.lineColor);
  Val(ln, "a:prstDash", "solid");
  Val(dpt, "c:bubble3D", 0);
}

// One series of a workbook chart; `type` is its kind within the group.
pugi::xml_node WriteSeries(pugi::xml_node group, int index, const SExcelSeries* s, int type) {
  // A null s stands for the report chart's single series: index 0, no name, no shape, no points.
  // The element is returned because the data references belong after the marker and points written
  // here.
  auto ser = group.append_child("c:ser");
  Val(ser, "c:idx", s ? index : 0);
  Val(ser, "c:order", s ? index : 0);
  if (s && !s->name.empty()) ser.append_child("c:tx").append_child("c:v").text() = CellText(s->name).c_str();
  // Column series end here: markers and marker points belong to scatter series.
  if (s && Column(type)) {
    SeriesShape(ser, true, *s, type);
    Val(ser, "c:invertIfNegative", 0);
    return ser;
  }
  if (s) SeriesShape(ser, false, *s, type);
  auto marker = ser.append_child("c:marker");
  const char* symbol = !s ? "diamond"
                       : type == chart_type::kScatterLinesNoMarkers ? "none"
                       : s->markerStyle == kAutomaticMarker         ? "diamond"
                                                                    : "circle";
  Val(marker, "c:symbol", symbol);
  if (s && type != chart_type::kScatterLinesNoMarkers) {
    // The automatic style is a diamond of size 7; another style gives a circle of size 3, whatever
    // its number. A single point can still differ through its own entry below.
    Val(marker, "c:size", s->markerStyle == kAutomaticMarker ? 7 : 3);
    if (type != chart_type::kScatterMarkers) SeriesShape(marker, true, *s, type);
  }
  if (s && type != chart_type::kScatterLinesNoMarkers)
    for (const auto& [point, format] : s->points)
      if (point >= 0) DataPoint(ser, point, format);
  return ser;
}

pugi::xml_node NumberReference(pugi::xml_node ser, const std::wstring& formula, const char* name) {
  auto ref = ser.append_child(name).append_child("c:numRef");
  ref.append_child("c:f").text() = EncodeUtf8(formula).c_str();
  // Returned so that the report chart can put its cached values after the formula.
  return ref;
}

void FinishGroup(pugi::xml_node group, bool column, int overlap, int gapWidth, int nextAxisId) {
  // The labels are written with their flags off, and before the gap width, overlap and axis ids,
  // as the schema orders them.
  auto labels = group.append_child("c:dLbls");
  for (const char* flag : {"c:showLegendKey", "c:showVal", "c:showCatName", "c:showSerName", "c:showPercent",
                           "c:showBubbleSize"})
    Val(labels, flag, 0);
  if (column) {
    // A negative width or overlap is one never set: the element is left out; others are
    // brought into the format's range.
    if (gapWidth >= 0) Val(group, "c:gapWidth", std::min(gapWidth, 500));
    if (overlap >= 0) Val(group, "c:overlap", std::min(overlap, 100));
  }
  // The X axis has the first id and the Y axis the next. WriteAxis uses the same pair; if they
  // differed, the group would refer to axes that do not exist. Each chart thus uses up two ids.
  Val(group, "c:axId", nextAxisId);
  Val(group, "c:axId", nextAxisId + 1);
}

// Writes one axis of either chart; `workbook` is false for the report chart, which ignores
// deletion, limits and units and brings its own text properties. Both axes must be written with
// the same nextAxisId.
void WriteAxis(pugi::xml_node plot, bool xAxis, const SExcelChart& chart, bool workbook, int nextAxisId) {
  const SExcelAxis& a = xAxis ? chart.xAxis : chart.yAxis;
  const bool deleted = workbook && a.deleted;
  const char* kind = "c:valAx";
  // Shown clustered columns keep a value axis; with stacked columns the X axis is a category axis,
  // deleted or not.
  if (chart.chartType == chart_type::kClusteredColumns && deleted) kind = "c:catAx";
  if (chart.chartType == chart_type::kStackedColumns && xAxis) kind = "c:catAx";
  const bool category = std::string(kind) == "c:catAx";
  auto ax = plot.append_child(kind);
  Val(ax, "c:axId", xAxis ? nextAxisId : nextAxisId + 1);
  auto scaling = ax.append_child("c:scaling");
  Val(scaling, "c:orientation", "minMax");
  // Equal limits mean that none were set, and the application scales the axis itself. A limit that
  // is not finite drops both.
  if (workbook && a.minimum != a.maximum && std::isfinite(a.minimum) && std::isfinite(a.maximum)) {
    Val(scaling, "c:max", NumberText(a.maximum));
    Val(scaling, "c:min", NumberText(a.minimum));
  }
  if (chart.unitRangeY && !xAxis) {
    Val(scaling, "c:max", 1);
    Val(scaling, "c:min", 0);
  }
  if (workbook) Val(ax, "c:delete", deleted ? 1 : 0);
  Val(ax, "c:axPos", xAxis ? "b" : "l");
  // The report chart's X axis gets no gridlines, whatever the axis asks for.
  if (!xAxis || workbook) {
    if (a.majorGridlines) ax.append_child("c:majorGridlines");
    if (a.minorGridlines) ax.append_child("c:minorGridlines");
  }
  // A deleted axis is still written, since the group names its id, but without title, number
  // format and tick marks.
  if (!deleted) {
    AxisTitle(ax, a.title, workbook, chart.unitRangeY);
    auto format = ax.append_child("c:numFmt");
    format.append_attribute("formatCode") = "General";
    format.append_attribute("sourceLinked") = 1;
    Val(ax, "c:majorTickMark", "out");
    Val(ax, "c:minorTickMark", "none");
  }
  Val(ax, "c:tickLblPos", chart.unitRangeY && !xAxis ? "none" : "nextTo");
  if (!workbook) {
    auto txPr = ax.append_child("c:txPr");
    auto body = txPr.append_child("a:bodyPr");
    if (xAxis) {
      body.append_attribute("rot") = 0;
      body.append_attribute("vert") = "horz";
    }
    txPr.append_child("a:lstStyle");
    auto p = txPr.append_child("a:p");
    p.append_child("a:pPr").append_child("a:defRPr");
    p.append_child("a:endParaRPr").append_attribute("lang") = "en-US";
  }
  // Each axis names the other: with nextAxisId 100, the X axis is 100 and crosses 101, and the Y
  // axis is 101 and crosses 100.
  Val(ax, "c:crossAx", xAxis ? nextAxisId + 1 : nextAxisId);
  Val(ax, "c:crosses", "autoZero");
  // A deleted axis, and a category axis that is shown, carry the category-axis elements; a value
  // axis that is shown its crossing.
  if (deleted || category) {
    Val(ax, "c:auto", 1);
    Val(ax, "c:lblAlgn", "ctr");
    Val(ax, "c:lblOffset", 100);
    Val(ax, "c:noMultiLvlLbl", 0);
  } else {
    // The workbook chart's Y axis crosses between the categories, while the other value axes cross
    // at the points themselves.
    Val(ax, "c:crossBetween", workbook && !xAxis ? "between" : "midCat");
  }
  // A category axis has no major unit in the schema. Zero, negative and not-a-number values fail
  // the comparison, infinity fails the second test, and the step is then automatic.
  if (workbook && !category && a.majorUnit > 0 && std::isfinite(a.majorUnit))
    Val(ax, "c:majorUnit", NumberText(a.majorUnit));
}

// Row -1 marks a position that was not given; the column is not looked at.
bool Set(SExcelCellPos p) { return p.row != -1; }

std::string Serialise(const pugi::xml_document& doc, bool byteOrderMark) {
  std::ostringstream out;
  if (byteOrderMark) out << "\xEF\xBB\xBF";
  // The library adds no declaration of its own; one kept from the template is written as part of
  // the document. Raw format adds no line breaks or indents, and a byte order mark appears only if
  // written above.
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

// The template's chart space with its own children, the chart appended after them.
bool LoadTemplate(int number, pugi::xml_document& doc) {
  const std::string& text = CPackageManager::TemplateText(number);
  // Keeps the XML declaration as a node of the document, which Serialise relies on for its output.
  return doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_declaration) &&
         doc.child("c:chartSpace");
}

}  // namespace

bool KnownChartType(int type) {
  switch (type) {
    case chart_type::kClusteredColumns:
    case chart_type::kStackedColumns:
    case chart_type::kScatterSmooth:
    case chart_type::kScatterLines:
    case chart_type::kScatterLinesNoMarkers:
    case chart_type::kScatterMarkers:
      return true;
    default:
      return false;
  }
}

bool ScatterType(int type) { return ScatterGroup(type); }

std::wstring BuildRangeFormula(const std::wstring& sheet, SExcelCellPos first, SExcelCellPos last) {
  std::wstring name;
  // An apostrophe in a sheet name is doubled, because the name stands between apostrophes: It's
  // becomes 'It''s'.
  for (const wchar_t c : sheet) name += c == L'\'' ? std::wstring(L"''") : std::wstring(1, c);
  auto address = [](SExcelCellPos p) {
    return p.column < 1 || p.row < 1 ? std::wstring() : DecodeUtf8(CellReference(p.row, p.column, true));
  };
  const std::wstring a = first.column == -1 || first.row == -1 ? std::wstring() : address(first);
  const std::wstring b = last.column == -1 || last.row == -1 ? std::wstring() : address(last);
  // Without a usable last cell, the formula names the first cell alone.
  if (!a.empty() && !b.empty()) return L"'" + name + L"'!" + a + L":" + b;
  return L"'" + name + L"'!" + a;
}

// Builds the chart in schema order: title, plot area with group and axes, legend, then the display
// settings. The series carry references only, with no cached values, so the numbers come from the
// data sheet when the chart is opened.
std::string WriteWorkbookChart(const SExcelChart& chart, const std::wstring& dataSheetName, int nextAxisId) {
  pugi::xml_document doc;
  LoadTemplate(kMainChart, doc);
  auto space = doc.child("c:chartSpace");
  auto c = space.append_child("c:chart");
  if (!chart.title.empty()) ChartTitle(c, chart.title);
  auto plot = c.append_child("c:plotArea");
  plot.append_child("c:layout");
  const bool scatter = ScatterGroup(chart.chartType);
  pugi::xml_node group;
  if (scatter) {
    group = plot.append_child("c:scatterChart");
    // The plain lines type is the only one of the group that is not given the smooth style.
    const bool smooth = chart.chartType != chart_type::kScatterLines;
    Val(group, "c:scatterStyle", smooth ? "smoothMarker" : "lineMarker");
    if (smooth) Val(group, "c:varyColors", 0);
  } else {
    group = plot.append_child("c:barChart");
    Val(group, "c:barDir", "col");
    Val(group, "c:grouping", chart.chartType == chart_type::kClusteredColumns ? "clustered" : "stacked");
    Val(group, "c:varyColors", 0);
  }
  int index = 0;
  for (const auto& s : chart.series) {
    // Each series is written by its own kind, in the group of its chart's kind.
    auto ser = WriteSeries(group, index++, &s, s.chartType);
    // A series without an X range gets no X element, and the application numbers the points
    // itself.
    if (Set(s.xLast)) {
      const std::wstring formula = BuildRangeFormula(dataSheetName, s.xFirst, s.xLast);
      if (scatter) {
        NumberReference(ser, formula, "c:xVal");
      } else {
        // The X range of a column series names its categories, which may be texts.
        ser.append_child("c:cat").append_child("c:strRef").append_child("c:f").text() = EncodeUtf8(formula).c_str();
      }
    }
    if (Set(s.valuesLast)) {
      const SExcelCellPos last = chart.xAxis.deleted && s.chartType != chart_type::kScatterLines ? SExcelCellPos{} : s.valuesLast;
      NumberReference(ser, BuildRangeFormula(dataSheetName, s.valuesFirst, last), scatter ? "c:yVal" : "c:val");
    }
    // Keeps the lines straight even in a group of style smoothMarker. It must follow the Y values.
    if (scatter) Val(ser, "c:smooth", 0);
  }
  FinishGroup(group, !scatter, chart.overlap, chart.gapWidth, nextAxisId);
  WriteAxis(plot, true, chart, true, nextAxisId);
  WriteAxis(plot, false, chart, true, nextAxisId);
  plot.append_child("c:spPr").append_child("a:noFill");
  if (!chart.noLegend) {
    auto legend = c.append_child("c:legend");
    Val(legend, "c:legendPos", "r");
    legend.append_child("c:layout");
    Val(legend, "c:overlay", 0);
  }
  Val(c, "c:plotVisOnly", 1);
  Val(c, "c:dispBlanksAs", "gap");
  Val(c, "c:showDLblsOverMax", 0);
  return Serialise(doc, false);
}

// Builds the report's chart: one scatter series whose values are cached in the chart itself, with
// a link to the workbook behind them. The caller must give dataRelId the id of a relationship of
// this chart's part.
std::string WriteReportChart(const SExcelChart& chart, int nextAxisId, const std::string& dataRelId) {
  pugi::xml_document doc;
  LoadTemplate(kReportChart, doc);
  auto space = doc.child("c:chartSpace");
  auto c = space.append_child("c:chart");
  auto plot = c.append_child("c:plotArea");
  plot.append_child("c:layout");
  auto group = plot.append_child("c:scatterChart");
  Val(group, "c:scatterStyle", "lineMarker");
  auto ser = WriteSeries(group, 0, nullptr, chart.chartType);
  // X before Y, the order the schema asks for.
  for (const bool x : {true, false}) {
    const std::vector<double>& values = x ? chart.xData : chart.yData;
    const int n = static_cast<int>(values.size());
    // The second number of each position runs from 2 to n + 1, so the range spans n cells: three
    // values give 2 to 4.
    auto ref = NumberReference(ser, BuildRangeFormula(L"Plot data", {x ? 1 : 2, 2}, {x ? 1 : 2, n + 1}),
                               x ? "c:xVal" : "c:yVal");
    auto cache = ref.append_child("c:numCache");
    cache.append_child("c:formatCode").text() = "General";
    // Counts the left-out points too, as the idx below keeps their places: 1, NaN, 3 gives a count
    // of 3 and points 0 and 2.
    Val(cache, "c:ptCount", n);
    for (int i = 0; i < n; ++i) {
      // A value that is not a number leaves its point out: the format has no text for it.
      if (!std::isfinite(values[i])) continue;
      auto pt = cache.append_child("c:pt");
      pt.append_attribute("idx") = i;
      pt.append_child("c:v").text() = ExponentText(values[i], 6).c_str();
    }
  }
  // The same id pair as in FinishGroup, which is not called here, so this group has no label
  // element.
  Val(group, "c:axId", nextAxisId);
  Val(group, "c:axId", nextAxisId + 1);
  WriteAxis(plot, true, chart, false, nextAxisId);
  WriteAxis(plot, false, chart, false, nextAxisId);
  auto sp = plot.append_child("c:spPr");
  sp.append_child("a:noFill");
  auto ln = sp.append_child("a:ln");
  ln.append_attribute("w") = 10154;
  ln.append_child("a:noFill");
  Val(c, "c:plotVisOnly", 1);
  Val(c, "c:dispBlanksAs", "gap");
  // Belongs to the chart space, after the chart element, not inside it.
  space.append_child("c:externalData").append_attribute("r:id") = dataRelId.c_str();
  return Serialise(doc, true);
}

}  // namespace tabulon
