#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "calculator/catalogue.h"
#include "calculator/document_file.h"
#include "platform/files/crash_testing.h"

namespace numaro {
namespace {

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::filesystem::path sheet = std::filesystem::path(TARNWELL_TEST_DATA_DIR) / "sheet.qjc";

TEST(DocumentFile, HandMadeSheetReadsAndWritesBackByteForByte) {
  const std::string bytes = ReadBytes(sheet);
  ASSERT_FALSE(bytes.empty());
  CNumaroDoc doc;
  std::string why;
  ASSERT_TRUE(ReadDocument(bytes, doc, &why)) << why;
  ASSERT_EQ(doc.formulas.size(), 2u);
  ASSERT_EQ(doc.modules.size(), 1u);
  ASSERT_EQ(doc.cells.size(), 1u);
  ASSERT_EQ(doc.relations.size(), 1u);
  EXPECT_EQ(WriteDocument(doc), bytes);

  // The swapped unknown stays swapped and solves for the velocity.
  CFormula& second = *doc.formulas[1];
  EXPECT_EQ(second.FindParameter(2)->m_strSymbol, "_V");
  second.Solve(2);
  EXPECT_DOUBLE_EQ(second.FindParameter(2)->m_dValue, 170.0);
  // Unit kinds come from the catalogue, material properties are not stored.
  EXPECT_EQ(second.m_pParams[1]->m_nUnitKind, kind::velocity);
  EXPECT_EQ(doc.modules[0]->m_pInputs[2]->m_nMaterialProperty, 0);
  EXPECT_EQ(second.m_pParams[2]->m_strLabel, "Speed of sound \u00b0");
  // The relation re-links to its cell and propagates again.
  EXPECT_EQ(doc.relations[0]->m_pSrcCell, doc.cells[0].get());
  EXPECT_EQ(doc.relations[0]->m_pDstFormula, &second);
  doc.SetCellText(10, 6, "1e6");
  EXPECT_DOUBLE_EQ(second.FindParameter(2)->m_dValue, 18.0);
}

TEST(DocumentFile, EmptyDocumentIsFourZeroCounts) {
  CNumaroDoc doc;
  EXPECT_EQ(WriteDocument(doc), std::string(8, '\0'));
  CNumaroDoc back;
  EXPECT_TRUE(ReadDocument(std::string(8, '\0'), back));
}

TEST(DocumentFile, SavedDocumentReopensFromDisk) {
  const auto dir = std::filesystem::path(testing::TempDir()) / "numaro_document_file";
  std::filesystem::create_directories(dir);
  CNumaroDoc doc;
  for (const FormulaKind* kind : AllKinds()) doc.formulas.push_back(MakeFormula(*kind, 2 + 2 * static_cast<int>(doc.formulas.size())));
  doc.modules.push_back(MakeModule(200));
  ASSERT_TRUE(doc.OnSaveDocument(dir / "all.qjc"));
  CNumaroDoc back;
  std::string why;
  ASSERT_TRUE(back.OnOpenDocument(dir / "all.qjc", &why)) << why;
  EXPECT_EQ(WriteDocument(back), WriteDocument(doc));
  std::filesystem::remove_all(dir);
}

// A sheet of at least `size` file bytes, as users keep them: formulas of every kind, each
// with a note beside it that says which sheet it is.
CNumaroDoc LargeSheet(std::size_t size, const std::string& note) {
  CNumaroDoc doc;
  std::int32_t row = 2;
  while (WriteDocument(doc).size() < size) {
    for (int n = 0; n < 200; ++n, row += 4) {
      const auto kinds = AllKinds();
      doc.formulas.push_back(MakeFormula(*kinds[static_cast<std::size_t>(row / 4) % kinds.size()], row));
      doc.cells.push_back(std::make_unique<CCellText>(row, 12, note + " " + std::to_string(row)));
    }
  }
  return doc;
}

// Saving a sheet of a common size (about 0.6 MB), killed half-way through writing or before
// the rename: the old file is still there whole and opens as it was; the next save removes
// what the killed one left and succeeds.
TEST(DocumentFile, AKilledSaveLeavesTheOldDocument) {
  const auto dir = std::filesystem::path(testing::TempDir()) / "numaro_killed_save";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto file = dir / "plant.qjc";
  const CNumaroDoc old_sheet = LargeSheet(600000, "old sheet");
  const CNumaroDoc new_sheet = LargeSheet(600000, "new sheet");
  ASSERT_TRUE(old_sheet.OnSaveDocument(file));
  const std::string old_bytes = ReadBytes(file);
  ASSERT_GE(old_bytes.size(), 600000u);
  for (const char* point : {"document_mid_write", "document_before_rename"}) {
    SCOPED_TRACE(point);
    const int status = platform::files::RunInChildStoppedAt(point, [&] { new_sheet.OnSaveDocument(file); });
    ASSERT_TRUE(platform::files::StoppedAtCrashPoint(status)) << status;
    EXPECT_EQ(ReadBytes(file), old_bytes);
    CNumaroDoc back;
    std::string why;
    ASSERT_TRUE(back.OnOpenDocument(file, &why)) << why;
    EXPECT_EQ(WriteDocument(back), old_bytes);
    EXPECT_EQ(platform::files::TemporariesOf(file).size(), 1u);
  }
  ASSERT_TRUE(new_sheet.OnSaveDocument(file));
  CNumaroDoc back;
  std::string why;
  ASSERT_TRUE(back.OnOpenDocument(file, &why)) << why;
  EXPECT_EQ(WriteDocument(back), WriteDocument(new_sheet));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
  std::filesystem::remove_all(dir);
}

// Malformed files: each a small change of the hand-made sheet or a file of its own.
TEST(DocumentFile, MalformedFilesAreRefused) {
  const std::string good = ReadBytes(sheet);
  auto patched = [&](std::size_t at, std::string bytes) {
    std::string b = good;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  auto find = [&](std::string_view needle) { return good.find(needle); };
  const std::size_t ma_count = find("CFormulaMa") + 10 + 4;  // after the row
  const std::size_t module_rows = find("CModuleG") + 8 + 12;
  const std::size_t relation = find("CRelCells") + 9;
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"truncated", good.substr(0, good.size() - 1)},
      {"trailing byte", good + '\0'},
      {"count above the slots", patched(ma_count, std::string("\x15\0\0\0", 4))},
      {"count other than the kind's", patched(ma_count, std::string("\x02\0\0\0", 4))},
      {"huge list count", std::string("\xff\xff\xff\xff\xff\x7f", 6) + std::string(6, '\0')},
      {"huge module row count", patched(module_rows, std::string("\xff\xff\xff\x7f", 4))},
      {"unknown class", patched(find("CFormulaMa"), "CFormulaXx")},
      {"bare base class", patched(find("CFormulaMa") - 2, std::string("\x08\0CFormula", 10))},
      {"string longer than the file",
       patched(find("CCellText") + 9 + 8, std::string("\xff\xfe\xff\xff\xff\xff\xff\xff\xff\x7f", 10))},
      {"lone surrogate", patched(find("CCellText") + 9 + 8 + 4, std::string("\x00\xd8", 2))},
      {"cyclic relation",
       patched(relation, std::string("\x04\0\0\0\x04\0\0\0\x02\0\0\0\x03\0\0\0", 16))},
      {"class reference to nothing", patched(good.find(std::string("\x01\x80", 2)), std::string("\x09\x80", 2))},
  };
  for (const Case& c : cases) {
    CNumaroDoc doc;
    std::string why;
    EXPECT_FALSE(ReadDocument(c.bytes, doc, &why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
    EXPECT_TRUE(doc.formulas.empty() && doc.relations.empty()) << c.name;
  }
}

}  // namespace
}  // namespace numaro
