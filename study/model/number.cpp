// Text and conversions of units-aware numbers, all through the units converter.
#include "study/model/number.h"

#include <cmath>

#include "fileio/project_settings.h"
#include "study/model/study_context.h"

// Formats, parses and converts numbers by handing the units kind to the converter, whose zero
// status counts as success. The methods that ask it for a result return false when there is no
// converter.
bool CNumber::GetStep(double& step) const {
  if (!m_converter) return false;
  int digits = 0;
  if (m_converter->DecimalDigits(m_kind, digits) != 0) return false;
  // Two decimal digits give a step of 0.01, and zero digits give 1.
  step = std::pow(10.0, -digits);
  return true;
}

bool CNumber::GetUnitsText(CZNQString& text) const {
  if (!m_converter) return false;
  CZNQString units;
  if (m_converter->UnitsText(m_kind, units) != 0) return false;
  text = units;
  return true;
}

bool CNumber::FormatValue(double value, bool withUnits, CZNQString& text) const {
  if (!m_converter) return false;
  CZNQString formatted;
  long status = 0;
  m_converter->Format(m_kind, value, formatted, status);
  if (!withUnits) {
    // The cut falls at the first blank: "12.5 mm" becomes "12.5", and a text without a blank stays
    // whole.
    const auto blank = formatted.str().find(L' ');
    if (blank != std::wstring::npos) formatted.str().resize(blank);
  }
  text = formatted;
  return true;
}

bool CNumber::ParseValue(const wchar_t* text, double& value) const {
  if (!m_converter || !text) return false;
  return m_converter->Parse(text, m_kind, value) == 0;
}

bool CNumber::ToDisplayUnits(double& value) const {
  // Works on a copy, so the caller's value is unchanged when the converter fails or reports that
  // it converted nothing.
  if (!m_converter) return false;
  double v = value;
  bool converted = false;
  if (m_converter->ToDisplay(m_kind, v, converted) != 0 || !converted) return false;
  value = v;
  return true;
}

bool CNumber::ToBaseUnits(double& value) const {
  if (!m_converter) return false;
  double v = value;
  bool converted = false;
  if (m_converter->ToBase(m_kind, v, converted) != 0 || !converted) return false;
  value = v;
  return true;
}

bool CNumber::SaveUnits(CStudySaver& saver, CZNQProjectSettings& node) const {
  // The node gets just the kind number; the converter itself is handed to the saver.
  saver.SaveUnits(m_converter);
  node.SetInt(L"Units", m_kind);
  return true;
}
