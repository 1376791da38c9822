// The product's units converter: converts values of a unit kind between base
// (SI) units and the display unit the user chose, and writes and reads value
// texts in display units. Its state (display unit and digits per kind) is
// immutable and swapped atomically, so worker threads read while the UI thread
// switches units.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "platform/znq/znq_unknown.h"

/// A unit kind: the physical quantity of a value, as the converter numbers it.
using QJUnitsEnum = std::int32_t;

/// The unit kinds the converter knows. Values of one kind share a base unit.
namespace znq_units {
inline constexpr QJUnitsEnum kind_none = 0;
inline constexpr QJUnitsEnum kind_acceleration = 1;                 // m/s²
inline constexpr QJUnitsEnum kind_angle_calculator = 2;             // the same quantity as kind_angle
inline constexpr QJUnitsEnum kind_area_host = 3;                    // m², the host's number for area
inline constexpr QJUnitsEnum kind_energy = 6;                       // J
inline constexpr QJUnitsEnum kind_power = 8;                        // power, heat flow: W
inline constexpr QJUnitsEnum kind_length = 10;                      // m
inline constexpr QJUnitsEnum kind_temperature = 20;                 // K; affine (with kind 43)
inline constexpr QJUnitsEnum kind_time = 22;                        // s
inline constexpr QJUnitsEnum kind_specific_enthalpy = 24;           // J/kg
inline constexpr QJUnitsEnum kind_cpu_time = 29;                    // s, the solver's CPU seconds
inline constexpr QJUnitsEnum kind_angle = 34;                       // rad
inline constexpr QJUnitsEnum kind_number = 42;                      // plain number, design-number axis
inline constexpr QJUnitsEnum kind_thermal_resistance = 51;          // K/W
inline constexpr QJUnitsEnum kind_duration = 71;                    // s
inline constexpr QJUnitsEnum kind_count = 72;                       // whole numbers
inline constexpr QJUnitsEnum kind_percent = 74;                     // the caller multiplies by 100
inline constexpr QJUnitsEnum kind_thermal_capacitance = 95;         // J/K
inline constexpr QJUnitsEnum kind_pressure = 101;                   // Pa
inline constexpr QJUnitsEnum kind_mass_flow = 102;                  // kg/s
inline constexpr QJUnitsEnum kind_velocity = 103;                   // m/s
inline constexpr QJUnitsEnum kind_area = 104;                       // m²
inline constexpr QJUnitsEnum kind_volume = 105;                     // m³
inline constexpr QJUnitsEnum kind_heat_transfer_coefficient = 106;  // W/(m²·K)
// The calculator's quantity codes (its files and unit systems carry them).
inline constexpr QJUnitsEnum kind_density = 4;                           // kg/m³
inline constexpr QJUnitsEnum kind_dynamic_viscosity = 5;                 // Pa·s
inline constexpr QJUnitsEnum kind_mass = 11;                             // kg
inline constexpr QJUnitsEnum kind_calculator_mass_flow = 12;             // kg/s
inline constexpr QJUnitsEnum kind_molar_mass = 13;                       // kg/mol
inline constexpr QJUnitsEnum kind_calculator_pressure = 14;              // Pa
inline constexpr QJUnitsEnum kind_specific_heat = 17;                    // J/(kg·K)
inline constexpr QJUnitsEnum kind_heat_flux = 18;                        // W/m²
inline constexpr QJUnitsEnum kind_calculator_velocity = 19;              // m/s
inline constexpr QJUnitsEnum kind_thermal_conductivity = 21;             // W/(m·K)
inline constexpr QJUnitsEnum kind_calculator_volume = 26;                // m³
inline constexpr QJUnitsEnum kind_expansion_coefficient = 27;            // 1/K
inline constexpr QJUnitsEnum kind_adiabatic_index = 31;                  // ratio, never scaled
inline constexpr QJUnitsEnum kind_mach = 33;                             // ratio, never scaled
inline constexpr QJUnitsEnum kind_volume_flow = 35;                      // m³/s
inline constexpr QJUnitsEnum kind_calculator_heat_transfer_coefficient = 38;  // W/(m²·K)
inline constexpr QJUnitsEnum kind_radiative_temperature = 43;            // K, affine like kind_temperature
inline constexpr QJUnitsEnum kind_emissivity = 44;                       // ratio, never scaled
inline constexpr QJUnitsEnum kind_temperature_difference = 47;           // K; scaled, never shifted
inline constexpr QJUnitsEnum kind_gas_constant = 58;                     // J/(mol·K)
inline constexpr QJUnitsEnum kind_per_mole = 59;                         // 1/mol
inline constexpr QJUnitsEnum kind_boltzmann = 60;                        // J/K
inline constexpr QJUnitsEnum kind_stefan_boltzmann = 61;                 // W/(m²·K⁴)

/// Result codes of the Ext operations (0 = success).
inline constexpr long result_ok = 0;
inline constexpr long result_unknown_kind = 2;   // the kind is not one of the above
inline constexpr long result_bad_text = 3;       // a text that is no value of the kind
inline constexpr long result_unknown_unit = 4;   // a unit symbol the kind does not have
inline constexpr long result_bad_state = 5;      // state bytes that do not read
inline constexpr long result_bad_argument = 11;  // a null pointer or non-finite value
}  // namespace znq_units

