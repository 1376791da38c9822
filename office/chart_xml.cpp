// The chart writer. Elements go in the order the chart schema fixes; values the schema does
// not allow (marker sizes, gap widths, overlaps, an axis minimum not below its maximum, a
// unit that is not positive) are left out or brought into range rather than written.
#include "office/chart_xml.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <sstream>

#include <pugixml.hpp>

#include "office/xml_text.h"

namespace tabulon {

namespace {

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
  std::snprintf(text, sizeof text, "%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  return text;
}

void SolidFill(pugi::xml_node parent, int colour) {
  Val(parent.append_child("a:solidFill"), "a:srgbClr", Rgb(colour));
}

void RichTitle(pugi::xml_node parent, const std::wstring& text) {
  auto title = parent.append_child("c:title");
  auto rich = title.append_child("c:tx").append_child("c:rich");
  rich.append_child("a:bodyPr");
  rich.append_child("a:lstStyle");
  auto run = rich.append_child("a:p").append_child("a:r");
  auto t = run.append_child("a:t");
  const std::wstring clean = DocumentText(text);
  if (NeedsPreserve(clean)) t.append_attribute("xml:space") = "preserve";
  t.text() = EncodeUtf8(clean).c_str();
  Val(title, "c:overlay", 0);
}

constexpr int kAutomaticMarker = -4105;

// The symbol of a point's marker-style number; empty for a number the table does not know,
// which leaves the symbol to the reader.
std::string Symbol(int style) {
  switch (style) {
    case 1: return "square";
    case 2: return "diamond";
    case 3: return "triangle";
    case 5: return "star";
    case 8: return "circle";
    case 9:
      return "plus";
    case -4168: return "x";
    case -4147:
      return "picture";
    case -4142:
      return "none";
    case -4118:
      return "dot";
    case -4115:
      return "dash";
    case kAutomaticMarker:
      return "auto";  // the schema's word for it
    default: return {};
  }
}

// A solid outline in one colour.
void SolidLine(pugi::xml_node spPr, int colour) {
  auto ln = spPr.append_child("a:ln");
  SolidFill(ln, colour);
  Val(ln, "a:prstDash", "solid");
}

// The marker of a whole scatter series: a circle (a diamond when automatic) filled and outlined
// in the series colour; none for lines without markers, no colours for markers without lines.
void SeriesMarker(pugi::xml_node ser, const SExcelSeries& s, int type) {
  auto marker = ser.append_child("c:marker");
  if (type == chart_type::kScatterLinesNoMarkers) {
    Val(marker, "c:symbol", "none");
    return;
  }
  const bool automatic = s.markerStyle == kAutomaticMarker;
  Val(marker, "c:symbol", automatic ? "diamond" : "circle");
  Val(marker, "c:size", automatic ? 7 : 3);
  if (type == chart_type::kScatterMarkers) return;
  auto sp = marker.append_child("c:spPr");
  SolidFill(sp, s.color);
  SolidLine(sp, s.color);
}

// One point's own marker: its symbol by the table, its size within the format's range, its
// fill (or none when it is not filled) and its outline.
void PointMarker(pugi::xml_node ser, int point, const SPointFormat& format) {
  auto dpt = ser.append_child("c:dPt");
  Val(dpt, "c:idx", point);
  auto marker = dpt.append_child("c:marker");
  if (const std::string symbol = Symbol(format.markerStyle); !symbol.empty()) Val(marker, "c:symbol", symbol);
  if (format.markerSize > 0) Val(marker, "c:size", std::clamp(format.markerSize, 2, 72));
  auto sp = marker.append_child("c:spPr");
  // One fill only: the schema takes a single fill choice.
  if (format.filled)
    SolidFill(sp, format.fillColor);
  else
    sp.append_child("a:noFill");
  SolidLine(sp, format.lineColor);
  Val(dpt, "c:bubble3D", 0);
}

bool Set(SExcelCellPos p) { return p.row >= 1 && p.column >= 1; }

// The cells of a range in reading order, at most the format's size.
std::vector<std::pair<int, int>> Cells(SExcelCellPos first, SExcelCellPos last) {
  std::vector<std::pair<int, int>> cells;
  if (!Set(first)) return cells;
  if (!Set(last)) last = first;
  const int r0 = std::min(first.row, last.row), r1 = std::max(first.row, last.row);
  const int c0 = std::min(first.column, last.column), c1 = std::max(first.column, last.column);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) cells.emplace_back(r, c);
  return cells;
}

void NumberReference(pugi::xml_node parent, const ChartSource& source, SExcelCellPos first, SExcelCellPos last) {
  auto ref = parent.append_child("c:numRef");
  ref.append_child("c:f").text() = EncodeUtf8(RangeReference(source.sheetName, first, last)).c_str();
  auto cache = ref.append_child("c:numCache");
  cache.append_child("c:formatCode").text() = "General";
  const auto cells = Cells(first, last);
  Val(cache, "c:ptCount", static_cast<long>(cells.size()));
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const CellValue v = source.value ? source.value(cells[i].first, cells[i].second) : CellValue{};
    double number;
    if (const auto* d = std::get_if<double>(&v))
      number = *d;
    else if (const auto* n = std::get_if<std::int32_t>(&v))
      number = *n;
    else
      continue;
    if (!std::isfinite(number)) continue;
    auto pt = cache.append_child("c:pt");
    pt.append_attribute("idx") = static_cast<unsigned>(i);
    pt.append_child("c:v").text() = NumberText(number).c_str();
  }
}

