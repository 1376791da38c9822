// The report package and the chart parts part by part, read back with libzip and pugixml:
// element order, attribute values, part names, relationships and content types as fixed.
#include <gtest/gtest.h>

#include <cmath>

#include <pugixml.hpp>

#include "office/chart_xml.h"
#include "office/package_manager.h"
#include "office/tabulon.h"
#include "office/tests/office_test_util.h"

using namespace office_test;

namespace {


// A part of a package held inside another, parsed.
pugi::xml_document Inner(const std::string& package, const std::string& name, int* method = nullptr) {
  // Opens a zip held in a string and parses one of its entries. If the zip does not open or the
  // entry is absent, the document is empty and method keeps its old value; lookups in an empty
  // document give empty nodes, so a caller's comparison fails without a crash.
  pugi::xml_document doc;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(package.data(), package.size(), 0, &error);
  // On success the archive owns the source and closing the archive frees it. If opening fails, the
  // source still belongs to this function, hence the separate free in the else branch.
  zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (zip) {
    zip_stat_t st;
    if (zip_stat(zip, name.c_str(), 0, &st) == 0) {
      if (method) *method = st.comp_method;
      std::string bytes(st.size, '\0');
      if (zip_file_t* f = zip_fopen(zip, name.c_str(), 0)) {
        zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
      }
      // load_buffer makes its own copy, so the document may outlive the local bytes. The added
      // flag keeps the XML declaration as a node, which the default parse would drop.
      doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_declaration);
    }
    zip_close(zip);
  } else if (source) {
    zip_source_free(source);
  }
  zip_error_fini(&error);
  return doc;
}

// Gives the relationships in file order, each as its id, the last segment of its type and its
// target: a type ending in /relationships/styles becomes "rId1 styles styles.xml; ". A type
// without a slash is taken whole, because npos + 1 wraps round to 0.
std::string Rels(const fs::path& file, const std::string& part) {
  std::string text;
  const auto doc = ParsedPart(file, part);  // held: the loop reads its nodes
  for (auto r : doc.child("Relationships").children("Relationship"))
    text += std::string(r.attribute("Id").value()) + " " +
            std::string(r.attribute("Type").value()).substr(std::string(r.attribute("Type").value()).rfind('/') + 1) +
            " " + r.attribute("Target").value() + "; ";
  return text;
}

// Writes the report that several tests read back: one appendix entry with the given number of
// charts. It returns a value, so it can use EXPECT but not ASSERT, which needs a void function;
// after a failure here the caller's own checks fail as well.
fs::path Report(const TempDir& dir, int charts) {
  const fs::path file = dir / "report.docx";
  auto report = CreateZNQOfficeManager();
  EXPECT_TRUE(report->Open(nullptr, file.wstring().c_str()));
  // Links are on while the entry begins. The main text then gets "See" followed by a link to
  // "Results", and the appendix gets "Results" as its caption. They are off again before the
  // charts are added.
  report->EnableLinks();
  report->PushHeading(L"Appendix", report_style::kHeading1);
  report->BeginAppendixEntry(L"See", L"Results");
  report->DisableLinks();
  for (int k = 0; k < charts; ++k) {
    const std::wstring title = L"Chart " + std::to_wstring(k + 1);
    report->AddText(title.c_str(), true);  // repeats the chart's title: the chart's own takes its place
    // The three points fill rows 2 to 4 of the chart's data sheet, below the row of titles. The Y
    // title is left empty on purpose, and the last argument is true for the second chart alone, so
    // a report of two charts shows both kinds of axis.
    report->AddChart(title.c_str(), {L"x", L""}, {1, 2, 3}, {4, 5, 6}, k == 1);
  }
  EXPECT_TRUE(report->Save(nullptr, nullptr)) << report->LastError();
  return file;
}

}  // namespace

TEST(ReportParts, PartsRelationshipsAndStoredEntries) {
  TempDir dir;
  const fs::path file = Report(dir, 2);
  const std::vector<std::string> names = ZipNames(file);
  const std::set<std::string> found(names.begin(), names.end());
  // This loop asks whether the parts are present; other parts may exist beside them. The storage
  // check below covers all names in the package.
  for (const char* part : {"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/styles.xml", "docProps/app.xml",
                           "docProps/core.xml", "word/charts/chart1.xml", "word/charts/chart2.xml",
                           "word/embeddings/Microsoft_Office_Excel_Worksheet1.xlsx",
                           "word/embeddings/Microsoft_Office_Excel_Worksheet2.xlsx"})
    EXPECT_TRUE(found.count(part)) << part;
  // Every part of a report is stored as it is.
  for (const auto& name : names) EXPECT_EQ(ReadZipEntry(file, name).method, ZIP_CM_STORE) << name;
  EXPECT_EQ(Rels(file, "_rels/.rels"),
            "rId1 officeDocument word/document.xml; rId2 core-properties docProps/core.xml; "
            "rId3 extended-properties docProps/app.xml; ");
  // The styles take rId1, so chart number k is rId(k+1) in the document. The drawings have to name
  // the same ids.
  EXPECT_EQ(Rels(file, "word/_rels/document.xml.rels"),
            "rId1 styles styles.xml; rId2 chart charts/chart1.xml; rId3 chart charts/chart2.xml; ");
  EXPECT_EQ(Rels(file, "word/charts/_rels/chart1.xml.rels"), "rId1 package ../embeddings/Microsoft_Office_Excel_Worksheet1.xlsx; ");
  // The id follows the number of the chart even though the list of chart2.xml holds a single
  // relationship. It must equal the r:id of c:externalData in that chart, or the chart loses its
  // data workbook.
  EXPECT_EQ(Rels(file, "word/charts/_rels/chart2.xml.rels"), "rId2 package ../embeddings/Microsoft_Office_Excel_Worksheet2.xlsx; ");
  const auto types = ParsedPart(file, "[Content_Types].xml");
  // Part names in the type list start with a slash, unlike the names of the zip entries.
  EXPECT_STREQ(types.select_node("//Override[@PartName='/word/embeddings/Microsoft_Office_Excel_Worksheet1.xlsx']")
                   .node()
                   .attribute("ContentType")
                   .value(),
               "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet+xml");
}

