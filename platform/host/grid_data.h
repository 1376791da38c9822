// The product controls library's grid data: a table of captioned rows of cells (a text or a
// number, its units kind, a background colour, a numeric flag), filled by one side and read by
// another. The study fills one with its parameters by scenario for the comparer. The library
// makes a plain grid; a host that keeps its own installs a factory in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/product_controls.h"

namespace znq_controls {

/// One cell of a grid row.
class IZNQGridCell {
 public:
  virtual ~IZNQGridCell() = default;
  virtual void SetText(const std::wstring& text) = 0;
  virtual void SetNumber(double number) = 0;
  /// The units kind of the cell's number (a `QJUnitsEnum`).
  virtual void SetUnitsKind(int kind) = 0;
  /// Copies the colour at `color`: red in the lowest byte, then green, blue and a zero byte.
  /// Null leaves the cell without a colour.
  virtual void SetColor(const std::uint32_t* color) = 0;
  /// Non-zero: the cell's column holds numbers.
  virtual void SetNumeric(int numeric) = 0;

  /// Empty when no text was set.
  virtual std::wstring GetText() const = 0;
  /// None when no number was set.
  virtual std::optional<double> GetNumber() const = 0;
  /// 0 when no units kind was set.
  virtual int GetUnitsKind() const = 0;
  /// None when no colour was set.
  virtual std::optional<std::uint32_t> GetColor() const = 0;
  /// 0 unless set.
  virtual int GetNumeric() const = 0;
};

/// One row of a grid: its caption and its cells in the order added.
class IZNQGridRow {
 public:
  virtual ~IZNQGridRow() = default;
  /// Appends the cell (null is ignored); the row keeps the cell itself, so later changes to
  /// the cell show in the row.
  virtual void AddCell(const std::shared_ptr<IZNQGridCell>& cell) = 0;

  virtual std::wstring GetCaption() const = 0;
  virtual std::size_t GetCellCount() const = 0;
  /// Null past the last cell.
  virtual std::shared_ptr<const IZNQGridCell> GetCell(std::size_t index) const = 0;
};

/// A grid: rows in the order added.
class IZNQGridData {
 public:
  virtual ~IZNQGridData() = default;
  /// A new cell, in no row yet.
  virtual std::shared_ptr<IZNQGridCell> NewCell() = 0;
  /// A new row with that caption, not yet in the grid.
  virtual std::shared_ptr<IZNQGridRow> NewRow(const std::wstring& caption) = 0;
  /// Appends the row (null is ignored); cells added to it later show in the grid.
  virtual void AddRow(const std::shared_ptr<IZNQGridRow>& row) = 0;

  /// The name the grid was made with.
  virtual std::wstring GetName() const = 0;
  virtual std::size_t GetRowCount() const = 0;
  /// Null past the last row.
  virtual std::shared_ptr<const IZNQGridRow> GetRow(std::size_t index) const = 0;
};

/// Makes a grid; empty when the factory in place makes none.
using GridDataFactory = std::function<std::shared_ptr<IZNQGridData>(const std::wstring& name)>;
/// Installs the factory (empty: the library's own grid) and returns the previous one.
PRODUCT_CONTROLS_API GridDataFactory SetGridDataFactory(GridDataFactory factory);
/// A new, empty grid of that name: the installed factory's, else the library's own.
PRODUCT_CONTROLS_API std::shared_ptr<IZNQGridData> CreateGridData(const std::wstring& name);
/// The library's own grid, whatever factory is installed (for a factory that wraps it).
PRODUCT_CONTROLS_API std::shared_ptr<IZNQGridData> CreatePlainGridData(const std::wstring& name);

}  // namespace znq_controls
