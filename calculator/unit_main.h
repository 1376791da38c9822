// The calculator's unit systems: the systems read from the "UnitDB" document,
// the current one, and the converter that shows base values in its units.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <boost/shared_ptr.hpp>

class IZNQUIUnitsConverterExt;

namespace numaro {

inline constexpr int unit_kind_slots = 157;
/// The unit id that kind 42 always gets: no unit.
inline constexpr std::int32_t plain_number_unit = 10001;
/// The kind of a plain number, shown without a unit.
inline constexpr std::int32_t plain_number_kind = 42;
/// The resource of the calculator's resource library that holds the "UnitDB" document (a page).
inline constexpr int unit_db_resource = 204;
/// How many significant digits a shown value keeps.
inline constexpr int significant_digits = 6;

/// A number with at most `digits` significant digits and no trailing zeros; exponent form
/// below 0.001 and from a million on ("50000", "0.0125", "1.8e-05").
std::string FormatSignificant(double value, int digits);

class CUnitSystem {
 public:
  CUnitSystem(std::string name, std::string comment, std::string key, std::string path, std::int32_t protect);
  std::string GetName() const { return m_strName; }
  std::string GetKey() const { return m_strKey; }
  /// The unit id of a kind; 0 outside 0..156.
  std::int32_t GetUnit(std::int32_t kind) const;
  void SetTables(const std::array<std::int32_t, unit_kind_slots>& units,
                 const std::array<std::int32_t, unit_kind_slots>& precisions);

  std::string m_strName;
  std::string m_strComment;
  std::string m_strKey;
  std::string m_strPath;
  std::int32_t m_bProtect = 0;
  std::array<std::int32_t, unit_kind_slots> m_nUnits{};
  std::array<std::int32_t, unit_kind_slots> m_nPrecision{};
};

class CUnitSystemColl {
 public:
  void Add(std::unique_ptr<CUnitSystem> system) { systems_.push_back(std::move(system)); }
  int GetCount() const { return static_cast<int>(systems_.size()); }
  CUnitSystem* GetAt(int index) const;

 private:
  std::vector<std::unique_ptr<CUnitSystem>> systems_;
};

/// Unit systems and conversions. A unit id is the position of the unit in the
/// converter's list for the kind (0 the base unit); ids the kind lacks show the
/// base unit.
class CUnitMain {
 public:
  CUnitMain();
  ~CUnitMain();

  /// Reads the systems from the "UnitDB" document, resource 204 of the calculator's resource
  /// library, loaded from "res://" + the library's full path + "/204", and selects "SI (m-kg-s)";
  /// false, with no system, when the library or the document cannot be read.
  bool LoadUnitSystems();
  /// Reads the systems from a "UnitDB" XML text; true when a system became current.
  bool LoadUnitSystems(std::string_view xml);
  IZNQUIUnitsConverterExt& GetConverter();
  void SelectUnitSystem(const CUnitSystem& system);

  /// A base value as text in the kind's display unit (the plain number without unit).
  std::string FormatValue(std::int32_t kind, double value);
  double ToDisplayUnits(std::int32_t kind, double value);
  double ToBaseUnits(std::int32_t kind, double value);
  /// Reads a value typed in the kind's display unit (a decimal comma reads as a
  /// point); ok is 1 when the text was a value.
  double ParseValue(std::int32_t kind, std::string_view text, short& ok);
  /// The symbol of the kind's display unit.
  std::string UnitText(std::int32_t kind);

  std::unique_ptr<CUnitSystemColl> m_pSystems;
  CUnitSystem* m_pCurrentSystem = nullptr;
  std::string m_strCurrentKey;

 private:
  boost::shared_ptr<IZNQUIUnitsConverterExt> converter_;
};

}  // namespace numaro
