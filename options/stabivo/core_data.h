// The options dialog's module-wide data: the open project and facts about it, set by the entry
// for one run of the dialog, and the units service every shown or typed number passes through.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/calculation_control.h"
#include "platform/core/core_interfaces.h"

namespace stabivo {

class SCoreData {
 public:
  virtual ~SCoreData();
  /// The object, made at the first call.
  static SCoreData* Instance();
  /// Deletes the object; the next Instance makes a new, empty one.
  static void Destroy();

  std::shared_ptr<platform::core::IZNQGUIProject> project;
  std::shared_ptr<platform::core::IZNQCalculationControlStore> store;
  bool restrictedMode = false;
  std::uint16_t analysisByte = 0;

  /// A base value in the kind's display unit (unchanged without a converter).
  double ToDisplayUnits(double value, int kind) const;
  /// With the unit: the converter's text; without: the display value in the shortest of fixed
  /// and exponent form with 6 significant digits (locale-free), whole counts of kind 72 with all
  /// their digits. Kind 72's digits are grouped by threes.
  std::wstring FormatValue(double value, int kind, bool withUnit) const;
  /// A difference: the display offset does not count.
  std::wstring FormatDifference(double value, int kind) const;
  /// Display text to base value; false (value untouched) when the text is no value of the kind.
  bool ParseValue(const std::wstring& text, int kind, double& value) const;
  bool ParseDifference(const std::wstring& text, int kind, double& value) const;
  /// The display unit's text of the kind.
  std::wstring GetUnitName(int kind) const;

 private:
  SCoreData() = default;
  std::shared_ptr<IZNQUIUnitsConverter> Converter() const;
};

/// Digit grouping of kind 72: a blank before every third character from the end.
std::wstring GroupDigits(const std::wstring& text);
/// %g-like text of a double with 6 significant digits, whatever the locale.
std::wstring FormatGeneral(double value);
/// Reads a whole text as a double ("." decimal point, whatever the locale); surrounding blanks allowed.
bool ParsePlainNumber(const std::wstring& text, double& value);

}  // namespace stabivo
