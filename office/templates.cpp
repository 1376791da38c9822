// The built-in templates, held in the library's memory: nothing is written to a shared
// temporary folder, so two writers (or two users) never see each other's files.
#include <map>

#include "office/package_manager.h"

namespace tabulon {

namespace {

// An XML declaration has to open its part, so the texts here are built with this first; in
// kReportChart alone a byte-order mark precedes it, which XML permits. It is a plain pointer, so
// expressions wrap it in std::string before using +, because adding two character pointers does
// not compile.
constexpr const char* kDecl = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

// A macro rather than a constant, so that the text merges with the literals beside it when they
// are translated, with no + needed. The format fixes its place: after the sheet data in a
// worksheet, and before the drawing element in a chart sheet.
#define TABULON_MARGINS R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"

// Opens the worksheet element and leaves it open; whoever uses it appends the closing tag. The
// x14ac prefix must stay declared because mc:Ignorable names it and kSheet uses it for an
// attribute; an undeclared prefix would make the part malformed.
constexpr const char* kWorksheetHead =
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" mc:Ignorable="x14ac" xmlns:x14ac="http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac">)";

// The styles of the workbook template; the chart-data workbook's differ in two places.
std::string WorkbookStyles(bool chartData) {
  // The ids are zero-based positions in the lists: fontId="0" is the first font, and a cell
  // without a style number uses the first entry of cellXfs. Anything added must therefore go at
  // the end of its list, with the count raised to match. The first two fills, none and gray125,
  // are reserved by spreadsheet programs, so a fill of one's own starts at index 2. The text stops
  // before tableStyles and leaves styleSheet open; the two returns below close it.
  std::string text = std::string(kDecl) +
                     R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" mc:Ignorable="x14ac" xmlns:x14ac="http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac">)"
                     R"(<fonts count="1" x14ac:knownFonts="1"><font><sz val="11"/><color theme="1"/><name val="Calibri"/><family val="2"/><scheme val="minor"/></font></fonts>)"
                     R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
                     R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
                     R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
                     R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
                     R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
                     R"(<dxfs count="0"/>)";
  // The chart-data variant names another default table style and ends without an extension list.
  if (chartData) return text + R"(<tableStyles count="0" defaultTableStyle="TableStyleMedium9" defaultPivotStyle="PivotStyleLight16"/></styleSheet>)";
  // The extension list has to come last in the style sheet, after tableStyles. It declares the x14
  // prefix on its own ext element, so the root needs no declaration for it.
  return text + R"(<tableStyles count="0" defaultTableStyle="TableStyleMedium2" defaultPivotStyle="PivotStyleLight16"/>)"
                R"(<extLst><ext uri="{EB79DEF2-80B8-43e5-95BD-54CBDDF9020C}" xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main"><x14:slicerStyles defaultSlicerStyle="SlicerStyleLight1"/></ext></extLst></styleSheet>)";
}

// The default theme of both workbook templates.
std::string Theme() {
  // Builds a list of three fills under the given tag, since the theme needs the same fills twice,
  // for shapes and for backgrounds. fills("bgFillStyleLst") gives <a:bgFillStyleLst>, the fills
  // and </a:bgFillStyleLst>. The format asks for at least three entries in such a list, so none
  // can be dropped. The colour phClr is a placeholder, replaced by the colour of whatever refers
  // to the style.
  auto fills = [](const char* tag) {
    // The first literal is made a std::string because "<a:" + tag would add two pointers.
    return std::string("<a:") + tag + R"(><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"><a:tint val="50000"/></a:schemeClr></a:solidFill><a:solidFill><a:schemeClr val="phClr"><a:shade val="80000"/></a:schemeClr></a:solidFill></a:)" + tag + ">";
  };
  // The order of the elements is fixed by the format: the twelve colours from dk1 to folHlink,
  // then the fonts, then the fill, line, effect and background lists. WorkbookStyles leans on this
  // part: its font refers to a theme colour by number and to the minor font by scheme="minor", so
  // the Calibri named there and the one in minorFont should change together.
  return std::string(kDecl) +
         R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Office Theme"><a:themeElements>)"
         R"(<a:clrScheme name="Office"><a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1><a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1>)"
         R"(<a:dk2><a:srgbClr val="1F497D"/></a:dk2><a:lt2><a:srgbClr val="EEECE1"/></a:lt2><a:accent1><a:srgbClr val="4F81BD"/></a:accent1>)"
         R"(<a:accent2><a:srgbClr val="C0504D"/></a:accent2><a:accent3><a:srgbClr val="9BBB59"/></a:accent3><a:accent4><a:srgbClr val="8064A2"/></a:accent4>)"
         R"(<a:accent5><a:srgbClr val="4BACC6"/></a:accent5><a:accent6><a:srgbClr val="F79646"/></a:accent6><a:hlink><a:srgbClr val="0000FF"/></a:hlink>)"
         R"(<a:folHlink><a:srgbClr val="800080"/></a:folHlink></a:clrScheme>)"
         R"(<a:fontScheme name="Office"><a:majorFont><a:latin typeface="Cambria"/><a:ea typeface=""/><a:cs typeface=""/></a:majorFont>)"
         R"(<a:minorFont><a:latin typeface="Calibri"/><a:ea typeface=""/><a:cs typeface=""/></a:minorFont></a:fontScheme>)"
         R"(<a:fmtScheme name="Office">)" +
         fills("fillStyleLst") +
         R"(<a:lnStyleLst><a:ln w="9525"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln><a:ln w="25400"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln><a:ln w="38100"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln></a:lnStyleLst>)"
         R"(<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>)" +
         fills("bgFillStyleLst") + R"(</a:fmtScheme></a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>)";
}

