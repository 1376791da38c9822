#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "calculator/catalogue.h"
#include "calculator/relations.h"

namespace numaro {
namespace {

// Mach formulas (Ma = V/a) at header rows 2, 4, 6, …; the value row r + 1 is display row r,
// so "A2" is the first's Ma, "B2" its V, "C2" its a.
CNumaroDoc MachChain(int count) {
  CNumaroDoc doc;
  for (int i = 0; i < count; ++i) doc.formulas.push_back(MakeFormula(*FindKindByClass("CFormulaMa"), 2 + 2 * i));
  return doc;
}

TEST(Relations, ValueInBaseUnitsAtFullPrecision) {
  CNumaroDoc doc = MachChain(2);
  doc.SetBlockValue(2, 4, 1.8e-5);  // a of the first
  CParameter* v2 = doc.BlockParameter(4, 3);
  v2->m_strLabel = "V=C2*2";  // display row 2 = grid row 3, the first's value row
  bool accepted = false;
  EXPECT_EQ(doc.LinkRelation(4, 3, &accepted), 3.6e-5);
  EXPECT_TRUE(accepted);
  ASSERT_EQ(doc.relations.size(), 1u);
  // Numbers are not references.
  v2->m_strLabel = "V=2e5";
  EXPECT_EQ(doc.RelationValue(4, 3), 2e5);
}

TEST(Relations, ChangePropagatesAndSolves) {
  CNumaroDoc doc = MachChain(2);
  doc.SetBlockValue(2, 3, 680.0);
  doc.SetBlockValue(2, 4, 340.0);
  EXPECT_EQ(doc.BlockParameter(2, 2)->m_dValue, 2.0);
  doc.BlockParameter(4, 4)->m_strLabel = "a=C2";
  doc.BlockParameter(4, 3)->m_strLabel = "V=A2*100";  // follows the first's Ma
  doc.SetBlockValue(4, 4, doc.LinkRelation(4, 4));
  doc.SetBlockValue(4, 3, doc.LinkRelation(4, 3));
  doc.SetBlockValue(2, 3, 1020.0);  // Ma 3: V2 = 300, a2 = 340
  EXPECT_DOUBLE_EQ(doc.BlockParameter(4, 3)->m_dValue, 300.0);
  EXPECT_DOUBLE_EQ(doc.BlockParameter(4, 2)->m_dValue, 300.0 / 340.0);
}

TEST(Relations, CyclesAreRefused) {
  CNumaroDoc doc = MachChain(2);
  doc.BlockParameter(4, 3)->m_strLabel = "V=A2";
  EXPECT_EQ(doc.relations.size(), 0u);
  doc.LinkRelation(4, 3);
  ASSERT_EQ(doc.relations.size(), 1u);
  // Any parameter of the first following the second closes a cycle.
  doc.BlockParameter(2, 4)->m_strLabel = "a=C4";
  bool accepted = true;
  doc.LinkRelation(2, 4, &accepted);
  EXPECT_FALSE(accepted);
  EXPECT_EQ(doc.BlockParameter(2, 4)->m_strLabel, "a");
  EXPECT_EQ(doc.relations.size(), 1u);
  // A parameter following its own formula's unknown.
  doc.BlockParameter(2, 3)->m_strLabel = "V=A2";
  doc.LinkRelation(2, 3, &accepted);
  EXPECT_FALSE(accepted);
  EXPECT_FALSE(doc.HasCycle());
}

TEST(Relations, LoadedCyclesAreFoundAndDanglingRecordsKept) {
  CNumaroDoc doc = MachChain(2);
  auto edge = [&](int src_row, int src_col, int dst_row, int dst_col) {
    auto r = std::make_unique<CRelCells>();
    r->m_nSrcRow = src_row;
    r->m_nSrcCol = src_col;
    r->m_nDstRow = dst_row;
    r->m_nDstCol = dst_col;
    doc.relations.push_back(std::move(r));
  };
  edge(2, 2, 4, 3);
  EXPECT_TRUE(doc.RelinkRelations());
  edge(4, 2, 2, 4);  // written by hand: closes a cycle
  EXPECT_FALSE(doc.RelinkRelations());
  doc.relations.pop_back();
  edge(9, 2, 2, 4);  // no block at row 9, no cell: kept, with empty links
  EXPECT_TRUE(doc.RelinkRelations());
  EXPECT_EQ(doc.relations.back()->m_pSrcCell, nullptr);
  EXPECT_EQ(doc.relations.back()->m_pDstFormula, doc.FindFormula(2));
  doc.SetBlockValue(2, 4, 5.0);  // propagation passes it by
}

TEST(Relations, FreeCellsWithDecimalComma) {
  CNumaroDoc doc = MachChain(1);
  doc.BlockParameter(2, 4)->m_strLabel = "a=E9";  // free cell at grid row 10, column 6
  doc.BlockParameter(2, 3)->m_dValue = 680;
  doc.BlockParameter(2, 3)->m_bDefined = true;
  doc.LinkRelation(2, 4);
  ASSERT_NE(doc.FindCell(10, 6), nullptr);
  doc.SetCellText(10, 6, "340,5");
  EXPECT_DOUBLE_EQ(doc.BlockParameter(2, 4)->m_dValue, 340.5);
  EXPECT_DOUBLE_EQ(doc.BlockParameter(2, 2)->m_dValue, 680 / 340.5);
}

// A diamond lattice: every level's two formulas follow both of the level above.
// Propagation visits each once and gives the values of a plain evaluation.
TEST(Relations, DiamondLatticePropagatesOnceInOrder) {
  CNumaroDoc doc;
  const int levels = 20;
  const auto* kind = FindKindByClass("CFormula_Volume_Rate");  // Vol = V·A
  for (int l = 0; l < levels; ++l)
    for (int j = 0; j < 2; ++j) {
      auto f = MakeFormula(*kind, 2 + 2 * (2 * l + j));
      f->m_pParams[2]->m_dValue = 0.5;
      f->m_pParams[2]->m_bDefined = true;
      doc.formulas.push_back(std::move(f));
    }
  for (int l = 1; l < levels; ++l)
    for (int j = 0; j < 2; ++j) {
      const int row = 2 + 2 * (2 * l + j);
      const int up0 = 2 + 2 * (2 * (l - 1)), up1 = up0 + 2;  // value rows' display numbers
      doc.BlockParameter(row, 3)->m_strLabel = "V=A" + std::to_string(up0) + "+A" + std::to_string(up1);
      doc.LinkRelation(row, 3);
    }
  doc.SetBlockValue(4, 3, 1.0);
  doc.SetBlockValue(2, 3, 1.0);
  // Each level doubles: Vol = (sum of two) · 0.5 = previous Vol.
  double expected = 0.5;
  for (int l = 1; l < levels; ++l) expected = (expected + expected) * 0.5;
  EXPECT_DOUBLE_EQ(doc.BlockParameter(2 + 2 * (2 * (levels - 1)), 2)->m_dValue, expected);
}

}  // namespace
}  // namespace numaro

