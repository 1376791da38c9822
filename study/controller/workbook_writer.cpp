// The scenario-table workbook and its ".xlsx" writer.
#include "study/controller/workbook_writer.h"

#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>

#include <pugixml.hpp>

#include "platform/base/text.h"
#include "study/model/group.h"
#include "study/model/module_strings.h"
#include "study/model/numeric_parameter.h"
#include "study/model/rsm_parameter.h"
#include "study/run/scenario_table.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCornerColour = 14474460;
constexpr int kParameterColour = 15724510;
constexpr int kGoalColour = 14611956;
constexpr int kExperimentLabel = 6461;
constexpr int kScenarioLabel = 6459;

// Wide form of a path through UTF-8 (a path's own wide form depends on the locale and fails
// for characters outside ASCII).
std::wstring Wide(const std::filesystem::path& p) { return platform::WidePath(p); }

std::wstring TextOr(int id, const wchar_t* fallback) {
  const CZNQString text = LoadModuleString(id);
  return text.IsEmpty() ? std::wstring(fallback) : text.str();
}

std::wstring ModeLabel(int mode) {
  return mode >= 3 && mode <= 5 ? TextOr(kExperimentLabel, L"Experiment")
                                : TextOr(kScenarioLabel, L"Scenario");
}

// "A", "B", ..., "Z", "AA", ...
std::string ColumnName(int column) {
  std::string name;
  for (int c = column; c > 0; c = (c - 1) / 26)
    name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
  return name;
}

std::string CellName(int row, int column) { return ColumnName(column) + std::to_string(row); }

std::string Xml(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw);
  return out.str();
}

pugi::xml_node Root(pugi::xml_document& doc, const char* name, const char* ns) {
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  decl.append_attribute("standalone") = "yes";
  auto root = doc.append_child(name);
  root.append_attribute("xmlns") = ns;
  return root;
}

constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kPkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kChartNs = "http://schemas.openxmlformats.org/drawingml/2006/chart";
constexpr const char* kDrawNs = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* kSheetDrawNs = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";

void Relationship(pugi::xml_node rels, const std::string& id, const std::string& type,
                  const std::string& target) {
  auto r = rels.append_child("Relationship");
  r.append_attribute("Id") = id.c_str();
  r.append_attribute("Type") = (std::string(kRel) + "/" + type).c_str();
  r.append_attribute("Target") = target.c_str();
}

