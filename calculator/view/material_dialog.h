// The material dialog's grid: every database item of the kinds and sources the
// filters let through, with the requested property (a constant, or a table value
// at a temperature the user can edit), and the value chosen with OK. The items are
// read through the engineering database's calling protocol.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <boost/shared_ptr.hpp>

#include "calculator/materials.h"

namespace gridkit {
struct IGridControl;
}

namespace numaro {

class CUnitMain;

class CDlgMaterial {
 public:
  /// `selector` is the number the database is opened with (the command line's).
  CDlgMaterial(boost::shared_ptr<EDB::IUIEngineeringDatabase> database, std::int32_t selector,
               std::int32_t property, std::string label, gridkit::IGridControl* grid);
  CDlgMaterial(const CDlgMaterial&) = delete;
  CDlgMaterial& operator=(const CDlgMaterial&) = delete;
  ~CDlgMaterial();

  /// The sheet's unit system: temperatures and values show in its units (without one, in the
  /// database's). Set before OnInitDialog; the values handed back stay in database units.
  void SetUnits(CUnitMain* units) { units_ = units; }
  /// Lays the grid out, opens the database, fetches the item lists and fills the grid.
  void OnInitDialog();
  /// Filters: the five kinds (gas, liquid, solid, non-Newtonian, radiative) and the
  /// three sources (product, user, external); the grid is filled again.
  void OnFilterClicked(const bool kinds[5], const bool sources[3]);
  /// The current cell moved: only the temperature column can be typed into.
  void OnGridRowColChange();
  /// A click starts editing the current cell (where it may be edited).
  void OnGridClick();
  /// True when the edit of (row, col) is to be cancelled: every column but the temperature's.
  bool OnGridBeforeEdit(long row, long col) const;
  /// A temperature typed into column 2 of `row`: the row's value follows it.
  void OnGridAfterEdit(long row);
  /// OK on `row`: the value of an item row in the database's units.
  void OnOK(long row);

  /// Shows a message with an OK button and the application's caption (the window sets it).
  std::function<void(const std::string&)> show_message;

  std::string m_strResult;            // the value column's text
  std::optional<double> m_dResult;    // the value itself, at full precision
  std::string CellText(long row, long col) const;
  long Rows() const;
  /// The grid the dialog fills (not an extra reference).
  gridkit::IGridControl* Grid() const { return m_grid; }

 private:
  /// Opens the database with the selector and fetches the item lists of the five kinds.
  void LoadItemLists();
  void FillGrid();
  /// The kind (by its position in the grid's order) and the item of an item row.
  bool ItemOfRow(long row, int& kind_index, boost::shared_ptr<EDB::IUIItemObject>& item) const;
  void PutText(long row, long col, const std::string& text);
  /// A temperature cell's text as kelvin: in the sheet's unit when it names none.
  std::optional<double> TemperatureOf(const std::string& text) const;
  std::string TemperatureText(double kelvin) const;
  /// A value of the kind at grid position k, in the sheet's unit with its symbol.
  std::string ValueText(int k, double value, bool trailing_blank) const;

  boost::shared_ptr<EDB::IUIEngineeringDatabase> m_database;
  std::int32_t selector_;
  std::int32_t m_nPropertyCode;
  std::string m_strParameterLabel;
  gridkit::IGridControl* m_grid;
  CUnitMain* units_ = nullptr;
  boost::shared_ptr<EDB::IUIItemList> lists_[5];  // in the grid's order of kinds
  bool kinds_[5] = {true, true, true, true, true};
  bool sources_[3] = {true, true, true};
};

/// The dialog's text `id` of the calculator's resource library (headings 61634 to 61637, kind
/// labels 61638 to 61642, the product source's captions 61643 and 61644, "constant" 61662).
std::string MaterialText(std::int32_t id);
/// The texts of the kinds in the dialog's first column.
std::string ItemKindLabel(ItemKind kind);
/// The caption of the product-source check box: 61644 for product code 1, else 61643.
std::string ProductSourceCaption();

}  // namespace numaro
