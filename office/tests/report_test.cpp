// The report writer, read back by python-docx and openpyxl and by xmllint.
#include <set>
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "office/office_manager.h"
#include "office/tabulon.h"
#include "office/tests/office_test_util.h"

using namespace office_test;

namespace {

// Reads the saved package back from disk, so the checks see what was written and not the writer's
// state. EXPECT_TRUE is used because a fatal ASSERT cannot stand in a function that returns a
// value. A missing part gives an empty string, which the callers' ASSERT on load_string then
// rejects, since pugixml reports a document without a root element as an error.
std::string DocumentXml(const fs::path& file) {
  tabulon::CPackage p;
  std::wstring why;
  EXPECT_TRUE(p.Load(file, why));
  const std::string* bytes = p.Part("word/document.xml");
  return bytes ? *bytes : std::string();
}

}  // namespace

TEST(OfficeReport, ParagraphsTablesLinksAndChartsReadBackInOrder) {
  TempDir dir;
  const fs::path file = dir / "report.docx";
  auto report = CreateZNQOfficeManager();
  ASSERT_TRUE(report->Open(nullptr, file.wstring().c_str()));
  report->AddStyledParagraph(L"Study report", report_style::kTitle);
  report->AddText(L"  Indented on purpose ", false);
  report->AddStyledParagraph(L"Results", report_style::kHeading1);
  report->BeginTable(2);
  // With two columns the texts fill the table row by row: Name and Value make the first row, Width
  // and 2.5 the second. In the row after that, 'Notes' takes its cell alone while 'two' and
  // 'lines' share the next one.
  for (const wchar_t* t : {L"Name", L"Value", L"Width", L"2.5"}) report->AddText(t, false);
  // Two texts for the value cell of the next row: its label takes one.
  report->SetCellLineCount(2);
  report->AddText(L"Notes", false);
  report->AddText(L"two", false);
  report->AddText(L"lines", false);
  report->EndTable();
  report->EnableLinks();
  // The pushed heading is not written at this point. The expected order below has the 'See'
  // paragraph first, then 'Appendix', then the entry's own heading '1st chart', although
  // PushHeading is called before BeginAppendixEntry.
  report->PushHeading(L"Appendix", report_style::kHeading1);
  report->BeginAppendixEntry(L"See", L"1st chart");
  report->DisableLinks();
  report->AddText(L"About the chart.", true);
  // 1.0 / 3.0 has no short decimal form, so it shows whether values keep full double precision. It
  // must come back as 0.3333333333333333, the shortest text that Python prints for that double.
  report->AddChart(L"Temperature", {L"Scenario", L"T [K]"}, {1, 2, 3}, {300.5, 310.25, 1.0 / 3.0}, 0);
  ASSERT_TRUE(report->Save(nullptr, nullptr)) << report->LastError();
  ExpectWellFormed(file);
  const std::string out = Read("read_report.py", {file.string()});
  const char* order[] = {"paragraph 'Style#1' 'Study report'", "paragraph 'Normal' '  Indented on purpose '",
                         "paragraph 'Style#2' 'Results'", "paragraph 'Normal' 'See'",
                         "paragraph 'Style#2' 'Appendix'", "paragraph 'Style#4' '1st chart'",
                         "paragraph 'Normal' 'About the chart.'", "paragraph 'Normal' 'Temperature'"};
  std::size_t at = 0;
  for (const char* line : order) {
    // Each search starts at the previous hit, so a paragraph that exists but comes too early is
    // reported as missing. Other output may stand between the expected lines. The check is fatal
    // because later searches would have no valid starting point.
    const auto found = out.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << out;
    at = found;
  }
  EXPECT_TRUE(Has(out, "row ['Name', 'Value']")) << out;
  EXPECT_TRUE(Has(out, "row ['Width', '2.5']")) << out;
  // The doubled backslash looks for a backslash and an n, the way Python prints a line break
  // inside a listed string.
  EXPECT_TRUE(Has(out, "row ['Notes', 'two\\nlines']")) << out;
  EXPECT_TRUE(Has(out, "chartdata [('Scenario', 'T [K]'), (1.0, 300.5), (2.0, 310.25), (3.0, 0.3333333333333333)]")) << out;
  // The link's anchor names a bookmark that exists.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(DocumentXml(file).c_str()));
  // pugixml returns empty handles when nothing matches, so a document without a hyperlink gives an
  // empty anchor and fails the size check instead of crashing. It matches the w: prefix as plain
  // text, so no namespace has to be registered for the query.
  const std::string anchor = doc.select_node("//w:hyperlink").node().attribute("w:anchor").value();
  EXPECT_EQ(anchor.size(), 32u) << anchor;
  EXPECT_TRUE(doc.select_node(("//w:bookmarkStart[@w:name='" + anchor + "']").c_str()));
  // Without this attribute Word drops spaces at the ends of a run's text, and the indented
  // paragraph would lose them.
  EXPECT_TRUE(doc.select_node("//w:t[@xml:space='preserve']"));
}

