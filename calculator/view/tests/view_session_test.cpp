// A scripted session on the calculator's view over a real grid: kinds picked,
// values typed with decimal commas, the unknown swapped, relations linked (a
// cycle refused), blocks moved, copied and deleted, a module run, the sheet
// saved and reopened; asserted on the grid's texts and colours. Then the
// command-state tables.
#include "calculator/view/numaro_view.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calculator/catalogue.h"
#include "calculator/document_file.h"
#include "identity/pathora.h"
#include "platform/base/text.h"
#include "platform/com/comptr.h"
#include "platform/com/dispatch.h"
#include "platform/flexgrid/grid.h"

namespace numaro {
namespace {

struct Sheet {
  CNumaroDoc doc;
  CUnitMain units;
  gridkit::IGridControl* grid = nullptr;
  std::unique_ptr<CNumaroView> view;
  std::vector<std::string> messages;
  std::vector<std::string> captions;  // one per message
  bool answer = true;

  Sheet() {
    units.LoadUnitSystems();
    EXPECT_TRUE(SUCCEEDED(gridkit::CreateGridControl(&grid)));
    Attach();
  }
  void Attach() {
    view = std::make_unique<CNumaroView>(doc, units, grid);
    view->SetAsk([this](const std::string& text, const std::string& caption, bool) {
      messages.push_back(text);
      captions.push_back(caption);
      return answer;
    });
    view->OnInitialUpdate();
  }
  ~Sheet() {
    view.reset();
    if (grid) grid->Release();
  }
  std::string Text(long r, long c) const { return view->CellText(r, c); }
  CFormula* Insert(const char* cls, long at) {
    view->SetCurrent(at, 1);
    return view->InsertFormula(*FindKindByClass(cls));
  }
};

std::filesystem::path TempDir() {
  auto dir = std::filesystem::temp_directory_path() /
             ("numaro_view_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(NumaroViewSession, ScriptedSession) {
  Sheet s;
  // The layout: headings, row numbers and the two coloured columns.
  EXPECT_EQ(s.Text(1, 2), "A");
  EXPECT_EQ(s.Text(5, 0), "4");
  EXPECT_EQ(s.view->CellBackColor(7, 1), colour::title_column);
  EXPECT_EQ(s.view->CellBackColor(7, 2), colour::unknown_column);

  // Pick two kinds: a volume flow (Vol = V·A) at row 2, a Mach number below it.
  CFormula* vol = s.Insert("CFormula_Volume_Rate", 2);
  ASSERT_NE(vol, nullptr);
  EXPECT_EQ(vol->m_nRow, 2);
  EXPECT_EQ(s.view->Row(), 3);  // the cursor on its value row: the next block goes below
  CFormula* mach = s.view->InsertFormula(*FindKindByClass("CFormulaMa"));
  ASSERT_NE(mach, nullptr);
  EXPECT_EQ(mach->m_nRow, 4);
  EXPECT_EQ(s.Text(2, 1), vol->m_strTitle);
  EXPECT_EQ(s.view->CellBackColor(2, 1), colour::header);
  EXPECT_TRUE(s.view->CellBold(2, 3));

  // Comma decimals in display units: V = 2,5 m/s, A = 0,4 m² gives Vol = 1 m³/s.
  s.view->Type(3, 3, "2,5");
  s.view->Type(3, 4, "0,4");
  EXPECT_DOUBLE_EQ(vol->FindParameter(2)->m_dValue, 1.0);
  EXPECT_EQ(s.Text(3, 2), s.units.FormatValue(vol->FindParameter(2)->m_nUnitKind, 1.0));
  EXPECT_EQ(s.view->CellBackColor(3, 2), colour::unknown_column);
  // A text that is no value is refused and the cell shows its old text.
  const std::string before = s.Text(3, 3);
  s.view->Type(3, 3, "fast");
  EXPECT_EQ(s.Text(3, 3), before);
  ASSERT_EQ(s.messages.size(), 1u);
  EXPECT_DOUBLE_EQ(vol->FindParameter(3)->m_dValue, 2.5);

  // Swap the unknown: drag V's header onto column 2; V is solved from Vol and A.
  CParameter* v = vol->FindParameter(3);
  s.view->OnGridMouseDown(1, 0, 2, 3);
  s.view->OnGridMouseUp(2, 2);
  EXPECT_EQ(v->m_nCol, 2);
  s.view->Type(3, 3, "2");  // Vol = 2 now sits in column 3
  EXPECT_DOUBLE_EQ(v->m_dValue, 5.0);
  EXPECT_EQ(s.Text(2, 2), v->m_strLabel);

  // Link: the Mach formula's velocity follows V of the first (its value cell A3).
  s.view->SetCurrent(4, 3);
  ASSERT_TRUE(s.view->OnStartLink());
  s.view->OnGridClick(2, 2);
  EXPECT_FALSE(s.view->LinkMode());
  CParameter* mv = mach->FindParameter(3);
  EXPECT_EQ(mv->RelationText(), "A2");
  EXPECT_DOUBLE_EQ(mv->m_dValue, 5.0);
  s.view->Type(5, 4, "250");  // speed of sound
  EXPECT_DOUBLE_EQ(mach->FindParameter(2)->m_dValue, 0.02);
  s.view->Type(3, 3, "4");  // Vol = 4 → V = 10 → Ma = 0.04
  EXPECT_DOUBLE_EQ(mach->FindParameter(2)->m_dValue, 0.04);
  // The reverse link would close a cycle: refused with a message, nothing recorded.
  const auto records = s.doc.relations.size();
  s.messages.clear();
  s.captions.clear();
  s.view->SetCurrent(2, 4);
  ASSERT_TRUE(s.view->OnStartLink());
  s.view->OnGridClick(4, 2);
  EXPECT_EQ(s.doc.relations.size(), records);
  ASSERT_EQ(s.messages.size(), 1u);
  EXPECT_EQ(s.messages[0], ViewText(61448));
  EXPECT_EQ(s.captions[0], ViewText(57344));
  EXPECT_EQ(vol->FindParameter(4)->RelationText(), "");

  // Typing into a relation target asks; Cancel brings the related value back.
  s.answer = false;
  s.view->Type(5, 3, "7");
  EXPECT_DOUBLE_EQ(mv->m_dValue, 10.0);
  s.answer = true;

  // Move the first formula below the second: the reference follows its source.
  s.view->OnGridMouseDown(1, 0, 2, 0);  // the first formula's row number, dragged
  s.view->OnGridMouseUp(5, 0);           // onto the Mach formula's value row: below it
  EXPECT_EQ(mach->m_nRow, 2);
  EXPECT_EQ(vol->m_nRow, 4);
  EXPECT_EQ(mv->RelationText(), "A4");
  EXPECT_EQ(s.Text(4, 1), vol->m_strTitle);
  EXPECT_EQ(s.Text(3, 0), "2");
  s.view->Type(5, 3, "6");  // Vol = 6 → V = 15 → Ma = 0.06
  EXPECT_DOUBLE_EQ(mach->FindParameter(2)->m_dValue, 0.06);

  // Copy the Mach formula below: the copy follows the same source.
  s.view->OnGridKeyDown(17);  // Ctrl held: a copy
  s.view->OnGridMouseDown(1, 2, 3, 1);
  s.view->OnGridMouseUp(6, 1);
  s.view->OnGridKeyUp(17);
  ASSERT_EQ(s.doc.formulas.size(), 3u);
  CFormula* copy = s.doc.FindFormula(6);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->FindParameter(3)->RelationText(), "A4");
  s.view->Type(5, 3, "8");
  EXPECT_DOUBLE_EQ(copy->FindParameter(3)->m_dValue, 20.0);

  // A module below everything, run to its table.
  s.view->SetCurrent(10, 1);
  CModule* module = s.view->InsertModule();
  ASSERT_NE(module, nullptr);
  const std::int32_t mrow = module->m_nRow;
  const double inputs[] = {10e5, 300.0, 0.029, 0.05, 1e5, 0.8, 0.005, 1.4, 5};
  for (int i = 0; i < 9; ++i) {
    const CParameter* p = module->FindInput(3 + i);
    s.view->Type(mrow + 1, 3 + i, s.units.FormatValue(p->m_nUnitKind, inputs[i]));
  }
  EXPECT_NEAR(module->FindInput(3)->m_dValue, 10e5, 1.0);
  s.view->SetCurrent(mrow + CNumaroView::ModuleRows(*module), 3);
  s.view->Type(mrow + CNumaroView::ModuleRows(*module), 3, "below the module");
  ASSERT_TRUE(s.view->OnCalculateModules());
  const std::int32_t n = CNumaroView::ModuleRows(*module);
  EXPECT_GT(n, 8);
  EXPECT_EQ(s.Text(mrow + 3, 1), "0");
  EXPECT_EQ(s.Text(mrow + n, 3), "below the module");  // pushed down, not overwritten
  EXPECT_EQ(s.view->CellBackColor(mrow + n - 1, 1), colour::header);

  // Delete the copy: two rows go, the module moves up by two, its text cell too.
  s.view->DeleteRow(7);
  EXPECT_EQ(s.doc.formulas.size(), 2u);
  EXPECT_EQ(module->m_nRow, mrow - 2);
  EXPECT_EQ(s.Text(mrow - 2 + n, 3), "below the module");

  // Save, reopen in a fresh sheet: the same texts.
  const auto dir = TempDir();
  ASSERT_TRUE(s.doc.OnSaveDocument(dir / "session.qjc"));
  Sheet back;
  ASSERT_TRUE(back.doc.OnOpenDocument(dir / "session.qjc"));
  back.Attach();
  // Blocks and texts come back as they were; the result table comes back as the
  // base-unit texts that the file keeps.
  const long table = mrow - 2 + 3;
  for (long r = 2; r < table; ++r)
    for (long c = 1; c < 12; ++c) EXPECT_EQ(back.Text(r, c), s.Text(r, c)) << r << "," << c;
  for (long r = table; r < mrow - 2 + n; ++r) EXPECT_EQ(back.Text(r, 1), s.Text(r, 1)) << r;
  EXPECT_EQ(back.Text(mrow - 2 + n, 3), "below the module");
  // The relation still works after the reload.
  back.view->Type(5, 3, "2");
  EXPECT_DOUBLE_EQ(back.doc.FindFormula(2)->FindParameter(2)->m_dValue, 0.02);
  std::filesystem::remove_all(dir);
}

TEST(NumaroViewSession, ALabelThatWrapsMakesItsRowTallEnoughToShowItWhole) {
  Sheet s;
  CFormula* vol = s.Insert("CFormula_Volume_Rate", 2);
  ASSERT_NE(vol, nullptr);
  long normal = 0;
  ASSERT_EQ(s.grid->get_RowHeight(2, &normal), S_OK);
  // A label longer than its column wraps onto several lines; its row grows to hold them.
  s.view->Type(2, 3, "Velocity of the coolant through the narrow channel between the fins");
  EXPECT_EQ(vol->FindParameter(3)->m_strLabel, "Velocity of the coolant through the narrow channel between the fins");
  long tall = 0;
  ASSERT_EQ(s.grid->get_RowHeight(2, &tall), S_OK);
  EXPECT_GE(tall, 3 * normal) << "at least three lines";
  long values = 0;
  ASSERT_EQ(s.grid->get_RowHeight(3, &values), S_OK);
  EXPECT_LT(values, tall) << "the value row keeps its own height";
  // A short label again: the row shrinks back.
  s.view->Type(2, 3, "V");
  long back = 0;
  ASSERT_EQ(s.grid->get_RowHeight(2, &back), S_OK);
  EXPECT_LT(back, tall);
}

TEST(NumaroViewSession, ValuesShowTheirSignificantDigitsAtTheRightOfTheirCells) {
  Sheet s;
  CFormula* vol = s.Insert("CFormula_Volume_Rate", 2);
  ASSERT_NE(vol, nullptr);
  s.view->Type(3, 3, "50000");
  s.view->Type(3, 4, "0,000018");
  EXPECT_EQ(s.Text(3, 3).substr(0, 6), "50000 ") << s.Text(3, 3);
  EXPECT_EQ(s.Text(3, 4).substr(0, 8), "1.8e-05 ") << s.Text(3, 4);
  EXPECT_EQ(s.Text(3, 2).substr(0, 4), "0.9 ") << s.Text(3, 2);
  for (long c : {2L, 3L, 4L}) {
    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(s.grid->get_Cell(gridkit::kCellAlignment, 3, c, 3, c, &v), S_OK);
    EXPECT_EQ(v.lVal, gridkit::kAlignRightCenter) << c;
  }
}

TEST(NumaroViewSession, UnitSystemRedrawsValues) {
  Sheet s;
  CFormula* f = s.Insert("CFormulaMa", 2);
  s.view->Type(3, 3, "340");
  s.view->Type(3, 4, "340");
  EXPECT_EQ(s.Text(3, 3), "340 m/s");
  EXPECT_EQ(s.view->UnitSystemChecked(command::unit_system_first), 1);
  s.view->SelectUnitSystem(4);  // US
  EXPECT_EQ(s.Text(3, 3), s.units.FormatValue(kind::velocity, 340.0));
  EXPECT_NE(s.Text(3, 3).find("ft/s"), std::string::npos);
  EXPECT_EQ(s.Text(3, 2), "1");  // the Mach number has no unit in any system
  EXPECT_EQ(s.view->UnitSystemChecked(command::unit_system_first), 0);
  EXPECT_EQ(s.view->UnitSystemChecked(command::unit_system_first + 4), 1);
  EXPECT_EQ(s.view->UnitSystemChecked(command::unit_system_last), -1);
  // A value typed in the new units is stored in base units.
  s.view->Type(3, 3, "1115,4856");
  EXPECT_NEAR(f->FindParameter(3)->m_dValue, 340.0, 1e-3);
}

TEST(NumaroViewSession, MaterialValuesAreTakenInDatabaseUnits) {
  Sheet s;
  s.view->SelectUnitSystem(4);
  CFormula* f = s.Insert("CFormulaRe", 2);
  long mu_col = 0;
  for (int i = 0; i < f->m_nCount; ++i)
    if (f->m_pParams[static_cast<std::size_t>(i)]->m_nMaterialProperty == material::viscosity)
      mu_col = f->m_pParams[static_cast<std::size_t>(i)]->m_nCol;
  ASSERT_NE(mu_col, 0);
  ASSERT_TRUE(s.view->ApplyMaterialValue(2, mu_col, 1.8e-5));  // Pa·s, as the database holds it
  EXPECT_DOUBLE_EQ(f->FindParameter(static_cast<std::int32_t>(mu_col))->m_dValue, 1.8e-5);
  EXPECT_FALSE(s.view->ApplyMaterialValue(2, 2, 1.0));  // never the unknown
}

// Command states and the context menu at cells of a formula, a module and nowhere.
TEST(NumaroViewCommands, StateTables) {
  Sheet s;
  CFormula* f = s.Insert("CFormulaRe", 2);
  s.view->SetCurrent(6, 1);
  s.view->InsertModule();
  f->FindParameter(4)->m_strLabel += "=B9";  // a relation onto the velocity
  s.doc.LinkRelation(2, 4);
  struct Case {
    long row, col;
    bool del, link, unlink, material;
    std::vector<int> popup;
  };
  const int sep = 0, d = command::delete_block_popup, l = command::start_link_popup,
            u = command::remove_relation_popup;
  long mu_col = 0;
  for (int i = 0; i < f->m_nCount; ++i)
    if (f->m_pParams[static_cast<std::size_t>(i)]->m_nMaterialProperty != 0)
      mu_col = f->m_pParams[static_cast<std::size_t>(i)]->m_nCol;
  const Case cases[] = {
      {2, 4, true, true, true, false, {d, sep, l, u}},       // a header cell with a relation
      {2, mu_col, true, true, false, true, {d, sep, l}},     // a material parameter
      {2, 2, true, false, false, false, {d}},                // the unknown's column
      {3, 4, true, false, false, false, {d}},                // the value row
      {6, 2, true, false, false, false, {d}},                // module inputs start at column 3
      {6, 3, true, true, false, false, {d, sep, l}},         // a module input
      {20, 3, false, false, false, false, {}},               // nowhere
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
    ASSERT_NE(c.col, 0);
    s.view->SetCurrent(c.row, c.col);
    EXPECT_EQ(s.view->CommandEnabled(command::delete_block), c.del);
    EXPECT_EQ(s.view->CommandEnabled(command::start_link), c.link);
    EXPECT_EQ(s.view->CommandEnabled(command::remove_relation), c.unlink);
    EXPECT_EQ(s.view->CommandEnabled(command::material), c.material);
    EXPECT_TRUE(s.view->CommandEnabled(command::copy));
    EXPECT_TRUE(s.view->CommandEnabled(command::calculate_modules));
    EXPECT_EQ(s.view->PreparePopup(), c.popup);
  }
}

// The commands of the menu at the current cell.
TEST(NumaroViewCommands, CommandsAtTheCurrentCell) {
  Sheet s;
  CFormula* f = s.Insert("CFormulaMa", 2);
  s.view->SetCurrent(2, 3);
  EXPECT_TRUE(s.view->OnCommand(command::insert_row));
  EXPECT_EQ(f->m_nRow, 3);
  s.view->SetCurrent(3, 4);
  EXPECT_TRUE(s.view->OnCommand(command::start_link));
  s.view->OnGridClick(10, 5);  // a free cell becomes the source
  EXPECT_EQ(f->FindParameter(4)->RelationText(), "D9");
  s.view->SetCurrent(3, 4);
  EXPECT_TRUE(s.view->OnCommand(command::remove_relation));
  EXPECT_EQ(f->FindParameter(4)->RelationText(), "");
  s.view->SetCurrent(2, 1);
  EXPECT_TRUE(s.view->OnCommand(command::delete_row));
  EXPECT_EQ(f->m_nRow, 2);
  EXPECT_TRUE(s.view->OnCommand(command::unit_system_first + 4));
  EXPECT_EQ(s.view->UnitSystemChecked(command::unit_system_first + 4), 1);
  s.answer = false;  // the confirmation refused: the block stays
  s.view->SetCurrent(3, 2);
  EXPECT_TRUE(s.view->OnCommand(command::delete_block));
  EXPECT_EQ(s.doc.formulas.size(), 1u);
  s.answer = true;
  EXPECT_TRUE(s.view->OnCommand(command::delete_block));
  EXPECT_TRUE(s.doc.formulas.empty());
  EXPECT_EQ(s.Text(2, 1), "");
  EXPECT_FALSE(s.view->OnCommand(command::save));
}

// "@" reads the number a formula's value-row title cell starts with.
TEST(NumaroViewSession, TitleCellNumbers) {
  Sheet s;
  CFormula* f = s.Insert("CFormula_Volume_Rate", 2);
  CFormula* g = s.view->InsertFormula(*FindKindByClass("CFormula_Volume_Rate"));
  s.view->Type(3, 1, "7.5 litres a second");
  s.view->Type(4, 3, "V=@2*2");
  EXPECT_DOUBLE_EQ(g->FindParameter(3)->m_dValue, 15.0);
  s.view->Type(3, 4, "1");  // a change elsewhere in the first formula re-reads it
  s.view->Type(3, 1, "3");
  s.view->Type(3, 3, "1");
  EXPECT_DOUBLE_EQ(g->FindParameter(3)->m_dValue, 15.0);  // the title cell feeds no relation record
  (void)f;
}

// References follow their sources in one pass: two sources moving by the same
// rows never pull one reference onto the other's place.
TEST(NumaroViewRows, ReferencesFollowTheirSourcesOnce) {
  Sheet s;
  s.Insert("CFormula_Volume_Rate", 2);
  s.view->InsertFormula(*FindKindByClass("CFormula_Volume_Rate"));
  CFormula* sum = s.view->InsertFormula(*FindKindByClass("CFormula_Volume_Rate"));
  ASSERT_EQ(sum->m_nRow, 6);
  s.view->Type(3, 3, "1");
  s.view->Type(3, 4, "1");
  s.view->Type(5, 3, "2");
  s.view->Type(5, 4, "1");
  s.view->Type(7, 4, "1");
  s.view->Type(10, 3, "0,5");  // a free cell
  s.view->Type(6, 3, "V=A2+A4+B9");
  EXPECT_DOUBLE_EQ(sum->FindParameter(2)->m_dValue, 3.5);
  s.view->InsertRows(2, 3);  // everything moves down by two
  EXPECT_EQ(sum->m_nRow, 8);
  EXPECT_EQ(sum->FindParameter(3)->RelationText(), "A4+A6+B11");
  s.view->SwapFreeCellRows(12, 14);
  s.view->ReanchorRelations();
  EXPECT_EQ(sum->FindParameter(3)->RelationText(), "A4+A6+B13");
  s.view->Type(14, 3, "1,5");
  EXPECT_DOUBLE_EQ(sum->FindParameter(2)->m_dValue, 4.5);
  // Deleting a source drops the relation part of the label that followed it.
  s.view->DeleteRow(4);
  EXPECT_EQ(s.doc.formulas.size(), 2u);
  EXPECT_EQ(sum->m_nRow, 6);
  EXPECT_EQ(sum->FindParameter(3)->m_strLabel, "V");
  EXPECT_TRUE(s.doc.relations.empty());  // the other sources' records went with the relation
}

// Rows: one rule for a module's rows; rows never open inside a block.
TEST(NumaroViewRows, ModuleRowsAreOneCountEverywhere) {
  Sheet s;
  s.view->SetCurrent(2, 1);
  CModule* m = s.view->InsertModule();
  const std::int32_t n = CNumaroView::ModuleRows(*m);
  ASSERT_EQ(m->m_nRow, 2);
  s.view->Type(2 + n, 4, "after");
  ASSERT_EQ(m->m_nRow, 2);
  s.view->InsertRow(3);  // inside the frame: the row opens above the module
  EXPECT_EQ(m->m_nRow, 3);
  s.view->SetCurrent(4, 1);  // a formula picked inside the frame goes below it, the text after it
  CFormula* f = s.view->InsertFormula(*FindKindByClass("CFormulaMa"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->m_nRow, 3 + n);
  EXPECT_EQ(s.Text(5 + n, 4), "after");
  s.view->DeleteRow(f->m_nRow);
  EXPECT_EQ(s.Text(3 + n, 4), "after");
  s.view->CopyBlock(3, 3 + n);
  ASSERT_EQ(s.doc.modules.size(), 2u);
  EXPECT_EQ(s.Text(3 + 2 * n, 4), "after");
  // Dropped below the text: everything between moves up by the module's rows.
  s.view->MoveBlock(3, 3 + 2 * n + 1);
  EXPECT_EQ(s.Text(3 + n, 4), "after");
  EXPECT_EQ(m->m_nRow, 3 + n + 2);
  EXPECT_EQ(s.Text(m->m_nRow + 2, 1), ViewText(61663));
  s.view->DeleteRow(m->m_nRow + n - 1);  // the last row of a frame deletes its module
  EXPECT_EQ(s.doc.modules.size(), 1u);
  EXPECT_EQ(s.Text(3 + n, 4), "after");
  EXPECT_EQ(s.Text(3 + n + 2, 1), "");
  for (long r = 2; r < 3 + n; ++r) EXPECT_EQ(s.view->CellBackColor(r, 2) != 0, true);
}

TEST(NumaroViewPaste, CutDeletesFormulasOnlyWhenAllowed) {
  Sheet s;
  s.Insert("CFormulaMa", 4);
  s.view->Type(2, 3, "note");
  s.view->Type(7, 3, "below");
  s.answer = false;  // the formula's deletion refused: nothing changes
  EXPECT_FALSE(s.view->CutSelection(2, 1, 7, 5));
  EXPECT_EQ(s.doc.formulas.size(), 1u);
  EXPECT_EQ(s.Text(2, 3), "note");
  s.answer = true;
  EXPECT_TRUE(s.view->CutSelection(2, 1, 7, 5));
  EXPECT_TRUE(s.doc.formulas.empty());
  EXPECT_EQ(s.doc.FindCell(2, 3), nullptr);
  EXPECT_EQ(s.Text(2, 3), "");
  EXPECT_EQ(s.doc.FindCell(5, 3), nullptr);  // "below" moved up into the selection and went with it
}

TEST(NumaroViewPaste, TablesBecomeCellsAndLabels) {
  Sheet s;
  s.view->SetCurrent(10, 3);
  s.view->PasteText(L"1\t2\t3\r\n4\t5\t6\r\n");
  EXPECT_EQ(s.Text(11, 5), "6");
  ASSERT_NE(s.doc.FindCell(11, 5), nullptr);
  EXPECT_EQ(s.doc.FindCell(11, 5)->m_strText, "6");
  s.view->SetCurrent(s.view->Rows() - 1, 23);  // at the last-but-one column the block is cut
  s.view->PasteText(L"a\tb\tc");
  EXPECT_EQ(s.Text(s.view->Rows() - 1, 23), "a");
  EXPECT_EQ(s.doc.FindCell(static_cast<std::int32_t>(s.view->Rows() - 1), 24), nullptr);
  CFormula* f = s.Insert("CFormulaMa", 2);
  s.view->SetCurrent(3, 3);
  s.view->PasteText(L"340\t340");
  EXPECT_DOUBLE_EQ(f->FindParameter(2)->m_dValue, 1.0);
}

// A pasted text too long for its column wraps, and its row grows to show every line.
TEST(NumaroViewPaste, RowsGrowToFitWrappedText) {
  Sheet s;
  long plain = 0, tall = 0, width = 0;
  s.grid->get_ColWidth(3, &width);
  s.view->SetCurrent(12, 3);
  s.view->PasteText(L"a remark long enough to need several lines in this column");
  s.grid->get_RowHeight(11, &plain);
  s.grid->get_RowHeight(12, &tall);
  EXPECT_GT(tall, 2 * plain);
  long after = 0;
  s.grid->get_ColWidth(3, &after);
  EXPECT_EQ(after, width);  // the columns keep their widths
  EXPECT_EQ(s.Text(12, 3), "a remark long enough to need several lines in this column");
}

// A module at row 2 with its nine inputs typed, run once.
CModule* RunModuleAt2(Sheet& s, double outputs) {
  s.view->SetCurrent(2, 1);
  CModule* m = s.view->InsertModule();
  const double inputs[] = {10e5, 300.0, 0.029, 0.05, 1e5, 0.8, 0.005, 1.4, outputs};
  for (int i = 0; i < 9; ++i)
    s.view->Type(3, 3 + i, s.units.FormatValue(m->FindInput(3 + i)->m_nUnitKind, inputs[i]));
  EXPECT_TRUE(s.view->OnCalculateModules());
  return m;
}

// Every record's source cell is a cell of the document, never one that went.
void ExpectLiveSources(const CNumaroDoc& doc) {
  for (const auto& r : doc.relations) {
    if (r->m_pSrcCell == nullptr) continue;
    bool live = false;
    for (const auto& c : doc.cells) live = live || c.get() == r->m_pSrcCell;
    EXPECT_TRUE(live) << "a relation from a cell that is no longer in the document";
  }
}

// The run's refusals, each captioned with the product name: an undefined input names its label
// after string 61664; a discharge that does not finish within the step limit (99 999 output
// times of a vessel at 10⁴ times ambient need more than 100 000 steps) shows string 61665 alone
// and writes nothing.
TEST(NumaroViewRows, ModuleRunRefusalsShowTheirStrings) {
  Sheet s;
  s.view->SetCurrent(2, 1);
  CModule* m = s.view->InsertModule();
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(s.view->OnCalculateModules());
  ASSERT_EQ(s.messages.size(), 1u);
  EXPECT_EQ(s.messages[0], ViewText(61664) + m->FindInput(3)->m_strLabel);
  EXPECT_EQ(s.captions[0], platform::ToUtf8(::PrjNameEx()));
  const double inputs[] = {1e9, 300.0, 0.029, 0.05, 1e5, 0.8, 0.005, 1.4, 99999};
  for (int i = 0; i < 9; ++i)
    s.view->Type(3, 3 + i, s.units.FormatValue(m->FindInput(3 + i)->m_nUnitKind, inputs[i]));
  s.messages.clear();
  s.captions.clear();
  const auto rows = s.view->Rows();
  EXPECT_FALSE(s.view->OnCalculateModules());
  ASSERT_EQ(s.messages.size(), 1u);
  EXPECT_EQ(s.messages[0], ViewText(61665));
  EXPECT_EQ(s.captions[0], platform::ToUtf8(::PrjNameEx()));
  EXPECT_EQ(m->m_nRowCount, 3);
  EXPECT_TRUE(s.doc.cells.empty());
  EXPECT_EQ(s.view->Rows(), rows);
}

// Running a module again replaces its table: a relation that a cell of the old table
// fed goes with that cell, and nothing follows the new cell that takes its place.
TEST(NumaroViewRows, RerunModuleDropsTheRelationsOfItsOldTable) {
  Sheet s;
  CModule* m = RunModuleAt2(s, 4);
  const std::int32_t n = CNumaroView::ModuleRows(*m);
  CFormula* f = s.Insert("CFormula_Volume_Rate", 2 + n + 1);
  ASSERT_NE(f, nullptr);
  // V follows the pressure of the table's second row (grid row 6, column 4: "C5").
  s.view->Type(f->m_nRow, 3, "V=C5");
  ASSERT_EQ(s.doc.relations.size(), 1u);
  ASSERT_NE(s.doc.relations[0]->m_pSrcCell, nullptr);
  const double followed = f->FindParameter(3)->m_dValue;
  EXPECT_GT(followed, 1e5);
  s.view->Type(3, 11, "7");  // more output times: a longer table, every cell anew
  ASSERT_TRUE(s.view->OnCalculateModules());
  ExpectLiveSources(s.doc);
  EXPECT_TRUE(s.doc.relations.empty());
  EXPECT_EQ(f->FindParameter(3)->m_strLabel, "V");
  EXPECT_EQ(s.Text(f->m_nRow, 3), "V");
  EXPECT_DOUBLE_EQ(f->FindParameter(3)->m_dValue, followed);
  // The cell now at that place feeds nothing.
  s.view->Type(6, 4, "1");
  EXPECT_DOUBLE_EQ(f->FindParameter(3)->m_dValue, followed);
}

// Deleting a module whose table feeds a relation: the target below it loses the
// relation part and is drawn at its own row only, with nothing left where it was.
TEST(NumaroViewRows, DeletingAModuleLeavesNoLabelBehind) {
  Sheet s;
  CModule* m = RunModuleAt2(s, 4);
  const std::int32_t n = CNumaroView::ModuleRows(*m);
  CFormula* f = s.Insert("CFormula_Volume_Rate", 2 + n + 1);
  s.view->Type(f->m_nRow, 3, "Speed=C5");
  s.view->Type(f->m_nRow + 1, 4, "2");
  ASSERT_EQ(s.doc.relations.size(), 1u);
  ASSERT_TRUE(s.view->DeleteRow(2));
  ASSERT_TRUE(s.doc.modules.empty());
  EXPECT_EQ(f->m_nRow, 3);
  EXPECT_EQ(f->FindParameter(3)->m_strLabel, "Speed");
  for (long r = 2; r < s.view->Rows(); ++r)
    for (long c = 1; c < 8; ++c) {
      const std::string text = s.Text(r, c);
      if (r == f->m_nRow || r == f->m_nRow + 1) continue;
      EXPECT_EQ(text, "") << "row " << r << ", column " << c << " shows what no object holds";
    }
  EXPECT_EQ(s.Text(f->m_nRow, 3), "Speed");
}

// A note in a block's header row (beyond the block's parameters) that feeds a relation
// stays the relation's source after a save and reopen: editing it still reaches the
// target, also when it stands in the target's own header row.
TEST(NumaroViewRelations, NotesInHeaderRowsStayCellSources) {
  const struct {
    const char* name;
    long note_row;  // the Mach formula's header (2) or the target's own (4)
    const char* label;
  } cases[] = {{"another block's header row", 2, "V=E1"}, {"the target's own header row", 4, "V=E3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sheet s;
    s.Insert("CFormulaMa", 2);
    CFormula* target = s.view->InsertFormula(*FindKindByClass("CFormula_Volume_Rate"));
    ASSERT_EQ(target->m_nRow, 4);
    s.view->Type(c.note_row, 6, "3");
    s.view->Type(4, 3, c.label);
    s.view->Type(5, 4, "2");
    ASSERT_EQ(s.doc.relations.size(), 1u);
    EXPECT_NE(s.doc.relations[0]->m_pSrcCell, nullptr);
    EXPECT_DOUBLE_EQ(target->FindParameter(2)->m_dValue, 6.0);

    const auto dir = TempDir();
    ASSERT_TRUE(s.doc.OnSaveDocument(dir / "notes.qjc"));
    Sheet back;
    std::string why;
    ASSERT_TRUE(back.doc.OnOpenDocument(dir / "notes.qjc", &why)) << why;
    back.Attach();
    ASSERT_EQ(back.doc.relations.size(), 1u);
    EXPECT_EQ(back.doc.relations[0]->m_pSrcCell, back.doc.FindCell(static_cast<std::int32_t>(c.note_row), 6));
    EXPECT_EQ(back.doc.relations[0]->m_pSrcFormula, nullptr);
    back.view->Type(c.note_row, 6, "5");
    EXPECT_DOUBLE_EQ(back.doc.FindFormula(4)->FindParameter(3)->m_dValue, 5.0);
    EXPECT_DOUBLE_EQ(back.doc.FindFormula(4)->FindParameter(2)->m_dValue, 10.0);
    std::filesystem::remove_all(dir);
  }
}

// A copy of a block fed by a note in another block's header row follows the note too,
// and the original keeps following it.
TEST(NumaroViewRelations, CopiesFollowNotesInHeaderRows) {
  Sheet s;
  s.Insert("CFormulaMa", 2);
  CFormula* target = s.view->InsertFormula(*FindKindByClass("CFormula_Volume_Rate"));
  s.view->Type(2, 6, "3");
  s.view->Type(4, 3, "V=E1");
  s.view->Type(5, 4, "2");
  s.view->CopyBlock(4, 8);
  CFormula* copy = s.doc.FindFormula(8);
  ASSERT_NE(copy, nullptr);
  for (const auto& r : s.doc.relations) EXPECT_NE(r->m_pSrcCell, nullptr);
  s.view->Type(2, 6, "4");
  EXPECT_DOUBLE_EQ(target->FindParameter(3)->m_dValue, 4.0);
  EXPECT_DOUBLE_EQ(copy->FindParameter(3)->m_dValue, 4.0);
  EXPECT_DOUBLE_EQ(target->FindParameter(2)->m_dValue, 8.0);
  EXPECT_DOUBLE_EQ(copy->FindParameter(2)->m_dValue, 8.0);
}

// A row of values pasted over a formula's value row takes every column, also where
// the formula already held values that each commit draws again.
TEST(NumaroViewPaste, EveryColumnOfAValueRowIsTaken) {
  Sheet s;
  CFormula* f = s.Insert("CFormulaMa", 2);
  s.view->Type(3, 3, "340");
  s.view->Type(3, 4, "340");
  s.view->SetCurrent(3, 3);
  s.view->PasteText(L"100\t50");
  EXPECT_DOUBLE_EQ(f->FindParameter(3)->m_dValue, 100.0);
  EXPECT_DOUBLE_EQ(f->FindParameter(4)->m_dValue, 50.0);
  EXPECT_DOUBLE_EQ(f->FindParameter(2)->m_dValue, 2.0);
  EXPECT_EQ(s.Text(3, 4), s.units.FormatValue(kind::velocity, 50.0));
}

}  // namespace
}  // namespace numaro

#include "platform/winapi/winapi.h"

namespace numaro {
namespace {

// With a window, double clicks start editing or lock it, and a paste goes into an
// open editor as one typed line.
TEST(NumaroViewWindowed, DoubleClickAndPasteIntoTheEditor) {
  HWND top = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPEDWINDOW, 0, 0, 800, 400, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  gridkit::IGridControl* grid = nullptr;
  ASSERT_TRUE(SUCCEEDED(gridkit::CreateGridWindow(top, 1000, RECT{0, 0, 780, 380}, &grid)));
  CNumaroDoc doc;
  CUnitMain units;
  units.LoadUnitSystems();
  {
    CNumaroView view(doc, units, grid);
    view.OnInitialUpdate();
    view.SetCurrent(2, 1);
    view.InsertFormula(*FindKindByClass("CFormulaMa"));
    view.OnGridDblClick(8, 3, 8, 3);  // an ordinary cell: editing starts
    HWND editor = nullptr;
    grid->get_EditWindow(&editor);
    ASSERT_NE(editor, nullptr);
    view.PasteText(L"12\t34\r\n");
    VARIANT v;
    VariantInit(&v);
    ASSERT_TRUE(SUCCEEDED(platform::com::InvokeByName(grid, L"EditText", DISPATCH_PROPERTYGET, nullptr, 0, &v)));
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(std::wstring(v.bstrVal, SysStringLen(v.bstrVal)), L"12 34  ");
    VariantClear(&v);
    grid->FinishEditing(VARIANT_TRUE);
    // On the unknown's header cell, a double click locks keyboard editing.
    view.OnGridDblClick(2, 2, 2, 2);
    VARIANT e;
    VariantInit(&e);
    platform::com::InvokeByName(grid, L"Editable", DISPATCH_PROPERTYGET, nullptr, 0, &e);
    EXPECT_EQ(e.lVal, gridkit::kEditNone);
  }
  grid->Release();
  DestroyWindow(top);
}

}  // namespace
}  // namespace numaro

namespace numaro {
namespace {

// A constant typed as a relation into a cell shown in °C is read in °C, as a plain number typed
// there is; the value is kept in kelvin. A relation with a reference takes the referenced value
// as it is kept.
TEST(NumaroViewUnits, ConstantsAreReadInTheDisplayUnitOfTheirCell) {
  Sheet s;
  ASSERT_EQ(s.units.UnitText(s.Insert("CFormula_Stagnation_Temperature", 2)->FindParameter(3)->m_nUnitKind), "°C");
  CFormula* f = s.doc.FindFormula(2);
  ASSERT_NE(f, nullptr);
  s.view->Type(2, 3, "T=20");
  EXPECT_NEAR(f->FindParameter(3)->m_dValue, 293.15, 1e-9) << "20 °C, kept in kelvin";
  EXPECT_NE(s.Text(3, 3).find("20"), std::string::npos) << s.Text(3, 3);
  s.view->Type(2, 3, "T=(15+5)*2");
  EXPECT_NEAR(f->FindParameter(3)->m_dValue, 313.15, 1e-9);
  s.view->Type(2, 3, "T");
  s.view->Type(3, 3, "20");
  EXPECT_NEAR(f->FindParameter(3)->m_dValue, 293.15, 1e-9) << "as the plain number typed there";
}

}  // namespace
}  // namespace numaro

namespace numaro {
namespace {

// "=20" typed into a cell shown in °C is 20 °C however often the propagation has run (its plan
// is compiled to machine code from the second run on), in the display unit after the unit system
// changed, and again after the sheet was saved and read back.
TEST(NumaroViewUnits, ConstantsStayInTheCellsDisplayUnitOnTheCompiledPathAfterAUnitChangeAndAReopen) {
  Sheet s;
  ASSERT_TRUE(s.doc.native_plans);
  s.Insert("CFormula_Stagnation_Temperature", 2);
  const auto value = [&] { return s.doc.FindFormula(2)->FindParameter(3)->m_dValue; };
  ASSERT_EQ(s.units.UnitText(s.doc.FindFormula(2)->FindParameter(3)->m_nUnitKind), "°C");
  s.view->Type(3, 4, "100");
  s.view->Type(3, 5, "1005");
  struct Step {
    const char* typed;
    double kelvin;
  };
  const auto type_all = [&](const std::vector<Step>& steps, const char* when) {
    for (const Step& step : steps) {
      s.view->Type(2, 3, std::string("T=") + step.typed);
      EXPECT_NEAR(value(), step.kelvin, 1e-9) << when << ": T=" << step.typed;
    }
  };
  // Several runs: the later ones take the compiled path.
  type_all({{"20", 293.15}, {"25", 298.15}, {"20", 293.15}, {"(15+5)*2", 313.15}, {"20", 293.15}}, "Celsius");
  s.view->SelectUnitSystem(4);  // US: temperatures in °F
  ASSERT_EQ(s.units.UnitText(s.doc.FindFormula(2)->FindParameter(3)->m_nUnitKind), "°F");
  type_all({{"68", 293.15}, {"32", 273.15}, {"68", 293.15}, {"212", 373.15}}, "Fahrenheit");
  s.view->SelectUnitSystem(0);
  const auto file = TempDir() / "celsius.qjc";
  ASSERT_TRUE(s.doc.OnSaveDocument(file));
  CNumaroDoc loaded;
  ASSERT_TRUE(loaded.OnOpenDocument(file));
  s.doc = std::move(loaded);  // as the window's Open does
  s.view->OnInitialUpdate();
  type_all({{"20", 293.15}, {"30", 303.15}, {"20", 293.15}, {"25", 298.15}}, "reopened");
  std::filesystem::remove_all(file.parent_path());
}

}  // namespace
}  // namespace numaro