#include "calculator/document_file.h"

namespace numaro {
namespace {

// A module's inputs are relation targets like a formula's parameters: recorded,
// propagated (a module does not solve) and kept over a save and reload.
TEST(Relations, ModuleInputsFollowAndComeBackFromAFile) {
  CNumaroDoc doc = MachChain(1);
  doc.modules.push_back(MakeModule(10));
  doc.modules.push_back(MakeModule(20));
  EXPECT_EQ(doc.FindModuleContaining(10), nullptr);
  EXPECT_EQ(doc.FindModuleContaining(12), doc.modules[0].get());
  EXPECT_EQ(doc.FindModuleContaining(13), nullptr);
  EXPECT_EQ(doc.FindModuleContaining(22), doc.modules[1].get());
  doc.BlockParameter(10, 3)->m_strLabel = "Pressure=B2*1000";  // the Mach formula's V
  doc.SetBlockValue(10, 3, doc.LinkRelation(10, 3));
  ASSERT_EQ(doc.relations.size(), 1u);
  EXPECT_EQ(doc.relations[0]->m_pDstModule, doc.modules[0].get());
  doc.SetBlockValue(2, 3, 250.0);
  EXPECT_EQ(doc.BlockParameter(10, 3)->m_dValue, 250000.0);

  CNumaroDoc back;
  ASSERT_TRUE(ReadDocument(WriteDocument(doc), back));
  EXPECT_EQ(back.relations[0]->m_pDstModule, back.modules[0].get());
  back.SetBlockValue(2, 3, 300.0);
  EXPECT_EQ(back.BlockParameter(10, 3)->m_dValue, 300000.0);
}

}  // namespace
}  // namespace numaro

