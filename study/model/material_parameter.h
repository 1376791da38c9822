// Material parameters: the materials of the engineering database that a study runs a part
// of the project through, one per scenario.
#pragma once

#include <boost/enable_shared_from_this.hpp>
#include <boost/weak_ptr.hpp>

#include "study/model/material.h"
#include "study/model/param_value.h"
#include "study/model/parameter.h"

/// A parameter whose values are materials; its Type is the material kind.
class CMaterialParameter : public CParameter, public boost::enable_shared_from_this<CMaterialParameter> {
 public:
  // Declared here and defined below the class, since a value holds a weak pointer to the parameter
  // and the parameter in turn makes values.
  class Value;
  using MaterialList = znq_shared_array<boost::shared_ptr<CMaterial>>;

  /// A parameter listing just its current material.
  static boost::shared_ptr<CMaterialParameter> Create(const CParameterDefinition& def,
                                                      const boost::shared_ptr<CMaterial>& current,
                                                      const boost::shared_ptr<CMaterialGroup>& database);
  /// The loader's constructor.
  CMaterialParameter(const CParameterDefinition& def, boost::shared_ptr<CMaterial> current,
                     MaterialList materials, boost::shared_ptr<CMaterialGroup> database);

  ParamType GetParameterType() const override { return MATERIAL; }
  void GetListRow(VaristadParameterRow& row) override;
  CZNQString GetDisplayName() const override { return GetCaptionedName(); }
  void GetNameAndUnits(ParameterNameAndUnits& out) const override;
  ParamValuePtr CreateValue() override;
  // A new value starts from the current material, not from the first of the list.
  ParamValuePtr NewValue() override { return CreateValue(); }
  void AssignValue(const ParamValuePtr& value) override;
  ParamValueArray GetValues() override;
  // Materials are listed one by one and not generated by a rule, so the one kind is 0; changing it
  // does nothing, and there is no variation object to copy or set.
  int GetVariationKind() const override { return 0; }
  void ChangeVariationKind(int) override {}
  boost::shared_ptr<CVariation> CloneVariation() const override { return {}; }
  void SetVariation(const boost::shared_ptr<CVariation>&) override {}
  CEditParamFlyoutDlg* CreateEditFlyout(CParametricStudyDlg* dialog) override;
  bool IsReal() const override { return false; }
  bool IsNumeric() const override { return false; }
  bool SaveParameter(CStudySaver& saver, CZNQProjectSettings& node) override;
  // Counts the list's entries, empty ones included, and so equals the length of the GetValues
  // result.
  int GetValueCount() override { return static_cast<int>(m_materials.size()); }
  CZNQString GetValueText() const override { return m_current ? m_current->Name : CZNQString(); }

  const boost::shared_ptr<CMaterial>& GetCurrentMaterial() const { return m_current; }
  const MaterialList& GetMaterials() const { return m_materials; }
  // The current material stays as it is, even when the new list does not contain it.
  void SetMaterials(const MaterialList& materials) { m_materials = materials; }
  const boost::shared_ptr<CMaterialGroup>& GetMaterialDatabase() const { return m_database; }
  void SetCurrentMaterial(const boost::shared_ptr<CMaterial>& material) { m_current = material; }
  // Affects later look-ups by Value::Assign and Value::Load; the current material and the list
  // keep the objects they already hold.
  void SetMaterialDatabase(const boost::shared_ptr<CMaterialGroup>& database) { m_database = database; }

 private:
  // May be empty; the value text is then empty too.
  boost::shared_ptr<CMaterial> m_current;
  MaterialList m_materials;
  // Owning this folder keeps the folders below it alive, and with them the weak folder links that
  // display names and Value::Assign depend on.
  boost::shared_ptr<CMaterialGroup> m_database;
};

/// A material parameter's value in one scenario.
class CMaterialParameter::Value : public CParamValue {
 public:
  // Takes the material as given, without checking that it is in the parameter's list.
  Value(boost::shared_ptr<CMaterial> material, const boost::weak_ptr<CMaterialParameter>& parameter)
      : m_material(std::move(material)), m_parameter(parameter) {}
  boost::shared_ptr<CParamValue> Clone() const override;
  bool IsEqual(const CParamValue& other) const override;
  bool IsLess(const CParamValue& other) const override;
  bool Assign(const CParamValue& other) override;
  CZNQString GetText(bool withUnits) const override;
  CZNQString GetRawText() const override;
  void GetChoices(bool& hasChoices, znq_shared_array<CZNQString>& choices) const override;
  bool SetFromText(CZNQString& text) override;
  CZNQString GetHintText() const override { return {}; }
  // Empty once the parameter is gone, so callers have to test it.
  boost::shared_ptr<CParameter> GetParameter() const override { return m_parameter.lock(); }
  bool Save(CStudySaver& saver, CZNQProjectSettings& node) const override;
  bool Load(CStudyLoader& loader, const CZNQProjectSettings& node) override;
  const boost::shared_ptr<CMaterial>& GetMaterial() const { return m_material; }

 private:
  // Empty means no material: both texts are then empty and the value sorts first.
  boost::shared_ptr<CMaterial> m_material;
  // Weak, so a value does not keep its parameter alive. Assign, GetChoices, SetFromText and Load
  // lock it for each use and have a path for when it is gone.
  boost::weak_ptr<CMaterialParameter> m_parameter;
};

/// The material branch of LoadStudyParameter.
boost::shared_ptr<CParameter> LoadMaterialParameter(CStudyLoader& loader, const CZNQProjectSettings& node);
