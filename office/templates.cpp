// The built-in templates, held in the library's memory: nothing is written to a shared
// temporary folder, so two writers (or two users) never see each other's files.
#include <map>

#include "office/package_manager.h"

namespace tabulon {

namespace {

constexpr const char* kDecl = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

const std::map<int, std::string>& Templates() {
  static const std::map<int, std::string> templates = {
      {kReportApp, std::string(kDecl) +
                       R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"><Application>Tarnwell</Application></Properties>)"},
      {kReportCore, std::string(kDecl) +
                        R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:creator>Tarnwell</dc:creator></cp:coreProperties>)"},
      {kReportDocument, std::string(kDecl) +
                            R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"><w:body><w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1134" w:right="1134" w:bottom="1134" w:left="1134" w:header="709" w:footer="709" w:gutter="0"/></w:sectPr></w:body></w:document>)"},
      {kReportStyles, std::string(kDecl) +
                          R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
                          R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:rPr><w:sz w:val="20"/></w:rPr></w:style>)"
                          R"(<w:style w:type="paragraph" w:styleId="Style1"><w:name w:val="Report Title"/><w:basedOn w:val="Normal"/><w:pPr><w:spacing w:after="240"/></w:pPr><w:rPr><w:b/><w:sz w:val="36"/></w:rPr></w:style>)"
                          R"(<w:style w:type="paragraph" w:styleId="Style2"><w:name w:val="Report Heading 1"/><w:basedOn w:val="Normal"/><w:pPr><w:spacing w:before="240" w:after="120"/><w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:b/><w:sz w:val="28"/></w:rPr></w:style>)"
                          R"(<w:style w:type="paragraph" w:styleId="Style3"><w:name w:val="Report Heading 2"/><w:basedOn w:val="Normal"/><w:pPr><w:spacing w:before="120" w:after="60"/><w:outlineLvl w:val="1"/></w:pPr><w:rPr><w:b/><w:sz w:val="24"/></w:rPr></w:style>)"
                          R"(<w:style w:type="paragraph" w:styleId="Style4"><w:name w:val="Report Heading 3"/><w:basedOn w:val="Normal"/><w:rPr><w:b/><w:i/></w:rPr></w:style>)"
                          R"(<w:style w:type="paragraph" w:styleId="Style5"><w:name w:val="Report Caption"/><w:basedOn w:val="Normal"/><w:rPr><w:i/><w:sz w:val="18"/></w:rPr></w:style>)"
                          R"(<w:style w:type="character" w:styleId="Hyperlink"><w:name w:val="Hyperlink"/><w:rPr><w:color w:val="0000FF"/><w:u w:val="single"/></w:rPr></w:style>)"
                          R"(<w:style w:type="table" w:styleId="ReportTable"><w:name w:val="Report Table"/><w:tblPr><w:tblBorders><w:top w:val="single" w:sz="4" w:space="0" w:color="808080"/><w:left w:val="single" w:sz="4" w:space="0" w:color="808080"/><w:bottom w:val="single" w:sz="4" w:space="0" w:color="808080"/><w:right w:val="single" w:sz="4" w:space="0" w:color="808080"/><w:insideH w:val="single" w:sz="4" w:space="0" w:color="808080"/><w:insideV w:val="single" w:sz="4" w:space="0" w:color="808080"/></w:tblBorders></w:tblPr></w:style>)"
                          R"(</w:styles>)"},
      {kSharedStrings, std::string(kDecl) +
                           R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="0" uniqueCount="0"/>)"},
      {kSheet, std::string(kDecl) +
                   R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheetData/></worksheet>)"},
      {kChartsheet, std::string(kDecl) +
                        R"(<chartsheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheetPr/><sheetViews><sheetView zoomToFit="1" workbookViewId="0"/></sheetViews></chartsheet>)"},
      {kDrawing, std::string(kDecl) +
                     R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"/>)"},
      {kReportChart, std::string(kDecl) +
                         R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"/>)"},
      {kMainChart, std::string(kDecl) +
                       R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"/>)"},
      {kEmptyBook, std::string(kDecl) +
                       R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><bookViews><workbookView/></bookViews><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
      {kChartDataWorkbook, std::string(kDecl) +
                               R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><bookViews><workbookView/></bookViews><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
  };
  return templates;
}

constexpr const char* kStylesXml =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts count="1"><font><sz val="11"/><name val="DejaVu Sans"/><family val="2"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills><borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs><cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>)";

}  // namespace

const std::string& CPackageManager::TemplateText(int number) {
  static const std::string none;
  const auto it = Templates().find(number);
  return it == Templates().end() ? none : it->second;
}

std::unique_ptr<CPackage> CPackageManager::TemplatePackage(int number) {
  auto package = std::make_unique<CPackage>();
  if (number == kEmptyBook || number == kChartDataWorkbook) {
    package->SetPart("xl/workbook.xml", TemplateText(number), ContentType("spreadsheetml.sheet.main"));
    package->SetPart("xl/worksheets/sheet1.xml", TemplateText(kSheet), ContentType("spreadsheetml.worksheet"));
    package->SetPart("xl/styles.xml", kStylesXml, ContentType("spreadsheetml.styles"));
    package->SetRelationships("", {{"rId1", RelationshipType("officeDocument"), "xl/workbook.xml"}});
    package->SetRelationships("xl/workbook.xml", {{"rId1", RelationshipType("worksheet"), "worksheets/sheet1.xml"},
                                                  {"rId2", RelationshipType("styles"), "styles.xml"}});
    return package;
  }
  if (number == kReportDocument) {
    package->SetPart("word/document.xml", TemplateText(kReportDocument), ContentType("wordprocessingml.document.main"));
    package->SetPart("word/styles.xml", TemplateText(kReportStyles), ContentType("wordprocessingml.styles"));
    package->SetPart("docProps/app.xml", TemplateText(kReportApp), ContentType("extended-properties"));
    package->SetPart("docProps/core.xml", TemplateText(kReportCore),
                     "application/vnd.openxmlformats-package.core-properties+xml");
    package->SetRelationships(
        "", {{"rId1", RelationshipType("officeDocument"), "word/document.xml"},
             {"rId2", RelationshipType("extended-properties"), "docProps/app.xml"},
             {"rId3", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
              "docProps/core.xml"}});
    package->SetRelationships("word/document.xml", {{"rId1", RelationshipType("styles"), "styles.xml"}});
    return package;
  }
  return nullptr;
}

}  // namespace tabulon