TEST(ReportParts, ChartParagraphsAtTheirPlaceholders) {
  TempDir dir;
  const fs::path file = Report(dir, 2);
  const auto doc = ParsedPart(file, "word/document.xml");
  auto body = doc.child("w:document").child("w:body");
  // The link, the heading, the caption in Style4 and for each chart its title and drawing; the
  // repeated titles given as text are gone.
  std::vector<std::string> texts;
  // Each paragraph becomes style, colon, text, with "[drawing]" added if it holds one. A paragraph
  // without a style starts with the bare colon, because pugixml gives an empty value for a missing
  // node. The leading dot in the queries keeps them inside the paragraph.
  for (auto p : body.children("w:p")) {
    std::string t;
    for (auto n : p.select_nodes(".//w:t")) t += n.node().text().get();
    const char* style = p.child("w:pPr").child("w:pStyle").attribute("w:val").value();
    texts.push_back(std::string(style) + ":" + t + (p.select_node(".//w:drawing") ? "[drawing]" : ""));
  }
  const std::vector<std::string> expected = {":SeeResults", "Style2:Appendix", "Style4:Results", ":Chart 1", ":[drawing]",
                                             ":Chart 2", ":[drawing]"};
  EXPECT_EQ(texts, expected);
  auto link = body.select_node("//w:hyperlink").node();
  // The anchor's name is read from the link itself, so this checks which attributes there are,
  // their order and the other two values, but leaves the name free.
  EXPECT_EQ(Attributes(link), std::string("w:anchor=") + link.attribute("w:anchor").value() + " w:tooltip=Results w:history=1");
  // Counts the drawings from 1. The second one must have the id 2, the name "Object 2" and the
  // relationship rId3. The count is checked after the loop, since a document without drawings
  // would otherwise pass.
  int k = 0;
  for (auto d : body.select_nodes("//w:drawing")) {
    ++k;
    auto run = d.node().parent();
    EXPECT_EQ(ChildNames(run), "w:rPr w:drawing");
    EXPECT_EQ(ChildNames(run.child("w:rPr")), "w:noProof");
    // The drawing sits in a run of its own paragraph, and the paragraph just before it is the
    // title. Its keepNext and keepLines hold the title on the same page as the chart.
    auto title = run.parent().previous_sibling();
    EXPECT_EQ(ChildNames(title), "w:pPr w:r");
    EXPECT_EQ(ChildNames(title.child("w:pPr")), "w:keepNext w:keepLines");
    auto in = d.node().child("wp:inline");
    EXPECT_EQ(Attributes(in), "distT=0 distB=0 distL=0 distR=0");
    EXPECT_EQ(ChildNames(in), "wp:extent wp:effectExtent wp:docPr wp:cNvGraphicFramePr a:graphic");
    EXPECT_EQ(Attributes(in.child("wp:extent")), "cx=3505200 cy=2552700");
    EXPECT_EQ(Attributes(in.child("wp:effectExtent")), "l=0 t=0 r=19050 b=7620");
    EXPECT_EQ(Attributes(in.child("wp:docPr")), "id=" + std::to_string(k) + " name=Object " + std::to_string(k));
    EXPECT_EQ(Attributes(in.child("wp:cNvGraphicFramePr").child("a:graphicFrameLocks")),
              "xmlns:a=http://schemas.openxmlformats.org/drawingml/2006/main noChangeAspect=1");
    auto chart = in.child("a:graphic").child("a:graphicData").child("c:chart");
    EXPECT_EQ(Attributes(chart), "xmlns:c=http://schemas.openxmlformats.org/drawingml/2006/chart "
                                 "xmlns:r=http://schemas.openxmlformats.org/officeDocument/2006/relationships r:id=rId" +
                                     std::to_string(k + 1));
  }
  EXPECT_EQ(k, 2);
}

TEST(ReportParts, TablesAsFixed) {
  TempDir dir;
  const fs::path file = dir / "table.docx";
  auto report = CreateZNQOfficeManager();
  ASSERT_TRUE(report->Open(nullptr, file.wstring().c_str()));
  report->BeginTable(3);
  // Three texts for three columns fill exactly one row, so the table has a single w:tr after its
  // properties and grid.
  for (const wchar_t* t : {L"a", L"b", L"c"}) report->AddText(t, false);
  report->EndTable();
  ASSERT_TRUE(report->Save(nullptr, nullptr));
  const auto doc = ParsedPart(file, "word/document.xml");
  auto tbl = doc.select_node("//w:tbl").node();
  EXPECT_EQ(ChildNames(tbl), "w:tblPr w:tblGrid w:tr");
  EXPECT_EQ(ChildNames(tbl.child("w:tblPr")), "w:tblBorders w:shd");
  EXPECT_EQ(ChildNames(tbl.child("w:tblPr").child("w:tblBorders")), "w:top w:left w:bottom w:right w:insideH w:insideV");
  for (auto b : tbl.child("w:tblPr").child("w:tblBorders").children())
    EXPECT_EQ(Attributes(b), "w:val=single w:sz=4 w:space=0 w:color=auto") << b.name();
  EXPECT_EQ(Attributes(tbl.child("w:tblPr").child("w:shd")), "w:val=nil");
  // The width is given twice, in the grid and in the cell properties, and the two must agree.
  for (auto g : tbl.child("w:tblGrid").children()) EXPECT_EQ(Attributes(g), "w:w=3190");
  for (auto c : tbl.select_nodes(".//w:tc")) {
    EXPECT_EQ(ChildNames(c.node()), "w:tcPr w:p");
    EXPECT_EQ(Attributes(c.node().child("w:tcPr").child("w:tcW")), "w:w=3190 w:type=dxa");
  }
}

TEST(ReportParts, TheBuiltInReportParts) {
  TempDir dir;
  // A report without charts, so what is read here comes from the built-in parts and the one
  // appendix entry.
  const fs::path file = Report(dir, 0);
  const auto doc = ParsedPart(file, "word/document.xml");
  auto section = doc.child("w:document").child("w:body").child("w:sectPr");
  EXPECT_EQ(ChildNames(section), "w:pgSz w:pgMar w:cols w:docGrid");
  EXPECT_EQ(Attributes(section.child("w:pgMar")),
            "w:top=1134 w:right=850 w:bottom=1134 w:left=1701 w:header=708 w:footer=708 w:gutter=0");
  const auto styles = ParsedPart(file, "word/styles.xml");
  // The styles in the order they have in the file. A linked pair names each other: Style1 has the
  // link Style1Char and Style1Char the link Style1. An empty link means that the style has no
  // w:link element, which reads as an empty value.
  struct Style {
    const char* id;
    const char* name;
    const char* link;
  } table[] = {{"Normal", "Normal", ""},
               {"DefaultParagraphFont", "Default Paragraph Font", ""},
               {"TableNormal", "Normal Table", ""},
               {"NoList", "No List", ""},
               {"Header", "header", ""},
               {"Footer", "footer", ""},
               {"BalloonText", "Balloon Text", "BalloonTextChar"},
               {"BalloonTextChar", "Balloon Text Char", "BalloonText"},
               {"Style1", "Style#1", "Style1Char"},
               {"Style1Char", "Style#1 Char", "Style1"},
               {"Style4", "Style#4", "Style4Char"},
               {"Style4Char", "Style#4 Char", "Style4"},
               {"Style2", "Style#2", "Style2Char"},
               {"Style2Char", "Style#2 Char", "Style2"},
               {"Style3", "Style#3", "Style3Char"},
               {"Style3Char", "Style#3 Char", "Style3"},
               {"Hyperlink", "Hyperlink", ""},
               {"FollowedHyperlink", "FollowedHyperlink", ""}};
  std::size_t i = 0;
  for (auto s : styles.child("w:styles").children("w:style")) {
    // Must be fatal: one style more than the table has would read past its end. One style less is
    // caught by the count after the loop.
    ASSERT_LT(i, std::size(table));
    EXPECT_STREQ(s.attribute("w:styleId").value(), table[i].id);
    EXPECT_STREQ(s.child("w:name").attribute("w:val").value(), table[i].name);
    EXPECT_STREQ(s.child("w:link").attribute("w:val").value(), table[i].link);
    ++i;
  }
  EXPECT_EQ(i, std::size(table));
  EXPECT_STREQ(styles.select_node("//w:rFonts").node().attribute("w:ascii").value(), "Times New Roman");
  const auto app = ParsedPart(file, "docProps/app.xml");
  EXPECT_STREQ(app.child("Properties").child_value("Application"), "Microsoft Office Word");
  EXPECT_STREQ(app.child("Properties").child_value("AppVersion"), "12.0000");
  const auto core = ParsedPart(file, "docProps/core.xml");
  EXPECT_STREQ(core.child("cp:coreProperties").child_value("dc:title"), "REPORT");
  // The creation time is a fixed value and not the time of the save.
  EXPECT_STREQ(core.child("cp:coreProperties").child_value("dcterms:created"), "2011-12-07T13:39:00Z");
}

