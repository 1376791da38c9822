// What the calculation-control options dialog asks of a project: its settings service and
// product configuration, its analysis, its calculation-control store (the options record's
// bytes and the notification settings) and its calculation. Results are values or bool; nothing
// throws across these interfaces. IZNQGUIProject hands these objects out. The record's byte form belongs to the options record library;
// here it crosses as bytes, so the platform does not depend on it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class IZNQUIUnitsConverter;

namespace platform::core {

class IZNQGUIProject;

/// The product configuration's answers (in interface order).
class IZNQProductConfiguration {
 public:
  virtual ~IZNQProductConfiguration() = default;
  virtual bool TraitG() { return false; }
  virtual bool TraitA() { return false; }
  virtual bool TraitH() { return false; }
  virtual bool TraitI() { return false; }
  virtual bool TraitJ() { return false; }
  virtual bool TraitK() { return false; }
  virtual int GetTraitValueA() { return 0; }
  virtual int GetTraitValueB() { return 0; }
  virtual bool TraitB() { return false; }
  virtual bool TraitC() { return false; }
  virtual bool TraitD() { return false; }
  virtual bool TraitE() { return false; }
  virtual bool TraitF() { return false; }
  /// Whether the product offers mesh refinement during the calculation (its options page).
  virtual bool IsRefinementAvailable() { return true; }
};

/// The product settings: typed values under key paths.
class IZNQSettingsService {
 public:
  virtual ~IZNQSettingsService() = default;
  /// The product configuration; may be null.
  virtual std::shared_ptr<IZNQProductConfiguration> GetProductConfiguration() = 0;
  /// False (output untouched) when the value is not stored.
  virtual bool ReadBool(const std::wstring& name, const std::wstring& key, bool& value) = 0;
  virtual bool ReadString(const std::wstring& name, const std::wstring& key, std::wstring& value) = 0;
  /// False when the value could not be written.
  virtual bool WriteBool(const std::wstring& name, const std::wstring& key, bool value) = 0;
};

/// A project-side value that is a constant or defined by a dependency on other values.
class IZNQDependency {
 public:
  virtual ~IZNQDependency() = default;
  virtual bool UsesDependency() = 0;
  /// The constant (base units).
  virtual double GetConstant() = 0;
  virtual void SetConstant(double value) = 0;
  /// The defining expression text; empty for a constant.
  virtual std::wstring GetExpression() = 0;
  virtual void SetExpression(const std::wstring& text) = 0;
  /// The unit kind of the value.
  virtual int GetUnit() { return 0; }
  /// May lower `maximum` to the largest value the project allows.
  virtual void GetMaximum(IZNQGUIProject* /*project*/, double& /*maximum*/) {}
  /// May set the sign rule: 0 the value must not be negative, -1 it must be positive, other
  /// values no rule.
  virtual void GetSign(int& /*sign*/) {}
  /// Whether the value is defined by its expression (false: the constant holds).
  virtual void SetUsesDependency(bool on) {
    if (!on) SetExpression(L"");
  }
  // The rest of what a design-table row holds of the value, read back in one piece: a value
  // without them answers the defaults.
  /// The second index; -1 when there is none.
  virtual int GetSecondIndex() { return -1; }
  /// The four lists, in one call: two lists of reals, the item types and a third list of reals.
  virtual void GetLists(std::vector<double>& realsA, std::vector<double>& realsB, std::vector<int>& itemTypes,
                        std::vector<double>& realsC) {
    realsA.clear();
    realsB.clear();
    itemTypes.clear();
    realsC.clear();
  }
  /// The second, third and fourth texts (the expression is the first).
  virtual std::wstring GetSecondText() { return {}; }
  virtual std::wstring GetThirdText() { return {}; }
  virtual std::wstring GetFourthText() { return {}; }
  /// The count and the flag.
  virtual int GetCount() { return 0; }
  virtual bool GetFlag() { return false; }
};

/// The analysis of a project (the operations the options dialog uses, in interface order).
class IZNQAnalysis {
 public:
  virtual ~IZNQAnalysis() = default;
  virtual bool IsTimeDependent() { return false; }
  virtual bool TestA() { return false; }
  virtual bool IsRadiationEnabled() { return false; }
  virtual int GetRadiationModel() { return 0; }
  virtual bool TestB() { return false; }
  virtual bool TestC() { return false; }
  virtual int GetModeValue() { return 0; }
  virtual bool TestD() { return false; }
  virtual bool IsCompressible() { return false; }
  virtual std::shared_ptr<IZNQDependency> GetDependency(int /*id*/) { return nullptr; }
  virtual void SetDependency(int /*id*/, const std::shared_ptr<IZNQDependency>& /*dependency*/) {}
  virtual bool TestE() { return false; }
  virtual bool TestK() { return false; }
  virtual unsigned char GetByteValue(int /*which*/) { return 0; }
  virtual bool TestF() { return false; }
  virtual bool GetFirstDependencyFlag() { return false; }
  virtual void SetFirstDependencyFlag(bool /*on*/) {}
  virtual bool GetSecondDependencyFlag() { return false; }
  virtual void SetSecondDependencyFlag(bool /*on*/) {}
  virtual bool TestG() { return false; }
  virtual bool TestH() { return false; }
  virtual bool TestI() { return false; }
  virtual bool TestJ() { return false; }
  /// What the solver monitor's views ask: the two cell-group switches, the switch of the
  /// contact-cell count and the trimmed-cell count setting.
  virtual bool MonitorSwitch1() { return false; }
  virtual bool MonitorSwitch2() { return false; }
  virtual bool MonitorSwitch59() { return false; }
  virtual int MonitorValue58() { return 0; }
};

/// Where a finished calculation reports by mail.
class IZNQNotificationSettings {
 public:
  virtual ~IZNQNotificationSettings() = default;
  virtual void SetMailAddress(const wchar_t* address) = 0;
  virtual void GetMailAddress(std::wstring& address) = 0;
};

/// The project's calculation-control store: the options record as bytes.
class IZNQCalculationControlStore {
 public:
  virtual ~IZNQCalculationControlStore() = default;
  /// The stored record's bytes; false (output untouched) when none is stored or it cannot be read.
  virtual bool LoadOptions(std::vector<char>& bytes) = 0;
  /// Stores the record's bytes; false when they could not be kept.
  virtual bool SaveOptions(const std::vector<char>& bytes) = 0;
  /// Never null.
  virtual std::shared_ptr<IZNQNotificationSettings> GetNotification() = 0;
};

/// The project's calculation as the options dialog sees it.
class IZNQCalculationObject {
 public:
  virtual ~IZNQCalculationObject() = default;
  virtual bool IsNewCalculation() = 0;
  virtual void Update(bool all, int mode) = 0;
};

/// One parameter of a project's catalogue, as lists and the selection dialog show it.
struct ParameterRecord {
  std::wstring guid;  // braced GUID text
  std::wstring name;  // display name
  int identifier = 0;
  bool substance = false;  // a substance's parameter rather than a physical one
};

/// A list of a project's parameters, built for one client; looked up by GUID ignoring braces and
/// letter case.
class IZNQParameterList {
 public:
  virtual ~IZNQParameterList() = default;
  virtual std::vector<ParameterRecord> Parameters() = 0;
  /// False (output untouched) when no parameter of the list has that GUID.
  virtual bool FindName(const std::wstring& guid, std::wstring& name) = 0;
};

/// The parameter selection dialog: offers the catalogue's parameters that `allowed` lets
/// through, those `selected` answers for ticked, and on OK hands the user's physical and
/// substance parameters to `chosen`. Answers 0 when the user confirmed.
class IZNQParameterDialog {
 public:
  virtual ~IZNQParameterDialog() = default;
  using Allowed = std::function<bool(const ParameterRecord&)>;
  using Selected = std::function<bool(const std::wstring& guid)>;
  using Chosen = std::function<void(const std::vector<ParameterRecord>& parameters,
                                    const std::vector<ParameterRecord>& substances)>;
  virtual long Show(const Allowed& allowed, const Selected& selected, int style, int flags, const Chosen& chosen) = 0;
};

/// The project's parameter set: what the project stores of the parameter viewer's filter.
class IZNQParameterSet {
 public:
  virtual ~IZNQParameterSet() = default;
  /// The fields of the stored filter (the four lists, the two flags and the mode); false when
  /// the project stores none (the fields untouched).
  virtual bool ReadFilter(std::vector<std::wstring>& parameters, std::vector<std::wstring>& substances,
                          std::vector<std::wstring>& components, std::vector<std::wstring>& groups, bool& showHidden,
                          bool& fluidOnly, int& mode) = 0;
};

/// Where the parameter service takes its parameters from.
class IZNQParameterSource {
 public:
  virtual ~IZNQParameterSource() = default;
  virtual std::shared_ptr<IZNQParameterSet> GetParameterSet() = 0;
};

/// The project's parameter service. Clients announce themselves by number while they hold it.
class IZNQParameterService {
 public:
  /// Its parameter source; none by default.
  virtual std::shared_ptr<IZNQParameterSource> GetParameterSource() { return nullptr; }
  virtual ~IZNQParameterService() = default;
  virtual void BeginUse(int client) = 0;
  virtual void EndUse(int client) = 0;
  /// 0 with the dialog set; non-zero (output untouched) when the service offers none.
  virtual long GetParameterDialog(std::shared_ptr<IZNQParameterDialog>& dialog) = 0;
  /// A list of the whole catalogue; never null.
  virtual std::shared_ptr<IZNQParameterList> BuildParameterList() = 0;
  /// Takes up a list a client built; `kept` says whether the service keeps it, `count` its size.
  virtual void TakeParameterList(const std::shared_ptr<IZNQParameterList>& list, bool& kept, int& count) = 0;
};

}  // namespace platform::core