// Document properties for the two workbook packages; the report has its own text under kReportApp.
// The arguments go in unescaped, so they must already be valid XML text. The vectors describe
// exactly one worksheet: the heading count is 1 and the title list has size 1, so a second sheet
// would mean changing both. The title should equal the sheet name in the workbook part, as "Plot
// data" does in kChartDataWorkbookPart.
std::string AppProperties(const char* title, const char* company, const char* version) {
  return std::string(kDecl) +
         R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)"
         R"(<Application>Microsoft Excel</Application><DocSecurity>0</DocSecurity><ScaleCrop>false</ScaleCrop>)"
         R"(<HeadingPairs><vt:vector size="2" baseType="variant"><vt:variant><vt:lpstr>Worksheets</vt:lpstr></vt:variant><vt:variant><vt:i4>1</vt:i4></vt:variant></vt:vector></HeadingPairs>)"
         R"(<TitlesOfParts><vt:vector size="1" baseType="lpstr"><vt:lpstr>)" +
         std::string(title) + R"(</vt:lpstr></vt:vector></TitlesOfParts><Company>)" + company +
         R"(</Company><LinksUpToDate>false</LinksUpToDate><SharedDoc>false</SharedDoc><HyperlinksChanged>false</HyperlinksChanged><AppVersion>)" +
         version + R"(</AppVersion></Properties>)";
}

// Both workbook templates share this text, and its times are constants, so a template package
// comes out the same whenever it is built. The xsi:type attribute on the two times is required by
// the package format and needs the dcterms and xsi prefixes declared on the root.
std::string CoreProperties() {
  return std::string(kDecl) +
         R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" xmlns:dcmitype="http://purl.org/dc/dcmitype/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
         R"(<dc:creator>Tarnwell</dc:creator><cp:lastModifiedBy>Tarnwell</cp:lastModifiedBy>)"
         R"(<dcterms:created xsi:type="dcterms:W3CDTF">2011-12-07T13:39:00Z</dcterms:created><dcterms:modified xsi:type="dcterms:W3CDTF">2011-12-07T13:39:00Z</dcterms:modified></cp:coreProperties>)";
}

// Holds the element without a declaration, which Templates() puts in front. The r:id of the sheet
// is a relationship id, not a sheet number: it must match the worksheet entry that TemplatePackage
// gives xl/workbook.xml, and sheetId is independent of it.
constexpr const char* kEmptyBookWorkbook =
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<fileVersion appName="xl" lastEdited="5" lowestEdited="5" rupBuild="9302"/><workbookPr defaultThemeVersion="124226"/>)"
    R"(<bookViews><workbookView xWindow="672" yWindow="300" windowWidth="19812" windowHeight="9528"/></bookViews>)"
    R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets><calcPr calcId="145621"/></workbook>)";

