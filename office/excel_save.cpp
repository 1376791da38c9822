// The workbook save: styles, shared strings, worksheets, chart sheets and embedded charts,
// the workbook part, all added to a copy of the template with every relationship it had.
#include <algorithm>
#include <cwctype>
#include <set>
#include <sstream>

#include <pugixml.hpp>

#include "office/excel_xml.h"
#include "office/xml_text.h"
#include "platform/base/product_log.h"

namespace fs = std::filesystem;

namespace tabulon {

namespace {

std::string Argb(int colour) {
  char text[12];
  std::snprintf(text, sizeof text, "FF%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  return text;
}

std::string FreeName(const CPackage& package, std::set<std::string>& taken, const char* pattern) {
  for (int n = 1;; ++n) {
    char name[128];
    std::snprintf(name, sizeof name, pattern, n);
    if (!package.Has(name) && !taken.count(name)) {
      taken.insert(name);
      return name;
    }
  }
}

// Target of a part of xl/ as seen from a part in another folder of xl/ or from xl/ itself.
std::string From(const std::string& source, const std::string& target) {
  const auto slash = source.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : source.substr(0, slash);
  const auto tslash = target.rfind('/');
  const std::string tfolder = tslash == std::string::npos ? "" : target.substr(0, tslash);
  if (folder == tfolder) return target.substr(tslash + 1);
  if (folder + "/" == tfolder.substr(0, folder.size() + 1)) return target.substr(folder.size() + 1);
  return "../" + target.substr(target.find('/') + 1);
}


// Sets the count of a list element and returns how many entries it had before.
int Count(pugi::xml_node list) {
  int n = 0;
  for (auto child : list.children())
    if (child.type() == pugi::node_element) ++n;
  return n;
}


std::string Anchor(int row, int column) {
  return "<xdr:col>" + std::to_string(std::max(column - 1, 0)) + "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" +
         std::to_string(std::max(row - 1, 0)) + "</xdr:row><xdr:rowOff>0</xdr:rowOff>";
}

// Text for an attribute of a part built as text.
std::string Attribute(const std::wstring& text) {
  std::string out;
  for (const char c : CellText(text)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string GraphicFrame(int id, const std::wstring& name, const std::string& relId) {
  return "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"" + std::to_string(id) + "\" name=\"" +
         Attribute(name.empty() ? L"Chart " + std::to_wstring(id) : name) +
         "\"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" "
         "cy=\"0\"/></xdr:xfrm><a:graphic><a:graphicData "
         "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart r:id=\"" +
         relId + "\"/></a:graphicData></a:graphic></xdr:graphicFrame>";
}

constexpr const char* kDrawingHead =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)";

}  // namespace

bool CExcelXml::BuildPackage(CPackage& package, const fs::path& output, IExportProgress* progress) {
  if (!template_) return Fail(L"no workbook was created");
  package = *template_;
  const std::string workbookPart = package.FindRelated("", RelationshipType("officeDocument"));
  pugi::xml_document workbook;
  if (!package.ReadXml(workbookPart, workbook) || !workbook.child("workbook"))
    return Fail(L"the template's workbook part cannot be read");
  auto wb = workbook.child("workbook");
  auto sheetsNode = wb.child("sheets");
  if (!sheetsNode) sheetsNode = wb.append_child("sheets");

  // The template's first worksheet takes the first sheet of the model.
  std::string firstSheetPart;
  pugi::xml_node firstSheetEntry;
  for (auto s : sheetsNode.children("sheet")) {
    const std::string id = s.attribute("r:id").value();
    for (const auto& r : package.Relationships(workbookPart))
      if (r.id == id && r.type == RelationshipType("worksheet")) {
        firstSheetPart = CPackage::ResolveTarget(workbookPart, r.target);
        firstSheetEntry = s;
      }
    break;
  }

  // Names: every tab needs a usable, unique name.
  std::vector<std::wstring> sheetNames(sheets_.size());
  std::vector<std::wstring> chartNames(charts_.size());
  std::set<std::wstring> used;
  for (auto s : sheetsNode.children("sheet"))
    if (s != firstSheetEntry) used.insert(LowerCase(DecodeUtf8(s.attribute("name").value())));
  auto claim = [&](std::wstring name, const std::wstring& fallback) -> std::optional<std::wstring> {
    if (name.empty()) {
      for (int n = 1;; ++n) {
        name = fallback + std::to_wstring(n);
        if (!used.count(LowerCase(name))) break;
      }
    }
    if (const auto problem = SheetNameProblem(name); !problem.empty()) {
      Fail(L"\"" + name + L"\": " + problem);
      return std::nullopt;
    }
    if (!used.insert(LowerCase(name)).second) {
      Fail(L"two tabs are named \"" + name + L"\"");
      return std::nullopt;
    }
    return name;
  };
  for (std::size_t i = 0; i < sheets_.size(); ++i) {
    std::wstring name = sheets_[i].name;
    if (name.empty() && i == 0 && firstSheetEntry) name = DecodeUtf8(firstSheetEntry.attribute("name").value());
    const auto claimed = claim(name, L"Sheet");
    if (!claimed) return false;
    sheetNames[i] = *claimed;
  }
  for (std::size_t i = 0; i < charts_.size(); ++i) {
    const auto claimed = claim(charts_[i].embedded ? std::wstring(L"\x01") + std::to_wstring(i) : charts_[i].name, L"Chart");
    if (!charts_[i].embedded && !claimed) return false;
    if (!charts_[i].embedded) chartNames[i] = *claimed;
  }

  // Styles: the template's entries stay in front, the program's take the indices after them.
  pugi::xml_document styles;
  std::string stylesPart = package.FindRelated(workbookPart, RelationshipType("styles"));
  if (stylesPart.empty() || !package.ReadXml(stylesPart, styles)) {
    stylesPart = CPackage::ResolveTarget(workbookPart, "styles.xml");
    auto fresh = CPackageManager::TemplatePackage(kEmptyBook);
    fresh->ReadXml("xl/styles.xml", styles);
    package.AddRelationship(workbookPart, RelationshipType("styles"), From(workbookPart, stylesPart));
  }
  if (!styles.child("styleSheet")) {
    // A styles part without its root element: the program's styles start from the empty book's.
    styles.reset();
    CPackageManager::TemplatePackage(kEmptyBook)->ReadXml("xl/styles.xml", styles);
  }
  auto sheetStyles = styles.child("styleSheet");
  auto list = [&](const char* name, const char* after) {
    auto node = sheetStyles.child(name);
    if (!node) node = after && sheetStyles.child(after) ? sheetStyles.insert_child_after(name, sheetStyles.child(after))
                                                        : sheetStyles.prepend_child(name);
    return node;
  };
  auto fonts = list("fonts", "numFmts");
  auto fills = list("fills", "fonts");
  auto borders = list("borders", "fills");
  list("cellStyleXfs", "borders");
  auto xfs = list("cellXfs", "cellStyleXfs");
  const int fontBase = Count(fonts), fillBase = Count(fills), borderBase = Count(borders);
  if (fontBase == 0) fonts.append_child("font").append_child("sz").append_attribute("val") = 11;
  // Bounded: a list that takes no children (a null node) must not hold the save up.
  for (int k = Count(fills); k < 2; ++k)
    fills.append_child("fill").append_child("patternFill").append_attribute("patternType") = k == 0 ? "none" : "gray125";
  if (Count(borders) == 0) borders.append_child("border");
  if (Count(xfs) == 0) xfs.append_child("xf");
  std::map<std::tuple<bool, int, int, int>, int> fontIndex;
  std::map<int, int> fillIndex, borderIndex;
  std::map<SCellStyle, int> xfIndex;
  auto fontOf = [&](const SCellStyle& s) {
    const auto key = std::make_tuple(s.bold, s.size, s.color, s.underline);
    if (const auto it = fontIndex.find(key); it != fontIndex.end()) return it->second;
    auto font = fonts.append_child("font");
    if (s.bold) font.append_child("b");
    if (s.underline != -4142) {
      auto u = font.append_child("u");
      if (s.underline == -4119) u.append_attribute("val") = "double";
      else if (s.underline == 4) u.append_attribute("val") = "singleAccounting";
      else if (s.underline == 5) u.append_attribute("val") = "doubleAccounting";
    }
    font.append_child("sz").append_attribute("val") = s.size > 0 ? s.size : 11;
    if (s.color >= 0) font.append_child("color").append_attribute("rgb") = Argb(s.color).c_str();
    font.append_child("name").append_attribute("val") = "DejaVu Sans";
    const int index = Count(fonts) - 1;
    fontIndex.emplace(key, index);
    return index;
  };
  auto fillOf = [&](int colour) {
    if (colour < 0) return 0;
    if (const auto it = fillIndex.find(colour); it != fillIndex.end()) return it->second;
    auto pattern = fills.append_child("fill").append_child("patternFill");
    pattern.append_attribute("patternType") = "solid";
    pattern.append_child("fgColor").append_attribute("rgb") = Argb(colour).c_str();
    pattern.append_child("bgColor").append_attribute("indexed") = 64;
    const int index = Count(fills) - 1;
    fillIndex.emplace(colour, index);
    return index;
  };
  auto borderOf = [&](int lineStyle) {
    if (lineStyle < -10000 || lineStyle == -4142 || lineStyle == -1) return 0;
    if (const auto it = borderIndex.find(lineStyle); it != borderIndex.end()) return it->second;
    auto border = borders.append_child("border");
    for (const char* side : {"left", "right", "top", "bottom"}) {
      auto s = border.append_child(side);
      s.append_attribute("style") = LineStyleWord(lineStyle).c_str();
      s.append_child("color").append_attribute("auto") = 1;
    }
    border.append_child("diagonal");
    const int index = Count(borders) - 1;
    borderIndex.emplace(lineStyle, index);
    return index;
  };
  auto xfOf = [&](const SCellStyle& s) {
    if (const auto it = xfIndex.find(s); it != xfIndex.end()) return it->second;
    auto xf = xfs.append_child("xf");
    xf.append_attribute("numFmtId") = 0;
    xf.append_attribute("fontId") = fontOf(s);
    xf.append_attribute("fillId") = fillOf(s.fill);
    xf.append_attribute("borderId") = borderOf(s.border);
    xf.append_attribute("xfId") = 0;
    xf.append_attribute("applyFont") = 1;
    if (s.fill >= 0) xf.append_attribute("applyFill") = 1;
    if (s.border >= 0 && s.border != -4142) xf.append_attribute("applyBorder") = 1;
    if (s.indent > 0) {
      xf.append_attribute("applyAlignment") = 1;
      auto alignment = xf.append_child("alignment");
      alignment.append_attribute("horizontal") = "left";
      alignment.append_attribute("indent") = s.indent;
    }
    const int index = Count(xfs) - 1;
    xfIndex.emplace(s, index);
    return index;
  };
  (void)fontBase;
  (void)fillBase;
  (void)borderBase;
  std::vector<std::map<std::pair<int, int>, int>> cellXf(sheets_.size());
  for (std::size_t i = 0; i < sheets_.size(); ++i) {
    std::map<std::pair<int, int>, SCellStyle> look;
    for (const auto& f : formats_[i]) {
      if (f.first.row < 1 || f.first.column < 1) continue;
      const SExcelCellPos last = f.last.row >= 1 && f.last.column >= 1 ? f.last : f.first;
      const int r0 = std::min(f.first.row, last.row), r1 = std::min(std::max(f.first.row, last.row), kMaxRows);
      const int c0 = std::min(f.first.column, last.column), c1 = std::min(std::max(f.first.column, last.column), kMaxColumns);
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
          SCellStyle& s = look[{r, c}];
          if (f.bold) s.bold = *f.bold;
          if (f.size) s.size = *f.size;
          if (f.color) s.color = *f.color;
          if (f.underline) s.underline = *f.underline;
          if (f.fill) s.fill = *f.fill;
          if (f.border) s.border = *f.border;
          if (f.indent) s.indent = *f.indent;
        }
    }
    for (const auto& [at, style] : look) cellXf[i][at] = xfOf(style);
  }
  for (const char* name : {"fonts", "fills", "borders", "cellXfs", "cellStyleXfs"}) {
    auto node = sheetStyles.child(name);
    if (!node) continue;
    if (!node.attribute("count")) node.append_attribute("count");
    node.attribute("count") = Count(node);
  }
  package.WriteXml(stylesPart, styles, ContentType("spreadsheetml.styles"));

  // Shared strings: the template's strings stay first.
  std::string stringsPart = package.FindRelated(workbookPart, RelationshipType("sharedStrings"));
  int stringBase = 0;
  std::string sst = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><sst xmlns=")" + std::string(kMainNs) + "\"";
  std::string items;
  if (!stringsPart.empty()) {
    pugi::xml_document old;
    if (package.ReadXml(stringsPart, old)) {
      for (auto si : old.child("sst").children("si")) {
        std::ostringstream o;
        si.print(o, "", pugi::format_raw);
        items += o.str();
        ++stringBase;
      }
    }
  } else {
    stringsPart = CPackage::ResolveTarget(workbookPart, "sharedStrings.xml");
    package.AddRelationship(workbookPart, RelationshipType("sharedStrings"), From(workbookPart, stringsPart));
  }
  stringBase_ = stringBase;
  std::size_t textCells = 0;
  for (const auto& sheet : sheets_)
    for (const auto& row : sheet.rows)
      for (const auto& cell : row) textCells += std::holds_alternative<std::wstring>(cell.value);
  sst += " count=\"" + std::to_string(textCells + stringBase) + "\" uniqueCount=\"" +
         std::to_string(sharedStrings_.size() + stringBase) + "\">" + items;
  for (const auto& text : sharedStrings_) {
    sst += NeedsPreserve(text) ? "<si><t xml:space=\"preserve\">" : "<si><t>";
    std::string escaped;
    for (const char c : CellText(text)) {
      if (c == '&') escaped += "&amp;";
      else if (c == '<') escaped += "&lt;";
      else if (c == '>') escaped += "&gt;";
      else escaped += c;
    }
    sst += escaped + "</t></si>";
  }
  sst += "</sst>";
  package.SetPart(stringsPart, std::move(sst), ContentType("spreadsheetml.sharedStrings"));

  // Tabs in the order of creation.
  struct Tab {
    bool chart;
    int index;
    int position;
  };
  std::vector<Tab> tabs;
  for (std::size_t i = 0; i < sheets_.size(); ++i) tabs.push_back({false, static_cast<int>(i), sheets_[i].tabPosition});
  for (std::size_t i = 0; i < charts_.size(); ++i)
    if (!charts_[i].embedded) tabs.push_back({true, static_cast<int>(i), charts_[i].tabPosition});
  std::stable_sort(tabs.begin(), tabs.end(), [](const Tab& a, const Tab& b) { return a.position < b.position; });

  std::set<std::string> taken;
  int chartNumber = 0;
  auto source = [&](const SExcelChart& chart) {
    ChartSource src;
    if (chart.dataSheet >= 0 && chart.dataSheet < static_cast<int>(sheets_.size())) {
      const SExcelSheet* sheet = &sheets_[chart.dataSheet];
      src.sheetName = sheetNames[chart.dataSheet];
      src.value = [sheet](int r, int c) {
        const CellValue* v = sheet->Find(r, c);
        return v ? *v : CellValue{};
      };
    }
    return src;
  };
  auto writeChart = [&](const SExcelChart& chart, const std::string& drawing) {
    const std::string part = FreeName(package, taken, "xl/charts/chart%d.xml");
    package.SetPart(part, WriteChartXml(chart, source(chart), chartNumber++), ContentType("drawingml.chart"));
    return package.AddRelationship(drawing, RelationshipType("chart"), From(drawing, part));
  };
  const std::wstring activeName = activeSheet_;
  int activeTab = 0;
  std::vector<std::pair<std::wstring, std::string>> entries;  // name, relationship id
  for (std::size_t t = 0; t < tabs.size(); ++t) {
    const Tab& tab = tabs[t];
    std::wstring name = tab.chart ? chartNames[tab.index] : sheetNames[tab.index];
    if (!activeName.empty() && LowerCase(name) == LowerCase(activeName)) activeTab = static_cast<int>(t);
  }
  for (std::size_t t = 0; t < tabs.size(); ++t) {
    const Tab& tab = tabs[t];
    const bool active = static_cast<int>(t) == activeTab;
    if (!tab.chart) {
      const bool reuse = tab.index == 0 && !firstSheetPart.empty();
      const std::string part = reuse ? firstSheetPart : FreeName(package, taken, "xl/worksheets/sheet%d.xml");
      std::string drawingId;
      std::vector<int> embedded;
      for (std::size_t c = 0; c < charts_.size(); ++c)
        if (charts_[c].embedded && charts_[c].dataSheet == tab.index) embedded.push_back(static_cast<int>(c));
      if (!embedded.empty()) {
        const std::string drawing = FreeName(package, taken, "xl/drawings/drawing%d.xml");
        std::string xml = kDrawingHead;
        int id = 2;
        for (const int c : embedded) {
          const SExcelChart& chart = charts_[c];
          const std::string rel = writeChart(chart, drawing);
          const SExcelCellPos from = chart.from.row >= 1 ? chart.from : SExcelCellPos{1, 1};
          const SExcelCellPos to = chart.to.row > from.row ? chart.to : SExcelCellPos{from.column + 8, from.row + 15};
          xml += "<xdr:twoCellAnchor><xdr:from>" + Anchor(from.row, from.column) + "</xdr:from><xdr:to>" +
                 Anchor(to.row, to.column) + "</xdr:to>" + GraphicFrame(id++, chart.name, rel) +
                 "<xdr:clientData/></xdr:twoCellAnchor>";
        }
        xml += "</xdr:wsDr>";
        package.SetPart(drawing, xml, ContentType("drawing"));
        drawingId = package.AddRelationship(part, RelationshipType("drawing"), From(part, drawing));
      }
      package.SetPart(part, WorksheetXml(sheets_[tab.index], tab.index, cellXf[tab.index], active, drawingId, progress),
                      ContentType("spreadsheetml.worksheet"));
      if (reuse) {
        entries.emplace_back(sheetNames[tab.index], firstSheetEntry.attribute("r:id").value());
      } else {
        entries.emplace_back(sheetNames[tab.index],
                             package.AddRelationship(workbookPart, RelationshipType("worksheet"), From(workbookPart, part)));
      }
    } else {
      const SExcelChart& chart = charts_[tab.index];
      const std::string part = FreeName(package, taken, "xl/chartsheets/sheet%d.xml");
      const std::string drawing = FreeName(package, taken, "xl/drawings/drawing%d.xml");
      const std::string rel = writeChart(chart, drawing);
      package.SetPart(drawing,
                      std::string(kDrawingHead) +
                          "<xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/><xdr:ext cx=\"9300000\" cy=\"6050000\"/>" +
                          GraphicFrame(2, chart.name, rel) + "<xdr:clientData/></xdr:absoluteAnchor></xdr:wsDr>",
                      ContentType("drawing"));
      const std::string drawingId = package.AddRelationship(part, RelationshipType("drawing"), From(part, drawing));
      package.SetPart(part,
                      std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><chartsheet xmlns=")") +
                          kMainNs + "\" xmlns:r=\"" + kRelNs + "\"><sheetPr/><sheetViews><sheetView " +
                          (active ? "tabSelected=\"1\" " : "") +
                          "zoomToFit=\"1\" workbookViewId=\"0\"/></sheetViews><drawing r:id=\"" + drawingId +
                          "\"/></chartsheet>",
                      ContentType("spreadsheetml.chartsheet"));
      entries.emplace_back(chartNames[tab.index],
                           package.AddRelationship(workbookPart, RelationshipType("chartsheet"), From(workbookPart, part)));
    }
  }

