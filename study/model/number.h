// CNumber binds a quantity of a study (a parameter's values, a goal's values) to its unit
// kind and to the product's units converter. Values are always held in base units; all
// text of a value and the two explicit conversions go through the converter.
#pragma once

#include <boost/shared_ptr.hpp>

#include "platform/units/units_converter.h"
#include "platform/znq/znq_string.h"

class CStudySaver;
class CZNQProjectSettings;

using UnitsConverterPtr = boost::shared_ptr<IZNQUIUnitsConverterExt>;

/// A unit kind and a units converter (empty until bound); copies share the converter.
class CNumber {
 public:
  CNumber() = default;
  CNumber(QJUnitsEnum kind, UnitsConverterPtr converter) : m_kind(kind), m_converter(std::move(converter)) {}

  /// step = 10^-digits of the kind; false (step untouched) without a converter or on its failure.
  bool GetStep(double& step) const;
  /// The converter's units text of the kind; false without a converter or on its failure.
  bool GetUnitsText(CZNQString& text) const;
  /// The display text of a base value, cut before its first blank when !withUnits.
  /// True whenever a converter is bound.
  bool FormatValue(double value, bool withUnits, CZNQString& text) const;
  /// A display text (with or without units) as a base value; the converter's success.
  bool ParseValue(const wchar_t* text, double& value) const;
  /// Base to display units in place; true only when the converter converted.
  bool ToDisplayUnits(double& value) const;
  /// Display to base units in place; true only when the converter converted.
  bool ToBaseUnits(double& value) const;
  /// Lets the saver store the converter's state once, then writes "Units"; always true.
  bool SaveUnits(CStudySaver& saver, CZNQProjectSettings& node) const;

  QJUnitsEnum GetUnitKind() const { return m_kind; }
  const UnitsConverterPtr& GetConverter() const { return m_converter; }
  /// Binds a kind and a converter.
  void Bind(QJUnitsEnum kind, UnitsConverterPtr converter) {
    m_kind = kind;
    m_converter = std::move(converter);
  }

 private:
  QJUnitsEnum m_kind = 0;
  UnitsConverterPtr m_converter;
};