namespace numaro {
namespace {

// A propagation order worked out once is dropped when a relation changes, so the
// next change follows the new relation.
TEST(Relations, RelinkedRelationIsFollowedAtOnce) {
  CNumaroDoc doc;
  const auto* kind = FindKindByClass("CFormula_Volume_Rate");
  for (int row : {2, 4, 6}) {
    auto f = MakeFormula(*kind, row);
    f->m_pParams[2]->m_dValue = 1.0;
    f->m_pParams[2]->m_bDefined = true;
    doc.formulas.push_back(std::move(f));
  }
  doc.BlockParameter(6, 3)->m_strLabel = "V=A2*2";
  doc.LinkRelation(6, 3);
  doc.SetBlockValue(2, 3, 5.0);
  EXPECT_DOUBLE_EQ(doc.BlockParameter(6, 2)->m_dValue, 10.0);
  doc.SetBlockValue(2, 3, 6.0);  // the same order again
  EXPECT_DOUBLE_EQ(doc.BlockParameter(6, 2)->m_dValue, 12.0);
  doc.RemoveRelationsTo(6, 3);
  doc.BlockParameter(6, 3)->m_strLabel = "V=A2*3";
  doc.LinkRelation(6, 3);
  doc.SetBlockValue(2, 3, 1.0);
  EXPECT_DOUBLE_EQ(doc.BlockParameter(6, 2)->m_dValue, 3.0);
  // A relation through a free cell's text is read from the text every time.
  doc.BlockParameter(4, 3)->m_strLabel = "V=A2+C9";
  doc.LinkRelation(4, 3);
  doc.SetCellText(10, 4, "2,5");
  EXPECT_DOUBLE_EQ(doc.BlockParameter(4, 3)->m_dValue, 3.5);
  doc.SetBlockValue(2, 3, 2.0);
  EXPECT_DOUBLE_EQ(doc.BlockParameter(4, 2)->m_dValue, 4.5);
}

}  // namespace
}  // namespace numaro

