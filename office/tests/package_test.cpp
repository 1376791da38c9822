// The package layer: relationships, unsafe zips, the zip helpers, and no shared temporary files.
#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <iterator>

#include <pugixml.hpp>

#include "office/content_types.h"
#include "office/package_manager.h"
#include "office/tabulon.h"
#include "office/tests/office_test_util.h"
#include "platform/files/crash_testing.h"

using namespace office_test;
using tabulon::CPackage;

namespace {

// Builds a zip in memory and returns its bytes, the entries in the order given. Names pass through
// unchecked, so a test can make packages with "../evil.xml" or with both a.xml and A.XML, which
// libzip treats as two names when no case flag is given.
std::string ZipOf(const std::vector<std::pair<std::string, std::string>>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
  // Opening the archive hands the source over to it, and zip_close then gives up the archive's
  // reference. This extra reference keeps the source alive so that the finished bytes can be read
  // back afterwards; zip_source_free below releases it.
  zip_source_keep(source);
  zip_t* zip = zip_open_from_source(source, ZIP_TRUNCATE, &error);
  // The buffer sources borrow the strings of entries instead of copying them, and libzip reads
  // them no earlier than zip_close. The strings must therefore stay in place until that call.
  for (const auto& [name, bytes] : entries)
    zip_file_add(zip, name.c_str(), zip_source_buffer(zip, bytes.data(), bytes.size(), 0), 0);
  // The additions are pending until this call writes the archive into the source, so the size and
  // the bytes can be taken after it but not before.
  zip_close(zip);
  zip_stat_t stat;
  zip_source_open(source);
  zip_source_stat(source, &stat);
  std::string out(stat.size, '\0');
  zip_source_read(source, out.data(), stat.size);
  zip_source_close(source);
  zip_source_free(source);
  zip_error_fini(&error);
  return out;
}

const char* kTypes =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"xml\" "
    "ContentType=\"application/xml\"/></Types>";

}  // namespace

// Ids 1, 2 and 4 are taken. The new one is rId5: the gap at 3 is not filled, and a number made
// from the count (3 + 1 = 4) would clash with the existing rId4.
TEST(OfficePackage, NewRelationshipsKeepTheGapsOfATemplate) {
  CPackage p;
  p.SetRelationships("xl/workbook.xml", {{"rId1", "t", "a.xml"}, {"rId2", "t", "b.xml"}, {"rId4", "t", "c.xml"}});
  EXPECT_EQ(p.AddRelationship("xl/workbook.xml", "t", "d.xml"), "rId5");
  const auto all = p.Relationships("xl/workbook.xml");
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[2].id, "rId4");
  // An empty part name stands for the package itself. It has a relationship list of its own, so
  // its numbering starts at rId1 whatever the workbook's list holds.
  EXPECT_EQ(p.AddRelationship("", "t", "x.xml"), "rId1");
  EXPECT_EQ(CPackage::RelationshipsPartName("xl/workbook.xml"), "xl/_rels/workbook.xml.rels");
  EXPECT_EQ(CPackage::RelationshipsPartName(""), "_rels/.rels");
  // A relative target is resolved from the folder of its source part: xl/drawings with
  // ../charts/chart1.xml gives xl/charts/chart1.xml. A target with a leading slash starts at the
  // package root, and the result drops that slash because part names are kept without it.
  EXPECT_EQ(CPackage::ResolveTarget("xl/drawings/drawing1.xml", "../charts/chart1.xml"), "xl/charts/chart1.xml");
  EXPECT_EQ(CPackage::ResolveTarget("xl/workbook.xml", "/xl/styles.xml"), "xl/styles.xml");
}