// Unlike the empty workbook, its window is hidden and it carries oleSize, the cell range shown
// when the workbook is embedded as an object. The sheet's r:id="rId1" is tied to the relationships
// in TemplatePackage in the same way.
constexpr const char* kChartDataWorkbookPart =
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<fileVersion appName="xl" lastEdited="4" lowestEdited="4" rupBuild="4507"/><workbookPr checkCompatibility="1" defaultThemeVersion="124226"/>)"
    R"(<bookViews><workbookView visibility="hidden" xWindow="0" yWindow="48" windowWidth="22980" windowHeight="13488"/></bookViews>)"
    R"(<sheets><sheet name="Plot data" sheetId="1" r:id="rId1"/></sheets><calcPr calcId="0"/><oleSize ref="A1"/></workbook>)";

// The sample data the chart-data writer replaces: a header and thirteen rows of two numbers.
std::string ChartDataSheet() {
  // With t="s" the value is an index into the shared strings, not a number: A1 holds 0 and B1
  // holds 1, which are "X" and "Y" in the list TemplatePackage adds. Reordering that list would
  // swap the headers.
  std::string rows = R"(<row r="1" spans="1:2"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>)";
  // Row r holds r - 1 and its square, so A2 and B2 are both 1, row 5 holds 4 and 16, and the last
  // row, 14, holds 13 and 169. These cells have no t attribute, so they are read as numbers.
  for (int r = 2; r <= 14; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\" spans=\"1:2\"><c r=\"A" + std::to_string(r) + "\"><v>" +
            std::to_string(r - 1) + "</v></c><c r=\"B" + std::to_string(r) + "\"><v>" + std::to_string((r - 1) * (r - 1)) +
            "</v></c></row>";
  // The dimension A1:B14 repeats the loop's last row, so a change of the bound has to be made here
  // too.
  return std::string(kDecl) + kWorksheetHead +
         R"(<dimension ref="A1:B14"/><sheetViews><sheetView tabSelected="1" workbookViewId="0"/></sheetViews><sheetFormatPr defaultRowHeight="14.4"/><sheetData>)" +
         rows + "</sheetData>" TABULON_MARGINS "</worksheet>";
}

// Report styles: a paragraph style with a linked character style, as the report's table fixes them.
std::string ParagraphStyle(const char* id, const char* name, const char* basedOn, const char* pPr, const char* rPr) {
  // The raw literals break inside attribute values: one ends with the opening quote and the next
  // begins with the closing quote, so the inserted text must hold no quotes or markup. By contrast
  // pPr and rPr are ready-made XML. The link is formed as the id plus "Char", so Style1 points at
  // Style1Char, and a CharacterStyle with exactly that id must be defined as well. Since next is
  // Normal, a paragraph typed after a heading falls back to body text.
  return std::string(R"(<w:style w:type="paragraph" w:customStyle="1" w:styleId=")") + id + R"("><w:name w:val=")" + name +
         R"("/><w:basedOn w:val=")" + basedOn + R"("/><w:next w:val="Normal"/><w:link w:val=")" + id + R"(Char"/><w:pPr>)" +
         pPr + "</w:pPr><w:rPr>" + rPr + "</w:rPr></w:style>";
}
// The character half of a linked pair. Its link must name the paragraph style that links to it, as
// the pairing is stated on both sides. It takes no paragraph properties, because a character style
// cannot hold them.
std::string CharacterStyle(const char* id, const char* name, const char* basedOn, const char* link, const char* rPr) {
  return std::string(R"(<w:style w:type="character" w:customStyle="1" w:styleId=")") + id + R"("><w:name w:val=")" + name +
         R"("/><w:basedOn w:val=")" + basedOn + R"("/><w:link w:val=")" + link + R"("/><w:rPr>)" + rPr + "</w:rPr></w:style>";
}

