#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "calculator/catalogue.h"
#include "calculator/formula.h"

namespace numaro {
namespace {

// Keeps every write as one line, in order, and the cells as they end up.
class RecordedCells final : public IGridCells {
 public:
  std::vector<std::string> calls;
  std::string Text(std::int32_t row, std::int32_t col) const {
    for (auto it = texts_.rbegin(); it != texts_.rend(); ++it)
      if (it->row == row && it->col == col) return it->text;
    return "(untouched)";
  }

  void PutText(std::int32_t row, std::int32_t col, const std::string& text) override {
    calls.push_back(Cell("text", row, col) + " " + text);
    texts_.push_back({row, col, text});
  }
  void PutBold(std::int32_t row, std::int32_t col, bool bold) override {
    calls.push_back(Cell(bold ? "bold on" : "bold off", row, col));
  }
  void PutBackColor(std::int32_t row, std::int32_t col, std::uint32_t c) override {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%06X", c);
    calls.push_back(Cell("background", row, col) + " " + hex);
  }
  void PutValueAlignment(std::int32_t row, std::int32_t col) override { calls.push_back(Cell("right", row, col)); }
  void AutoSize() override { calls.push_back("autosize"); }
  void Select(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2) override {
    calls.push_back("select " + std::to_string(r1) + "," + std::to_string(c1) + "-" + std::to_string(r2) + "," +
                    std::to_string(c2));
  }
  void CellBorder(std::uint32_t colour, int l, int t, int r, int b, int v, int h) override {
    calls.push_back("border " + std::to_string(colour) + " " + std::to_string(l) + std::to_string(t) +
                    std::to_string(r) + std::to_string(b) + std::to_string(v) + std::to_string(h));
  }
  std::string FormatValue(std::int32_t unit_kind, double value) const override {
    return "v" + std::to_string(unit_kind) + ":" + std::to_string(value);
  }
  std::string ResourceText(int id) const override { return "res" + std::to_string(id); }

 private:
  struct Written {
    std::int32_t row, col;
    std::string text;
  };
  std::vector<Written> texts_;
  static std::string Cell(const char* what, std::int32_t row, std::int32_t col) {
    return std::string(what) + " " + std::to_string(row) + "," + std::to_string(col);
  }
};

// A parameter writes its header (bold on, label, fitting, header colour), then its value cell.
TEST(GridWriting, AParameterWritesItsHeaderThenItsValueInOrder) {
  struct Case {
    std::int32_t col;
    bool defined;
    std::vector<std::string> calls;
  } cases[] = {
      {2, true, {"bold on 5,2", "text 5,2 Mass", "autosize", "background 5,2 FFE6E6", "background 6,2 E6FFE6",
                 "bold off 6,2", "text 6,2 v7:2.500000", "right 6,2"}},
      {3, true, {"bold on 5,3", "text 5,3 Mass", "autosize", "background 5,3 FFE6E6", "bold off 6,3",
                 "text 6,3 v7:2.500000", "right 6,3"}},
      // An undefined value leaves the value cell's text as it was.
      {4, false, {"bold on 5,4", "text 5,4 Mass", "autosize", "background 5,4 FFE6E6", "bold off 6,4", "right 6,4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.col);
    CParameter p("Mass", "_m", "", c.col, 0, 7);
    p.m_dValue = 2.5;
    p.m_bDefined = c.defined;
    RecordedCells cells;
    p.ShowInGrid(cells, 5);
    EXPECT_EQ(cells.calls, c.calls);
  }
}

// Each parameter of a formula fits the rows itself, right after its label.
TEST(GridWriting, AFormulaFitsTheRowsOncePerParameter) {
  auto f = MakeFormula(*FindKindByClass("CFormulaMa"), 4);
  RecordedCells cells;
  f->ShowInGrid(cells);
  std::vector<std::string> fits;
  for (std::size_t i = 0; i < cells.calls.size(); ++i)
    if (cells.calls[i] == "autosize") fits.push_back(cells.calls[i - 1]);
  std::vector<std::string> labels;
  for (int i = 0; i < f->m_nCount; ++i) {
    const CParameter& p = *f->m_pParams[static_cast<std::size_t>(i)];
    labels.push_back("text 4," + std::to_string(p.m_nCol) + " " + p.m_strLabel);
  }
  EXPECT_EQ(fits, labels);
}

// The result table's headings are written as parameters with header row m_nRow + 2: once the
// frame holds results, the first result row loses its bold, and a defined heading (as a file may
// carry) shows its value there.
TEST(GridWriting, AModulesOutputsWriteTheirFirstResultRowToo) {
  CModuleG m("Discharge", "", 10);
  m.m_nRowCount = 6;
  m.m_pOutputs[1]->m_bDefined = true;
  m.m_pOutputs[1]->m_dValue = 3.0;
  RecordedCells cells;
  m.ShowInGrid(cells);
  const auto has = [&](const std::string& call) {
    for (const std::string& c : cells.calls)
      if (c == call) return true;
    return false;
  };
  for (int i = 0; i < m.m_nOutputCount; ++i) {
    const CParameter& out = *m.m_pOutputs[static_cast<std::size_t>(i)];
    SCOPED_TRACE(out.m_strLabel);
    EXPECT_EQ(cells.Text(12, out.m_nCol), out.m_strLabel);
    EXPECT_TRUE(has("bold on 12," + std::to_string(out.m_nCol)));
    EXPECT_TRUE(has("background 12," + std::to_string(out.m_nCol) + " FFE6E6"));
    EXPECT_TRUE(has("bold off 13," + std::to_string(out.m_nCol)));
  }
  EXPECT_EQ(cells.Text(13, m.m_pOutputs[1]->m_nCol), "v" + std::to_string(m.m_pOutputs[1]->m_nUnitKind) + ":3.000000");
  EXPECT_EQ(cells.Text(13, m.m_pOutputs[0]->m_nCol), "(untouched)");
  EXPECT_EQ(cells.Text(12, 1), "res61663");
}

// A new module's frame ends with the headings' row: the row below is the next block's header,
// whose cells the headings leave as they are.
TEST(GridWriting, ANewModulesHeadingsLeaveTheRowBelowItsFrameAlone) {
  CModuleG m("Discharge", "", 10);
  ASSERT_EQ(m.m_nRowCount, 3);
  m.m_pOutputs[1]->m_bDefined = true;
  RecordedCells cells;
  m.ShowInGrid(cells);
  for (const std::string& c : cells.calls) EXPECT_EQ(c.find(" 13,"), std::string::npos) << c;
  EXPECT_EQ(cells.Text(12, m.m_pOutputs[1]->m_nCol), m.m_pOutputs[1]->m_strLabel);
}

// A module's display expression is built as a formula's, from its column-2 input: the inputs
// start at column 3, so a stored expression of the first input does not become it.
TEST(GridWriting, AModulesDisplayExpressionComesFromItsColumnTwoInput) {
  CModuleG m("Discharge", "kept from a file", 10);
  m.m_pInputs[0]->m_strExpression = "_A = _B";
  RecordedCells cells;
  m.ShowInGrid(cells);
  EXPECT_EQ(m.m_strDisplayExpression, "");
  m.m_pInputs[0]->m_nCol = 2;
  m.ShowInGrid(cells);
  EXPECT_EQ(m.m_strDisplayExpression, "A10 = C10");
}

}  // namespace
}  // namespace numaro