  // The workbook part: the template's other sheets follow the program's tabs.
  std::vector<pugi::xml_node> others;
  unsigned highestId = 0;
  for (auto s : sheetsNode.children("sheet")) {
    highestId = std::max(highestId, s.attribute("sheetId").as_uint());
    if (s != firstSheetEntry || sheets_.empty()) others.push_back(s);
  }
  pugi::xml_document keep;
  auto kept = keep.append_child("k");
  for (auto s : others) kept.append_copy(s);
  while (sheetsNode.first_child()) sheetsNode.remove_child(sheetsNode.first_child());
  for (const auto& [name, id] : entries) {
    auto s = sheetsNode.append_child("sheet");
    s.append_attribute("name") = EncodeUtf8(name).c_str();
    s.append_attribute("sheetId") = ++highestId;
    s.append_attribute("r:id") = id.c_str();
  }
  for (auto s : kept.children()) sheetsNode.append_copy(s);
  auto views = wb.child("bookViews");
  if (!views) views = wb.insert_child_before("bookViews", sheetsNode);
  auto view = views.child("workbookView");
  if (!view) view = views.append_child("workbookView");
  if (!view.attribute("activeTab")) view.append_attribute("activeTab");
  view.attribute("activeTab") = activeTab;
  if (!definedNames_.empty()) {
    // Each name must be one a reader takes, once in the workbook's scope (the template's included).
    std::set<std::wstring> named;
    for (auto d : wb.child("definedNames").children("definedName"))
      if (!d.attribute("localSheetId")) named.insert(LowerCase(DecodeUtf8(d.attribute("name").value())));
    for (const auto& [name, value] : definedNames_) {
      if (const auto problem = DefinedNameProblem(name); !problem.empty())
        return Fail(L"\"" + name + L"\": " + problem);
      if (value.empty() || DocumentText(value) != value)
        return Fail(L"\"" + name + L"\": a defined name needs a reference without control characters");
      if (!named.insert(LowerCase(name)).second)
        return Fail(L"the defined name \"" + name + L"\" is given twice");
    }
    auto names = wb.child("definedNames");
    if (!names) {
      pugi::xml_node after = wb.child("externalReferences") ? wb.child("externalReferences") : sheetsNode;
      if (wb.child("functionGroups") && !wb.child("externalReferences")) after = wb.child("functionGroups");
      names = wb.insert_child_after("definedNames", after);
    }
    for (const auto& [name, value] : definedNames_) {
      auto d = names.append_child("definedName");
      d.append_attribute("name") = EncodeUtf8(name).c_str();
      d.text() = EncodeUtf8(value).c_str();
    }
  }
  const std::string ext = output.extension().string();
  const bool macro = ext == ".xlsm" || ext == ".XLSM";
  package.WriteXml(workbookPart, workbook,
                   macro ? "application/vnd.ms-excel.sheet.macroEnabled.main+xml" : ContentType("spreadsheetml.sheet.main"));
  return true;
}

}  // namespace tabulon