// Style4 and Style4Char are based on Style1 and Style1Char rather than on the defaults, so they
// inherit bold and black and state only what differs. Style4 keeps Style1's keepNext and its
// spacing of 60 after, but sets 160 before, left alignment, italics and a smaller size. A change
// to Style1 therefore shows in Style4 too, while Style2 and Style3 stand on their own.
std::string ReportStyles() {
  // Sizes are in half-points, so 28 is 14 pt. The size for complex scripts is left out because a
  // paragraph style based on Normal inherits 24 from there.
  const char* bold28 = R"(<w:b/><w:color w:val="000000"/><w:sz w:val="28"/>)";
  // DefaultParagraphFont sets no sizes, so the character style has to state the complex-script
  // size itself to come out equal to its paragraph style. Style4Char can omit it, as it inherits
  // it from Style1Char.
  const char* bold28Char = R"(<w:b/><w:color w:val="000000"/><w:sz w:val="28"/><w:szCs w:val="24"/>)";
  // One style of each type, paragraph, character, table and numbering, is marked w:default="1" and
  // applies where content names none. The header and footer tabs follow the page of
  // kReportDocument: 11906 wide less margins of 1701 and 850 leaves 9355 for the right tab, and
  // half of that, 4677, for the centred one. New margins there need new tabs here.
  return std::string(kDecl) +
         R"(<w:styles xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
         R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Times New Roman" w:eastAsia="Times New Roman" w:hAnsi="Times New Roman" w:cs="Times New Roman"/><w:lang w:val="en-US" w:eastAsia="en-US" w:bidi="ar-SA"/></w:rPr></w:rPrDefault><w:pPrDefault/></w:docDefaults>)"
         R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/><w:rsid w:val="00AC0833"/><w:rPr><w:sz w:val="24"/><w:szCs w:val="24"/></w:rPr></w:style>)"
         R"(<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont"><w:name w:val="Default Paragraph Font"/><w:uiPriority w:val="1"/><w:semiHidden/><w:unhideWhenUsed/></w:style>)"
         R"(<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/><w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/><w:qFormat/><w:tblPr><w:tblInd w:w="0" w:type="dxa"/><w:tblCellMar><w:top w:w="0" w:type="dxa"/><w:left w:w="108" w:type="dxa"/><w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style>)"
         R"(<w:style w:type="numbering" w:default="1" w:styleId="NoList"><w:name w:val="No List"/><w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/></w:style>)"
         R"(<w:style w:type="paragraph" w:styleId="Header"><w:name w:val="header"/><w:basedOn w:val="Normal"/><w:semiHidden/><w:pPr><w:tabs><w:tab w:val="center" w:pos="4677"/><w:tab w:val="right" w:pos="9355"/></w:tabs></w:pPr></w:style>)"
         R"(<w:style w:type="paragraph" w:styleId="Footer"><w:name w:val="footer"/><w:basedOn w:val="Normal"/><w:semiHidden/><w:pPr><w:tabs><w:tab w:val="center" w:pos="4677"/><w:tab w:val="right" w:pos="9355"/></w:tabs></w:pPr></w:style>)"
         R"(<w:style w:type="paragraph" w:styleId="BalloonText"><w:name w:val="Balloon Text"/><w:basedOn w:val="Normal"/><w:link w:val="BalloonTextChar"/><w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/><w:rPr><w:rFonts w:ascii="Tahoma" w:hAnsi="Tahoma" w:cs="Tahoma"/><w:sz w:val="16"/><w:szCs w:val="16"/></w:rPr></w:style>)"
         R"(<w:style w:type="character" w:customStyle="1" w:styleId="BalloonTextChar"><w:name w:val="Balloon Text Char"/><w:basedOn w:val="DefaultParagraphFont"/><w:link w:val="BalloonText"/><w:uiPriority w:val="99"/><w:semiHidden/><w:rPr><w:rFonts w:ascii="Tahoma" w:hAnsi="Tahoma" w:cs="Tahoma"/><w:sz w:val="16"/><w:szCs w:val="16"/></w:rPr></w:style>)" +
         ParagraphStyle("Style1", "Style#1", "Normal", R"(<w:keepNext/><w:spacing w:before="240" w:after="60"/><w:jc w:val="center"/>)", bold28) +
         CharacterStyle("Style1Char", "Style#1 Char", "DefaultParagraphFont", "Style1", bold28Char) +
         ParagraphStyle("Style4", "Style#4", "Style1", R"(<w:spacing w:before="160"/><w:jc w:val="left"/>)", R"(<w:i/><w:sz w:val="24"/>)") +
         CharacterStyle("Style4Char", "Style#4 Char", "Style1Char", "Style4", R"(<w:i/><w:sz w:val="24"/>)") +
         ParagraphStyle("Style2", "Style#2", "Normal", R"(<w:keepNext/><w:spacing w:before="240" w:after="60"/>)", bold28) +
         CharacterStyle("Style2Char", "Style#2 Char", "DefaultParagraphFont", "Style2", bold28Char) +
         ParagraphStyle("Style3", "Style#3", "Normal", R"(<w:keepNext/><w:spacing w:before="200" w:after="60"/>)",
                        R"(<w:b/><w:color w:val="000000"/><w:sz w:val="26"/>)") +
         CharacterStyle("Style3Char", "Style#3 Char", "DefaultParagraphFont", "Style3",
                        R"(<w:b/><w:color w:val="000000"/><w:sz w:val="26"/><w:szCs w:val="24"/>)") +
         R"(<w:style w:type="character" w:styleId="Hyperlink"><w:name w:val="Hyperlink"/><w:basedOn w:val="DefaultParagraphFont"/><w:uiPriority w:val="99"/><w:unhideWhenUsed/><w:rsid w:val="004836D3"/><w:rPr><w:color w:val="0000FF" w:themeColor="hyperlink"/><w:u w:val="single"/></w:rPr></w:style>)"
         R"(<w:style w:type="character" w:styleId="FollowedHyperlink"><w:name w:val="FollowedHyperlink"/><w:basedOn w:val="DefaultParagraphFont"/><w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/><w:rsid w:val="004836D3"/><w:rPr><w:color w:val="800080" w:themeColor="followedHyperlink"/><w:u w:val="single"/></w:rPr></w:style>)"
         R"(</w:styles>)";
}