TEST(ReportParts, TheChartDataWorkbook) {
  TempDir dir;
  const fs::path file = Report(dir, 1);
  const std::string book = ReadZipEntry(file, "word/embeddings/Microsoft_Office_Excel_Worksheet1.xlsx").bytes;
  // Every part of the embedded workbook is stored as it is.
  const fs::path inner = dir / "inner.xlsx";
  // The helpers that list and read entries take a file, so the embedded workbook is written out
  // first. The stream closes with the statement, before the file is opened again.
  std::ofstream(inner, std::ios::binary) << book;
  // Without this check, a workbook that cannot be read would give no names and the loop below
  // would pass without testing anything.
  ASSERT_FALSE(ZipNames(inner).empty());
  for (const auto& name : ZipNames(inner)) EXPECT_EQ(ReadZipEntry(inner, name).method, ZIP_CM_STORE) << name;
  const auto sheet = Inner(book, "xl/worksheets/sheet1.xml");
  auto ws = sheet.child("worksheet");
  EXPECT_EQ(ChildNames(ws), "dimension sheetViews sheetFormatPr sheetData pageMargins");
  // Two columns and four rows: the row of titles and the three points.
  EXPECT_EQ(Attributes(ws.child("dimension")), "ref=A1:B4");
  std::vector<std::string> rows;
  // Turns each row into one text: its attributes, then each cell in brackets with its attributes
  // and value. Row 2 holds the first point, x = 1 in A2 and y = 4 in B2.
  for (auto r : ws.child("sheetData").children("row")) {
    std::string row = Attributes(r);
    for (auto c : r.children("c")) row += " [" + Attributes(c) + " " + c.child_value("v") + "]";
    rows.push_back(row);
  }
  // The cells of the first row have t=s, so their 0 and 1 are indexes into the shared strings and
  // not numbers: 0 is "x" and 1 the empty title. The other cells hold the numbers themselves, with
  // six decimals and an exponent.
  const std::vector<std::string> expected = {
      "r=1 spans=1:2 [r=A1 t=s 0] [r=B1 t=s 1]", "r=2 spans=1:2 [r=A2 1.000000e+00] [r=B2 4.000000e+00]",
      "r=3 spans=1:2 [r=A3 2.000000e+00] [r=B3 5.000000e+00]", "r=4 spans=1:2 [r=A4 3.000000e+00] [r=B4 6.000000e+00]"};
  EXPECT_EQ(rows, expected);
  const auto sst = Inner(book, "xl/sharedStrings.xml");
  EXPECT_STREQ(sst.child("sst").attribute("count").value(), "2");
  EXPECT_STREQ(sst.child("sst").attribute("uniqueCount").value(), "2");
  std::vector<std::string> strings;
  for (auto si : sst.child("sst").children("si")) strings.push_back(si.child_value("t"));
  EXPECT_EQ(strings, (std::vector<std::string>{"x", ""}));  // an empty title stays empty
  const auto wb = Inner(book, "xl/workbook.xml");
  EXPECT_EQ(Attributes(wb.child("workbook").child("bookViews").child("workbookView")),
            "visibility=hidden xWindow=0 yWindow=48 windowWidth=22980 windowHeight=13488");
  // The chart's formulas name this sheet as 'Plot data', so the name here and the one in the
  // formulas have to change together.
  EXPECT_EQ(Attributes(wb.child("workbook").child("sheets").child("sheet")), "name=Plot data sheetId=1 r:id=rId1");
}