/// A kind's base unit as SI exponents (kg, m, s, A, K, mol, cd, rad) with the
/// factor and offset that take it to the coherent SI unit (1 and 0 here).
struct SZNQBaseUnit {
  std::int32_t exponents[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  double factor = 1.0;
  double offset = 0.0;
};

/// The units converter as charts, grids and panels use it. Values passed in
/// are in base units unless a name says "display". Every operation is const
/// and may run on any thread; none reads past the end of a text.
class IZNQUIUnitsConverter : public IZNQUnknown {
 public:
  /// Converts a base value to the kind's display unit in place; false for an unknown kind.
  virtual bool ToDisplay(QJUnitsEnum kind, double& value) const = 0;
  /// Converts a display value to base units in place; false for an unknown kind.
  virtual bool FromDisplay(QJUnitsEnum kind, double& value) const = 0;
  /// Writes a base value as display text with its unit ("25.00 °C"); false for an unknown kind.
  virtual bool FormatQuantity(QJUnitsEnum kind, double baseValue, CZNQString& text) const = 0;
  /// Reads a display text (number, optional unit of the kind) into a base value;
  /// false and the value untouched when the text is no value of the kind.
  virtual bool ParseQuantity(const wchar_t* text, QJUnitsEnum kind, double& baseValue) const = 0;
  /// ParseQuantity under the name the panels use.
  virtual bool ParseValue(const wchar_t* text, QJUnitsEnum kind, double& baseValue) const = 0;
  /// FormatQuantity with a flag telling that a text was produced; returns the flag.
  virtual bool FormatValue(QJUnitsEnum kind, double baseValue, CZNQString& text, bool& produced) const = 0;
  /// The value as text: with its unit when withUnits; `valueIsDisplay` says the
  /// value is already in display units. An unknown kind gives the bare number.
  virtual CZNQString FormatValue(double value, QJUnitsEnum kind, bool withUnits,
                                 bool valueIsDisplay) const = 0;
  /// The name of the kind ("Temperature"); empty for an unknown kind.
  virtual CZNQString GetUnitsName(QJUnitsEnum kind) const = 0;
  /// The symbol of the kind's display unit ("°C"); empty for kinds without unit.
  virtual CZNQString GetUnitText(QJUnitsEnum kind) const = 0;
};

/// The full converter: conversions that report whether they converted,
/// formatting and parsing with result codes, digits, units text and the state
/// as canonical bytes (equal states are equal bytes).
class IZNQUIUnitsConverterExt : public IZNQUIUnitsConverter {
 public:
  using IZNQUIUnitsConverter::ToDisplay;

  /// Op 0. Base → display in place; 0 and converted = true for every known kind
  /// (identical units included); otherwise a code and the value untouched.
  virtual long ToDisplay(QJUnitsEnum kind, double& value, bool& converted) const = 0;
  /// Op 1. Display → base in place, same rules.
  virtual long ToBase(QJUnitsEnum kind, double& value, bool& converted) const = 0;
  /// Op 2. Writes a base value as display text "number unit" (the number holds
  /// no blank); status is 0 when a text was produced, else the result code.
  virtual long Format(QJUnitsEnum kind, double baseValue, CZNQString& text, long& status) const = 0;
  /// Op 3. Reads a display text into a base value; 0 on success, else a code and
  /// the value untouched.
  virtual long Parse(const wchar_t* text, QJUnitsEnum kind, double& baseValue) const = 0;
  /// Op 4. The number of digits after the point the kind is shown with.
  virtual long DecimalDigits(QJUnitsEnum kind, int& digits) const = 0;
  /// Op 5. The symbol of the kind's display unit (empty for kinds without unit).
  virtual long UnitsText(QJUnitsEnum kind, CZNQString& text) const = 0;
  /// Op 6. The state as canonical UTF-8 JSON bytes with sorted keys.
  virtual long GetState(znq_shared_array<unsigned char>& bytes) const = 0;
  /// Op 7. Takes a state written by GetState; an unreadable text, an unknown
  /// kind or unit fails and leaves the state as it was.
  virtual long SetState(const znq_shared_array<unsigned char>& bytes) = 0;

  /// Makes `unit` (one of the kind's symbols or aliases) the kind's display unit,
  /// shown with `digits` digits (a negative count keeps the current one).
  virtual long SetUnit(QJUnitsEnum kind, const wchar_t* unit, int digits) = 0;
  /// Switches every kind to the display units of a named unit system ("SI", "US").
  virtual long SetUnitSystem(const wchar_t* name) = 0;
  /// The symbols of the kind's display units, the current one included.
  virtual long GetUnits(QJUnitsEnum kind, std::vector<CZNQString>& symbols) const = 0;
  /// The kind's base unit as SI exponents, factor and offset.
  virtual long GetBaseUnit(SZNQBaseUnit& record, QJUnitsEnum kind) const = 0;
  /// The symbol of the kind's display unit, as UnitsText.
  virtual long GetUnitText(QJUnitsEnum kind, CZNQString& text) const = 0;
  using IZNQUIUnitsConverter::GetUnitText;
  /// Writes a value already in display units as text with its unit.
  virtual long FormatDisplay(QJUnitsEnum kind, double displayValue, CZNQString& text) const = 0;
};

namespace znq_units {
/// A new converter in the default state (SI display units, temperature in °C).
/// `resourceDir` may be null; it is kept for the caller's information only.
boost::shared_ptr<IZNQUIUnitsConverterExt> MakeUnitsConverter(const wchar_t* resourceDir = nullptr);
/// The kinds the converter knows, ascending.
std::vector<QJUnitsEnum> KnownKinds();
}  // namespace znq_units

/// The factories by the names the calculator and the FMU panels call.
namespace ZNQUNVEXA {
boost::shared_ptr<IZNQUIUnitsConverterExt> Instance(const wchar_t* resourceDirectory);
}
namespace ZNQUNITSCONV {
boost::shared_ptr<IZNQUIUnitsConverterExt> Instance(const wchar_t* resourceDirectory = nullptr);
}
