/*
 * Builds the objects of a calculation, solves formulas, edits the cell references in labels and
 * draws blocks into the grid. A block starts at `m_nRow` with its headings and has the values one
 * row below; column 1 holds the title. Constructors lay the parameters out by column, and columns
 * are the key by which the Find and Solve methods pick one. References use display rows, one less
 * than grid rows, so the value under a heading in grid row 5 is called row 5. Drawing also
 * rebuilds the display expression, which depends on the block's current row.
 */
#include "calculator/formula.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "calculator/catalogue.h"

namespace numaro {

// Leaves the value at 0.0 and undefined; the constructor below, which takes a value, marks it as
// defined.
CParameter::CParameter(std::string label, std::string symbol, std::string expression, std::int32_t col,
                       std::int32_t material, std::int32_t unit_kind)
    : m_nCol(col),
      m_strLabel(std::move(label)),
      m_strSymbol(std::move(symbol)),
      m_strExpression(std::move(expression)),
      m_nMaterialProperty(material),
      m_nUnitKind(unit_kind) {}

CParameter::CParameter(std::string label, std::string symbol, std::string expression, std::int32_t col,
                       std::int32_t material, std::int32_t unit_kind, double value)
    : CParameter(std::move(label), std::move(symbol), std::move(expression), col, material, unit_kind) {
  m_dValue = value;
  m_bDefined = true;
}

// A label holds both name and relation: "Pressure=B4" gives "B4".
std::string CParameter::RelationText() const {
  const auto eq = m_strLabel.find('=');
  return eq == std::string::npos ? std::string() : m_strLabel.substr(eq + 1);
}

namespace {
// Column 2 is the first with a letter: 2 + 63 is 65, 'A', and 2 + 95 is 97, 'a'. The row is taken
// as a display row and not adjusted here.
std::string ReferenceText(std::int32_t col, std::int32_t display_row, bool lower) {
  std::string text(1, static_cast<char>(col + (lower ? 95 : 63)));
  return text + std::to_string(display_row);
}
}  // namespace

// Returns true only when the label was changed. Moving (4, 3) to (7, 3) turns "Pressure=B4" into
// "Pressure=B7"; a new row of 0 leaves "Pressure".
bool CParameter::MoveReference(std::int32_t old_row, std::int32_t old_col, std::int32_t new_row,
                               std::int32_t new_col) {
  if (old_row == new_row) return false;
  const auto eq = m_strLabel.find('=');
  if (eq == std::string::npos) return false;
  std::string left = m_strLabel.substr(0, eq + 1);
  std::string right = m_strLabel.substr(eq + 1);
  if (new_col != 0 && new_row != 0) {
    // Upper case is tried before lower. The replacement is written in upper case either way, and
    // just the first match is replaced.
    for (bool lower : {false, true}) {
      const std::string old_ref = ReferenceText(old_col, old_row, lower);
      const auto at = right.find(old_ref);
      if (at == std::string::npos) continue;
      right.replace(at, old_ref.size(), ReferenceText(new_col, new_row, false));
      m_strLabel = left + right;
      return true;
    }
    return false;
  }
  // Takes off the "=" as well, so that a later search finds no relation in the label.
  left.pop_back();
  m_strLabel = left;
  return true;
}

// Holds no parameters and a count of 0. Both constructors keep a pointer to the kind, which must
// outlive the formula.
CFormula::CFormula(const FormulaKind& kind) : kind_(&kind) {}

CFormula::CFormula(const FormulaKind& kind, std::string title, std::string display_expression, std::int32_t row)
    : m_nRow(row), m_strTitle(std::move(title)), m_strDisplayExpression(std::move(display_expression)), kind_(&kind) {
  // Slots are filled from 0 in the order of the layout. Solve passes values to the kind by these
  // positions, so the layout order and the kind's solve function must agree. A layout may have at
  // most `max_parameters` entries, the size of the array.
  for (const ParameterLayout& layout : kind.params) {
    auto& slot = m_pParams[static_cast<std::size_t>(m_nCount++)];
    std::string label = ResourceTextOr(layout.label_id, layout.label);
    // A preset takes the constructor with a value, so the parameter counts as defined from the
    // start.
    if (layout.preset)
      slot = std::make_unique<CParameter>(std::move(label), layout.symbol, layout.expression, layout.col, layout.material,
                                          layout.unit_kind, *layout.preset);
    else
      slot = std::make_unique<CParameter>(std::move(label), layout.symbol, layout.expression, layout.col, layout.material,
                                          layout.unit_kind);
  }
}

// Works on a copy of the values in slot order and writes them back at the end. The result replaces
// the value of the parameter in `col`, but `m_bDefined` stays as it was, and ShowValueInGrid goes
// by that flag. A column without a parameter changes nothing and still returns true. Whether
// enough values are defined is not tested here; CanSolve answers that.
bool CFormula::Solve(std::int32_t col) {
  double values[max_parameters] = {};
  for (int i = 0; i < m_nCount; ++i) values[i] = m_pParams[static_cast<std::size_t>(i)]->m_dValue;
  for (int i = 0; i < m_nCount; ++i) {
    if (m_pParams[static_cast<std::size_t>(i)]->m_nCol == col) values[i] = kind_->solve(i, values);
  }
  for (int i = 0; i < m_nCount; ++i) m_pParams[static_cast<std::size_t>(i)]->m_dValue = values[i];
  return true;
}

// The parameter in `col` is not counted, even if it is defined. With four parameters the other
// three must be: 3 + 1 >= 4 passes, 2 + 1 does not.
bool CFormula::CanSolve(std::int32_t col) const {
  int known = 0;
  for (int i = 0; i < m_nCount; ++i) {
    const auto& p = *m_pParams[static_cast<std::size_t>(i)];
    if (p.m_bDefined && p.m_nCol != col) ++known;
  }
  return known + 1 >= m_nCount;
}

// The formula keeps ownership of the result; a column that no parameter has gives null.
CParameter* CFormula::FindParameter(std::int32_t col) const {
  for (int i = 0; i < m_nCount; ++i)
    if (m_pParams[static_cast<std::size_t>(i)]->m_nCol == col) return m_pParams[static_cast<std::size_t>(i)].get();
  return nullptr;
}

namespace {
// A template because a formula's parameters and a module's inputs are separate lists. Symbols are
// replaced one after another in the same text, so a symbol must not occur in a reference already
// put in, nor within a longer symbol that comes later in the list.
template <class List>
std::string DisplayExpression(const List& list, int count, const CParameter* unknown, std::int32_t row) {
  if (unknown == nullptr) return {};
  std::string text = unknown->m_strExpression;
  for (int i = 0; i < count; ++i) {
    const auto& p = *list[static_cast<std::size_t>(i)];
    // `row + 1` is the grid row of the values. CellReference takes one off again, so a block at
    // row 5 gives "B5" for column 3.
    if (!p.m_strSymbol.empty()) text = ReplaceSymbolByReference(text, p.m_strSymbol, p.m_nCol, row + 1);
  }
  return text;
}
}  // namespace

std::string CFormula::BuildDisplayExpression() const {
  return DisplayExpression(m_pParams, m_nCount, FindParameter(2), m_nRow);
}

CParameter* CModule::FindInput(std::int32_t col) const {
  for (int i = 0; i < m_nInputCount; ++i)
    if (m_pInputs[static_cast<std::size_t>(i)]->m_nCol == col) return m_pInputs[static_cast<std::size_t>(i)].get();
  return nullptr;
}

// Separate from FindInput because inputs and outputs both start at column 3, so a column number
// alone does not tell them apart.
CParameter* CModule::FindOutput(std::int32_t col) const {
  for (int i = 0; i < m_nOutputCount; ++i)
    if (m_pOutputs[static_cast<std::size_t>(i)]->m_nCol == col) return m_pOutputs[static_cast<std::size_t>(i)].get();
  return nullptr;
}

std::string CModule::BuildDisplayExpression() const {
  // As for a formula: the column-2 input's expression, which a module's inputs (from column 3)
  // leave empty.
  return DisplayExpression(m_pInputs, m_nInputCount, FindInput(2), m_nRow);
}

// Starts without results, at three rows. ReadDocument compares the stored input and output counts
// with those set up here, so adding or removing an entry in either table makes saved modules
// unreadable.
CModuleG::CModuleG(std::string title, std::string display_expression, std::int32_t row) {
  m_nRow = row;
  m_strTitle = std::move(title);
  m_strDisplayExpression = std::move(display_expression);
  m_nRowCount = 3;
  // Labels are the library's strings of their ids; the texts beside stand in without it.
  struct In {
    std::int32_t label_id;
    const char* label;
    const char* symbol;
    std::int32_t unit;
    std::int32_t material;
  };
  static constexpr In inputs[] = {{61645, "Vessel pressure", "_A", kind::pressure, 0},
                                  {61646, "Vessel temperature", "_B", kind::temperature, 0},
                                  {61647, "Molar mass", "_C", kind::molar_mass, material::molar_mass},
                                  {61648, "Vessel volume", "_D", kind::module_volume, 0},
                                  {61649, "Ambient pressure", "_E", kind::pressure, 0},
                                  {61650, "Discharge coefficient", "_F", kind::number, 0},
                                  {61651, "Orifice diameter", "_G", kind::length, 0},
                                  {61652, "Adiabatic index", "_I", kind::adiabatic_index, material::adiabatic_index},
                                  {61653, "Time steps", "_J", kind::number, 0}};
  for (const In& in : inputs) {
    // Slot and column both come from the count before it is raised: slot 0 is column 3, and the
    // ninth input, slot 8, is column 11.
    m_pInputs[static_cast<std::size_t>(m_nInputCount)] = std::make_unique<CParameter>(
        ResourceTextOr(in.label_id, in.label), in.symbol, "", m_nInputCount + 3, in.material, in.unit);
    ++m_nInputCount;
  }
  struct Out {
    std::int32_t label_id;
    const char* label;
    std::int32_t unit;
  };
  static constexpr Out outputs[] = {{61661, "Time", kind::time},
                                    {61656, "Pressure", kind::pressure},
                                    {61657, "Temperature", kind::temperature},
                                    {61658, "Mass flow rate", kind::mass_flow},
                                    {61659, "Mass", kind::module_output}};
  // The five outputs take columns 3 to 7, in the rows of the result table below the inputs.
  for (const Out& out : outputs) {
    m_pOutputs[static_cast<std::size_t>(m_nOutputCount)] =
        std::make_unique<CParameter>(ResourceTextOr(out.label_id, out.label), "", "", m_nOutputCount + 3, 0, out.unit);
    ++m_nOutputCount;
  }
}

CCellText::CCellText(std::int32_t row, std::int32_t col, std::string text)
    : m_nCol(col), m_nRow(row), m_strText(std::move(text)) {}

// `m_dValue` keeps full precision and the text gets six significant digits: 1234567 becomes
// "1.23457e+06".
CCellText::CCellText(std::int32_t row, std::int32_t col, double value, std::int32_t unit_kind)
    : m_nCol(col), m_nRow(row), m_nUnitKind(unit_kind), m_dValue(value), m_bComputed(true) {
  // As "%g" writes it, without the locale and format parsing of printf.
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  // to_chars writes no terminating zero, so the end of the text has to come from the returned
  // pointer.
  m_strText.assign(buffer, written.ptr);
}

std::string CellReference(std::int32_t col, std::int32_t row) { return ReferenceText(col, row - 1, false); }

std::string ReplaceSymbolByReference(std::string_view text, std::string_view symbol, std::int32_t col,
                                     std::int32_t row) {
  std::string out(text);
  // An empty symbol is found at every position, so the loop below would never end.
  if (symbol.empty()) return out;
  const std::string ref = CellReference(col, row);
  std::size_t at = 0;
  while ((at = out.find(symbol, at)) != std::string::npos) {
    out.replace(at, symbol.size(), ref);
    // Continues after the inserted reference, so text just put in is not searched again. With
    // symbol "_A", column 3 and row 6, "_A*_B" becomes "B5*_B".
    at += ref.size();
  }
  return out;
}

// ---- writing into the grid ----

namespace {
// A developer's view of the expression behind a block, in the title column below its title.
void ShowDisplayExpression(IGridCells& grid, std::int32_t row, const std::string& expression) {
  if (!ShowsDisplayExpressions()) return;
  grid.PutBold(row, 1, true);
  grid.PutText(row, 1, expression);
}
}  // namespace

// Asks the environment on each call; an unset variable gives null.
bool ShowsDisplayExpressions() { return std::getenv("Numaro") != nullptr; }

void CParameter::ShowInGrid(IGridCells& grid, std::int32_t h) const {
  ShowHeaderInGrid(grid, h);
  ShowValueInGrid(grid, h);
}

void CParameter::ShowHeaderInGrid(IGridCells& grid, std::int32_t h) const {
  grid.PutBold(h, m_nCol, true);
  grid.PutText(h, m_nCol, m_strLabel);
  // After the text, since the row heights are fitted to what the cells hold.
  grid.AutoSize();
  grid.PutBackColor(h, m_nCol, colour::header);
}

// An undefined parameter gets its format but no text, so whatever the cell showed before stays
// there.
void CParameter::ShowValueInGrid(IGridCells& grid, std::int32_t h) const {
  if (m_nCol == 2) grid.PutBackColor(h + 1, 2, colour::unknown_column);
  grid.PutBold(h + 1, m_nCol, false);
  if (m_bDefined) grid.PutText(h + 1, m_nCol, grid.FormatValue(m_nUnitKind, m_dValue));
  grid.PutValueAlignment(h + 1, m_nCol);
}

void CFormula::ShowInGrid(IGridCells& grid) {
  grid.PutBackColor(m_nRow, 1, colour::header);
  grid.PutBold(m_nRow, 1, true);
  grid.PutText(m_nRow, 1, m_strTitle);
  for (int i = 0; i < m_nCount; ++i) m_pParams[static_cast<std::size_t>(i)]->ShowInGrid(grid, m_nRow);
  // Rebuilt on each drawing because the references contain the block's row. WriteDocument stores
  // this member as it stands, so after a change of `m_nRow` it is out of date until the next
  // drawing.
  m_strDisplayExpression = BuildDisplayExpression();
  ShowDisplayExpression(grid, m_nRow + 1, m_strDisplayExpression);
}

void CModule::ShowInGrid(IGridCells& grid) {
  grid.PutBackColor(m_nRow, 1, colour::header);
  grid.PutBold(m_nRow, 1, true);
  grid.PutText(m_nRow, 1, m_strTitle);
  for (int i = 0; i < m_nInputCount; ++i) m_pInputs[static_cast<std::size_t>(i)]->ShowInGrid(grid, m_nRow);
  // The result table's headings are in the row below the inputs' values. The row below them is
  // the first result row only once a calculation made the frame longer; before, it is the next
  // block's header row, which keeps its bold and its texts.
  const bool has_results = m_nRowCount > 3;
  for (int i = 0; i < m_nOutputCount; ++i) {
    const CParameter& out = *m_pOutputs[static_cast<std::size_t>(i)];
    if (has_results) out.ShowInGrid(grid, m_nRow + 2);
    else out.ShowHeaderInGrid(grid, m_nRow + 2);
  }
  m_strDisplayExpression = BuildDisplayExpression();
  grid.PutBackColor(m_nRow + 2, 1, colour::header);
  grid.PutBold(m_nRow + 2, 1, true);
  grid.PutText(m_nRow + 2, 1, grid.ResourceText(61663));
  // CellBorder works on the selection, so this must come first. It covers column 1 to the last
  // input column: nine inputs from column 3 end at 9 + 2 = 11. Two-pixel lines go round the
  // outside and none inside.
  grid.Select(m_nRow, 1, m_nRow + m_nRowCount - 1, m_nInputCount + 2);
  grid.CellBorder(0, 2, 2, 2, 2, 0, 0);
  // Marks the title column over the whole frame, including the result rows a calculation added. A
  // block at row 5 with three rows covers rows 5 to 7.
  for (std::int32_t r = m_nRow; r < m_nRow + m_nRowCount; ++r) {
    grid.PutBackColor(r, 1, colour::header);
    grid.PutBold(r, 1, true);
  }
  ShowDisplayExpression(grid, m_nRow + 1, m_strDisplayExpression);
}

// For a plain number the stored text is shown as it is; for other unit kinds the text is ignored
// and the value formatted afresh, so it follows the unit system in use.
void CCellText::ShowInGrid(IGridCells& grid) const {
  if (m_nUnitKind != kind::number) grid.PutValueAlignment(m_nRow, m_nCol);
  grid.PutText(m_nRow, m_nCol, m_nUnitKind == kind::number ? m_strText : grid.FormatValue(m_nUnitKind, m_dValue));
}

}  // namespace numaro