TEST(ReportParts, TheReportChartPart) {
  TempDir dir;
  const fs::path file = Report(dir, 2);
  // The raw bytes are needed for this check, because parsing drops the byte-order mark.
  const std::string text = ReadZipEntry(file, "word/charts/chart1.xml").bytes;
  EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u);  // the template's byte-order mark
  for (int k = 1; k <= 2; ++k) {
    const auto doc = ParsedPart(file, "word/charts/chart" + std::to_string(k) + ".xml");
    auto space = doc.child("c:chartSpace");
    EXPECT_EQ(ChildNames(space), "c:date1904 c:lang c:chart c:externalData");
    EXPECT_EQ(Attributes(space.child("c:date1904")), "val=1");
    EXPECT_EQ(Attributes(space.child("c:externalData")), "r:id=rId" + std::to_string(k));
    EXPECT_EQ(ChildNames(space.child("c:chart")), "c:plotArea c:plotVisOnly c:dispBlanksAs");
    auto plot = space.child("c:chart").child("c:plotArea");
    EXPECT_EQ(ChildNames(plot), "c:layout c:scatterChart c:valAx c:valAx c:spPr");
    // The third child of this group, read further down, is its first c:axId. With two axes to a
    // chart the ids are 1 and 2, then 3 and 4, so the first id of chart k is 2k - 1.
    auto group = plot.child("c:scatterChart");
    EXPECT_EQ(ChildNames(group), "c:scatterStyle c:ser c:axId c:axId");
    EXPECT_EQ(Attributes(group.child("c:scatterStyle")), "val=lineMarker");
    auto ser = group.child("c:ser");
    EXPECT_EQ(ChildNames(ser), "c:idx c:order c:marker c:xVal c:yVal");
    EXPECT_EQ(ChildNames(ser.child("c:marker")), "c:symbol");
    EXPECT_EQ(Attributes(ser.child("c:marker").child("c:symbol")), "val=diamond");
    // The formula starts at row 2, since row 1 has the titles, and three points end at row 4.
    EXPECT_STREQ(ser.child("c:xVal").child("c:numRef").child_value("c:f"), "'Plot data'!$A$2:$A$4");
    EXPECT_STREQ(ser.child("c:yVal").child("c:numRef").child_value("c:f"), "'Plot data'!$B$2:$B$4");
    auto cache = ser.child("c:yVal").child("c:numRef").child("c:numCache");
    // The report's chart carries a copy of its values beside the formula. Points count from 0, so
    // the last of the three has idx 2 and the value 6 of the y list.
    EXPECT_EQ(ChildNames(cache), "c:formatCode c:ptCount c:pt c:pt c:pt");
    EXPECT_EQ(Attributes(cache.child("c:ptCount")), "val=3");
    EXPECT_STREQ(cache.last_child().child_value("c:v"), "6.000000e+00");
    EXPECT_EQ(Attributes(cache.last_child()), "idx=2");
    // Axis ids run on from chart to chart.
    EXPECT_EQ(Attributes(group.first_child().next_sibling().next_sibling()), "val=" + std::to_string(2 * k - 1));
    // Both axes of a scatter chart are c:valAx, so order alone tells them apart: X first, then Y.
    // Just the Y axis has major gridlines.
    auto x = plot.child("c:valAx");
    auto y = x.next_sibling("c:valAx");
    EXPECT_EQ(ChildNames(x), "c:axId c:scaling c:axPos c:title c:numFmt c:majorTickMark c:minorTickMark c:tickLblPos "
                             "c:txPr c:crossAx c:crosses c:crossBetween");
    EXPECT_EQ(ChildNames(y), "c:axId c:scaling c:axPos c:majorGridlines c:title c:numFmt c:majorTickMark "
                             "c:minorTickMark c:tickLblPos c:txPr c:crossAx c:crosses c:crossBetween");
    EXPECT_EQ(ChildNames(x.child("c:title")), "c:tx");  // no layout, no overlay
    EXPECT_EQ(Attributes(x.child("c:txPr").child("a:bodyPr")), "rot=0 vert=horz");
    EXPECT_EQ(Attributes(y.child("c:txPr").child("a:bodyPr")), "");
    EXPECT_STREQ(y.child("c:title").select_node(".//a:t").node().text().get(), "");  // an empty title is a title
    // The second chart was added with the last argument true. Its Y axis then has fixed bounds, no
    // tick labels and a title with an explicit rotation of 0, while the first chart leaves all of
    // these at their defaults.
    const bool unit = k == 2;
    EXPECT_EQ(ChildNames(y.child("c:scaling")), unit ? "c:orientation c:max c:min" : "c:orientation");
    EXPECT_EQ(Attributes(y.child("c:tickLblPos")), unit ? "val=none" : "val=nextTo");
    EXPECT_EQ(Attributes(y.child("c:title").select_node(".//a:bodyPr").node()), unit ? "rot=0 vert=horz" : "");
    auto sp = plot.child("c:spPr");
    EXPECT_EQ(ChildNames(sp), "a:noFill a:ln");
    EXPECT_EQ(Attributes(sp.child("a:ln")), "w=10154");
  }
}

TEST(ChartParts, WorkbookChartSkeleton) {
  // The chart settings, then the expected children of c:chart, the expected children of the group
  // inside the plot area, and the name of the first axis. Types 72 and 74 give a scatter group and
  // 51, 52 and 75 a bar group. An empty title leaves out both c:title and c:autoTitleDeleted.
  struct Case {
    int type;
    bool deleted;
    std::wstring title;
    bool noLegend;
    const char* chart;
    const char* group;
    const char* xAxis;
  } cases[] = {
      {72, false, L"Pressure drop", false,
       "c:title c:autoTitleDeleted c:plotArea c:legend c:plotVisOnly c:dispBlanksAs c:showDLblsOverMax",
       "c:scatterStyle c:varyColors c:ser c:dLbls c:axId c:axId", "c:valAx"},
      {74, false, L"", true, "c:plotArea c:plotVisOnly c:dispBlanksAs c:showDLblsOverMax",
       "c:scatterStyle c:ser c:dLbls c:axId c:axId", "c:valAx"},
      {51, false, L"", false, "c:plotArea c:legend c:plotVisOnly c:dispBlanksAs c:showDLblsOverMax",
       "c:barDir c:grouping c:varyColors c:ser c:dLbls c:gapWidth c:overlap c:axId c:axId", "c:valAx"},
      {51, true, L"", false, "c:plotArea c:legend c:plotVisOnly c:dispBlanksAs c:showDLblsOverMax",
       "c:barDir c:grouping c:varyColors c:ser c:dLbls c:gapWidth c:overlap c:axId c:axId", "c:catAx"},
      {52, false, L"", false, "c:plotArea c:legend c:plotVisOnly c:dispBlanksAs c:showDLblsOverMax",
       "c:barDir c:grouping c:varyColors c:ser c:dLbls c:gapWidth c:overlap c:axId c:axId", "c:catAx"},
      {75, false, L"", false, "c:plotArea c:legend c:plotVisOnly c:dispBlanksAs c:showDLblsOverMax",
       "c:barDir c:grouping c:varyColors c:ser c:dLbls c:gapWidth c:overlap c:axId c:axId", "c:valAx"},
      // A deleted value axis: the category-axis elements, no crossing.
      {72, true, L"", false, "c:plotArea c:legend c:plotVisOnly c:dispBlanksAs c:showDLblsOverMax",
       "c:scatterStyle c:varyColors c:ser c:dLbls c:axId c:axId", "c:valAx"},
  };
  for (const auto& c : cases) {
    tabulon::SExcelChart chart;
    chart.chartType = c.type;
    chart.xAxis.deleted = c.deleted;
    chart.title = c.title;
    chart.noLegend = c.noLegend;
    // Set for all the cases, but written in bar groups alone: the expected scatter children have
    // neither c:gapWidth nor c:overlap.
    chart.gapWidth = 150;
    chart.overlap = 0;
    tabulon::SExcelSeries s;
    s.chartType = c.type;
    s.valuesFirst = {2, 2};
    s.valuesLast = {2, 20};
    chart.series = {s};
    pugi::xml_document doc;
    // The last argument is the first axis id. With 3, the two axes must be 3 and 4, as checked
    // below.
    ASSERT_TRUE(doc.load_string(tabulon::WriteWorkbookChart(chart, L"Data", 3).c_str()));
    auto space = doc.child("c:chartSpace");
    EXPECT_EQ(ChildNames(space), "c:date1904 c:lang c:roundedCorners mc:AlternateContent c:chart") << c.type;
    EXPECT_EQ(ChildNames(space.child("c:chart")), c.chart) << c.type;
    auto plot = space.child("c:chart").child("c:plotArea");
    // The group is taken as the element right after the layout, not by name, so the same lines
    // serve scatter and bar charts. The two axes follow it in turn.
    auto group = plot.child("c:layout").next_sibling();
    EXPECT_EQ(ChildNames(group), c.group) << c.type;
    EXPECT_EQ(ChildNames(group.child("c:dLbls")),
              "c:showLegendKey c:showVal c:showCatName c:showSerName c:showPercent c:showBubbleSize");
    EXPECT_STREQ(group.next_sibling().name(), c.xAxis) << c.type;
    EXPECT_EQ(Attributes(group.next_sibling().child("c:axId")), "val=3");
    EXPECT_EQ(Attributes(group.next_sibling().next_sibling().child("c:axId")), "val=4");
    // A deleted X axis shrinks the values reference to its first cell.
    const char* values = doc.select_node("//c:val/c:numRef/c:f | //c:yVal/c:numRef/c:f").node().text().get();
    EXPECT_STREQ(values, c.deleted ? "'Data'!$B$2" : "'Data'!$B$2:$B$20") << c.type;
    // Workbook charts hold the formula without a copy of the values, unlike the charts of a
    // report.
    EXPECT_FALSE(doc.select_node("//c:numCache")) << c.type;
    // A deleted axis has the children of a category axis, such as c:auto and c:lblAlgn, even where
    // its element is called c:valAx, as for type 72.
    if (c.deleted) {
      EXPECT_EQ(ChildNames(group.next_sibling()),
                "c:axId c:scaling c:delete c:axPos c:majorGridlines c:tickLblPos c:crossAx c:crosses c:auto c:lblAlgn "
                "c:lblOffset c:noMultiLvlLbl");
    }
    if (!c.title.empty()) {
      auto title = space.child("c:chart").child("c:title");
      EXPECT_EQ(ChildNames(title), "c:tx c:layout c:overlay");
      EXPECT_EQ(ChildNames(title.child("c:tx").child("c:rich")), "a:bodyPr a:lstStyle a:p");
      EXPECT_EQ(ChildNames(title.child("c:tx").child("c:rich").child("a:p")), "a:pPr a:r");
      EXPECT_EQ(Attributes(title.select_node(".//a:rPr").node()), "lang=en-US");
      EXPECT_STREQ(title.select_node(".//a:t").node().text().get(), "Pressure drop");
      EXPECT_EQ(Attributes(space.child("c:chart").child("c:autoTitleDeleted")), "val=0");
    }
    if (!c.noLegend) {
      EXPECT_EQ(ChildNames(space.child("c:chart").child("c:legend")), "c:legendPos c:layout c:overlay");
      EXPECT_EQ(Attributes(space.child("c:chart").child("c:legend").child("c:legendPos")), "val=r");
    }
  }
}