std::string Rgb(int bgr) {
  char text[16];
  std::snprintf(text, sizeof text, "FF%02X%02X%02X", bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
  return text;
}

// A rich text run of a chart or axis title.
void Title(pugi::xml_node parent, const std::wstring& text) {
  auto tx = parent.append_child("c:title").append_child("c:tx").append_child("c:rich");
  tx.append_child("a:bodyPr");
  tx.append_child("a:p").append_child("a:r").append_child("a:t").text() = platform::ToUtf8(text).c_str();
}

std::string ChartXml(const WorkbookSheet& sheet, const WorkbookChart& chart, const std::string& sheetName) {
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  auto space = doc.append_child("c:chartSpace");
  space.append_attribute("xmlns:c") = kChartNs;
  space.append_attribute("xmlns:a") = kDrawNs;
  space.append_attribute("xmlns:r") = kRel;
  auto c = space.append_child("c:chart");
  Title(c, chart.name);
  c.append_child("c:autoTitleDeleted").append_attribute("val") = 0;
  auto plot = c.append_child("c:plotArea");
  plot.append_child("c:layout");
  auto bar = plot.append_child("c:barChart");
  bar.append_child("c:barDir").append_attribute("val") = "col";
  bar.append_child("c:grouping").append_attribute("val") = "clustered";
  bar.append_child("c:varyColors").append_attribute("val") = 0;
  auto ser = bar.append_child("c:ser");
  ser.append_child("c:idx").append_attribute("val") = 0;
  ser.append_child("c:order").append_attribute("val") = 0;
  const std::string quoted = "'" + sheetName + "'!";
  // Cells in the normal orientation; a transposed sheet swaps rows and columns.
  auto at = [&](int row, int column) {
    return chart.transposed ? std::make_pair(column, row) : std::make_pair(row, column);
  };
  auto ref = [&](int row, int column) {
    const auto [r, c] = at(row, column);
    return "$" + ColumnName(c) + "$" + std::to_string(r);
  };
  auto cat = ser.append_child("c:cat").append_child("c:strRef");
  cat.append_child("c:f").text() =
      (quoted + ref(2, chart.firstColumn) + ":" + ref(2, chart.lastColumn)).c_str();
  auto val = ser.append_child("c:val").append_child("c:numRef");
  val.append_child("c:f").text() =
      (quoted + ref(chart.row, chart.firstColumn) + ":" + ref(chart.row, chart.lastColumn)).c_str();
  auto cache = val.append_child("c:numCache");
  cache.append_child("c:ptCount").append_attribute("val") = chart.lastColumn - chart.firstColumn + 1;
  for (int col = chart.firstColumn; col <= chart.lastColumn; ++col) {
    const auto it = sheet.cells.find(at(chart.row, col));
    if (it == sheet.cells.end() || !it->second.number) continue;
    auto pt = cache.append_child("c:pt");
    pt.append_attribute("idx") = col - chart.firstColumn;
    char number[32];
    std::snprintf(number, sizeof number, "%.17g", *it->second.number);
    pt.append_child("c:v").text() = number;
  }
  bar.append_child("c:axId").append_attribute("val") = 1;
  bar.append_child("c:axId").append_attribute("val") = 2;
  auto catAx = plot.append_child("c:catAx");
  catAx.append_child("c:axId").append_attribute("val") = 1;
  catAx.append_child("c:scaling").append_child("c:orientation").append_attribute("val") = "minMax";
  catAx.append_child("c:delete").append_attribute("val") = 0;
  catAx.append_child("c:axPos").append_attribute("val") = "b";
  Title(catAx, chart.categoryTitle);
  catAx.append_child("c:crossAx").append_attribute("val") = 2;
  auto valAx = plot.append_child("c:valAx");
  valAx.append_child("c:axId").append_attribute("val") = 2;
  valAx.append_child("c:scaling").append_child("c:orientation").append_attribute("val") = "minMax";
  valAx.append_child("c:delete").append_attribute("val") = 0;
  valAx.append_child("c:axPos").append_attribute("val") = "l";
  Title(valAx, chart.valueTitle);
  valAx.append_child("c:crossAx").append_attribute("val") = 1;
  c.append_child("c:plotVisOnly").append_attribute("val") = 1;
  return Xml(doc);
}

}  // namespace