namespace numaro {
namespace {

// A lattice of volume-rate formulas (Vol = V·A) whose level l's two V follow the sum of
// level l − 1's two Vol; header rows 2, 4, 6, …
struct Lattice {
  static int Row(int level, int j) { return 2 + 2 * (2 * level + j); }
  explicit Lattice(int levels) : levels(levels) {
    const auto* kind = FindKindByClass("CFormula_Volume_Rate");
    for (int l = 0; l < levels; ++l)
      for (int j = 0; j < 2; ++j) {
        auto f = MakeFormula(*kind, Row(l, j));
        f->m_pParams[2]->m_dValue = 0.5 + 0.25 * j;
        f->m_pParams[2]->m_bDefined = true;
        doc.formulas.push_back(std::move(f));
      }
    for (int l = 1; l < levels; ++l)
      for (int j = 0; j < 2; ++j) {
        doc.BlockParameter(Row(l, j), 3)->m_strLabel =
            "V=A" + std::to_string(Row(l - 1, 0)) + "+A" + std::to_string(Row(l - 1, 1));
        doc.LinkRelation(Row(l, j), 3);
      }
  }
  double Vol(int l, int j) const { return doc.BlockParameter(Row(l, j), 2)->m_dValue; }
  double V(int l, int j) const { return doc.BlockParameter(Row(l, j), 3)->m_dValue; }
  CParameter* Area(int l, int j) const { return doc.BlockParameter(Row(l, j), 4); }
  int levels;
  CNumaroDoc doc;
};

// The same lattice computed in plain arithmetic from the first level's V, with the formulas
// in `stale` keeping the Vol they had (`kept`) because they cannot solve.
std::vector<double> PlainLattice(int levels, double v0, double v1, const std::vector<int>& stale,
                                 const std::vector<double>& kept) {
  std::vector<double> vol(static_cast<std::size_t>(2 * levels));
  const double area[2] = {0.5, 0.75};
  for (int l = 0; l < levels; ++l)
    for (int j = 0; j < 2; ++j) {
      const std::size_t at = static_cast<std::size_t>(2 * l + j);
      const double v = l == 0 ? (j == 0 ? v0 : v1) : vol[at - 2 - j] + vol[at - 1 - j];
      vol[at] = v * area[j];
      for (std::size_t s = 0; s < stale.size(); ++s)
        if (stale[s] == static_cast<int>(at)) vol[at] = kept[s];
    }
  return vol;
}

// A formula that lacks a value in the middle of a propagation does not solve: what follows
// it reads its old value, the rest still follows, and once the value is back the next change
// solves everything again, on the same plan.
TEST(Relations, AFormulaLackingAValueStopsOnlyItself) {
  const int levels = 6;
  Lattice lattice(levels);
  lattice.doc.SetBlockValue(Lattice::Row(0, 1), 3, 3.0);
  lattice.doc.SetBlockValue(Lattice::Row(0, 0), 3, 2.0);
  auto expected = PlainLattice(levels, 2.0, 3.0, {}, {});
  for (int l = 0; l < levels; ++l)
    for (int j = 0; j < 2; ++j) ASSERT_EQ(lattice.Vol(l, j), expected[static_cast<std::size_t>(2 * l + j)]);

  const double kept = lattice.Vol(2, 0);
  lattice.Area(2, 0)->m_bDefined = false;  // cleared: no structural change, the plans stay
  for (const double v : {5.0, 7.0}) {      // the second run takes the same plan again
    lattice.doc.SetBlockValue(Lattice::Row(0, 0), 3, v);
    expected = PlainLattice(levels, v, 3.0, {4}, {kept});
    for (int l = 0; l < levels; ++l)
      for (int j = 0; j < 2; ++j)
        EXPECT_EQ(lattice.Vol(l, j), expected[static_cast<std::size_t>(2 * l + j)]) << v << ": " << l << ", " << j;
    EXPECT_EQ(lattice.V(3, 0), kept + lattice.Vol(2, 1));
  }
  // A value changed between runs is read afresh by the formulas after the one that lacks a value.
  lattice.Area(3, 1)->m_dValue = 2.0;
  lattice.doc.SetBlockValue(Lattice::Row(0, 0), 3, 9.0);
  EXPECT_EQ(lattice.Vol(2, 0), kept);
  EXPECT_EQ(lattice.Vol(3, 1), lattice.V(3, 1) * 2.0);
  EXPECT_EQ(lattice.V(4, 0), lattice.Vol(3, 0) + lattice.Vol(3, 1));
  lattice.Area(3, 1)->m_dValue = 0.75;

  lattice.Area(2, 0)->m_bDefined = true;
  lattice.doc.SetBlockValue(Lattice::Row(0, 0), 3, 11.0);
  expected = PlainLattice(levels, 11.0, 3.0, {}, {});
  for (int l = 0; l < levels; ++l)
    for (int j = 0; j < 2; ++j) EXPECT_EQ(lattice.Vol(l, j), expected[static_cast<std::size_t>(2 * l + j)]);
  // Values that are no relation's target are read at every run, also on the common path.
  lattice.Area(1, 1)->m_dValue = 3.0;
  lattice.doc.SetBlockValue(Lattice::Row(0, 0), 3, 12.0);
  EXPECT_EQ(lattice.Vol(1, 1), lattice.V(1, 1) * 3.0);
  EXPECT_EQ(lattice.V(2, 0), lattice.Vol(1, 0) + lattice.Vol(1, 1));
}

// When a whole level cannot solve, the levels below are no relation targets any more: they
// keep their values, as they would with the marks followed from the start.
TEST(Relations, ALevelThatCannotSolveLeavesTheLevelsBelowAlone) {
  Lattice lattice(4);
  lattice.doc.SetBlockValue(Lattice::Row(0, 1), 3, 3.0);
  lattice.doc.SetBlockValue(Lattice::Row(0, 0), 3, 2.0);
  const double below = lattice.Vol(3, 1);
  // Values no recomputation would give, so that any relation evaluated shows.
  lattice.doc.BlockParameter(Lattice::Row(2, 0), 3)->m_dValue = 99.0;
  lattice.doc.BlockParameter(Lattice::Row(2, 1), 3)->m_dValue = 98.0;
  lattice.Area(1, 0)->m_bDefined = false;
  lattice.Area(1, 1)->m_bDefined = false;
  lattice.doc.SetBlockValue(Lattice::Row(0, 0), 3, 4.0);
  EXPECT_EQ(lattice.V(1, 0), 4.0 * 0.5 + 3.0 * 0.75);  // the targets of the first level still follow
  EXPECT_EQ(lattice.V(1, 1), 4.0 * 0.5 + 3.0 * 0.75);
  EXPECT_EQ(lattice.V(2, 0), 99.0);
  EXPECT_EQ(lattice.V(2, 1), 98.0);
  EXPECT_EQ(lattice.Vol(3, 1), below);
}

// A sum reads each value as it would be written into its text; a value the text cannot carry
// (not finite) makes the relation be written out and evaluated, which gives no number there.
TEST(Relations, ASumOfAValueTheTextCannotCarryIsWrittenOut) {
  Lattice lattice(3);
  lattice.doc.SetBlockValue(Lattice::Row(0, 1), 3, 3.0);
  lattice.doc.SetBlockValue(Lattice::Row(0, 0), 3, std::numeric_limits<double>::infinity());
  EXPECT_EQ(lattice.Vol(0, 0), std::numeric_limits<double>::infinity());
  CParameter* target = lattice.doc.BlockParameter(Lattice::Row(1, 0), 3);
  EXPECT_EQ(target->m_dValue, lattice.doc.RelationValue(Lattice::Row(1, 0), 3));
  EXPECT_EQ(target->m_dValue, 0.0);
  EXPECT_TRUE(target->m_bDefined);
  EXPECT_EQ(lattice.Vol(2, 1), 0.0);
  // A negative zero is written in brackets and reads back as it is.
  lattice.doc.SetBlockValue(Lattice::Row(0, 0), 3, -0.0);
  EXPECT_EQ(target->m_dValue, -0.0 * 0.5 + 3.0 * 0.75);
}

}  // namespace
}  // namespace numaro