// For each chart type and marker style: the children of the series, those of its marker, and the
// symbol. The marker of type -4169 has no c:spPr, and the bar types 51 and 52 have no marker at
// all. Style -4105 gives a diamond of size 7; the other marker cases give a circle of size 3.
TEST(ChartParts, WorkbookSeries) {
  struct Case {
    int type, markerStyle;
    const char* children;
    const char* marker;
    const char* symbol;
  } cases[] = {
      {72, -1, "c:idx c:order c:tx c:spPr c:marker c:dPt c:xVal c:yVal c:smooth", "c:symbol c:size c:spPr", "val=circle"},
      {72, -4105, "c:idx c:order c:tx c:spPr c:marker c:dPt c:xVal c:yVal c:smooth", "c:symbol c:size c:spPr",
       "val=diamond"},
      {72, 2, "c:idx c:order c:tx c:spPr c:marker c:dPt c:xVal c:yVal c:smooth", "c:symbol c:size c:spPr", "val=circle"},
      {-4169, -1, "c:idx c:order c:tx c:spPr c:marker c:dPt c:xVal c:yVal c:smooth", "c:symbol c:size", "val=circle"},
      {51, -1, "c:idx c:order c:tx c:spPr c:invertIfNegative c:cat c:val", "", ""},
      {52, -1, "c:idx c:order c:tx c:invertIfNegative c:cat c:val", "", ""},
  };
  for (const auto& c : cases) {
    tabulon::SExcelChart chart;
    chart.chartType = c.type;
    tabulon::SExcelSeries s;
    s.name = L"Series";
    s.chartType = c.type;
    s.markerStyle = c.markerStyle;
    // Positions are column first, then row: {1, 2} is A2 and {1, 4} is A4.
    s.xFirst = {1, 2};
    s.xLast = {1, 4};
    s.valuesFirst = {2, 2};
    s.valuesLast = {2, 4};
    // A setting for one point of the series. In the scatter cases it appears as c:dPt; the
    // expected children of the bar cases have none, although the point is set there too.
    s.points[1].markerStyle = 1;
    s.points[1].markerSize = 5;
    chart.series = {s};
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(tabulon::WriteWorkbookChart(chart, L"My data", 1).c_str()));
    auto ser = doc.select_node("//c:ser").node();
    EXPECT_EQ(ChildNames(ser), c.children) << c.type << " " << c.markerStyle;
    EXPECT_EQ(ChildNames(ser.child("c:marker")), c.marker) << c.type;
    EXPECT_EQ(Attributes(ser.child("c:marker").child("c:symbol")), c.symbol) << c.type;
    if (ser.child("c:marker").child("c:size")) {
      EXPECT_EQ(Attributes(ser.child("c:marker").child("c:size")), c.markerStyle == -4105 ? "val=7" : "val=3");
    }
    // Type 52 has no c:spPr and skips this block. The line has no width because the series sets
    // none. For type -4169 the element is there to turn the line off, with a:noFill in place of a
    // colour.
    if (ser.child("c:spPr")) {
      auto ln = ser.child("c:spPr").child("a:ln");
      EXPECT_FALSE(ln.attribute("w"));
      if (c.type != -4169) {
        EXPECT_EQ(ChildNames(ln), "a:solidFill a:prstDash");
        EXPECT_EQ(Attributes(ln.child("a:solidFill").child("a:srgbClr")), "val=0000ff");  // the default blue
      } else {
        EXPECT_EQ(ChildNames(ln), "a:noFill");
      }
    }
    // The X cells are a number reference in a scatter series and a text reference under c:cat in a
    // bar series; the formula is the same in both.
    const char* x = doc.select_node("//c:xVal/c:numRef/c:f | //c:cat/c:strRef/c:f").node().text().get();
    EXPECT_STREQ(x, "'My data'!$A$2:$A$4");
  }
}

// Column letters have no zero digit, so the carries are where they go wrong: 26 is Z and 27 AA,
// and 26 + 26 * 26 = 702 is ZZ, followed by AAA at 703. A default last cell gives a single-cell
// formula. The sheet name is quoted in all cases, and an apostrophe inside it is doubled.
TEST(ChartParts, RangeFormulas) {
  struct Case {
    std::wstring sheet;
    SExcelCellPos first, last;
    std::wstring formula;
  } cases[] = {
      {L"Plot data", {1, 2}, {1, 11}, L"'Plot data'!$A$2:$A$11"},
      {L"Data", {2, 3}, {}, L"'Data'!$B$3"},
      {L"Data", {26, 1}, {27, 1}, L"'Data'!$Z$1:$AA$1"},
      {L"Data", {702, 1}, {703, 1}, L"'Data'!$ZZ$1:$AAA$1"},
      {L"It's", {1, 1}, {}, L"'It''s'!$A$1"},
  };
  for (const auto& c : cases) EXPECT_EQ(tabulon::BuildRangeFormula(c.sheet, c.first, c.last), c.formula);
}

