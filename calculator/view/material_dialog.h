// The material dialog's grid: every database item of the kinds and sources the
// filters let through, with the requested property (a constant, or a table value
// at a temperature the user can edit), and the value chosen with OK.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "calculator/materials.h"

namespace gridkit {
struct IGridControl;
}

namespace numaro {

class CDlgMaterial {
 public:
  CDlgMaterial(const MaterialDatabase* database, std::int32_t property, std::string label,
               gridkit::IGridControl* grid);
  CDlgMaterial(const CDlgMaterial&) = delete;
  CDlgMaterial& operator=(const CDlgMaterial&) = delete;
  ~CDlgMaterial();

  void OnInitDialog();
  /// Filters: the five kinds (gas, liquid, solid, non-Newtonian, radiative) and the
  /// three sources (product, user, external); the grid is filled again.
  void OnFilterClicked(const bool kinds[5], const bool sources[3]);
  /// A temperature typed into column 2 of `row`: the row's value follows it.
  void OnGridAfterEdit(long row);
  /// OK on `row`: the value of an item row in the database's units.
  void OnOK(long row);

  std::string m_strResult;            // the value column's text
  std::optional<double> m_dResult;    // the value itself, at full precision
  std::string CellText(long row, long col) const;
  long Rows() const;

 private:
  void FillGrid();
  const MaterialItem* ItemOfRow(long row) const;
  void PutText(long row, long col, const std::string& text);

  const MaterialDatabase* database_;
  std::int32_t property_;
  std::string label_;
  gridkit::IGridControl* grid_;
  bool kinds_[5] = {true, true, true, true, true};
  bool sources_[3] = {true, true, true};
};

/// The texts of the kinds in the dialog's first column.
std::string ItemKindLabel(ItemKind kind);

}  // namespace numaro