namespace numaro {
namespace {

// A label may name a value it has no record of (edited without relinking): the propagation
// does not order it, and the relation reads what the document holds when it is evaluated.
TEST(Relations, AReferenceWithoutARecordReadsTheDocument) {
  CNumaroDoc doc;
  const auto* kind = FindKindByClass("CFormula_Volume_Rate");
  for (const auto& [row, area] : {std::pair{2, 0.5}, std::pair{4, 1.0}, std::pair{6, 2.0}}) {
    auto f = MakeFormula(*kind, row);
    f->m_pParams[2]->m_dValue = area;
    f->m_pParams[2]->m_bDefined = true;
    doc.formulas.push_back(std::move(f));
  }
  for (const int row : {6, 4}) {
    doc.BlockParameter(row, 3)->m_strLabel = "V=A2";
    doc.LinkRelation(row, 3);
  }
  doc.SetBlockValue(2, 3, 1.0);
  ASSERT_EQ(doc.BlockParameter(6, 2)->m_dValue, 1.0);
  doc.BlockParameter(4, 3)->m_strLabel = "V=A2+A6";  // A6: the third formula's Vol, no record
  doc.Modified();
  doc.SetBlockValue(2, 3, 3.0);
  EXPECT_EQ(doc.BlockParameter(6, 2)->m_dValue, 3.0);
  const double v = doc.BlockParameter(4, 3)->m_dValue;
  EXPECT_TRUE(v == 1.5 + 1.0 || v == 1.5 + 3.0) << v;  // before or after the third one's change
  EXPECT_EQ(doc.BlockParameter(4, 2)->m_dValue, v * 1.0);
}

}  // namespace
}  // namespace numaro