bool CXlsxWorkbookWriter::Write(const WorkbookSheet& sheet, const fs::path& path, std::wstring& why) {
  const std::string sheetName = platform::ToUtf8(sheet.name.empty() ? std::wstring(L"Sheet1") : sheet.name);
  std::vector<std::pair<std::string, std::string>> parts;

  // Fills: one cell style per colour used (style 0 is the plain cell).
  std::map<int, int> styleOf;
  for (const auto& [at, cell] : sheet.cells)
    if (cell.fill && !styleOf.count(*cell.fill))
      styleOf.emplace(*cell.fill, static_cast<int>(styleOf.size()) + 1);
  {
    pugi::xml_document doc;
    auto root = Root(doc, "styleSheet", kMain);
    auto fonts = root.append_child("fonts");
    fonts.append_attribute("count") = 1;
    fonts.append_child("font").append_child("sz").append_attribute("val") = 11;
    auto fills = root.append_child("fills");
    fills.append_attribute("count") = static_cast<int>(styleOf.size()) + 2;
    fills.append_child("fill").append_child("patternFill").append_attribute("patternType") = "none";
    fills.append_child("fill").append_child("patternFill").append_attribute("patternType") = "gray125";
    std::vector<int> colours(styleOf.size());
    for (const auto& [colour, style] : styleOf) colours[style - 1] = colour;
    for (const int colour : colours) {
      auto pattern = fills.append_child("fill").append_child("patternFill");
      pattern.append_attribute("patternType") = "solid";
      pattern.append_child("fgColor").append_attribute("rgb") = Rgb(colour).c_str();
    }
    auto borders = root.append_child("borders");
    borders.append_attribute("count") = 1;
    borders.append_child("border");
    auto xfs0 = root.append_child("cellStyleXfs");
    xfs0.append_attribute("count") = 1;
    xfs0.append_child("xf");
    auto xfs = root.append_child("cellXfs");
    xfs.append_attribute("count") = static_cast<int>(colours.size()) + 1;
    xfs.append_child("xf");
    for (std::size_t i = 0; i < colours.size(); ++i) {
      auto xf = xfs.append_child("xf");
      xf.append_attribute("fillId") = static_cast<int>(i) + 2;
      xf.append_attribute("applyFill") = 1;
    }
    parts.emplace_back("xl/styles.xml", Xml(doc));
  }
  {
    pugi::xml_document doc;
    auto root = Root(doc, "worksheet", kMain);
    root.append_attribute("xmlns:r") = kRel;
    auto data = root.append_child("sheetData");
    pugi::xml_node row;
    int current = 0;
    for (const auto& [at, cell] : sheet.cells) {
      if (at.first != current) {
        current = at.first;
        row = data.append_child("row");
        row.append_attribute("r") = current;
      }
      auto c = row.append_child("c");
      c.append_attribute("r") = CellName(at.first, at.second).c_str();
      if (cell.fill) c.append_attribute("s") = styleOf.at(*cell.fill);
      if (cell.number) {
        char number[32];
        std::snprintf(number, sizeof number, "%.17g", *cell.number);
        c.append_child("v").text() = number;
      } else if (!cell.text.empty()) {
        c.append_attribute("t") = "inlineStr";
        c.append_child("is").append_child("t").text() = platform::ToUtf8(cell.text).c_str();
      }
    }
    if (!sheet.charts.empty()) root.append_child("drawing").append_attribute("r:id") = "rIdDrawing";
    parts.emplace_back("xl/worksheets/sheet1.xml", Xml(doc));
  }
  if (!sheet.charts.empty()) {
    pugi::xml_document rels;
    Relationship(Root(rels, "Relationships", kPkgRel), "rIdDrawing", "drawing", "../drawings/drawing1.xml");
    parts.emplace_back("xl/worksheets/_rels/sheet1.xml.rels", Xml(rels));
    pugi::xml_document drawing;
    auto root = drawing.append_child("xdr:wsDr");
    root.append_attribute("xmlns:xdr") = kSheetDrawNs;
    root.append_attribute("xmlns:a") = kDrawNs;
    root.append_attribute("xmlns:c") = kChartNs;
    root.append_attribute("xmlns:r") = kRel;
    pugi::xml_document drawingRels;
    auto dRels = Root(drawingRels, "Relationships", kPkgRel);
    int top = 2;
    for (const auto& [at, cell] : sheet.cells) top = std::max(top, at.first + 2);
    for (std::size_t i = 0; i < sheet.charts.size(); ++i) {
      const std::string id = "rIdChart" + std::to_string(i + 1);
      auto anchor = root.append_child("xdr:twoCellAnchor");
      auto from = anchor.append_child("xdr:from");
      from.append_child("xdr:col").text() = 1;
      from.append_child("xdr:colOff").text() = 0;
      from.append_child("xdr:row").text() = top + static_cast<int>(i) * 16;
      from.append_child("xdr:rowOff").text() = 0;
      auto to = anchor.append_child("xdr:to");
      to.append_child("xdr:col").text() = 9;
      to.append_child("xdr:colOff").text() = 0;
      to.append_child("xdr:row").text() = top + static_cast<int>(i) * 16 + 15;
      to.append_child("xdr:rowOff").text() = 0;
      auto frame = anchor.append_child("xdr:graphicFrame");
      frame.append_attribute("macro") = "";
      auto nv = frame.append_child("xdr:nvGraphicFramePr");
      auto props = nv.append_child("xdr:cNvPr");
      props.append_attribute("id") = static_cast<int>(i) + 2;
      props.append_attribute("name") = platform::ToUtf8(sheet.charts[i].name).c_str();
      nv.append_child("xdr:cNvGraphicFramePr");
      auto xfrm = frame.append_child("xdr:xfrm");
      xfrm.append_child("a:off").append_attribute("x") = 0;
      xfrm.child("a:off").append_attribute("y") = 0;
      xfrm.append_child("a:ext").append_attribute("cx") = 0;
      xfrm.child("a:ext").append_attribute("cy") = 0;
      auto graphic = frame.append_child("a:graphic").append_child("a:graphicData");
      graphic.append_attribute("uri") = kChartNs;
      auto chartRef = graphic.append_child("c:chart");
      chartRef.append_attribute("r:id") = id.c_str();
      anchor.append_child("xdr:clientData");
      Relationship(dRels, id, "chart", "../charts/chart" + std::to_string(i + 1) + ".xml");
      parts.emplace_back("xl/charts/chart" + std::to_string(i + 1) + ".xml",
                         ChartXml(sheet, sheet.charts[i], sheetName));
    }
    parts.emplace_back("xl/drawings/drawing1.xml", Xml(drawing));
    parts.emplace_back("xl/drawings/_rels/drawing1.xml.rels", Xml(drawingRels));
  }
  {
    pugi::xml_document doc;
    auto root = Root(doc, "workbook", kMain);
    root.append_attribute("xmlns:r") = kRel;
    auto s = root.append_child("sheets").append_child("sheet");
    s.append_attribute("name") = sheetName.c_str();
    s.append_attribute("sheetId") = 1;
    s.append_attribute("r:id") = "rIdSheet";
    parts.emplace_back("xl/workbook.xml", Xml(doc));
    pugi::xml_document rels;
    auto r = Root(rels, "Relationships", kPkgRel);
    Relationship(r, "rIdSheet", "worksheet", "worksheets/sheet1.xml");
    Relationship(r, "rIdStyles", "styles", "styles.xml");
    parts.emplace_back("xl/_rels/workbook.xml.rels", Xml(rels));
    pugi::xml_document top;
    Relationship(Root(top, "Relationships", kPkgRel), "rIdBook", "officeDocument", "xl/workbook.xml");
    parts.emplace_back("_rels/.rels", Xml(top));
  }
  {
    pugi::xml_document doc;
    auto root = Root(doc, "Types", "http://schemas.openxmlformats.org/package/2006/content-types");
    auto def = [&](const char* ext, const char* type) {
      auto d = root.append_child("Default");
      d.append_attribute("Extension") = ext;
      d.append_attribute("ContentType") = type;
    };
    auto over = [&](const std::string& part, const char* type) {
      auto o = root.append_child("Override");
      o.append_attribute("PartName") = ("/" + part).c_str();
      o.append_attribute("ContentType") = type;
    };
    def("rels", "application/vnd.openxmlformats-package.relationships+xml");
    def("xml", "application/xml");
    over("xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
    over("xl/worksheets/sheet1.xml",
         "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
    over("xl/styles.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");
    if (!sheet.charts.empty())
      over("xl/drawings/drawing1.xml", "application/vnd.openxmlformats-officedocument.drawing+xml");
    for (std::size_t i = 0; i < sheet.charts.size(); ++i)
      over("xl/charts/chart" + std::to_string(i + 1) + ".xml",
           "application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
    parts.insert(parts.begin(), {"[Content_Types].xml", Xml(doc)});
  }

  // Written under a temporary name and renamed, so a failure leaves no partial workbook.
  const fs::path temp = path.string() + ".part";
  std::error_code ec;
  fs::remove(temp, ec);
  int error = 0;
  zip_t* zip = zip_open(temp.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
  if (!zip) {
    why = L"cannot create " + Wide(path);
    return false;
  }
  for (const auto& [name, bytes] : parts) {
    zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    if (!source || zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      if (source) zip_source_free(source);
      zip_discard(zip);
      why = L"cannot add " + platform::FromUtf8(name) + L" to the workbook";
      return false;
    }
  }
  if (zip_close(zip) != 0) {
    why = L"cannot write " + Wide(path) + L": " + platform::FromUtf8(zip_strerror(zip));
    zip_discard(zip);
    fs::remove(temp, ec);
    return false;
  }
  fs::rename(temp, path, ec);
  if (ec) {
    why = L"cannot write " + Wide(path) + L": " + platform::FromUtf8(ec.message());
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

WorkbookSheet LayOutScenarioTable(CScenarioTable& table, int studyMode,
                                  const WorkbookLayoutOptions& options) {
  WorkbookSheet sheet;
  sheet.name = TextOr(14002, L"Parametric Study");
  const int parameters = table.GetParameterCount(), goals = table.GetGoalCount();
  const int summaries = table.GetSummaryCount();
  const int scenarios = table.GetScenarioCount();
  const auto rsmParameters = table.GetRsmParameters().GetShownParameters();
  const bool withErrors = !options.fitErrors.empty();
  const int firstScenarioColumn = withErrors ? 4 : 3;
  // Too many scenarios for the sheet's columns: scenarios go down, labels across.
  const bool transposed = scenarios + 3 > options.columnCapacity;
  auto cell = [&](int row, int column) -> WorkbookCell& {
    return transposed ? sheet.At(column, row) : sheet.At(row, column);
  };
  cell(2, 2).fill = kCornerColour;
  const int lastColumn = 2 + scenarios + (withErrors ? 1 : 0);
  int labelRow = 3;
  auto label = [&](const std::wstring& text, int colour) {
    cell(labelRow, 2).text = text;
    for (int c = 2; c <= lastColumn; ++c) cell(labelRow, c).fill = colour;
    ++labelRow;
  };
  for (int p = 0; p < parameters; ++p)
    label(table.GetParameter(p)->GetNameWithUnits().str(), kParameterColour);
  for (int g = 0; g < goals; ++g) label(table.GetGoal(g)->GetNameWithUnits().str(), kGoalColour);
  for (int i = 0; i < summaries; ++i) label(table.GetSummaryItem(i)->GetName().str(), kGoalColour);
  int kind1 = 0;
  for (const auto& rsmParameter : rsmParameters) {
    const VaristadScenarioRsmDesc desc = rsmParameter->GetRsmDesc();
    std::wstring text = desc.featureName ? desc.featureName(desc.featureKind).str() : std::wstring();
    if (!desc.name.IsEmpty()) text += L" (" + desc.name.str() + L")";
    text += desc.units.IsEmpty() ? std::wstring(L" [ ]") : L" [" + desc.units.str() + L"]";
    static const std::map<int, int> kindColours = {
        {1, 15136230}, {2, 16115430}, {3, 15132405}, {4, 15136255}};
    const auto colour = kindColours.find(desc.featureKind);
    label(text, colour == kindColours.end() ? kCornerColour : colour->second);
    if (desc.featureKind == 1) ++kind1;
  }
  if (withErrors) {
    auto& header = cell(2, 3);
    header.text = TextOr(7124, L"Fit error [%]");
    header.fill = kCornerColour;
    int row = 3 + parameters;
    if (studyMode == 4) row += goals + summaries + kind1;
    for (const auto& error : options.fitErrors) {
      if (error) cell(row, 3).number = *error * 100;
      ++row;
    }
  }
  const std::wstring modeLabel = ModeLabel(studyMode);
  int column = firstScenarioColumn;
  for (int r = 0; r < scenarios; ++r) {
    const auto s = table.GetScenario(r);
    if (!s || (options.hideNonOptimal && !s->externalPoint)) continue;
    auto& header = cell(2, column);
    header.text =
        (s->externalPoint ? TextOr(46021, L"Design point") : modeLabel) + L" " + std::to_wstring(r + 1);
    header.fill = kCornerColour;
    int row = 3;
    for (int p = 0; p < parameters; ++p, ++row) {
      const auto value = s->GetParameterValue(p);
      const auto numeric = boost::dynamic_pointer_cast<CNumericParamValue>(value);
      const auto parameter = boost::dynamic_pointer_cast<CNumericParameter>(table.GetParameter(p));
      if (numeric && parameter) {
        double v = numeric->GetDouble();
        parameter->ToDisplayUnits(v);
        cell(row, column).number = v;
      } else if (value) {
        cell(row, column).text = value->GetText(false).str();
      }
    }
    for (int g = 0; g < goals; ++g, ++row) {
      const auto value = s->GetGoalValue(g);
      if (!value || value->state != 1) continue;
      double v = value->value;
      table.GetGoal(g)->ToDisplayUnits(v);
      cell(row, column).number = v;
    }
    for (int i = 0; i < summaries; ++i, ++row) {
      const auto value = s->GetSummaryValue(i);
      if (value && value->state == 1) cell(row, column).text = value->value.str();
    }
    for (std::size_t k = 0; k < rsmParameters.size(); ++k, ++row) {
      const auto value = s->rsmValues ? s->rsmValues->GetValue(k) : boost::none;
      if (value) cell(row, column).number = *value;
    }
    ++column;
  }
  for (int g = 0; g < goals && scenarios > 0; ++g) {
    WorkbookChart chart;
    chart.name = table.GetGoal(g)->GetName().str();
    chart.categoryTitle = modeLabel;
    chart.valueTitle = table.GetGoal(g)->GetNameWithUnits().str();
    chart.row = 3 + parameters + g;
    chart.firstColumn = firstScenarioColumn;
    chart.lastColumn = firstScenarioColumn + scenarios - 1;
    chart.transposed = transposed;
    sheet.charts.push_back(chart);
  }
  return sheet;
}