TEST(OfficeReport, BookmarkNames) {
  // One name per distinct text for the whole document, letter case counting; a name is the 32
  // upper-case hexadecimal digits of a new GUID.
  tabulon::CZNQOfficeManager report;
  // Several of these could not serve as bookmark names themselves: one is empty, one starts with a
  // digit, and one has 50 characters where Word allows 40. The first two differ only in case.
  const std::wstring texts[] = {L"Results", L"results", L"2nd run", L"", L"_hidden", std::wstring(50, L'x'), L"Résults"};
  std::set<std::string> names;
  for (const auto& text : texts) {
    const std::string name = report.BookmarkName(text);
    EXPECT_EQ(name.size(), 32u) << name;
    EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF"), std::string::npos) << name;
    // insert reports false for a name already handed out, so two texts sharing a bookmark fail
    // here. Asking again for the same text must give the same name, or a link and its target would
    // not meet.
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_EQ(report.BookmarkName(text), name);
  }
  EXPECT_EQ(report.BookmarkName(L"Results"), report.BookmarkName(L"Results"));
}

TEST(OfficeReport, ATemplateKeepsItsPartsAndItsDrawings) {
  TempDir dir;
  auto tpl = tabulon::CPackageManager::TemplatePackage(tabulon::kReportDocument);
  // The marker stands alone in a paragraph between Intro and Outro, and the drawing after it
  // already uses id 7. The part is stored with the template content type, which the saved report
  // must replace with that of an ordinary document.
  tpl->SetPart("word/document.xml",
               R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"><w:body><w:p><w:r><w:t>Intro</w:t></w:r></w:p><w:p><w:r><w:t>[[RESULTS]]</w:t></w:r></w:p><w:p><w:r><w:drawing><wp:inline><wp:extent cx="1" cy="1"/><wp:docPr id="7" name="Logo"/></wp:inline></w:drawing></w:r></w:p><w:p><w:r><w:t>Outro</w:t></w:r></w:p></w:body></w:document>)",
               "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml");
  tpl->SetPart("word/footer1.xml", "<w:ftr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>",
               tabulon::ContentType("wordprocessingml.footer"));
  tpl->SetRelationships("word/document.xml", {{"rId1", tabulon::RelationshipType("styles"), "styles.xml"},
                                              {"rId9", tabulon::RelationshipType("footer"), "footer1.xml"}});
  std::wstring why;
  ASSERT_TRUE(tpl->Save(dir / "template.dotx", why));
  const fs::path file = dir / "out.docx";
  auto report = CreateZNQOfficeManager();
  ASSERT_TRUE(report->Open((dir / "template.dotx").wstring().c_str(), file.wstring().c_str())) << report->LastError();
  // With false the marker is only looked up and stays in place, so the next call can find it
  // again. With true it is taken out of the text, and what is added next lands where it stood.
  EXPECT_TRUE(report->FindMarker(L"[[RESULTS]]", false));
  ASSERT_TRUE(report->FindMarker(L"[[RESULTS]]", true));
  report->AddText(L"Inserted", false);
  report->BeginAppendixEntry(L"Chart", L"Chart");
  report->AddChart(L"c", {L"x", L"y"}, {1}, {2}, 1);
  ASSERT_TRUE(report->Save(nullptr, nullptr)) << report->LastError();
  ExpectWellFormed(file);
  const std::string out = Read("read_report.py", {file.string()});
  const auto intro = out.find("'Intro'"), inserted = out.find("'Inserted'"), outro = out.find("'Outro'");
  ASSERT_NE(inserted, std::string::npos) << out;
  EXPECT_LT(intro, inserted);
  EXPECT_LT(inserted, outro);
  EXPECT_FALSE(Has(out, "[[RESULTS]]"));
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(DocumentXml(file).c_str()));
  std::set<unsigned> ids;
  // Drawing ids must be unique within a document. The template's drawing brings 7 and the one
  // added chart gets 1, so a clash would make insert return false.
  for (auto n : doc.select_nodes("//wp:docPr")) EXPECT_TRUE(ids.insert(n.node().attribute("id").as_uint()).second);
  // The report's drawings are counted from 1, whatever the template holds.
  EXPECT_EQ(ids, (std::set<unsigned>{1, 7}));
  tabulon::CPackage saved;
  ASSERT_TRUE(saved.Load(file, why));
  EXPECT_EQ(saved.PartContentType("word/document.xml"),
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
  std::set<std::string> relIds;
  for (const auto& r : saved.Relationships("word/document.xml")) {
    relIds.insert(r.id);
    // Targets are relative to the folder of the part that owns them: footer1.xml, named from
    // word/document.xml, is word/footer1.xml.
    EXPECT_TRUE(saved.Has(tabulon::CPackage::ResolveTarget("word/document.xml", r.target))) << r.target;
  }
  // Parts refer to each other by these ids, so the template's own must survive unchanged when the
  // report adds its relationships.
  EXPECT_TRUE(relIds.count("rId1") && relIds.count("rId9"));
  const std::string chart = *saved.Part("word/charts/chart1.xml");
  EXPECT_TRUE(Has(chart, "<c:max val=\"1\"/><c:min val=\"0\"/>")) << chart;
}

