/*
 * Builds the contents of two dialogs as plain data and applies the user's choice, with no window
 * code. FormulaPickerTree turns a fixed table of classes into sorted groups of titles, and
 * InsertChosenKinds feeds checked titles back to the view, so the title is the key that links the
 * two. CUnitsDlg works on the CUnitMain it is given: the constructor finds the current system,
 * FillUnitRows reads the selected one, and OnOK makes it current. Until OnOK runs, a selection
 * changes only m_nSelected.
 */
#include "calculator/view/dialogs.h"

#include <algorithm>
#include <map>

#include "calculator/catalogue.h"
#include "calculator/view/numaro_view.h"
#include "platform/base/text.h"
#include "platform/units/units_converter.h"

namespace numaro {

// A strict comparison, as std::stable_sort requires: equal texts give false both ways. Capitals
// come before small letters, so "Zeta" (Z is 90) sorts before "alpha" (a is 97).
bool TitleOrderLess(std::string_view a, std::string_view b) {
  // Ordinal, by UTF-16 code units: a character past U+FFFF (a surrogate pair) sorts before
  // U+E000 to U+FFFF, where its UTF-8 bytes would sort after.
  return platform::ToUtf16(platform::FromUtf8(a)) < platform::ToUtf16(platform::FromUtf8(b));
}

std::vector<PickerGroup> FormulaPickerTree() {
  // Each group's name is a string of the resource library; the built-in text stands in.
  struct Group {
    std::int32_t id;
    const char* name;
    // Class names to look up in the catalogue; their order shows only between equal titles, as the
    // titles are sorted afterwards.
    std::vector<const char*> classes;
  };
  static const Group groups[] = {
      {61619, "Similarity numbers",
       {"CFormulaRe", "CFormulaGr", "CFormulaNu", "CFormulaSt", "CFormulaPr", "CFormulaEu", "CFormulaFr",
        "CFormulaMa", "CFormulaFo", "CFormulaKn", "CFormulaStanton"}},
      {61620, "Stagnation parameters",
       {"CFormula_Stagnation_Temperature", "CFormula_Stagnation_Pressure", "CFormula_Stagnation_Pressure_Losses",
        "CFormula_Coefficient_Stagnation_Pressure_Losses", "CFormula_Pressure_Coefficient"}},
      {61622, "Velocities and shocks",
       {"CFormulaVel_Of_Sound", "CFormula_Superficial_Velocity", "CFormula_Critical_Velocity",
        "CFormula_Pressure_Shock"}},
      {61621, "Gas properties and heat transfer",
       {"CFormulaCp", "CFormulaCv", "CFormula_Thermal_Conductivity", "CFormula_Gaz_Constant", "CFormula_Radiative",
        "CFormula_Convective"}},
      {61624, "Flow rates", {"CFormula_Mass_Rate", "CFormula_Volume_Rate"}},
      {61623, "Gas-dynamic functions",
       {"CFormula_GDFunc_q", "CFormula_GDFunc_E", "CFormula_GDFunc_T", "CFormula_GDFunc_P"}},
      {61625, "Physical constants", {"CFormula_Avogadro", "CFormula_Universal_Gaz_Constant", "CFormula_Boltsmann"}},
  };
  std::vector<PickerGroup> tree;
  for (const Group& g : groups) {
    const std::string text = ResourceText(g.id);
    PickerGroup out{text.empty() ? std::string(g.name) : text, false, {}};
    // A class the catalogue does not know is left out, while its group stays, even with no titles.
    for (const char* cls : g.classes)
      if (const FormulaKind* k = FindKindByClass(cls)) out.titles.emplace_back(KindTitle(*k));
    std::stable_sort(out.titles.begin(), out.titles.end(), TitleOrderLess);
    tree.push_back(std::move(out));
  }
  const std::string modules = ResourceText(61654);
  tree.push_back({modules.empty() ? std::string("Modules") : modules, true, {ModuleTitle()}});
  // Sorting by the shown names lets the order follow the library's texts. With the built-in ones,
  // "Gas properties and heat transfer" precedes "Gas-dynamic functions", since a blank (32) is
  // less than a hyphen (45).
  std::stable_sort(tree.begin(), tree.end(), [](const PickerGroup& a, const PickerGroup& b) { return TitleOrderLess(a.name, b.name); });
  return tree;
}

int InsertChosenKinds(CNumaroView& view, const std::vector<std::string>& formula_titles,
                      const std::vector<std::string>& module_titles) {
  int inserted = 0;
  // Formulas all go in before the first module; a title given twice is passed to the view twice.
  for (const std::string& title : formula_titles) inserted += view.InsertFormulaByTitle(title);
  for (const std::string& title : module_titles) inserted += view.InsertModuleByTitle(title);
  return inserted;
}

std::string UnitLongName(std::string_view symbol) {
  // The written-out names of the units that the unit-system dialog lists.
  static const std::map<std::string_view, std::string_view> names = {
      {"m", "metre"},
      {"cm", "centimetre"},
      {"mm", "millimetre"},
      {"µm", "micrometre"},
      {"in", "inch"},
      {"ft", "foot"},
      {"kg", "kilogram"},
      {"g", "gram"},
      {"t", "tonne"},
      {"lb", "pound"},
      {"s", "second"},
      {"ms", "millisecond"},
      {"min", "minute"},
      {"h", "hour"},
      {"K", "kelvin"},
      {"°C", "degree Celsius"},
      {"°F", "degree Fahrenheit"},
      {"°R", "degree Rankine"},
      {"Pa", "pascal"},
      {"kPa", "kilopascal"},
      {"MPa", "megapascal"},
      {"bar", "bar"},
      {"psi", "pound-force per square inch"},
      {"atm", "standard atmosphere"},
      {"kg/m³", "kilogram per cubic metre"},
      {"g/cm³", "gram per cubic centimetre"},
      {"lb/ft³", "pound per cubic foot"},
      {"J/(kg·K)", "joule per kilogram kelvin"},
      {"kJ/(kg·K)", "kilojoule per kilogram kelvin"},
      {"BTU/(lb·°F)", "British thermal unit per pound degree Fahrenheit"},
      {"W/(m·K)", "watt per metre kelvin"},
      {"BTU/(h·ft·°F)", "British thermal unit per hour foot degree Fahrenheit"},
      {"kg/s", "kilogram per second"},
      {"g/s", "gram per second"},
      {"kg/h", "kilogram per hour"},
      {"lb/s", "pound per second"},
      {"m³/s", "cubic metre per second"},
      {"l/s", "litre per second"},
      {"m³/h", "cubic metre per hour"},
      {"ft³/min", "cubic foot per minute"},
      {"kg/mol", "kilogram per mole"},
      {"g/mol", "gram per mole"},
      {"Pa·s", "pascal second"},
      {"mPa·s", "millipascal second"},
      {"P", "poise"},
      {"lb/(ft·s)", "pound per foot second"},
      {"m²", "square metre"},
      {"cm²", "square centimetre"},
      {"mm²", "square millimetre"},
      {"in²", "square inch"}};
  // The match is exact, byte for byte: "kPa" is found, "kpa" is not. The map holds views, so its
  // texts must live as long as it does, as literals do.
  const auto it = names.find(symbol);
  return it == names.end() ? std::string() : std::string(it->second);
}

// Keeps a reference, so units must outlive the dialog, and its m_pSystems must be set. m_nSelected
// stays 0 when no key matches; if two systems shared the key, the later one would win.
CUnitsDlg::CUnitsDlg(CUnitMain& units) : units_(units) {
  for (int i = 0; i < units_.m_pSystems->GetCount(); ++i)
    if (units_.m_pSystems->GetAt(i)->GetKey() == units_.m_strCurrentKey) m_nSelected = i;
}

std::vector<std::string> CUnitsDlg::SystemNames() const {
  std::vector<std::string> names;
  // The position in this list is the index that OnSelChangeSystems expects.
  for (int i = 0; i < units_.m_pSystems->GetCount(); ++i) names.push_back(units_.m_pSystems->GetAt(i)->GetName());
  return names;
}

std::vector<UnitRow> CUnitsDlg::FillUnitRows() const {
  std::vector<UnitRow> rows;
  const CUnitSystem* system = units_.m_pSystems->GetAt(m_nSelected);
  if (system == nullptr) return rows;
  IZNQUIUnitsConverterExt& c = units_.GetConverter();
  for (std::int32_t kind : {10, 11, 22, 20, 14, 4, 17, 21, 12, 35, 13, 5, 3}) {
    UnitRow row{kind, platform::ToUtf8(c.GetUnitsName(kind).str()), {}, {}};
    std::vector<CZNQString> symbols;
    // A kind whose symbols cannot be had keeps its row, with unit and long name empty.
    if (c.GetUnits(kind, symbols) == znq_units::result_ok && !symbols.empty()) {
      const std::int32_t id = system->GetUnit(kind);
      // An id outside the list falls back to position 0: with 4 symbols, ids 0 to 3 stand, while 4
      // and -1 give 0. The sign is tested first because a negative id would turn into a huge
      // size_t.
      const std::size_t index = id >= 0 && static_cast<std::size_t>(id) < symbols.size() ? static_cast<std::size_t>(id) : 0;
      row.unit = platform::ToUtf8(symbols[index].str());
      row.long_name = UnitLongName(row.unit);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void CUnitsDlg::OnOK() {
  // With no system at the selected position, OK leaves the current one as it is.
  if (const CUnitSystem* s = units_.m_pSystems->GetAt(m_nSelected)) units_.SelectUnitSystem(*s);
}

}  // namespace numaro
