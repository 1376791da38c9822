// Groups of parameters ("Group of Parameters"): members varied in step, so that the i-th
// value of every member is used in the same scenario.
#pragma once

#include <vector>

#include <boost/enable_shared_from_this.hpp>

#include "study/model/parameter.h"

/// A group; members carry IsSubParam and their 1-based position as ParamPrefix.
class CComplexParameter : public CParameter, public boost::enable_shared_from_this<CComplexParameter> {
 public:
  /// An empty group (Type 0, no name, number 0, no members).
  static boost::shared_ptr<CComplexParameter> Create();
  explicit CComplexParameter(const CParameterDefinition& def) : CParameter(def) {}

  /// The member at index; empty out of range.
  boost::shared_ptr<CParameter> GetParameter(int index) const;
  int GetParameterCount() const { return static_cast<int>(m_members.size()); }
  /// Members of one Type with equal current values and equal value lists.
  bool HasUniformMembers() const;

  ParamType GetParameterType() const override { return GROUP; }
  void GetListRow(VaristadParameterRow& row) override;
  CZNQString GetDisplayName() const override;
  void GetNameAndUnits(ParameterNameAndUnits& out) const override;
  ParamValuePtr CreateValue() override { return {}; }
  ParamValuePtr NewValue() override { return CreateValue(); }
  void AssignValue(const ParamValuePtr&) override {}
  ParamValueArray GetValues() override { return {}; }
  int GetVariationKind() const override { return 0; }
  void ChangeVariationKind(int) override {}
  boost::shared_ptr<CVariation> CloneVariation() const override { return {}; }
  void SetVariation(const boost::shared_ptr<CVariation>&) override {}
  CEditParamFlyoutDlg* CreateEditFlyout(CParametricStudyDlg* dialog) override;
  bool IsReal() const override { return false; }
  bool IsNumeric() const override { return false; }
  /// "Class" = 2, "Name", "ParamPrefix" only; members are records of their own.
  bool SaveParameter(CStudySaver& saver, CZNQProjectSettings& node) override;
  bool IsGroup() const override { return true; }
  /// Appends; the member gets its position and, unless discrete, a discrete list of its valid values.
  void AddMember(const boost::shared_ptr<CParameter>& member) override;
  /// Takes a member out and renumbers the others; a non-member changes nothing.
  void RemoveMember(const boost::shared_ptr<CParameter>& member) override;
  /// Hands every member out into list (replacing its content) and empties the group.
  void DetachMembers(znq_shared_array<boost::shared_ptr<CParameter>>& list) override;
  int GetValueCount() override;
  /// The material database of the first material member; false (database unchanged) without one.
  virtual bool FindMaterialMember(boost::shared_ptr<CMaterialGroup>& database) const;

  /// Set when the group is opened for editing from one of its members: its editor shows the
  /// member table once, then clears it.
  bool editAsTable = false;

  bool IsNewGroup() const { return m_newGroup; }
  void SetNewGroup(bool isNew) { m_newGroup = isNew; }

 private:
  std::vector<boost::shared_ptr<CParameter>> m_members;
  bool m_newGroup = false;
};

/// The group branch of LoadStudyParameter.
boost::shared_ptr<CParameter> LoadComplexParameter(CStudyLoader& loader, const CZNQProjectSettings& node);