// The map is built on the first call and kept until the program ends, so references into it stay
// valid while the writers work. Initialising a function-local static is thread-safe, and the map
// is const, so later lookups need no lock.
const std::map<int, std::string>& Templates() {
  // Some entries need work by their user. kSharedStrings is a format text whose two %d stand for
  // the counts. kChartsheet and kDrawing refer to rId1, so the part made from either needs a
  // relationship with that id, to a drawing and to a chart respectively. kReportChart and
  // kMainChart are bare chartSpace shells without a chart element. The extent in kDrawing is in
  // EMU, 914400 to the inch, so 8651875 by 6278563 is about 9.46 by 6.87 inches.
  static const std::map<int, std::string> templates = {
      {kReportApp, std::string(kDecl) +
                       R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)"
                       R"(<Template></Template><TotalTime>1</TotalTime><Pages>1</Pages><Words>0</Words><Characters>0</Characters>)"
                       R"(<Application>Microsoft Office Word</Application><DocSecurity>0</DocSecurity><Lines>1</Lines><Paragraphs>1</Paragraphs><ScaleCrop>false</ScaleCrop>)"
                       R"(<HeadingPairs><vt:vector size="2" baseType="variant"><vt:variant><vt:lpstr>Title</vt:lpstr></vt:variant><vt:variant><vt:i4>1</vt:i4></vt:variant></vt:vector></HeadingPairs>)"
                       R"(<TitlesOfParts><vt:vector size="1" baseType="lpstr"><vt:lpstr>REPORT</vt:lpstr></vt:vector></TitlesOfParts><Company></Company>)"
                       R"(<LinksUpToDate>false</LinksUpToDate><CharactersWithSpaces>0</CharactersWithSpaces><SharedDoc>false</SharedDoc><HyperlinksChanged>false</HyperlinksChanged><AppVersion>12.0000</AppVersion></Properties>)"},
      {kReportCore, std::string(kDecl) +
                        R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" xmlns:dcmitype="http://purl.org/dc/dcmitype/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
                        R"(<dc:title>REPORT</dc:title><dc:creator></dc:creator><cp:revision>1</cp:revision><dcterms:created xsi:type="dcterms:W3CDTF">2011-12-07T13:39:00Z</dcterms:created></cp:coreProperties>)"},
      {kReportDocument, std::string(kDecl) +
                            R"(<w:document xmlns:ve="http://schemas.openxmlformats.org/markup-compatibility/2006" xmlns:o="urn:schemas-microsoft-com:office:office" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math" xmlns:v="urn:schemas-microsoft-com:vml" xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" xmlns:w10="urn:schemas-microsoft-com:office:word" xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:wne="http://schemas.microsoft.com/office/word/2006/wordml">)"
                            R"(<w:body><w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1134" w:right="850" w:bottom="1134" w:left="1701" w:header="708" w:footer="708" w:gutter="0"/><w:cols w:space="708"/><w:docGrid w:linePitch="360"/></w:sectPr></w:body></w:document>)"},
      {kReportStyles, ReportStyles()},
      {kReportChart, "\xEF\xBB\xBF" + std::string(kDecl) +
                         R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><c:date1904 val="1"/><c:lang val="en-US"/></c:chartSpace>)"},
      {kSharedStrings, std::string(kDecl) +
                           R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="%d" uniqueCount="%d"/>)"},
      {kSheet, std::string(kDecl) + kWorksheetHead +
                   R"(<dimension ref="A1"/><sheetViews><sheetView workbookViewId="0"/></sheetViews><sheetFormatPr defaultRowHeight="14.4" x14ac:dyDescent="0.3"/><sheetData/>)" TABULON_MARGINS
                   "</worksheet>"},
      {kChartsheet, std::string(kDecl) +
                        R"(<chartsheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheetPr/><sheetViews><sheetView zoomScale="96" workbookViewId="0" zoomToFit="1"/></sheetViews>)" TABULON_MARGINS
                        R"(<drawing r:id="rId1"/></chartsheet>)"},
      {kDrawing, std::string(kDecl) +
                     R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><xdr:absoluteAnchor><xdr:pos x="0" y="0"/><xdr:ext cx="8651875" cy="6278563"/>)"
                     R"(<xdr:graphicFrame macro=""><xdr:nvGraphicFramePr><xdr:cNvPr id="2" name="Chart 1"/><xdr:cNvGraphicFramePr><a:graphicFrameLocks noGrp="1"/></xdr:cNvGraphicFramePr></xdr:nvGraphicFramePr>)"
                     R"(<xdr:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/></xdr:xfrm><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">)"
                     R"(<c:chart xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:id="rId1"/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:absoluteAnchor></xdr:wsDr>)"},
      {kMainChart, std::string(kDecl) +
                       R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                       R"(<c:date1904 val="0"/><c:lang val="en-US"/><c:roundedCorners val="0"/><mc:AlternateContent xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006">)"
                       R"(<mc:Choice Requires="c14" xmlns:c14="http://schemas.microsoft.com/office/drawing/2007/8/2/chart"><c14:style val="102"/></mc:Choice><mc:Fallback><c:style val="2"/></mc:Fallback></mc:AlternateContent></c:chartSpace>)"},
      {kEmptyBook, std::string(kDecl) + kEmptyBookWorkbook},
      {kChartDataWorkbook, std::string(kDecl) + kChartDataWorkbookPart},
  };
  return templates;
}