TEST(ReportParts, AppendixHeadingsFollowTheirPaths) {
  TempDir dir;
  const fs::path file = dir / "paths.docx";
  auto report = CreateZNQOfficeManager();
  ASSERT_TRUE(report->Open(nullptr, file.wstring().c_str()));
  // Headings shared with the entry before are not repeated: after A, B the path A, C adds just C,
  // and D then starts a new branch.
  const std::vector<std::vector<const wchar_t*>> paths = {{L"A", L"B"}, {L"A", L"C"}, {L"D"}};
  int n = 0;
  for (const auto& path : paths) {
    // The whole path is pushed before its entry begins. All pushes use the same style, so the
    // depth of a heading comes from the order of the pushes and not from its style.
    for (const wchar_t* heading : path) report->PushHeading(heading, report_style::kHeading1);
    const std::wstring entry = L"entry " + std::to_wstring(++n);
    report->BeginAppendixEntry(entry.c_str(), nullptr);
    report->AddText(L"text", true);
  }
  ASSERT_TRUE(report->Save(nullptr, nullptr));
  std::string order;
  const auto doc = ParsedPart(file, "word/document.xml");  // held: the loop reads its nodes
  for (auto p : doc.select_nodes("//w:body/w:p")) {
    std::string t;
    for (auto n : p.node().select_nodes(".//w:t")) t += n.node().text().get();
    // The text of the entries is left out, so the result shows the headings and captions in their
    // order.
    if (t != "text") order += t + "; ";
  }
  EXPECT_EQ(order, "A; B; entry 1; C; entry 2; D; entry 3; ");
}

namespace {

// A report template whose body holds the given paragraph texts, one run each.
fs::path MarkerTemplate(const TempDir& dir, const std::vector<std::string>& texts) {
  // The texts go into the XML without escaping, so a caller must not use characters such as & or
  // <. The xml:space attribute keeps spaces at the ends of a text.
  std::string body;
  for (const auto& t : texts) body += "<w:p><w:r><w:t xml:space=\"preserve\">" + t + "</w:t></w:r></w:p>";
  auto tpl = tabulon::CPackageManager::TemplatePackage(tabulon::kReportDocument);
  // Replaces the main part of the built-in package and keeps the rest, so the template still has
  // its styles and relationships. The body ends with a w:sectPr, as a document body does.
  tpl->SetPart("word/document.xml",
               "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" + body +
                   "<w:sectPr/></w:body></w:document>",
               "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml");
  std::wstring why;
  EXPECT_TRUE(tpl->Save(dir / "marker.dotx", why)) << why;
  return dir / "marker.dotx";
}

// The body's paragraphs as "text|text|…", each with its runs' texts between slashes.
std::string BodyRuns(const fs::path& file) {
  // Looks at direct children alone: tables are skipped, and so is text inside a hyperlink. A run
  // without text still gives its slash, which makes empty runs visible.
  std::string out;
  auto doc = ParsedPart(file, "word/document.xml");
  for (auto p : doc.child("w:document").child("w:body").children("w:p")) {
    for (auto r : p.children("w:r")) {
      out += "/";
      for (auto t : r.children("w:t")) out += t.text().get();
    }
    out += "|";
  }
  return out;
}

}  // namespace