TEST(OfficeReport, ControlCharactersAreLeftOutAndNothingIsEscaped) {
  // XML 1.0 allows only tab, line feed and carriage return below 0x20, and it bars U+FFFE, while
  // 0x7F is legal and stays. The first text is split into pieces because a hex escape takes every
  // hex digit after it: \x01 directly followed by b would be read as the single character 0x1B.
  struct Case {
    std::wstring text;
    std::string shown;  // as python-docx gives the paragraph's text
  } cases[] = {
      {L"a\x01"
       L"b\x0B"
       L"c\x1F"
       L"d",
       "'abcd'"},
      {L"\x02 lead", "' lead'"},
      {L"_x0041_ stays", "'_x0041_ stays'"},  // a spreadsheet escape is only text here
      {L"tab\there", "'tab\\there'"},
      {L"end\x7F\xFFFE", "'end\\x7f'"},
  };
  TempDir dir;
  const fs::path file = dir / "controls.docx";
  auto report = CreateZNQOfficeManager();
  ASSERT_TRUE(report->Open(nullptr, file.wstring().c_str()));
  for (const auto& c : cases) report->AddText(c.text.c_str(), false);
  // Headings, table cells and chart texts get control characters too, so the filtering is not
  // tried on plain paragraphs alone.
  report->AddStyledParagraph(L"Head\x0Cing", report_style::kHeading1);
  report->BeginTable(1);
  report->AddText(L"ce\x03ll", false);
  report->EndTable();
  report->AddChart(L"Ti\x01tle", {L"x\x02", L"y"}, {1, 2}, {3, 4}, 0);
  ASSERT_TRUE(report->Save(nullptr, nullptr)) << report->LastError();
  ExpectWellFormed(file);
  const std::string out = Read("read_report.py", {file.string()});
  for (const auto& c : cases)
    EXPECT_NE(out.find("paragraph 'Normal' " + c.shown + "\n"), std::string::npos) << c.shown << "\n" << out;
  EXPECT_NE(out.find("paragraph 'Style#2' 'Heading'\n"), std::string::npos) << out;
  EXPECT_NE(out.find("row ['cell']"), std::string::npos) << out;
  // The first "_x0" in the output must be the one typed in the third case. An escape such as
  // _x0001_ in an earlier paragraph, or an escaped underscore in front of the typed text, would
  // move the first hit forward.
  EXPECT_EQ(out.find("_x0"), out.find("_x0041_ stays")) << out;
}