void StringReference(pugi::xml_node parent, const ChartSource& source, SExcelCellPos first, SExcelCellPos last) {
  auto ref = parent.append_child("c:strRef");
  ref.append_child("c:f").text() = EncodeUtf8(RangeReference(source.sheetName, first, last)).c_str();
  auto cache = ref.append_child("c:strCache");
  const auto cells = Cells(first, last);
  Val(cache, "c:ptCount", static_cast<long>(cells.size()));
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const CellValue v = source.value ? source.value(cells[i].first, cells[i].second) : CellValue{};
    std::wstring text;
    if (const auto* s = std::get_if<std::wstring>(&v)) text = *s;
    else if (const auto* d = std::get_if<double>(&v)) text = DecodeUtf8(NumberText(*d));
    else if (const auto* n = std::get_if<std::int32_t>(&v)) text = std::to_wstring(*n);
    else continue;
    auto pt = cache.append_child("c:pt");
    pt.append_attribute("idx") = static_cast<unsigned>(i);
    pt.append_child("c:v").text() = CellText(text).c_str();
  }
}

bool TextRange(const ChartSource& source, SExcelCellPos first, SExcelCellPos last) {
  for (const auto& [r, c] : Cells(first, last))
    if (source.value && std::holds_alternative<std::wstring>(source.value(r, c))) return true;
  return false;
}

