// The workbook save: styles, shared strings, worksheets, chart sheets and embedded charts,
// the workbook part, all added to a copy of the template with every relationship it had.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

namespace {

// A list element's "count" as a number: absent or not a number counts as 0.
int ListCount(pugi::xml_node list) { return list ? std::atoi(list.attribute("count").value()) : 0; }

// The first child of a node whose name equals `name` without regard to case.
pugi::xml_node FindChild(pugi::xml_node node, const char* name) {
  for (auto child : node.children())
    if (child.type() == pugi::node_element && strcasecmp(child.name(), name) == 0) return child;
  return {};
}

}  // namespace

bool CExcelXml::BuildPackage(CPackage& package, const fs::path& output, IExportProgress* progress) {
  (void)output;
  if (!template_) return Fail(lastError_.empty() ? L"no workbook was created" : lastError_);
  package = *template_;
  std::string workbookPart = package.FindRelated("", RelationshipType("officeDocument"));
  if (workbookPart.empty()) workbookPart = "xl/workbook.xml";
  pugi::xml_document workbook;
  if (!package.ReadXml(workbookPart, workbook) || !FindChild(workbook, "workbook"))
    return Fail(L"the template's workbook part cannot be read");
  auto wb = FindChild(workbook, "workbook");
  auto sheetsNode = FindChild(wb, "sheets");
  if (sheets_.empty()) return Fail(L"the workbook has no sheet");

  // The sheet that takes the first block of data: the first whose properties carry the code
  // name PlotData, else the last of the unbroken run from sheet1.
  auto sheetPartName = [](int n) { return "xl/worksheets/sheet" + std::to_string(n) + ".xml"; };
  std::string firstSheetPart;
  int worksheetCount = 0;
  for (int n = 1; package.Has(sheetPartName(n)); ++n) {
    worksheetCount = n;
    if (firstSheetPart.empty() || package.Part(firstSheetPart)->find("sheetPr codeName=\"PlotData\"") == std::string::npos)
      firstSheetPart = sheetPartName(n);
  }
  pugi::xml_node firstSheetEntry;
  for (auto s : sheetsNode.children())
    if (strcasecmp(s.name(), "sheet") == 0 && std::atoi(s.attribute("sheetId").value()) == 1) {
      firstSheetEntry = s;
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
    if (charts_[i].embedded) continue;
    const auto claimed = claim(charts_[i].name, L"Chart");
    if (!claimed) return false;
    chartNames[i] = *claimed;
  }

  // Shared strings: the template's part when it has one, else a new empty one; the workbook's
  // texts are appended, and "count" and "uniqueCount" both become the number of entries.
  const std::string stringsPart = "xl/sharedStrings.xml";
  pugi::xml_document sst;
  if (!package.Has(stringsPart)) {
    std::string text = CPackageManager::TemplateText(kSharedStrings);
    for (int k = 0; k < 2; ++k) text.replace(text.find("%d"), 2, "0");
    package.SetPart(stringsPart, text, ContentType("spreadsheetml.sharedStrings"));
    package.AddRelationship(workbookPart, RelationshipType("sharedStrings"), From(workbookPart, stringsPart));
  }
  package.ReadXml(stringsPart, sst);
  auto sstRoot = FindChild(sst, "sst");
  int stringCount = ListCount(sstRoot);
  stringBase_ = stringCount;
  if (sstRoot) {
    for (const auto& text : sharedStrings_) {
      auto t = sstRoot.append_child("si").append_child("t");
      if (NeedsPreserve(text)) t.append_attribute("xml:space") = "preserve";
      t.text() = CellText(text).c_str();
      ++stringCount;
      for (const char* name : {"count", "uniqueCount"}) {
        if (!sstRoot.attribute(name)) sstRoot.append_attribute(name);
        sstRoot.attribute(name) = stringCount;
      }
    }
    package.WriteXml(stringsPart, sst);
  }

  // Styles: written only when a style operation made a record. The template's entries stay in
  // front; the workbook's fonts, fills, borders and xfs take the indices after them.
  std::vector<SSheetStyles> cellStyles(sheets_.size());
  if (!WriteStyles(package, cellStyles)) return false;

  // Tabs in tab order. Each new sheet entry goes before the first one, so the workbook lists
  // its tabs in reverse, the template's first sheet last; sheets and chart sheets share one
  // sequence of sheet ids after the template's worksheets.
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
  const int total = static_cast<int>(tabs.size());

  auto addSheetEntry = [&](int sheetId, const std::wstring& name, const std::string& relId) {
    if (!sheetsNode) return;
    pugi::xml_node first;
    for (auto s : sheetsNode.children())
      if (strcasecmp(s.name(), "sheet") == 0) {
        first = s;
        break;
      }
    auto entry = first ? sheetsNode.insert_child_before("sheet", first) : sheetsNode.append_child("sheet");
    entry.append_attribute("xmlns") = kMainNs;
    entry.append_attribute("name") = EncodeUtf8(name).c_str();
    entry.append_attribute("sheetId") = sheetId;
    entry.append_attribute("r:id") = relId.c_str();
  };

  std::set<std::string> taken;
  int sheetNumber = worksheetCount;
  int chartNumber = 1;
  int chartIndex = 0;  // numbers the chart parts' axis ids
  int activeTab = -1;
  auto dataSheetName = [&](const SExcelChart& chart) {
    // A chart added before any sheet has no data sheet: its references name no sheet.
    return chart.dataSheet >= 0 && chart.dataSheet < static_cast<int>(sheets_.size()) ? sheetNames[chart.dataSheet]
                                                                                      : std::wstring();
  };
  auto freeNumber = [&](const char* pattern, int n) {
    for (;; ++n) {
      char name[128];
      std::snprintf(name, sizeof name, pattern, n);
      if (!package.Has(name) && !taken.count(name)) {
        taken.insert(name);
        return std::string(name);
      }
    }
  };
  for (const Tab& tab : tabs) {
    if (!tab.chart) {
      const SExcelSheet& sheet = sheets_[tab.index];
      std::string part;
      if (tab.index == 0 && !firstSheetPart.empty()) {
        part = firstSheetPart;
        if (!sheet.name.empty()) {
          // The first sheet keeps the template's entry with sheet id 1 and takes its name.
          if (firstSheetEntry) firstSheetEntry.attribute("name") = EncodeUtf8(sheetNames[0]).c_str();
        }
      } else {
        ++sheetNumber;
        part = freeNumber("xl/worksheets/sheet%d.xml", sheetNumber);
        package.SetPart(part, CPackageManager::TemplateText(kSheet), ContentType("spreadsheetml.worksheet"));
        addSheetEntry(sheetNumber, sheetNames[tab.index],
                      package.AddRelationship(workbookPart, RelationshipType("worksheet"), From(workbookPart, part)));
      }
      // Charts placed on this sheet go into a drawing of its own.
      std::string drawingId;
      std::vector<int> embedded;
      for (std::size_t c = 0; c < charts_.size(); ++c)
        if (charts_[c].embedded && charts_[c].dataSheet == tab.index) embedded.push_back(static_cast<int>(c));
      if (!embedded.empty()) {
        const std::string drawing = freeNumber("xl/drawings/drawing%d.xml", 1);
        std::string xml = kDrawingHead;
        int id = 2;
        for (const int c : embedded) {
          const SExcelChart& chart = charts_[c];
          const std::string chartPart = freeNumber("xl/charts/chart%d.xml", 1);
          package.SetPart(chartPart, WriteWorkbookChart(chart, dataSheetName(chart), 2 * chartIndex++ + 1), ContentType("drawingml.chart"));
          const std::string rel = package.AddRelationship(drawing, RelationshipType("chart"), From(drawing, chartPart));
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
      // A sheet without values keeps the worksheet template's text.
      if (sheet.maxRow > 0 || !drawingId.empty())
        package.SetPart(part, WorksheetXml(sheet, cellStyles[tab.index], drawingId, progress),
                        ContentType("spreadsheetml.worksheet"));
      if (progress) progress->SetProgress(1.0);
      // The tab shown first is the sheet given that name by the caller, compared with case; an
      // unnamed first sheet matches when no sheet was named to be shown.
      if (sheet.name == activeSheet_) activeTab = total - tab.position - 1;
    } else {
      const SExcelChart& chart = charts_[tab.index];
      ++sheetNumber;
      const std::string part = freeNumber("xl/chartsheets/sheet%d.xml", chartNumber);
      const std::string drawing = freeNumber("xl/drawings/drawing%d.xml", chartNumber);
      const std::string chartPart = freeNumber("xl/charts/chart%d.xml", chartNumber);
      package.SetPart(part, CPackageManager::TemplateText(kChartsheet), ContentType("spreadsheetml.chartsheet"));
      const std::string relId = package.AddRelationship(workbookPart, RelationshipType("chartsheet"), From(workbookPart, part));
      package.SetPart(drawing, CPackageManager::TemplateText(kDrawing), ContentType("drawing"));
      package.SetRelationships(part, {{"rId1", RelationshipType("drawing"), From(part, drawing)}});
      package.SetPart(chartPart, WriteWorkbookChart(chart, dataSheetName(chart), 2 * chartIndex++ + 1), ContentType("drawingml.chart"));
      package.SetRelationships(drawing, {{"rId1", RelationshipType("chart"), From(drawing, chartPart)}});
      addSheetEntry(sheetNumber, chartNames[tab.index], relId);
      ++chartNumber;
    }
  }
  if (activeTab >= 0) {
    auto view = FindChild(FindChild(wb, "bookViews"), "workbookView");
    if (view) {
      if (!view.attribute("activeTab")) view.append_attribute("activeTab");
      view.attribute("activeTab") = activeTab;
    }
  }

  if (!definedNames_.empty()) {
    // A name or reference holding a character XML cannot carry would leave the part unreadable.
    for (const auto& [name, value] : definedNames_)
      if (DocumentText(name) != name || DocumentText(value) != value)
        return Fail(L"\"" + DocumentText(name) + L"\": a defined name and its reference cannot hold control characters");
    auto names = FindChild(wb, "definedNames");
    if (!names) {
      // Before the calculation properties; a workbook part without them still gets its names,
      // after the sheets and the parts the format places between.
      if (auto calc = FindChild(wb, "calcPr")) {
        names = wb.insert_child_before("definedNames", calc);
      } else {
        pugi::xml_node after = sheetsNode;
        for (const char* n : {"functionGroups", "externalReferences"})
          if (auto node = FindChild(wb, n)) after = node;
        names = after ? wb.insert_child_after("definedNames", after) : wb.append_child("definedNames");
      }
    }
    for (const auto& [name, value] : definedNames_) {
      auto d = names.append_child("definedName");
      d.append_attribute("name") = EncodeUtf8(name).c_str();
      d.text() = EncodeUtf8(value).c_str();
    }
  }
  package.WriteXml(workbookPart, workbook,
                   packageMacroEnabled_ ? "application/vnd.ms-excel.sheet.macroEnabled.main+xml"
                                 : ContentType("spreadsheetml.sheet.main"));
  return true;
}

bool CExcelXml::BuildChartDataWorkbook(const SExcelChart& chart, std::string& bytes, std::wstring& why) {
  auto package = CPackageManager::TemplatePackage(kChartDataWorkbook);
  const std::string stringsPart = "xl/sharedStrings.xml", sheetPart = "xl/worksheets/sheet1.xml";
  pugi::xml_document strings, sheet;
  if (!package->ReadXml(stringsPart, strings) || !package->ReadXml(sheetPart, sheet)) {
    why = L"the chart-data template cannot be read";
    return false;
  }
  // The two axis titles replace the sample strings.
  if (auto sst = FindChild(strings, "sst")) {
    while (auto si = FindChild(sst, "si")) sst.remove_child(si);
    int count = 0;
    for (const std::wstring* title : {&chart.xAxis.title, &chart.yAxis.title}) {
      auto t = sst.append_child("si").append_child("t");
      if (NeedsPreserve(*title)) t.append_attribute("xml:space") = "preserve";
      t.text() = CellText(*title).c_str();
      ++count;
      for (const char* name : {"count", "uniqueCount"}) {
        if (!sst.attribute(name)) sst.append_attribute(name);
        sst.attribute(name) = count;
      }
    }
  }
  auto worksheet = FindChild(sheet, "worksheet");
  if (!worksheet) {
    why = L"the chart-data template has no sheet";
    return false;
  }
  for (const char* name : {"dimension", "sheetData"})
    while (auto node = FindChild(worksheet, name)) worksheet.remove_child(node);
  const std::size_t n = chart.xData.size();
  auto views = FindChild(worksheet, "sheetViews");
  auto dimension = views ? worksheet.insert_child_before("dimension", views) : worksheet.prepend_child("dimension");
  dimension.append_attribute("ref") = ("A1:B" + std::to_string(n + 1)).c_str();
  auto margins = FindChild(worksheet, "pageMargins");
  auto data = margins ? worksheet.insert_child_before("sheetData", margins) : worksheet.append_child("sheetData");
  for (std::size_t r = 1; r <= n + 1; ++r) {
    auto row = data.append_child("row");
    row.append_attribute("r") = static_cast<unsigned>(r);
    row.append_attribute("spans") = "1:2";
    for (int column = 0; column < 2; ++column) {
      auto c = row.append_child("c");
      c.append_attribute("r") = ((column == 0 ? "A" : "B") + std::to_string(r)).c_str();
      std::string text;
      if (r == 1) {
        c.append_attribute("t") = "s";
        text = column == 0 ? "0" : "1";
      } else {
        const std::vector<double>& values = column == 0 ? chart.xData : chart.yData;
        const double v = r - 2 < values.size() ? values[r - 2] : 0.0;
        if (std::isfinite(v)) {
          text = ExponentText(v, 6);
        } else {
          c.append_attribute("t") = "e";
          text = std::isnan(v) ? "#N/A" : "#NUM!";
        }
      }
      c.append_child("v").text() = text.c_str();
    }
  }
  package->WriteXml(stringsPart, strings);
  package->WriteXml(sheetPart, sheet);
  package->SetStored(true);
  return package->SaveBytes(bytes, why);
}

}  // namespace tabulon