// The two searches differ in how they treat case. The one in the text needs an exact match. The
// one for the place also accepts another case when the marker is the whole paragraph, but not
// inside a sentence. If no place is found, the text goes into a new paragraph at the end.
TEST(ReportParts, MarkerSearch) {
  struct Case {
    const char* what;
    std::vector<std::string> paragraphs;
    const wchar_t* marker;
    bool inText;  // the search in the template's text
    bool found;   // the search for the place
    std::string body;
  } cases[] = {
      {"whole paragraph", {"Intro", "[[RES]]", "Outro"}, L"[[RES]]", true, true, "/Intro|/New|/Outro|"},
      {"whole paragraph in other case", {"Intro", "[[res]]", "Outro"}, L"[[RES]]", false, true, "/Intro|/New|/Outro|"},
      {"inside a sentence", {"Intro", "Values [[RES]] here", "Outro"}, L"[[RES]]", true, true,
       "/Intro|/Values New here/|/Outro|"},
      {"inside a sentence, other case", {"Intro", "Values [[res]] here", "Outro"}, L"[[RES]]", false, false,
       "/Intro|/Values [[res]] here|/Outro|/New|"},
      {"not there", {"Intro", "Outro"}, L"[[RES]]", false, false, "/Intro|/Outro|/New|"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path file = dir / "out.docx";
    auto report = CreateZNQOfficeManager();
    ASSERT_TRUE(report->Open(MarkerTemplate(dir, c.paragraphs).wstring().c_str(), file.wstring().c_str()))
        << report->LastError();
    // Both searches run on the same report, and the expected bodies show that the first one
    // neither removes the marker nor moves the place where the text goes.
    EXPECT_EQ(report->FindMarker(c.marker, false), c.inText) << c.what;
    EXPECT_EQ(report->FindMarker(c.marker, true), c.found) << c.what;
    report->AddText(L"New", false);
    ASSERT_TRUE(report->Save(nullptr, nullptr)) << report->LastError();
    EXPECT_EQ(BodyRuns(file), c.body) << c.what;
  }
}

TEST(ReportParts, OnlyTheFirstTextAfterAMarkerGoesWhereItStood) {
  TempDir dir;
  const fs::path file = dir / "out.docx";
  auto report = CreateZNQOfficeManager();
  ASSERT_TRUE(report->Open(MarkerTemplate(dir, {"A [[M]] B"}).wstring().c_str(), file.wstring().c_str()));
  ASSERT_TRUE(report->FindMarker(L"[[M]]", true));
  // This text takes the marker's place in its run, giving "A one B". The next text does not go
  // there too: it follows at the end of the same paragraph, after a run without text.
  report->AddText(L"one", false);
  report->AddText(L"two", false);
  // A table ends the joining: it goes after the marker's paragraph.
  ASSERT_TRUE(report->BeginTable(1));
  report->AddText(L"cell", false);
  report->EndTable();
  // After the table the marker no longer counts, so this text starts a paragraph of its own.
  report->AddText(L"three", false);
  ASSERT_TRUE(report->Save(nullptr, nullptr)) << report->LastError();
  // BodyRuns skips tables, so the two paragraphs appear side by side here. The check on the second
  // child of the body shows that the table stands between them.
  EXPECT_EQ(BodyRuns(file), "/A one B//two|/three|");
  auto doc = ParsedPart(file, "word/document.xml");
  auto body = doc.child("w:document").child("w:body");
  EXPECT_STREQ(body.first_child().next_sibling().name(), "w:tbl");
}

// Cell texts into rows and cells: the first column takes one text, a multi-line cell the count
// set before its row, a table link opens its cell with an empty text.
TEST(ReportParts, CellTextsIntoRowsAndCells) {
  // Each list of texts is a small script played into one table. In the two-line case "#2" makes
  // the value cell take both "one" and "two", after which "next" starts a new row. An unfinished
  // row keeps just the cells it received: "d" stands alone, without empty cells after it.
  struct Case {
    const char* what;
    int columns;
    std::vector<std::wstring> texts;  // "#n": SetCellLineCount(n); "@x": AddHyperlink of x
    std::string rows;                 // rows "|", cells "/", paragraphs ","
  } cases[] = {
      {"two rows of two", 2, {L"a", L"b", L"c", L"d"}, "/a/b|/c/d|"},
      {"an unfinished row", 3, {L"a", L"b", L"c", L"d"}, "/a/b/c|/d|"},
      {"a value cell of two lines", 2, {L"#2", L"label", L"one", L"two", L"next", L"x"}, "/label/one,two|/next/x|"},
      {"one column: the first text moves to column 1", 1, {L"a", L"b", L"c"}, "/a/b/c|"},
      {"a link in a cell", 2, {L"a", L"@Results"}, "/a/,Results|"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path file = dir / "cells.docx";
    auto report = CreateZNQOfficeManager();
    ASSERT_TRUE(report->Open(nullptr, file.wstring().c_str()));
    ASSERT_TRUE(report->BeginTable(c.columns));
    for (const auto& t : c.texts) {
      // The first character picks the call, so a plain text in the table cannot begin with # or @.
      if (t[0] == L'#') report->SetCellLineCount(std::stoi(t.substr(1)));
      else if (t[0] == L'@') report->AddHyperlink(L"", t.substr(1).c_str());
      else report->AddText(t.c_str(), false);
    }
    report->EndTable();
    ASSERT_TRUE(report->Save(nullptr, nullptr));
    const auto doc = ParsedPart(file, "word/document.xml");
    std::string rows;
    for (auto tr : doc.select_node("//w:tbl").node().children("w:tr")) {
      for (auto tc : tr.children("w:tc")) {
        rows += "/";
        bool first = true;
        for (auto p : tc.children("w:p")) {
          // The comma goes between paragraphs, so an empty first paragraph shows as a leading
          // comma: the link cell reads ",Results".
          if (!first) rows += ",";
          first = false;
          for (auto t : p.select_nodes(".//w:t")) rows += t.node().text().get();
        }
      }
      rows += "|";
    }
    EXPECT_EQ(rows, c.rows) << c.what;
    // Nothing follows the table: the body ends with it.
    EXPECT_STREQ(doc.child("w:document").child("w:body").last_child().name(), "w:tbl") << c.what;
  }
}

// The pending style of a paragraph by its number: 1 to 5 the paragraph styles, 6 the link's
// character style id, any other number an empty id.
TEST(ReportParts, PendingStyleIds) {
  const struct {
    int style;
    const char* id;
  } cases[] = {{1, "Style1"}, {4, "Style4"}, {5, "Style5"}, {6, "Hyperlink"}, {7, ""}, {0, ""}};
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path file = dir / "styles.docx";
    auto report = CreateZNQOfficeManager();
    ASSERT_TRUE(report->Open(nullptr, file.wstring().c_str()));
    report->AddStyledParagraph(L"text", c.style);
    report->AddText(L"plain", false);
    ASSERT_TRUE(report->Save(nullptr, nullptr));
    const auto doc = ParsedPart(file, "word/document.xml");
    auto body = doc.child("w:document").child("w:body");
    // Takes the first paragraph of the body, which is the styled one; the plain text comes after
    // it.
    auto styled = body.find_child([](pugi::xml_node n) { return std::string(n.name()) == "w:p"; });
    // The element must exist even where the expected id is empty, as for 7 and 0. The comparison
    // below could not tell, because a missing element also reads as an empty text.
    ASSERT_TRUE(styled.child("w:pPr").child("w:pStyle")) << c.style;
    EXPECT_STREQ(styled.child("w:pPr").child("w:pStyle").attribute("w:val").value(), c.id) << c.style;
    EXPECT_EQ(ChildNames(styled), "w:pPr w:r") << c.style;
    // The style is used once: the next paragraph has none.
    EXPECT_EQ(ChildNames(styled.next_sibling()), "w:r") << c.style;
  }
}

// Appendix-only mode: a styled or new paragraph is placed nowhere; a text goes to the appendix,
// or in link mode to the main text.
TEST(ReportParts, AppendixOnlyMode) {
  // In the first case all the main texts stand before the entry. With appendixOnly alone, "styled"
  // is dropped while "main" and "new" move behind the caption "See". With links as well, the two
  // texts return to the main part, but "styled" is still dropped.
  const struct {
    bool appendixOnly, links;
    std::string body;  // the body's paragraph texts
  } cases[] = {
      {false, false, "styled|main|new|See|appendix|"},
      {true, false, "See|main|new|appendix|"},  // the main texts go to the appendix entry
      {true, true, "main|new|See|appendix|"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path file = dir / "modes.docx";
    auto report = CreateZNQOfficeManager();
    ASSERT_TRUE(report->Open(nullptr, file.wstring().c_str()));
    // The entry begins before the mode is set, so there is an entry to receive the texts. Links
    // are off at this point, so "See" itself is the caption and "entry" does not appear.
    report->BeginAppendixEntry(L"See", L"entry");
    report->SetAppendixOnly(c.appendixOnly);
    if (c.links) report->EnableLinks();
    report->AddStyledParagraph(L"styled", report_style::kHeading1);
    report->AddText(L"main", false);
    if (report->NewParagraph()) report->AddText(L"new", false);
    // Both modes are switched off before the last text, so it reaches the appendix in the same way
    // in all three cases.
    report->DisableLinks();
    report->SetAppendixOnly(false);
    report->AddText(L"appendix", true);
    ASSERT_TRUE(report->Save(nullptr, nullptr));
    const auto doc = ParsedPart(file, "word/document.xml");
    std::string body;
    for (auto p : doc.child("w:document").child("w:body").children("w:p")) {
      std::string text;
      for (auto t : p.select_nodes(".//w:t")) text += t.node().text().get();
      // Paragraphs without text are skipped, so the expected strings show the order of the texts
      // and nothing about empty paragraphs between them.
      if (!text.empty()) body += text + "|";
    }
    EXPECT_EQ(body, c.body) << c.appendixOnly << c.links;
  }
}

// A second Open in table mode: the new document gets no cell of the old table, and nothing fails.
TEST(ReportParts, ASecondOpenInTableMode) {
  TempDir dir;
  auto report = CreateZNQOfficeManager();
  ASSERT_TRUE(report->Open(nullptr, (dir / "first.docx").wstring().c_str()));
  ASSERT_TRUE(report->BeginTable(2));
  // The table is left open with one of its two cells filled when the second document is opened.
  report->AddText(L"a", false);
  ASSERT_TRUE(report->Open(nullptr, (dir / "second.docx").wstring().c_str()));
  // Still in table mode, but the table belonged to the first document, so this text ends up
  // nowhere. EndTable leaves the mode without an error, and "c" is then an ordinary paragraph of
  // the second document.
  report->AddText(L"b", false);
  report->EndTable();
  report->AddText(L"c", false);
  ASSERT_TRUE(report->Save(nullptr, nullptr));
  const auto doc = ParsedPart(dir / "second.docx", "word/document.xml");
  EXPECT_FALSE(doc.select_node("//w:tbl"));
  EXPECT_TRUE(doc.select_node("//w:t[text()='c']"));
  EXPECT_FALSE(doc.select_node("//w:t[text()='b']"));
}

// A point's marker: symbol, size, then its fill colour, the no-fill when it is not filled, and
// its line.
TEST(ChartParts, PointMarkers) {
  for (const bool filled : {true, false}) {
    tabulon::SExcelChart chart;
    chart.chartType = 74;
    tabulon::SExcelSeries s;
    s.chartType = 74;
    s.xFirst = {1, 1};
    s.xLast = {1, 3};
    s.valuesFirst = {2, 1};
    s.valuesLast = {2, 3};
    s.points[1].markerStyle = 8;
    s.points[1].markerSize = 5;
    s.points[1].filled = filled;
    // The lowest byte of a colour is red: 0x0000FF is written as ff0000. The XML has red first, so
    // the bytes change their order on the way.
    s.points[1].fillColor = 0x0000FF;
    s.points[1].lineColor = 0x00FF00;
    chart.series = {s};
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(tabulon::WriteWorkbookChart(chart, L"Data", 1).c_str()));
    auto marker = doc.select_node("//c:dPt/c:marker").node();
    EXPECT_EQ(ChildNames(marker), "c:symbol c:size c:spPr");
    // An unfilled marker keeps its fill colour and gets a:noFill after it; the colour is not left
    // out.
    EXPECT_EQ(ChildNames(marker.child("c:spPr")), filled ? "a:solidFill a:ln" : "a:solidFill a:noFill a:ln");
    EXPECT_EQ(Attributes(marker.child("c:spPr").child("a:solidFill").child("a:srgbClr")), "val=ff0000");
    EXPECT_EQ(ChildNames(marker.child("c:spPr").child("a:ln")), "a:solidFill a:prstDash");
  }
}

// A series is written by its own kind in the group of its chart's kind.
TEST(ChartParts, ASeriesOfAnotherKindThanItsChart) {
  // The children come from both sides. The series kind decides on c:marker or c:invertIfNegative,
  // the chart kind on the data elements: c:cat and c:val in a bar group, c:xVal, c:yVal and
  // c:smooth in a scatter group.
  const struct {
    int chart, series;
    const char* group;
    const char* children;
  } cases[] = {
      {51, 74, "c:barChart", "c:idx c:order c:spPr c:marker c:cat c:val"},
      {74, 51, "c:scatterChart", "c:idx c:order c:spPr c:invertIfNegative c:xVal c:yVal c:smooth"},
  };
  for (const auto& c : cases) {
    tabulon::SExcelChart chart;
    chart.chartType = c.chart;
    tabulon::SExcelSeries s;
    s.chartType = c.series;
    s.xFirst = {1, 1};
    s.xLast = {1, 3};
    s.valuesFirst = {2, 1};
    s.valuesLast = {2, 3};
    chart.series = {s};
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(tabulon::WriteWorkbookChart(chart, L"Data", 1).c_str()));
    auto ser = doc.select_node((std::string("//") + c.group + "/c:ser").c_str()).node();
    EXPECT_EQ(ChildNames(ser), c.children) << c.chart << " " << c.series;
  }
}

