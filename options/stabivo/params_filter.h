// The filter the product core's parameter list dialog asks, parameter by parameter, whether a
// parameter may be offered and whether it is selected: it withholds a fixed set of parameters
// and holds the row's current selection.
#pragma once

#include <set>
#include <string>

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "platform/znq/znq_unknown.h"

namespace stabivo {

/// A parameter of the product core's catalogue, as the filter reads it. Each query writes its
/// output only when it has an answer.
class IZNQParameter {
 public:
  virtual ~IZNQParameter() = default;
  virtual void GetAttribute(int number, bool& value) = 0;
  virtual void GetFirstProperty(bool& value) = 0;
  virtual void GetSecondProperty(bool& value) = 0;
  virtual void GetGuid(CZNQString& guid) = 0;
  virtual void GetIdentifier(int& id) = 0;
};

class IZNQParameterFilter : public virtual IZNQUnknown {
 public:
  virtual bool IsParameterAllowed(const boost::shared_ptr<IZNQParameter>& parameter) = 0;
  virtual bool IsParameterSelected(const CZNQString& guid) = 0;
  /// Always 2 (not supported).
  virtual long Reserved() { return znq_result::not_supported; }
};

/// GUID texts compared without braces and regardless of letter case (ASCII only, whatever the
/// locale).
std::wstring NormalisedGuid(const std::wstring& guid);

class DefaultParamsFilter : public CZNQAPIBaseClass<DefaultParamsFilter>,
                            public boost::enable_shared_from_this<DefaultParamsFilter>,
                            public IZNQParameterFilter {
 public:
  explicit DefaultParamsFilter(znq_shared_array<CZNQString> selected);
  /// False for attribute 23 or 22, without the first property, with the second, for the twelve
  /// withheld GUIDs and for the identifiers 345, 346 and 361..367.
  bool IsParameterAllowed(const boost::shared_ptr<IZNQParameter>& parameter) override;
  /// True for a GUID of the selection, by the same comparison as the withheld GUIDs.
  bool IsParameterSelected(const CZNQString& guid) override;
  /// Answers IZNQUnknown and IZNQParameterFilter; 3 (failed, logged) when the object is not
  /// owned by a shared pointer, instead of throwing across the interface.
  long QueryInterface(boost::any& request) override;

 private:
  std::set<std::wstring> selected_;
};

}  // namespace stabivo