TEST(OfficePackage, UnsafeOrBrokenPackagesAreRefused) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"not a zip", "hello"},
      {"no content types", ZipOf({{"a.xml", "<a/>"}})},
      {"a name that leaves the package", ZipOf({{"[Content_Types].xml", kTypes}, {"../evil.xml", "<a/>"}})},
      {"an absolute name", ZipOf({{"[Content_Types].xml", kTypes}, {"/etc/evil.xml", "<a/>"}})},
      {"two names in different case", ZipOf({{"[Content_Types].xml", kTypes}, {"a.xml", "<a/>"}, {"A.XML", "<b/>"}})},
      {"content types not well-formed", ZipOf({{"[Content_Types].xml", "<Types"}})},
  };
  // Each case gets a fresh package and a fresh reason, so a text left by an earlier refusal cannot
  // satisfy the check that this one gave a reason.
  for (const auto& c : cases) {
    CPackage p;
    std::wstring why;
    EXPECT_FALSE(p.LoadBytes(c.bytes, why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
  // The counterpart to the refusals: the same type list and the same a.xml load when the bad entry
  // is absent. This shows that the cases above fail for their own fault and not because of ZipOf
  // or kTypes.
  CPackage ok;
  std::wstring why;
  EXPECT_TRUE(ok.LoadBytes(ZipOf({{"[Content_Types].xml", kTypes}, {"a.xml", "<a/>"}}), why)) << why;
}

// A package read and written again gives every part the content type it had when read, also
// when its list lacks the defaults every written package carries.
TEST(OfficePackage, ContentTypesSurviveARoundTrip) {
  const char* lists[] = {
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extenoion=\"xml\" "
      "ContentType=\"application/xml\"/></Types>",
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>",
      kTypes,
  };
  for (const char* list : lists) {
    SCOPED_TRACE(list);
    CPackage p;
    std::wstring why;
    // The parts are chosen by extension: a.xml can be covered by an xml default, .rels has an
    // extension that none of the lists declares, and b has no extension, so no default can cover
    // it.
    ASSERT_TRUE(p.LoadBytes(ZipOf({{"[Content_Types].xml", list}, {"a.xml", "<a/>"}, {"_rels/.rels", "<r/>"}, {"b", "x"}}), why))
        << why;
    std::string bytes;
    ASSERT_TRUE(p.SaveBytes(bytes, why)) << why;
    CPackage again;
    ASSERT_TRUE(again.LoadBytes(bytes, why)) << why;
    // The names must agree before the types are compared, since the loop below asks both packages
    // for the names of the first. Types are compared between the two packages and not with fixed
    // texts, so a part without a declared type has to come back the same way too.
    ASSERT_EQ(again.PartNames(), p.PartNames());
    for (const std::string& part : p.PartNames()) EXPECT_EQ(again.PartContentType(part), p.PartContentType(part)) << part;
  }
}

TEST(OfficePackage, ZipAndUnzipNeverReplaceFiles) {
  TempDir dir;
  fs::create_directories(dir / "in/sub");
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before ZipFolder reads the folder.
  std::ofstream(dir / "in/a.txt") << "a";
  std::ofstream(dir / "in/sub/b.txt") << "b";
  std::wstring why;
  ASSERT_TRUE(tabulon::ZipFolder(dir / "in", dir / "out.zip", why)) << why;
  EXPECT_FALSE(tabulon::ZipFolder(dir / "in", dir / "out.zip", why));  // exists already
  fs::create_directories(dir / "empty");
  EXPECT_FALSE(tabulon::ZipFolder(dir / "empty", dir / "empty.zip", why));
  fs::create_directories(dir / "back");
  // The target folder exists already, which is allowed; the second call below is refused because
  // the files of the first are now in it.
  ASSERT_TRUE(tabulon::UnzipPackage(dir / "out.zip", dir / "back", why)) << why;
  std::string text;
  std::ifstream(dir / "back/sub/b.txt") >> text;
  EXPECT_EQ(text, "b");
  EXPECT_FALSE(tabulon::UnzipPackage(dir / "out.zip", dir / "back", why));  // would replace
  // From dir/target the entry ../escaped.txt would land in dir itself, which is where the last
  // check looks. The target is new and empty, so the refusal cannot come from files that would be
  // replaced.
  std::ofstream(dir / "evil.zip", std::ios::binary) << ZipOf({{"../escaped.txt", "x"}});
  fs::create_directories(dir / "target");
  EXPECT_FALSE(tabulon::UnzipPackage(dir / "evil.zip", dir / "target", why));
  EXPECT_FALSE(fs::exists(dir / "escaped.txt"));
}

TEST(OfficePackage, WritersLeaveNothingInTheTemporaryFolder) {
  // Templates and chart data live in memory: a save touches no shared temporary file.
  TempDir tmp, out;
  const char* old = std::getenv("TMPDIR");
  // The value is copied because setenv may make the pointer returned by getenv invalid. After
  // that, old serves only to tell whether the variable was set at all, so that an unset variable
  // is unset again and not left empty.
  const std::string saved = old ? old : "";
  ::setenv("TMPDIR", tmp.path().c_str(), 1);
  auto book = CreateZNQExcelOfficeManager();
  book->CreateWorkbook(nullptr, (out / "a.xlsx").wstring().c_str());
  book->AddSheet();
  book->SetCellValue(1, 1, 1.0);
  EXPECT_TRUE(book->SaveWorkbook(nullptr, nullptr, false, nullptr));
  auto report = CreateZNQOfficeManager();
  ASSERT_TRUE(report->Open(nullptr, (out / "a.docx").wstring().c_str()));
  report->BeginAppendixEntry(L"Chart", L"Chart");
  report->AddChart(L"c", {L"x", L"y"}, {1, 2}, {3, 4}, 0);
  EXPECT_TRUE(report->Save(nullptr, nullptr));
  if (old) ::setenv("TMPDIR", saved.c_str(), 1); else ::unsetenv("TMPDIR");
  EXPECT_TRUE(fs::is_empty(tmp.path()));
  // The two entries are a.xlsx and a.docx; a leftover temporary beside either would raise the
  // count.
  EXPECT_EQ(std::distance(fs::directory_iterator(out.path()), fs::directory_iterator()), 2);
}

namespace {

// Points the temporary directory at a folder of the test while it lives.
class TemporaryDirectory {
 public:
  // Takes its copy of the old value before setenv, which may overwrite the text getenv points at.
  // A fatal assertion returns from the test body at once, so the variable is restored by the
  // destructor and not by a line at the end of a test. Declare the object after the TempDir it
  // points into: it is then destroyed first.
  explicit TemporaryDirectory(const fs::path& folder) {
    if (const char* old = std::getenv("TMPDIR")) saved_ = old;
    had_ = std::getenv("TMPDIR") != nullptr;
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TemporaryDirectory() {
    if (had_)
      ::setenv("TMPDIR", saved_.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

 private:
  std::string saved_;
  // Kept apart from saved_ because an empty saved_ could mean either a variable set to an empty
  // text or one that was not set, and the destructor treats the two differently.
  bool had_ = false;
};

// Reads the file in binary, so the comparison is byte for byte. A file that cannot be opened gives
// an empty string.
std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Checks first that the file loads as a package, then reads the list directly with libzip, because
// the tests look at its exact text: the declaration and the line breaks. A file that cannot be
// opened, or one without the list, gives an empty string.
std::string ContentTypes(const fs::path& file) {
  CPackage package;
  std::wstring why;
  EXPECT_TRUE(package.Load(file, why)) << file;
  // The list itself, as the zip holds it.
  int code = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_RDONLY, &code);
  if (!zip) return {};
  zip_stat_t stat;
  std::string text;
  if (zip_stat(zip, "[Content_Types].xml", 0, &stat) == 0) {
    text.resize(stat.size);
    zip_file_t* f = zip_fopen(zip, "[Content_Types].xml", 0);
    zip_fread(f, text.data(), text.size());
    zip_fclose(f);
  }
  // Closes the archive without writing anything back, so looking at the file cannot change it.
  zip_discard(zip);
  return text;
}

}  // namespace

TEST(OfficePackage, SavedWorkbooksAreRepackedUnlessTheCallerSaysNo) {
  // The start of a rewritten list: a declaration, one line break, then the root element. A list
  // that begins with exactly this text counts as repacked.
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Types ";
  struct Case {
    const char* name;
    bool skip;
    bool repacked;
  } cases[] = {{"plain.xlsx", false, true}, {"macro.xlsm", false, true}, {"kept.xlsx", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directories(dir / "tmp");
    fs::create_directories(dir / "out");
    const TemporaryDirectory tmp(dir / "tmp");
    const fs::path file = dir / "out" / c.name;
    // A zip of the same stem is the user's and stays as it is.
    const fs::path users = dir / "out" / (file.stem().string() + ".zip");
    // For plain.xlsx this is plain.zip, the name a repack through a renamed copy would use. Its
    // content is compared after the save.
    std::ofstream(users) << "mine";
    auto book = CreateZNQExcelOfficeManager();
    ASSERT_TRUE(book->CreateWorkbook(nullptr, file.wstring().c_str()));
    book->AddSheet();
    book->SetSheetName(L"Data");
    book->SetCellValue(1, 1, 2.5);
    ASSERT_TRUE(book->SaveWorkbook(nullptr, nullptr, c.skip, nullptr)) << book->LastError();
    const std::string types = ContentTypes(file);
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    // It must be true for the two repacked files and false for kept.xlsx.
    EXPECT_EQ(types.rfind(declaration, 0) == 0, c.repacked) << types.substr(0, 120);
    EXPECT_EQ(types.find("\n", declaration.size()), std::string::npos)
        << "no line breaks after the declaration";
    EXPECT_EQ(Bytes(users), "mine");
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    // The workbook and the user's zip, nothing else.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 2);
    ExpectWellFormed(file);
    const std::string out = Read("read_workbook.py", {file.string()});
    EXPECT_NE(out.find("cell Data A1 2.5"), std::string::npos) << out;
  }
}

// A content-type list nested 50,000 levels deep is one the rewrite cannot read, not a crash.
TEST(OfficePackage, ADeeplyNestedContentTypeListIsNotRewritten) {
  // The tags are balanced, so the text is well-formed and its depth is what makes the rewrite give
  // up. The short list at the end shows that an ordinary one is accepted.
  std::string deep = "<Types>";
  for (int i = 0; i < 50000; ++i) deep += "<a>";
  for (int i = 0; i < 50000; ++i) deep += "</a>";
  deep += "</Types>";
  EXPECT_FALSE(tabulon::RewriteContentTypesText(deep));
  EXPECT_TRUE(tabulon::RewriteContentTypesText("<Types><Default Extension=\"xml\"/></Types>"));
}

TEST(OfficePackage, ARepackThatCannotReadTheListLeavesTheFileAlone) {
  TempDir dir;
  fs::create_directories(dir / "tmp");
  const TemporaryDirectory tmp(dir / "tmp");
  struct Case {
    const char* name;
    std::string bytes;  // empty: no such file
  } cases[] = {{"missing.xlsx", ""},
               {"broken.xlsx", ZipOf({{"[Content_Types].xml", "<Types><Default"}, {"a.xml", "<a/>"}})},
               {"nolist.xlsx", ZipOf({{"a.xml", "<a/>"}})},
               {"notazip.xlsx", "plain text"}};
  for (const auto& c : cases) {
    const fs::path file = dir / c.name;
    if (!c.bytes.empty()) std::ofstream(file, std::ios::binary) << c.bytes;
    // The call reports nothing the test could check, so the outcome is read from the disk: a
    // missing file is not created, and the others keep their bytes. At the end the folder holds
    // the three files and tmp, four entries.
    tabulon::RewriteContentTypes(file);
    EXPECT_EQ(fs::exists(file), !c.bytes.empty()) << c.name;
    if (!c.bytes.empty()) {
      EXPECT_EQ(Bytes(file), c.bytes) << c.name;
    }
    EXPECT_TRUE(fs::is_empty(dir / "tmp")) << c.name;
  }
  // Only the files the cases made.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 4);
}

// A workbook save killed half-way through writing its temporary, or before the rename, leaves
// the old workbook whole; each next save removes what the killed one left, and the last one
// succeeds.
TEST(OfficePackage, AKilledWorkbookSaveLeavesTheOldWorkbook) {
  TempDir dir;
  const fs::path file = dir / "results.xlsx";
  // Saves 300 rows of 12 cells under the same name. The base goes into each value, as in 1.0 + 300
  // * 0.001 + 12 = 13.3 for the last cell of the first save, so saves with different bases give
  // different files.
  auto save = [&](double base) {
    auto book = CreateZNQExcelOfficeManager();
    book->CreateWorkbook(nullptr, file.wstring().c_str());
    book->AddSheet();
    book->SetSheetName(L"Results");
    for (int row = 1; row <= 300; ++row)
      for (int col = 1; col <= 12; ++col) book->SetCellValue(col, row, base + row * 0.001 + col);
    return book->SaveWorkbook(nullptr, nullptr, false, nullptr);
  };
  auto bytes = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  ASSERT_TRUE(save(1.0));
  const std::string before = bytes();
  for (const char* point : {"package_mid_write", "package_before_rename"}) {
    SCOPED_TRACE(point);
    const int status = platform::files::RunInChildStoppedAt(point, [&] { save(2.0); });
    // If the save had not stopped at the named point, the checks below would say nothing about a
    // killed save, so the test ends here.
    ASSERT_TRUE(platform::files::StoppedAtCrashPoint(status)) << status;
    EXPECT_EQ(bytes(), before);
    CPackage old;
    std::wstring why;
    EXPECT_TRUE(old.Load(file, why)) << why;
    // One temporary is expected in both rounds. The second killed save has to remove the one from
    // the first before it leaves its own; otherwise two would be counted here.
    EXPECT_EQ(platform::files::TemporariesOf(file).size(), 1u);
  }
  ASSERT_TRUE(save(3.0));
  EXPECT_NE(bytes(), before);
  CPackage saved;
  std::wstring why;
  EXPECT_TRUE(saved.Load(file, why)) << why;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// The re-packed content-type list is in the first and only package a save writes: a kill just
// after the rename finds the final workbook, whole, and nothing beside it or in the temporary
// folder; the next save leaves nothing either.
TEST(OfficePackage, AWorkbookSaveWritesTheFinalPackageOnce) {
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Types ";
  TempDir dir;
  fs::create_directories(dir / "tmp");
  fs::create_directories(dir / "out");
  const TemporaryDirectory tmp(dir / "tmp");
  const fs::path file = dir / "out" / "final.xlsx";
  auto save = [&](double value) {
    auto book = CreateZNQExcelOfficeManager();
    book->CreateWorkbook(nullptr, file.wstring().c_str());
    book->AddSheet();
    book->SetSheetName(L"Data");
    book->SetCellValue(1, 1, value);
    return book->SaveWorkbook(nullptr, nullptr, false, nullptr);
  };
  // No workbook exists before this save, so the file found afterwards can come from the killed one
  // alone. Its list must already be in the rewritten form, which rules out a second write after
  // the rename.
  const int status = platform::files::RunInChildStoppedAt("package_after_rename", [&] { save(1.5); });
  ASSERT_TRUE(platform::files::StoppedAtCrashPoint(status)) << status;
  EXPECT_EQ(ContentTypes(file).rfind(declaration, 0), 0u) << ContentTypes(file).substr(0, 120);
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 1);
  EXPECT_TRUE(Has(Read("read_workbook.py", {file.string()}), "cell Data A1 1.5"));
  ASSERT_TRUE(save(2.5));
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 1);
  EXPECT_TRUE(Has(Read("read_workbook.py", {file.string()}), "cell Data A1 2.5"));
}

TEST(OfficePackage, BuiltInTemplatesAreAllThere) {
  // Every built-in template number gives a well-formed part; the whole-package ones also a
  // package whose main part is found through its relationships.
  for (int number = tabulon::kChartDataWorkbook; number <= tabulon::kMainChart; ++number) {
    const std::string& text = tabulon::CPackageManager::TemplateText(number);
    ASSERT_FALSE(text.empty()) << number;
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(text.c_str())) << number;
  }
  // A number outside the range of the loop gives an empty text, not an error.
  EXPECT_TRUE(tabulon::CPackageManager::TemplateText(100).empty());
  struct Case {
    int number;
    const char* main;
  } packages[] = {{tabulon::kEmptyBook, "xl/workbook.xml"},
                  {tabulon::kChartDataWorkbook, "xl/workbook.xml"},
                  {tabulon::kReportDocument, "word/document.xml"}};
  for (const auto& c : packages) {
    auto p = tabulon::CPackageManager::TemplatePackage(c.number);
    ASSERT_TRUE(p) << c.number;
    // The empty source name asks for the relationships of the package itself, where the
    // officeDocument relationship leads to the main part.
    EXPECT_EQ(p->FindRelated("", tabulon::RelationshipType("officeDocument")), c.main);
  }
  // This number has a template text but is a single part and no package, so the result is null.
  EXPECT_FALSE(tabulon::CPackageManager::TemplatePackage(tabulon::kSheet));
}