void Axis(pugi::xml_node plot, const char* kind, const SExcelAxis& axis, int id, int crossId, const char* position,
          bool withScaling) {
  auto ax = plot.append_child(kind);
  Val(ax, "c:axId", id);
  auto scaling = ax.append_child("c:scaling");
  Val(scaling, "c:orientation", "minMax");
  if (withScaling) {
    // The minimum must lie below the maximum; a pair that does not is dropped whole.
    const bool pair = axis.hasMinimum && axis.hasMaximum;
    const bool valid = !pair || axis.minimum < axis.maximum;
    if (axis.hasMaximum && valid && std::isfinite(axis.maximum)) Val(scaling, "c:max", NumberText(axis.maximum));
    if (axis.hasMinimum && valid && std::isfinite(axis.minimum)) Val(scaling, "c:min", NumberText(axis.minimum));
  }
  Val(ax, "c:delete", axis.deleted ? 1 : 0);
  Val(ax, "c:axPos", position);
  if (axis.majorGridlines) ax.append_child("c:majorGridlines");
  if (axis.minorGridlines) ax.append_child("c:minorGridlines");
  if (!axis.deleted && !axis.title.empty()) RichTitle(ax, axis.title);
  if (!axis.deleted) {
    auto fmt = ax.append_child("c:numFmt");
    fmt.append_attribute("formatCode") = "General";
    fmt.append_attribute("sourceLinked") = 1;
    Val(ax, "c:majorTickMark", "out");
    Val(ax, "c:minorTickMark", "none");
    Val(ax, "c:tickLblPos", "nextTo");
  }
  Val(ax, "c:crossAx", crossId);
  Val(ax, "c:crosses", "autoZero");
  if (std::string(kind) == "c:valAx") {
    Val(ax, "c:crossBetween", std::string(position) == "b" ? "midCat" : "between");
    if (withScaling && axis.majorUnit > 0 && std::isfinite(axis.majorUnit))
      Val(ax, "c:majorUnit", NumberText(axis.majorUnit));
  } else {
    Val(ax, "c:auto", 1);
    Val(ax, "c:lblAlgn", "ctr");
    Val(ax, "c:lblOffset", 100);
  }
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

bool ScatterType(int type) {
  return type == chart_type::kScatterSmooth || type == chart_type::kScatterLines ||
         type == chart_type::kScatterLinesNoMarkers || type == chart_type::kScatterMarkers;
}

std::wstring RangeReference(const std::wstring& sheet, SExcelCellPos first, SExcelCellPos last) {
  bool quote = false;
  for (const wchar_t c : sheet)
    if (!std::iswalnum(static_cast<wint_t>(c)) && c != L'_' && c != L'.') quote = true;
  if (!sheet.empty() && std::iswdigit(static_cast<wint_t>(sheet.front()))) quote = true;
  std::wstring name;
  for (const wchar_t c : sheet) name += c == L'\'' ? std::wstring(L"''") : std::wstring(1, c);
  if (quote) name = L"'" + name + L"'";
  std::wstring text = name + L"!" + DecodeUtf8(CellReference(first.row, first.column, true));
  if (Set(last) && (last.row != first.row || last.column != first.column))
    text += L":" + DecodeUtf8(CellReference(last.row, last.column, true));
  return text;
}

std::string WriteChartXml(const SExcelChart& chart, const ChartSource& source, int number,
                          const std::string& externalDataId) {
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  decl.append_attribute("standalone") = "yes";
  auto space = doc.append_child("c:chartSpace");
  space.append_attribute("xmlns:c") = kChartNs;
  space.append_attribute("xmlns:a") = kDrawNs;
  space.append_attribute("xmlns:r") = kRelNs;
  Val(space, "c:roundedCorners", 0);
  auto c = space.append_child("c:chart");
  if (!chart.title.empty()) RichTitle(c, chart.title);
  Val(c, "c:autoTitleDeleted", chart.title.empty() ? 1 : 0);
  auto plot = c.append_child("c:plotArea");
  plot.append_child("c:layout");
  const bool scatter = ScatterType(chart.chartType);
  const int xId = 2 * number + 1, yId = 2 * number + 2;
  pugi::xml_node group;
  if (scatter) {
    group = plot.append_child("c:scatterChart");
    const bool smooth = chart.chartType == chart_type::kScatterSmooth || chart.chartType == chart_type::kScatterMarkers;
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
    auto ser = group.append_child("c:ser");
    Val(ser, "c:idx", index);
    Val(ser, "c:order", index);
    ++index;
    if (!s.name.empty()) ser.append_child("c:tx").append_child("c:v").text() = CellText(s.name).c_str();
    // A series follows its chart's group: a scatter series type inside a column chart (or the
    // other way round) only changes lines and markers of its own kind.
    const int type = ScatterType(s.chartType) == scatter ? s.chartType : chart.chartType;
    auto sp = ser.append_child("c:spPr");
    if (scatter) {
      auto ln = sp.append_child("a:ln");
      ln.append_attribute("w") = 19050;
      if (type == chart_type::kScatterMarkers)
        ln.append_child("a:noFill");
      else
        SolidFill(ln, s.color);
      SeriesMarker(ser, s, type);
      if (type != chart_type::kScatterLinesNoMarkers)
        for (const auto& [point, format] : s.points)
          if (point >= 0) PointMarker(ser, point, format);
      const bool cat = TextRange(source, s.xFirst, s.xLast);
      if (Set(s.xFirst)) {
        auto x = ser.append_child("c:xVal");
        if (cat)
          StringReference(x, source, s.xFirst, s.xLast);
        else
          NumberReference(x, source, s.xFirst, s.xLast);
      }
      if (Set(s.valuesFirst)) NumberReference(ser.append_child("c:yVal"), source, s.valuesFirst, s.valuesLast);
      Val(ser, "c:smooth", type == chart_type::kScatterSmooth ? 1 : 0);
    } else {
      SolidFill(sp, s.color);
      Val(ser, "c:invertIfNegative", 0);
      if (Set(s.xFirst)) {
        auto cat = ser.append_child("c:cat");
        if (TextRange(source, s.xFirst, s.xLast))
          StringReference(cat, source, s.xFirst, s.xLast);
        else
          NumberReference(cat, source, s.xFirst, s.xLast);
      }
      if (Set(s.valuesFirst)) NumberReference(ser.append_child("c:val"), source, s.valuesFirst, s.valuesLast);
    }
  }
  if (!scatter) {
    // A negative width or overlap is one never set (-1 in a new record): the element is left out.
    if (chart.gapWidth >= 0) Val(group, "c:gapWidth", std::min(chart.gapWidth, 500));
    if (chart.overlap >= 0) Val(group, "c:overlap", std::min(chart.overlap, 100));
  }
  Val(group, "c:axId", xId);
  Val(group, "c:axId", yId);
  SExcelAxis y = chart.yAxis;
  if (chart.unitRangeY) {
    y.hasMinimum = y.hasMaximum = true;
    y.minimum = 0;
    y.maximum = 1;
  }
  if (scatter)
    Axis(plot, "c:valAx", chart.xAxis, xId, yId, "b", true);
  else
    Axis(plot, "c:catAx", chart.xAxis, xId, yId, "b", false);
  Axis(plot, "c:valAx", y, yId, xId, "l", true);
  if (!chart.noLegend) {
    auto legend = c.append_child("c:legend");
    Val(legend, "c:legendPos", "r");
    Val(legend, "c:overlay", 0);
  }
  Val(c, "c:plotVisOnly", 1);
  Val(c, "c:dispBlanksAs", "gap");
  if (!externalDataId.empty()) {
    auto external = space.append_child("c:externalData");
    external.append_attribute("r:id") = externalDataId.c_str();
    Val(external, "c:autoUpdate", 0);
  }
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  return out.str();
}

}  // namespace tabulon
