// The converter's fixed tables: per kind its name, digits and display units
// with their conversion, and the named unit systems. Internal to platform/units.
#pragma once

#include <string>
#include <vector>

#include "platform/units/units_converter.h"

namespace znq_units::internal {

/// One display unit: display = (base − baseZero)·num/den + displayZero and back.
/// Linear units have both zeros 0; only temperatures have offsets.
struct UnitDef {
  std::wstring symbol;
  std::vector<std::wstring> aliases;
  double num = 1.0;
  double den = 1.0;
  double baseZero = 0.0;
  double displayZero = 0.0;

  double ToDisplay(double base) const { return (base - baseZero) * num / den + displayZero; }
  double ToBase(double display) const { return (display - displayZero) * den / num + baseZero; }
};

/// One kind: its name, default digits, SI exponents and units (units[0] is the base unit).
struct KindDef {
  QJUnitsEnum kind = 0;
  std::wstring name;
  int digits = 3;
  // Shown without the zeros that end the digits ("1.5", "36 s"): plain numbers and the
  // solver's counts of seconds, which read as padding when written in full.
  bool trimmed = false;
  std::int32_t exponents[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<UnitDef> units;
};

/// The kind's definition, or null for an unknown kind.
const KindDef* FindKind(QJUnitsEnum kind);
/// Every kind, ascending.
const std::vector<KindDef>& AllKinds();
/// Index of `symbol` (a symbol or an alias) among the kind's units, or -1.
int FindUnit(const KindDef& def, std::wstring_view symbol);

/// A named unit system: the display unit index of every kind it changes from the base unit.
struct SystemDef {
  std::wstring name;
  std::vector<std::pair<QJUnitsEnum, int>> units;
};
/// The system named `name`, or null.
const SystemDef* FindSystem(std::wstring_view name);
/// The display unit index of `kind` in `system`.
int SystemUnit(const SystemDef& system, QJUnitsEnum kind);

}  // namespace znq_units::internal
