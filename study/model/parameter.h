// Study parameters: the identity record shared by numeric, material and group parameters,
// how two parameters are compared and ordered, the display name, the row the study panel
// shows, the common keys of a parameter's record and the loader of a stored parameter.
#pragma once

#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "study/model/entity.h"
#include "study/model/variation.h"

class CEditParamFlyoutDlg;
class CFeature;
class CMaterialGroup;
class CParamValue;
class CParametricStudyDlg;
class CStudyLoader;

/// Identity record of a parameter, the input of every factory.
struct CParameterDefinition {
  boost::shared_ptr<CFeature> Feature;
  boost::shared_ptr<CFeature> Parent;
  int Type = 0;
  CZNQString Name;
  CZNQString ID;
  bool IsSubParam = false;
  int ParamPrefix = 0;
  int Mark = 0;
};

/// One row of the study panel's parameter list.
struct VaristadParameterRow {
  CZNQString name;
  CZNQString value;
  int variationKind = 0;
  int valueCount = 0;
  CZNQString values;
  bool present = true;
  int member = 0;
  int position = 0;
  int marked = 0;
};

/// Name, units and flags of a parameter.
struct ParameterNameAndUnits {
  CZNQString name;
  CZNQString units;
  bool hasUnits = false;
  bool present = true;
};

using ParamValuePtr = boost::shared_ptr<CParamValue>;
using ParamValueArray = znq_shared_array<ParamValuePtr>;

/// Abstract base of the three parameter classes; always owned by boost::shared_ptr.
class CParameter : public IEntityImpl<CParameter>, public CParameterDefinition {
 public:
  /// Saved as "Class".
  enum ParamType : int { NUMERIC = 0, MATERIAL = 1, GROUP = 2 };

  explicit CParameter(const CParameterDefinition& def) : CParameterDefinition(def) {}

  /// The same object, or another parameter equal by IsEqual.
  bool IsSame(const boost::shared_ptr<IEntity>& other) override;
  /// SaveParameter.
  bool Save(CStudySaver& saver, CZNQProjectSettings& node) override { return SaveParameter(saver, node); }

  virtual ParamType GetParameterType() const = 0;
  virtual void GetListRow(VaristadParameterRow& row) = 0;
  virtual CZNQString GetDisplayName() const = 0;
  virtual void GetNameAndUnits(ParameterNameAndUnits& out) const = 0;
  /// A value holding the current value (material); throws boost::bad_weak_ptr when unowned.
  virtual ParamValuePtr CreateValue() = 0;
  virtual ParamValuePtr NewValue() = 0;
  /// Takes the value as the current one (a value of the other class is ignored).
  virtual void AssignValue(const ParamValuePtr& value) = 0;
  /// One value per scenario value of the parameter.
  virtual ParamValueArray GetValues() = 0;
  virtual int GetVariationKind() const = 0;
  virtual void ChangeVariationKind(int kind) = 0;
  virtual boost::shared_ptr<CVariation> CloneVariation() const = 0;
  virtual void SetVariation(const boost::shared_ptr<CVariation>& variation) = 0;
  /// A new flyout owned by the caller.
  virtual CEditParamFlyoutDlg* CreateEditFlyout(CParametricStudyDlg* dialog) = 0;
  virtual bool IsReal() const = 0;
  virtual bool IsNumeric() const = 0;
  /// Common keys: "Class", "Feature", "Parent", "Type", "Name", "Mark", ["ID"], ["IsSubParam"],
  /// "ParamPrefix". False (after "Class") when the saver cannot place the Feature or the Parent.
  virtual bool SaveParameter(CStudySaver& saver, CZNQProjectSettings& node);
  virtual int GetUnitsType() const { return 0; }
  virtual bool IsGroup() const { return false; }
  virtual void AddMember(const boost::shared_ptr<CParameter>&) {}
  virtual void RemoveMember(const boost::shared_ptr<CParameter>&) {}
  virtual void DetachMembers(znq_shared_array<boost::shared_ptr<CParameter>>&) {}
  virtual int GetValueCount() = 0;
  virtual CZNQString GetValueText() const { return {}; }
  virtual void SuspendLimitCheck() {}
  virtual void ResumeLimitCheck() {}

  /// The identity test (features, Type, ID, then Name or number where they count).
  bool IsEqual(const CParameter& other) const;
  /// Strict order used by the study saver.
  bool operator<(const CParameter& other) const;
  /// The feature's group holds CAD-model values (content type 1 or 2).
  bool IsBoundToFeature() const;
  /// Name followed by " [units]" (or " [ ]") when the parameter has units.
  CZNQString GetNameWithUnits() const;
  /// Same variation kind and equal variations (both empty counts as equal).
  bool HasSameVariation(const CParameter& other) const;

  bool IsPresent() const { return m_present; }
  void SetPresent(bool present) { m_present = present; }

 protected:
  /// Name, then " (Parent's name)" or, without a Parent, " (Feature's name)" when not empty.
  CZNQString GetCaptionedName() const;
  void FillCommonRow(VaristadParameterRow& row) const;

 private:
  bool m_present = true;
};

/// Recreates a parameter of the stored class; empty when nothing could be made.
boost::shared_ptr<CParameter> LoadStudyParameter(CStudyLoader& loader, const CZNQProjectSettings& node);
