/*
 * Reads unit systems from XML into tables that give each kind a unit number, and shows, reads and
 * converts values in the units of the selected system. LoadUnitSystems without arguments fetches
 * the page from the resource library and passes it to the overload that parses it, which selects
 * the SI system when it meets it. SelectUnitSystem copies a system's choices into the converter,
 * and formatting, parsing and conversion all go through that one converter. A system therefore has
 * to be selected before its units take effect.
 */
#include "calculator/unit_main.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <pugixml.hpp>

#include "calculator/catalogue.h"
#include "platform/base/text.h"
#include "platform/units/units_converter.h"
#include "platform/winapi/module.h"

namespace numaro {

CUnitSystem::CUnitSystem(std::string name, std::string comment, std::string key, std::string path,
                         std::int32_t protect)
    : m_strName(std::move(name)),
      m_strComment(std::move(comment)),
      m_strKey(std::move(key)),
      m_strPath(std::move(path)),
      m_bProtect(protect) {}

// An index outside the table gives 0, the same answer as a kind the page leaves out, so a caller
// cannot tell the two apart.
std::int32_t CUnitSystem::GetUnit(std::int32_t kind) const {
  if (kind < 0 || kind >= unit_kind_slots) return 0;
  return m_nUnits[static_cast<std::size_t>(kind)];
}

void CUnitSystem::SetTables(const std::array<std::int32_t, unit_kind_slots>& units,
                            const std::array<std::int32_t, unit_kind_slots>& precisions) {
  m_nUnits = units;
  m_nPrecision = precisions;
}

CUnitSystem* CUnitSystemColl::GetAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return systems_[static_cast<std::size_t>(index)].get();
}

CUnitMain::CUnitMain() : m_pSystems(std::make_unique<CUnitSystemColl>()) {}
CUnitMain::~CUnitMain() = default;

// The converter is fetched on first use and then kept, so the units set by SelectUnitSystem are
// still in force for later calls.
IZNQUIUnitsConverterExt& CUnitMain::GetConverter() {
  if (!converter_) converter_ = ZNQUNVEXA::Instance(nullptr);
  return *converter_;
}

namespace {
// Attribute numbers read as "%d" does: leading digits, else 0.
std::int32_t ReadUnitNumber(const pugi::xml_attribute& a) {
  // A missing attribute and a text that is no number both give 0, which later selects the
  // converter's first unit for that kind.
  int value = 0;
  if (!a || std::sscanf(a.value(), "%d", &value) != 1) return 0;
  return value;
}
}  // namespace

bool CUnitMain::LoadUnitSystems() {
  // The library sits beside the program's other modules, where its texts are read from too;
  // its full path names it in the resource URL.
  HMODULE library = LoadLibraryExW(resource_library, nullptr, 0);
  if (library == nullptr) return false;
  wchar_t path[4096] = {};
  // The path must be read before FreeLibrary, as the handle is not to be used afterwards. The
  // returned length then bounds the string, and 0 means failure.
  const DWORD n = GetModuleFileNameW(library, path, 4096);
  FreeLibrary(library);
  if (n == 0) return false;
  std::string xml;
  if (!platform::winapi::ReadResourceUrl(L"res://" + std::wstring(path, n) + L"/" + std::to_wstring(unit_db_resource), &xml))
    return false;
  return LoadUnitSystems(xml);
}

// The early returns come before the first Add, so a text that fails to parse or has no "UnitDB"
// leaves the collection and the current system as they were.
bool CUnitMain::LoadUnitSystems(std::string_view xml) {
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size())) return false;
  const pugi::xml_node first = doc.first_child();
  if (!first) return false;
  const pugi::xml_node db = first.child("UnitDB");
  if (!db) return false;
  for (const pugi::xml_node& node : db.children()) {
    if (node.type() != pugi::node_element) continue;
    std::array<std::int32_t, unit_kind_slots> units{}, precisions{};
    char name[32];
    // Kinds start at 1, so slot 0 keeps its zero. In the US system system_14="4" puts 4 in slot
    // 14, which SelectUnitSystem uses as the index of psi among the pressure symbols.
    for (int i = 1; i < unit_kind_slots; ++i) {
      std::snprintf(name, sizeof name, "system_%i", i);
      units[static_cast<std::size_t>(i)] = ReadUnitNumber(node.attribute(name));
      std::snprintf(name, sizeof name, "precision_%i", i);
      precisions[static_cast<std::size_t>(i)] = ReadUnitNumber(node.attribute(name));
    }
    // Set after the loop so that attributes for 42 in the page cannot change it.
    units[42] = plain_number_unit;
    precisions[42] = 0;
    // Any value but "0" counts as protected, even an empty one; a missing attribute does not.
    const pugi::xml_attribute protect = node.attribute("Protect");
    auto system = std::make_unique<CUnitSystem>(node.attribute("Material_Name").value(),
                                                node.attribute("Comment").value(), node.text().get(),
                                                node.attribute("Path").value(),
                                                protect && std::string_view(protect.value()) != "0" ? 1 : 0);
    system->SetTables(units, precisions);
    // The plain pointer is taken before the move empties the smart pointer. It stays valid because
    // the collection owns the object from then on.
    CUnitSystem* added = system.get();
    m_pSystems->Add(std::move(system));
    if (added->m_strName == "SI (m-kg-s)") SelectUnitSystem(*added);
  }
  return !m_strCurrentKey.empty();
}

