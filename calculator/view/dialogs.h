// What the calculator's dialogs show and hand back, apart from their windows: the
// formula picker's tree of groups and kinds, and the unit-system dialog's rows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calculator/unit_main.h"

namespace numaro {

class CNumaroView;

/// One group of the picker's tree with its kinds' titles, both in ascending order.
struct PickerGroup {
  std::string name;
  bool modules = false;  // the group of the discharge module
  std::vector<std::string> titles;
};
/// The picker's tree: groups ascending by name, kinds ascending by title. Kinds
/// outside every group are not offered.
std::vector<PickerGroup> FormulaPickerTree();
/// The order of the picker's names and titles: ordinal and case-sensitive over UTF-16 code units.
bool TitleOrderLess(std::string_view a, std::string_view b);

/// The picker's hand-over: the titles checked, formulas and modules apart, as the
/// view inserts them (one below the other, in this order). Titles that name no
/// kind insert nothing. Returns the number of blocks inserted.
int InsertChosenKinds(CNumaroView& view, const std::vector<std::string>& formula_titles,
                      const std::vector<std::string>& module_titles);

/// The unit-system dialog: the systems' names, the one selected (the current one,
/// else the first) and, for the selected system, one row per common quantity.
struct UnitRow {
  std::int32_t kind;
  std::string quantity;   // the kind's name
  std::string unit;       // the system's unit symbol for it
  std::string long_name;  // the unit's name written out; empty for a unit without one
};
/// The long name of a unit by its symbol ("kPa" is "kilopascal"); empty when none is known.
std::string UnitLongName(std::string_view symbol);
class CUnitsDlg {
 public:
  explicit CUnitsDlg(CUnitMain& units);
  std::vector<std::string> SystemNames() const;
  int m_nSelected = 0;
  /// Selection change of the systems list.
  void OnSelChangeSystems(int index) { m_nSelected = index; }
  /// The 13 rows of the selected system (none without systems).
  std::vector<UnitRow> FillUnitRows() const;
  /// OK: the selected system becomes current.
  void OnOK();

 private:
  CUnitMain& units_;
};

}  // namespace numaro
