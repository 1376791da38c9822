// The calculator's object model: parameters, formulas of the catalogue's kinds,
// the discharge module, free cells and relation records, and the cell-reference
// notation that ties them to the grid.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace numaro {

/// Most parameters a formula, and most inputs or outputs a module, can hold.
inline constexpr int max_parameters = 20;

/// Colours of the grid (COLORREF, 0x00BBGGRR).
namespace colour {
inline constexpr std::uint32_t title_column = 0xDCDCDC;
inline constexpr std::uint32_t unknown_column = 0xE6FFE6;
inline constexpr std::uint32_t header = 0xFFE6E6;
}  // namespace colour

/// The cells of the grid that the objects write themselves into; the view lays it over its grid
/// control. Rows and columns are grid indices.
class IGridCells {
 public:
  virtual void PutText(std::int32_t row, std::int32_t col, const std::string& text) = 0;
  virtual void PutBold(std::int32_t row, std::int32_t col, bool bold) = 0;
  virtual void PutBackColor(std::int32_t row, std::int32_t col, std::uint32_t colour) = 0;
  /// A value stands at the right of its cell, whether it shows as a number or with a unit.
  virtual void PutValueAlignment(std::int32_t row, std::int32_t col) = 0;
  /// Fits the row heights to the wrapped texts of columns 1 to the last.
  virtual void AutoSize() = 0;
  /// Selects the range (first row, first column) to (last row, last column).
  virtual void Select(std::int32_t row1, std::int32_t col1, std::int32_t row2, std::int32_t col2) = 0;
  /// Frames the selection: lines of the given pixel widths in `colour` along its left, top,
  /// right and bottom edges, between its columns (`vertical`) and between its rows (`horizontal`).
  virtual void CellBorder(std::uint32_t colour, int left, int top, int right, int bottom, int vertical,
                          int horizontal) = 0;
  /// A value in base units as the unit system shows it for its unit kind.
  virtual std::string FormatValue(std::int32_t unit_kind, double value) const = 0;
  /// A text of the calculator's resource library.
  virtual std::string ResourceText(int id) const = 0;

 protected:
  ~IGridCells() = default;
};

/// One variable of a formula or module. Values are kept in base units.
class CParameter {
 public:
  explicit CParameter(std::int32_t unit_kind) : m_nUnitKind(unit_kind) {}
  CParameter(std::string label, std::string symbol, std::string expression, std::int32_t col,
             std::int32_t material, std::int32_t unit_kind);
  CParameter(std::string label, std::string symbol, std::string expression, std::int32_t col,
             std::int32_t material, std::int32_t unit_kind, double value);

  /// Rewrites the relation part of the label from (old row, old col) to (new row, new col);
  /// a zero new row or column drops the relation. Rows are display rows.
  bool MoveReference(std::int32_t old_row, std::int32_t old_col, std::int32_t new_row, std::int32_t new_col);
  /// The relation text after the label's first "=", or empty when there is none.
  std::string RelationText() const;
  /// Writes the label into (header row, column) and, when defined, the value below it.
  void ShowInGrid(IGridCells& grid, std::int32_t header_row) const;
  /// The first half of ShowInGrid: the label, bold, the rows fitted, the header colour.
  void ShowHeaderInGrid(IGridCells& grid, std::int32_t header_row) const;
  /// The second half: the value cell below the header, plain, with the value when defined.
  void ShowValueInGrid(IGridCells& grid, std::int32_t header_row) const;

  std::int32_t m_nCol = 0;
  double m_dValue = 0.0;
  std::string m_strLabel;
  bool m_bDefined = false;
  std::string m_strSymbol;
  std::string m_strExpression;
  std::int32_t m_nMaterialProperty = 0;
  std::int32_t m_nUnitKind = 42;
};

struct FormulaKind;

/// A formula block: a fixed list of parameters of one kind, solved for any column.
class CFormula {
 public:
  CFormula(const FormulaKind& kind, std::string title, std::string display_expression, std::int32_t row);
  /// An empty formula of a kind, as the file reader fills it.
  explicit CFormula(const FormulaKind& kind);