TEST(OfficeReport, ATemplateThatIsNoDocumentIsAnError) {
  TempDir dir;
  auto book = tabulon::CPackageManager::TemplatePackage(tabulon::kEmptyBook);
  std::wstring why;
  ASSERT_TRUE(book->Save(dir / "book.docx", why));
  auto report = CreateZNQOfficeManager();
  // The file is named .docx but holds a workbook, so Open has to judge by content and not by
  // extension. After the failure the object refuses further work, and no output file may be left
  // behind.
  EXPECT_FALSE(report->Open((dir / "book.docx").wstring().c_str(), (dir / "out.docx").wstring().c_str()));
  EXPECT_FALSE(report->LastError().empty());
  EXPECT_FALSE(report->NewParagraph());
  EXPECT_FALSE(report->Save(nullptr, nullptr));
  EXPECT_FALSE(fs::exists(dir / "out.docx"));
}

// The command line: --help and option errors do nothing else; a failure says why and is not
// reported as success. Each case runs in an empty folder of its own.
TEST(OfficeExport, TheCommandLine) {
  const std::string program = std::string(TARNWELL_BINARY_DIR) + "/bin/tabulon-export";
  // Exit status 2 stands for a wrong command line and comes with the usage text, 1 for a failure
  // while working, without it. --help wins even after a file name.
  const struct {
    const char* args;
    int status;
    bool usageOnStdout, usageOnStderr;
    const char* said;  // on standard error
  } cases[] = {
      {"--help", 0, true, false, ""},
      {"a.xlsx --help", 0, true, false, ""},
      {"--bogus a.xlsx b.xlsx c.docx", 2, false, true, "unknown option '--bogus'"},
      {"", 2, false, true, "expected 3 file names"},
      {"a.xlsx b.xlsx", 2, false, true, "expected 3 file names"},
      {"missing.xlsx b.xlsx c.docx", 1, false, false, "missing.xlsx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    TempDir dir;
    const std::string command = "cd '" + dir.path().string() + "' && '" + program + "' " + c.args;
    std::string out, err;
    const int status = office_test::Run("{ " + command + " 2>/dev/null; }", out);
    // The program runs twice so that each stream is captured alone. The order of redirections
    // matters here: standard error first goes where standard output points, and only then is
    // standard output discarded. The other way round would lose both.
    office_test::Run("{ " + command + " 2>&1 >/dev/null; }", err);
    // WEXITSTATUS has a meaning only for a process that ended by exiting, so this has to hold
    // first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status) << out << err;
    EXPECT_EQ(Has(out, "Usage: tabulon-export"), c.usageOnStdout) << out;
    EXPECT_EQ(Has(err, "Usage: tabulon-export"), c.usageOnStderr) << err;
    EXPECT_TRUE(Has(err, c.said)) << err;
    if (c.status != 0) {
      EXPECT_TRUE(Has(err, "tabulon-export: ")) << err;
    }
    EXPECT_TRUE(fs::is_empty(dir.path())) << "nothing written";
  }
}

TEST(OfficeExport, AScenarioWorkbookBecomesAWorkbookWithAChartAndAReport) {
  // The export run.sh makes of the study's table, on a small table written the way the study
  // writes it (inline texts).
  TempDir dir;
  const fs::path book = dir / "study.xlsx", report = dir / "study.docx";
  std::string out;
  ASSERT_EQ(office_test::Run(std::string(TARNWELL_BINARY_DIR) + "/bin/tabulon-export " + Script("scenarios.xlsx").string() + " " +
                    book.string() + " " + report.string(),
                out),
            0)
      << out;
  ExpectWellFormed(book);
  ExpectWellFormed(report);
  const std::string sheet = Read("read_workbook.py", {book.string()});
  EXPECT_TRUE(Has(sheet, "charts Scenarios 1")) << sheet;
  // The space after the number keeps a longer value such as 25.021 from matching.
  EXPECT_TRUE(Has(sheet, "cell Scenarios C3 25.02 ")) << sheet;
  const std::string text = Read("read_report.py", {report.string()});
  EXPECT_TRUE(Has(text, "row ['Max Temperature (CPU) [°C]', '25.02', '30.5']")) << text;
  // The table has one column per scenario, while the chart pairs each scenario's number with its
  // value: 25.02 and 30.5 become (1.0, 25.02) and (2.0, 30.5).
  EXPECT_TRUE(Has(text, "chartdata [('Scenario', 'Max Temperature (CPU) [°C]'), (1.0, 25.02), (2.0, 30.5)]")) << text;
}