// Written out in full because ContentType() cannot make it: core properties belong to the package
// format, under "openxmlformats-package" rather than "openxmlformats-officedocument".
constexpr const char* kCoreType = "application/vnd.openxmlformats-package.core-properties+xml";
// Likewise outside the base that RelationshipType() puts in front of a short name.
constexpr const char* kCoreRel = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";

}  // namespace

// Gives a reference into the shared map, so a caller that wants to change the text has to copy it.
// No template is empty, which makes an empty result a sure sign of an unknown number.
const std::string& CPackageManager::TemplateText(int number) {
  // Static because the function returns a reference; a local string would be gone by the time the
  // caller read it.
  static const std::string none;
  const auto it = Templates().find(number);
  // Templates() returns the same map on both calls, so comparing the iterator with its end is
  // valid.
  return it == Templates().end() ? none : it->second;
}

// Builds a new package on each call and hands ownership to the caller, who can change it without
// touching the shared texts. Only three numbers name a whole package; for others, including those
// of single parts such as kSheet, the result is null and has to be checked.
std::unique_ptr<CPackage> CPackageManager::TemplatePackage(int number) {
  auto package = std::make_unique<CPackage>();
  // Both workbooks have the same skeleton: workbook, one sheet, theme, styles and two property
  // parts. Targets in the package's own relationships start at the root, hence "xl/workbook.xml".
  if (number == kEmptyBook || number == kChartDataWorkbook) {
    // Selects the workbook's content type, the sheet's content, the ending of the styles and the
    // application properties, and further down whether shared strings are added.
    const bool chartData = number == kChartDataWorkbook;
    package->SetPart("xl/workbook.xml", TemplateText(number),
                     chartData ? ContentType("spreadsheetml.sheet.main")
                               : "application/vnd.ms-excel.template.macroEnabled.main+xml");
    package->SetPart("xl/worksheets/sheet1.xml", chartData ? ChartDataSheet() : TemplateText(kSheet),
                     ContentType("spreadsheetml.worksheet"));
    package->SetPart("xl/theme/theme1.xml", Theme(), ContentType("theme"));
    package->SetPart("xl/styles.xml", WorkbookStyles(chartData), ContentType("spreadsheetml.styles"));
    package->SetPart("docProps/app.xml",
                     chartData ? AppProperties("Plot data", "QVD", "12.0000")
                               : AppProperties("Sheet1", "Brantlewick", "14.0300"),
                     ContentType("extended-properties"));
    package->SetPart("docProps/core.xml", CoreProperties(), kCoreType);
    package->SetRelationships("", {{"rId1", RelationshipType("officeDocument"), "xl/workbook.xml"},
                                   {"rId2", kCoreRel, "docProps/core.xml"},
                                   {"rId3", RelationshipType("extended-properties"), "docProps/app.xml"}});
    // These targets are relative to the folder of xl/workbook.xml, so "worksheets/sheet1.xml"
    // means xl/worksheets/sheet1.xml; a leading "xl/" would resolve to xl/xl. The worksheet must
    // keep rId1, the id both workbook texts use for their sheet, while neither text mentions the
    // ids of theme and styles.
    std::vector<Relationship> rels = {{"rId1", RelationshipType("worksheet"), "worksheets/sheet1.xml"},
                                      {"rId2", RelationshipType("theme"), "theme/theme1.xml"},
                                      {"rId3", RelationshipType("styles"), "styles.xml"}};
    // Only the chart-data sheet has cells that index shared strings, so the empty workbook starts
    // without such a part. The relationship and the part are added together, since a relationship
    // to an absent part would leave the package broken.
    if (chartData) {
      rels.push_back({"rId4", RelationshipType("sharedStrings"), "sharedStrings.xml"});
      package->SetPart("xl/sharedStrings.xml",
                       std::string(kDecl) +
                           R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2"><si><t>X</t></si><si><t>Y</t></si></sst>)",
                       ContentType("spreadsheetml.sharedStrings"));
    }
    package->SetRelationships("xl/workbook.xml", rels);
    return package;
  }
  // The report takes its parts from the shared texts. Its document text refers to no relationship
  // id, so the styles are found by relationship type alone. The chart text, kReportChart, is not
  // put in here, so an untouched report package holds no chart.
  if (number == kReportDocument) {
    package->SetPart("word/document.xml", TemplateText(kReportDocument), ContentType("wordprocessingml.document.main"));
    package->SetPart("docProps/core.xml", TemplateText(kReportCore), kCoreType);
    package->SetPart("docProps/app.xml", TemplateText(kReportApp), ContentType("extended-properties"));
    package->SetPart("word/styles.xml", TemplateText(kReportStyles), ContentType("wordprocessingml.styles"));
    package->SetRelationships("", {{"rId1", RelationshipType("officeDocument"), "word/document.xml"},
                                   {"rId2", kCoreRel, "docProps/core.xml"},
                                   {"rId3", RelationshipType("extended-properties"), "docProps/app.xml"}});
    package->SetRelationships("word/document.xml", {{"rId1", RelationshipType("styles"), "styles.xml"}});
    return package;
  }
  return nullptr;
}

}  // namespace tabulon