// A template that cannot be read gives the report of the built-in parts, its styles once each.
TEST(ReportParts, AnUnreadableTemplateGivesTheBuiltInParts) {
  TempDir dir;
  { std::ofstream(dir / "broken.dotx") << "not a package"; }
  const fs::path file = dir / "out.docx";
  auto report = CreateZNQOfficeManager();
  // Open succeeds although the template is not a package; the fallback shows in the content of the
  // saved file and not in the result of this call.
  ASSERT_TRUE(report->Open((dir / "broken.dotx").wstring().c_str(), file.wstring().c_str()));
  report->AddText(L"text", false);
  ASSERT_TRUE(report->Save(nullptr, nullptr)) << report->LastError();
  const auto styles = ParsedPart(file, "word/styles.xml");
  std::set<std::string> ids;
  // The insert reports false for an id already in the set, so a style written twice fails here
  // with its name. The total of 18 is the length of the style table in TheBuiltInReportParts and
  // has to change with it.
  for (auto style : styles.child("w:styles").children("w:style"))
    EXPECT_TRUE(ids.insert(style.attribute("w:styleId").value()).second) << style.attribute("w:styleId").value();
  EXPECT_EQ(ids.size(), 18u);
  EXPECT_TRUE(ParsedPart(file, "word/document.xml").select_node("//w:t[text()='text']"));
}

// The scale of a workbook chart's Y axis: bounds written when they differ, whatever their order;
// a bound or unit that is not a finite number is left out.
TEST(ChartParts, AxisBoundsAndUnits) {
  const double nan = std::nan("");
  // Equal bounds, as in 0 and 0, write none. The pair 10 and 0 is written although it is reversed.
  // One bound that is not finite drops both: with NaN and 5, the 5 is not written either. The unit
  // is judged on its own and must be finite and above zero, so 1 is written beside an infinite
  // maximum while 0 and -1 are not.
  struct Case {
    double minimum, maximum, unit;
    const char* scaling;
    bool majorUnit;
  } cases[] = {{0, 0, 0, "c:orientation", false},
               {0, 10, 2, "c:orientation c:max c:min", true},
               {10, 0, -1, "c:orientation c:max c:min", false},
               {nan, 5, nan, "c:orientation", false},
               {0, HUGE_VAL, 1, "c:orientation", true}};
  int n = 0;
  for (const auto& c : cases) {
    tabulon::SExcelChart chart;
    chart.chartType = 72;
    chart.yAxis.minimum = c.minimum;
    chart.yAxis.maximum = c.maximum;
    chart.yAxis.majorUnit = c.unit;
    tabulon::SExcelSeries s;
    s.chartType = 72;
    s.valuesFirst = {2, 2};
    s.valuesLast = {2, 5};
    chart.series = {s};
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(tabulon::WriteWorkbookChart(chart, L"Data", 1).c_str()));
    // Both axes are c:valAx, so the Y axis is found by its position on the left.
    auto yAxis = doc.select_node("//c:valAx[c:axPos/@val='l']").node();
    ASSERT_TRUE(yAxis) << n;
    EXPECT_EQ(ChildNames(yAxis.child("c:scaling")), c.scaling) << n;
    EXPECT_EQ(static_cast<bool>(yAxis.child("c:majorUnit")), c.majorUnit) << n;
    ++n;
  }
}