  /// Computes the parameter in `col` from all the others; true for every kind.
  bool Solve(std::int32_t col);
  bool CanSolve(std::int32_t col) const;
  CParameter* FindParameter(std::int32_t col) const;
  /// The unknown's expression with each symbol replaced by its value cell's reference.
  std::string BuildDisplayExpression() const;
  /// Writes the title and every parameter into the block's rows and keeps the display expression.
  void ShowInGrid(IGridCells& grid);
  const FormulaKind& Kind() const { return *kind_; }

  std::int32_t m_nRow = 0;
  std::int32_t m_nCount = 0;
  std::string m_strTitle;
  std::string m_strDisplayExpression;
  std::array<std::unique_ptr<CParameter>, max_parameters> m_pParams;

 private:
  const FormulaKind* kind_;
};

/// A multi-row block with inputs and a result table.
class CModule {
 public:
  virtual ~CModule() = default;
  virtual bool Solve(std::int32_t /*col*/) { return false; }
  CParameter* FindInput(std::int32_t col) const;
  CParameter* FindOutput(std::int32_t col) const;
  std::string BuildDisplayExpression() const;
  /// Writes the title, the inputs, the result headings and the title column of every row it
  /// takes, frames the block and keeps the display expression.
  void ShowInGrid(IGridCells& grid);

  std::int32_t m_nRow = 0;
  std::int32_t m_nInputCount = 0;
  std::int32_t m_nRowCount = 3;
  std::int32_t m_nOutputCount = 0;
  std::string m_strTitle;
  std::string m_strDisplayExpression;
  std::array<std::unique_ptr<CParameter>, max_parameters> m_pInputs;
  std::array<std::unique_ptr<CParameter>, max_parameters> m_pOutputs;
};

/// The vessel-discharge module: nine inputs, five result columns.
class CModuleG : public CModule {
 public:
  CModuleG(std::string title, std::string display_expression, std::int32_t row);
  /// An empty module, as the file reader fills it.
  CModuleG() = default;
  bool Solve(std::int32_t /*col*/) override { return true; }
};

/// A free cell: text as typed, or a value of a unit kind.
class CCellText {
 public:
  CCellText(std::int32_t row, std::int32_t col, std::string text);
  CCellText(std::int32_t row, std::int32_t col, double value, std::int32_t unit_kind);

  /// Writes the text, or a value of a unit kind as the unit system shows it, into its cell.
  void ShowInGrid(IGridCells& grid) const;

  std::int32_t m_nCol = 0;
  std::int32_t m_nRow = 0;
  std::string m_strText;
  std::int32_t m_nUnitKind = 42;
  double m_dValue = 0.0;
  /// Made from a value (a module's result table): `m_dValue` is the value and
  /// `m_strText` only its six-digit display. Not stored; typed text clears it.
  bool m_bComputed = false;
};

/// One relation edge from a source cell to a target parameter. The links are
/// derived from rows and columns, never stored.
class CRelCells {
 public:
  std::int32_t m_nSrcRow = 0;
  std::int32_t m_nDstRow = 0;
  std::int32_t m_nSrcCol = 0;
  std::int32_t m_nDstCol = 0;
  CFormula* m_pSrcFormula = nullptr;
  CModule* m_pSrcModule = nullptr;
  CCellText* m_pSrcCell = nullptr;
  CFormula* m_pDstFormula = nullptr;
  CModule* m_pDstModule = nullptr;
};

/// Whether the environment asks for the display expressions in the grid (the variable
/// "Numaro", set to anything).
bool ShowsDisplayExpressions();

/// The reference of a grid cell: the column's letter (code col + 63) and row − 1.
std::string CellReference(std::int32_t col, std::int32_t row);
/// Replaces every occurrence of `symbol` in `text` by the reference of (col, row − 1).
std::string ReplaceSymbolByReference(std::string_view text, std::string_view symbol, std::int32_t col,
                                     std::int32_t row);

}  // namespace numaro
