// A scenario's value of one study parameter. A value knows its parameter only weakly, so it
// outlives a removed parameter harmlessly: it then gives no formatted text, no choices and no
// hint, and refuses text input.
#pragma once

#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"

class CParameter;
class CStudyLoader;
class CStudySaver;
class CZNQProjectSettings;

/// A parameter's value in one scenario; always owned by shared pointer.
class CParamValue {
 public:
  virtual ~CParamValue() = default;
  virtual boost::shared_ptr<CParamValue> Clone() const = 0;
  /// Same class and the same value (numbers within 2^-52, materials by UUID).
  virtual bool IsEqual(const CParamValue& other) const = 0;
  virtual bool IsLess(const CParamValue& other) const = 0;
  /// Copies a value of the same class; false for the other class.
  virtual bool Assign(const CParamValue& other) = 0;
  virtual CZNQString GetText(bool withUnits) const = 0;
  virtual CZNQString GetRawText() const = 0;
  virtual void GetChoices(bool& hasChoices, znq_shared_array<CZNQString>& choices) const = 0;
  /// Takes a typed text when the parameter accepts it, rewriting text to the canonical form.
  virtual bool SetFromText(CZNQString& text) = 0;
  virtual CZNQString GetHintText() const = 0;
  /// The owning parameter, empty once it is gone.
  virtual boost::shared_ptr<CParameter> GetParameter() const = 0;
  virtual bool Save(CStudySaver& saver, CZNQProjectSettings& node) const = 0;
  virtual bool Load(CStudyLoader& loader, const CZNQProjectSettings& node) = 0;
};

/// A value that is a number in base units.
class CNumericParamValue : public CParamValue {
 public:
  virtual double GetDouble() const = 0;
  virtual void SetDouble(double value) = 0;
};