// The system is not copied: m_pCurrentSystem points at the argument, which must therefore outlive
// its use as the current system.
void CUnitMain::SelectUnitSystem(const CUnitSystem& system) {
  IZNQUIUnitsConverterExt& c = GetConverter();
  std::vector<CZNQString> symbols;
  for (int kind = 1; kind < unit_kind_slots; ++kind) {
    int digits = 0;
    // The digits are fetched only to be handed back to SetUnit, so changing the unit leaves them
    // as they are. Kinds the converter does not know or has no units for are passed over.
    if (c.DecimalDigits(kind, digits) != znq_units::result_ok) continue;
    if (c.GetUnits(kind, symbols) != znq_units::result_ok || symbols.empty()) continue;
    const std::int32_t id = system.GetUnit(kind);
    // A unit number outside the converter's list falls back to the first symbol: with five
    // symbols, 4 is the last valid number, and 5 or -1 gives index 0.
    const std::size_t index = id >= 0 && static_cast<std::size_t>(id) < symbols.size() ? static_cast<std::size_t>(id) : 0;
    c.SetUnit(kind, symbols[index].c_str(), digits);
  }
  m_strCurrentKey = system.GetKey();
  m_pCurrentSystem = const_cast<CUnitSystem*>(&system);
}

std::string FormatSignificant(double value, int digits) {
  // Must come first: "inf" has no 'e' to split at below, and NaN has no exponent that could be
  // cast to int.
  if (!std::isfinite(value)) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
  }
  if (value == 0.0) return "0";
  // At least 1 keeps the precision digits - 1 from going negative, and 15 is as many decimal
  // digits as a double holds reliably.
  digits = std::clamp(digits, 1, 15);
  const double magnitude = std::fabs(value);
  char buffer[64];
  std::string out;
  if (magnitude >= 1e6 || magnitude < 1e-3) {
    // Very large and very small numbers in exponent form, the mantissa without trailing zeros.
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, value);
    out = buffer;
    const auto e = out.find('e');
    std::string mantissa = out.substr(0, e);
    // With six digits 0.000018 prints as "1.80000e-05"; the mantissa is cut to "1.8" and the
    // exponent put back. For 2e-10 the point is left over and goes too.
    if (mantissa.find('.') != std::string::npos) {
      mantissa.erase(mantissa.find_last_not_of('0') + 1);
      if (mantissa.back() == '.') mantissa.pop_back();
    }
    return mantissa + out.substr(e);
  }
  // floor, and not the cast alone, gives the right exponent below 1: for 0.5 the logarithm is
  // about -0.3 and the exponent -1, so six digits need 6 decimals. For 26.85 the exponent is 1,
  // which gives 4 decimals, "26.8500", and then "26.85".
  const int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
  const int decimals = std::max(0, digits - 1 - exponent);
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  out = buffer;
  // Without a point the zeros belong to the number: trimming "100000" would leave "1".
  if (out.find('.') != std::string::npos) {
    out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.') out.pop_back();
  }
  if (out == "-0") out = "0";
  return out;
}

std::string CUnitMain::FormatValue(std::int32_t kind, double value) {
  // Values show with their significant digits, never padded with zeros to a fixed number of
  // decimals, in the display unit with its symbol after one blank.
  double display = value;
  bool converted = false;
  // Plain numbers skip the converter. If a conversion fails, the value is put back, as the
  // converter may have written to it.
  if (kind != plain_number_kind && GetConverter().ToDisplay(kind, display, converted) != znq_units::result_ok)
    display = value;
  std::string out = FormatSignificant(display, significant_digits);
  if (kind == plain_number_kind) return out;
  CZNQString symbol;
  if (GetConverter().GetUnitText(kind, symbol) == znq_units::result_ok) {
    std::string unit = platform::ToUtf8(symbol.str());
    // Each "UNKNOWN", seven letters, is cut out of the symbol; if nothing remains, no blank is
    // added either.
    for (auto at = unit.find("UNKNOWN"); at != std::string::npos; at = unit.find("UNKNOWN")) unit.erase(at, 7);
    if (!unit.empty()) out += " " + unit;
  }
  return out;
}

double CUnitMain::ToDisplayUnits(std::int32_t kind, double value) {
  bool converted = false;
  GetConverter().ToDisplay(kind, value, converted);
  return value;
}

double CUnitMain::ToBaseUnits(std::int32_t kind, double value) {
  bool converted = false;
  GetConverter().ToBase(kind, value, converted);
  return value;
}

// A comma is read as a decimal point, never as a thousands separator, so "1,234" means 1.234. The
// result is in base units.
double CUnitMain::ParseValue(std::int32_t kind, std::string_view text, short& ok) {
  std::string typed(text);
  std::replace(typed.begin(), typed.end(), ',', '.');
  double value = 0.0;
  const std::wstring wide = platform::FromUtf8(typed);
  ok = GetConverter().Parse(wide.c_str(), kind, value) == znq_units::result_ok ? 1 : 0;
  return ok ? value : 0.0;
}

std::string CUnitMain::UnitText(std::int32_t kind) {
  CZNQString text;
  GetConverter().UnitsText(kind, text);
  return platform::ToUtf8(text.str());
}

}  // namespace numaro
