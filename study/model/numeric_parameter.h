// Numeric study parameters: values with a unit kind, a value kind (boolean, integer, real)
// with optional limits, and the variation that generates a study's values. Checks every
// value typed or generated, describes its limits and writes and reads its record.
#pragma once

#include <boost/enable_shared_from_this.hpp>
#include <boost/weak_ptr.hpp>

#include "study/model/number.h"
#include "study/model/param_value.h"
#include "study/model/parameter.h"

/// A parameter whose values are numbers with units.
class CNumericParameter : public CParameter,
                          public CNumber,
                          public boost::enable_shared_from_this<CNumericParameter> {
 public:
  enum Type : int { BOOLEAN = 0, INTEGER = 1, REAL = 2 };
  enum Bound : int { NONE = 0, INCLUSIVE = 1, EXCLUSIVE = 2 };
  struct Limits {
    Type valueKind = REAL;
    Bound lowerBound = NONE;
    double lowerLimit = 0;
    Bound upperBound = NONE;
    double upperLimit = 0;
  };
  class Value;

  /// A parameter with the default variation of the kind around value.
  static boost::shared_ptr<CNumericParameter> Create(const CParameterDefinition& def, const CNumber& number,
                                                     const Limits& limits, double value, int variationKind);
  /// The loader's constructor: installs the given variation as it is.
  CNumericParameter(const CParameterDefinition& def, const CNumber& number, const Limits& limits,
                    double value, boost::shared_ptr<CVariation> variation);

  /// The value test of the value kind and limits. Integers of either sign pass when within
  /// 2^-51 (relative) of an int32; non-finite numbers never pass; a NaN limit refuses all.
  bool CheckValue(double x) const;
  /// The limits as a hint text.
  CZNQString GetLimitsText() const;
  /// The variation's values as text ("a < value < b" for ranges).
  CZNQString GetValuesText();

  ParamType GetParameterType() const override { return NUMERIC; }
  void GetListRow(VaristadParameterRow& row) override;
  CZNQString GetDisplayName() const override { return GetCaptionedName(); }
  void GetNameAndUnits(ParameterNameAndUnits& out) const override;
  ParamValuePtr CreateValue() override;
  ParamValuePtr NewValue() override { return CreateValue(); }
  void AssignValue(const ParamValuePtr& value) override;
  ParamValueArray GetValues() override;
  int GetVariationKind() const override;
  void ChangeVariationKind(int kind) override;
  boost::shared_ptr<CVariation> CloneVariation() const override;
  void SetVariation(const boost::shared_ptr<CVariation>& variation) override;
  CEditParamFlyoutDlg* CreateEditFlyout(CParametricStudyDlg* dialog) override;
  bool IsReal() const override { return m_limits.valueKind == REAL; }
  bool IsNumeric() const override { return true; }
  bool SaveParameter(CStudySaver& saver, CZNQProjectSettings& node) override;
  int GetUnitsType() const override { return GetUnitKind(); }
  int GetValueCount() override;
  CZNQString GetValueText() const override;
  void SuspendLimitCheck() override { m_suspendLimitCheck = true; }
  void ResumeLimitCheck() override { m_suspendLimitCheck = false; }

  double GetCurrentValue() const { return m_value; }
  void SetCurrentValue(double value) { m_value = value; }
  const Limits& GetLimits() const { return m_limits; }
  const boost::shared_ptr<CVariation>& GetVariation() const { return m_variation; }

 private:
  double m_value;
  boost::shared_ptr<CVariation> m_variation;
  Limits m_limits;
  bool m_suspendLimitCheck = false;
};

/// A numeric parameter's value in one scenario.
class CNumericParameter::Value : public CNumericParamValue {
 public:
  Value(double value, const boost::weak_ptr<CNumericParameter>& parameter)
      : m_value(value), m_parameter(parameter) {}
  boost::shared_ptr<CParamValue> Clone() const override;
  bool IsEqual(const CParamValue& other) const override;
  bool IsLess(const CParamValue& other) const override;
  bool Assign(const CParamValue& other) override;
  CZNQString GetText(bool withUnits) const override;
  CZNQString GetRawText() const override;
  void GetChoices(bool& hasChoices, znq_shared_array<CZNQString>& choices) const override;
  bool SetFromText(CZNQString& text) override;
  CZNQString GetHintText() const override;
  boost::shared_ptr<CParameter> GetParameter() const override { return m_parameter.lock(); }
  bool Save(CStudySaver& saver, CZNQProjectSettings& node) const override;
  bool Load(CStudyLoader& loader, const CZNQProjectSettings& node) override;
  double GetDouble() const override { return m_value; }
  void SetDouble(double value) override { m_value = value; }

 private:
  double m_value;
  boost::weak_ptr<CNumericParameter> m_parameter;
};

/// The numeric branch of LoadStudyParameter.
boost::shared_ptr<CParameter> LoadNumericParameter(CStudyLoader& loader, const CZNQProjectSettings& node);
