// The flyouts that edit one study parameter: the base that joins the controller's edit
// protocol and carries the variation-kind toolbar, the flyouts of the six kinds edited through
// numeric fields, the discrete list, and the material and group flyouts.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "study/controller/flyouts/flyout_controls.h"
#include "study/controller/flyouts/flyout_dlg.h"
#include "study/controller/flyouts/spin_edit_bindings.h"
#include "study/controller/study_types.h"

class CComplexParameter;
class CMaterialParameter;
class CNumber;
class CNumericParameter;
class CParameter;
class CParametricStudyDlg;
class CVariation;
class CVariationConst;
class CVariationDiscrete;
class CVariationMinMax;
class CVariationMinMaxN;
class CVariationMinMaxStep;
class CVariationStepOut;
class CVariationVANTORMinMax;

/// Texts of the parameter editors.
namespace edit_flyout_text {
inline constexpr int kEditingStatus = 239;
inline constexpr int kValueRefused = 14072;
inline constexpr int kNoValues = 14108;
inline constexpr int kSortTooltip = 5133;
inline constexpr int kBuiltInFolder = 12042;
inline constexpr int kUserFolder = 12043;
inline constexpr int kMissingMaterials = 14069;
inline constexpr int kGroupTitle = 14004;
/// The material category of a group's material members.
inline constexpr int kGroupMaterialCategory = 1209;
}  // namespace edit_flyout_text

/// The kind buttons of a study mode's parameter editor, in toolbar order.
std::vector<VaristadButton> VariationKindButtons(VaristadMode mode);
/// The kind a kind button selects; -1 for any other button.
int VariationKindOfButton(VaristadButton button);

/// Installs the controller's makers of the editing flyouts into the study model (idempotent).
void InstallEditFlyoutMakers();

/// Base of every parameter editor. While it lives the parameter list is locked and the edit
/// runs; its destruction ends the edit, applied when OK succeeded, rolled back otherwise.
class CEditParamFlyoutDlg : public CFlyoutDlg {
 public:
  /// title: the pane's title; the parameter's name when null.
  CEditParamFlyoutDlg(CParametricStudyDlg* controller, boost::shared_ptr<CParameter> parameter,
                      const wchar_t* title = nullptr);
  ~CEditParamFlyoutDlg() override;

  /// Commits the fields into the parameter's variation and hands out a copy with its kind:
  /// 0; 3 (outputs untouched) without a parameter or when the fields do not apply.
  virtual long TakeVariation(boost::shared_ptr<CVariation>& variation, int& kind);
  /// A toolbar button: the kind buttons go to the controller's command handler.
  virtual void OnToolbarButton(VaristadButton button);

  const boost::shared_ptr<CParameter>& GetParameter() const { return m_parameter; }
  IZNQParametricStudyFlyoutToolbar* Toolbar() const { return m_toolbar.get(); }
  CParametricStudyDlg* Controller() const { return m_controller; }

 protected:
  /// Every value the copy generates must be a value of the parameter; else message 14072.
  bool CheckGeneratedValues(CVariation& copy, CZNQString& message) const;
  /// The numeric parameter edited (null for materials and groups).
  CNumericParameter* Numeric() const;
  /// A non-owning handle of the parameter's number for the field bindings.
  std::shared_ptr<const CNumber> Number() const;

 private:
  CParametricStudyDlg* m_controller;
  boost::shared_ptr<CParameter> m_parameter;
  boost::shared_ptr<IZNQParametricStudyFlyoutToolbar> m_toolbar;
  FlyoutConnection m_toolbarConnection;
};

/// The editors of the kinds shown as numeric fields. Fields are bound in table order and read
/// back in Apply, which checks a copy before it touches the parameter's own variation.
class CEditConstParamFlyoutDlg : public CEditParamFlyoutDlg {
 public:
  CEditConstParamFlyoutDlg(CParametricStudyDlg* controller, const boost::shared_ptr<CParameter>& parameter,
                           const boost::shared_ptr<CVariation>& variation);
  bool Apply(CZNQString& message) override;

 private:
  boost::shared_ptr<CVariationConst> m_variation;
  std::unique_ptr<CSpinEdit_AbsoluteParam> m_value;
};

class CEdit_MinMax_ParamFlyoutDlg : public CEditParamFlyoutDlg {
 public:
  CEdit_MinMax_ParamFlyoutDlg(CParametricStudyDlg* controller, const boost::shared_ptr<CParameter>& parameter,
                              const boost::shared_ptr<CVariation>& variation);
  bool Apply(CZNQString& message) override;

 private:
  boost::shared_ptr<CVariationMinMax> m_variation;
  std::unique_ptr<CSpinEdit_AbsoluteParam> m_min, m_max;
};

class CEdit_MinMaxStep_ParamFlyoutDlg : public CEditParamFlyoutDlg {
 public:
  CEdit_MinMaxStep_ParamFlyoutDlg(CParametricStudyDlg* controller, const boost::shared_ptr<CParameter>& parameter,
                                  const boost::shared_ptr<CVariation>& variation);
  bool Apply(CZNQString& message) override;

 private:
  boost::shared_ptr<CVariationMinMaxStep> m_variation;
  std::unique_ptr<CSpinEdit_AbsoluteParam> m_min, m_max;
  std::unique_ptr<CSpinEdit_RelativeParam> m_step;
};

class CEdit_MinMaxN_ParamFlyoutDlg : public CEditParamFlyoutDlg {
 public:
  CEdit_MinMaxN_ParamFlyoutDlg(CParametricStudyDlg* controller, const boost::shared_ptr<CParameter>& parameter,
                               const boost::shared_ptr<CVariation>& variation);
  /// A single value is accepted with the setter's warning shown at once.
  bool Apply(CZNQString& message) override;

 private:
  boost::shared_ptr<CVariationMinMaxN> m_variation;
  std::unique_ptr<CSpinEdit_AbsoluteParam> m_min, m_max;
  std::unique_ptr<CSpinEdit_IntegerParam> m_n;
};

class CEdit_StepOut_ParamFlyoutDlg : public CEditParamFlyoutDlg {
 public:
  CEdit_StepOut_ParamFlyoutDlg(CParametricStudyDlg* controller, const boost::shared_ptr<CParameter>& parameter,
                               const boost::shared_ptr<CVariation>& variation);
  bool Apply(CZNQString& message) override;

 private:
  boost::shared_ptr<CVariationStepOut> m_variation;
  std::unique_ptr<CSpinEdit_AbsoluteParam> m_centre;
  std::unique_ptr<CSpinEdit_IntegerParam> m_below, m_above;
  std::unique_ptr<CSpinEdit_RelativeParam> m_step;
};

/// The engine's range: the number of values and the step follow each other as the user types.
class CEditVANTORMinMaxParamFlyoutDlg : public CEditParamFlyoutDlg {
 public:
  CEditVANTORMinMaxParamFlyoutDlg(CParametricStudyDlg* controller, const boost::shared_ptr<CParameter>& parameter,
                                  const boost::shared_ptr<CVariation>& variation);
  bool Apply(CZNQString& message) override;
  /// The number (or an end) changed: the step follows (at least three values).
  void StepFromNumber();
  /// The step changed: the number follows, and the step is made to divide the range.
  void NumberFromStep();

 private:
  void WriteNumberAndStep(double min, double max, int intervals);
  boost::shared_ptr<CVariationVANTORMinMax> m_variation;
  std::unique_ptr<CSpinEdit_AbsoluteParam> m_min, m_max, m_baseline;
  std::unique_ptr<CSpinEdit_IntegerParam> m_n;
  std::unique_ptr<CSpinEdit_RelativeParam> m_step;
  std::vector<FlyoutConnection> m_syncConnections;
};

/// The explicit list of values, one row each, checked and rewritten as they are committed.
class CEdit_Discrete_ParamFlyoutDlg : public CEditParamFlyoutDlg {
 public:
  CEdit_Discrete_ParamFlyoutDlg(CParametricStudyDlg* controller, const boost::shared_ptr<CParameter>& parameter,
                                const boost::shared_ptr<CVariation>& variation);
  ~CEdit_Discrete_ParamFlyoutDlg() override;
  bool Apply(CZNQString& message) override;
  void OnToolbarButton(VaristadButton button) override;
  /// A committed row: a value of the parameter is rewritten with units; else refused (with
  /// the limits text shown when report is set).
  bool OnValidateItem(bool report, CZNQString& text);
  /// Orders the rows by their leading number (none counts as 0), keeping ties in place.
  void SortValues();

 private:
  boost::shared_ptr<CVariationDiscrete> m_variation;
  boost::shared_ptr<IZNQParametricStudyFlyoutListEdit> m_list;
};

class CMaterial;
class CMaterialGroup;

/// The material selector's items that are materials, both ways (by object, not by name).
struct CMaterialTree {
  std::map<int, boost::weak_ptr<CMaterial>> materials;
  std::map<const CMaterial*, int> items;
  /// Keeps the first item of a material; false when it had one already.
  bool Insert(int item, const boost::shared_ptr<CMaterial>& material);
  boost::shared_ptr<CMaterial> MaterialOf(int item) const;
};

/// A group's name as shown: the database's two built-in folder names in the user's words.
CZNQString MaterialGroupDisplayName(const CZNQString& name);
/// Adds a group's sub-groups of the category (each with its own subtree) and then its
/// materials under parent; false at the first item the selector refuses.
bool FillMaterialTree(const boost::shared_ptr<CMaterialGroup>& group, int parent, int category,
                      IZNQParametricStudyFlyoutMaterialSelector& selector, CMaterialTree& tree);
/// The items of the parameter's materials; those the tree lacks are added under one extra group.
bool SelectParameterMaterials(const boost::shared_ptr<CMaterialParameter>& parameter,
                              IZNQParametricStudyFlyoutMaterialSelector* selector, CMaterialTree& tree,
                              znq_shared_array<int>& items);
/// The lowest item of a material of that name; -1 when none.
int FindMaterialItem(const CMaterialTree& tree, const CZNQString& name);

/// The material parameter's editor: the database as a tree, the parameter's materials
/// selected; OK makes the selected materials the parameter's.
class CEditMaterialFlyoutDlg : public CEditParamFlyoutDlg {
 public:
  CEditMaterialFlyoutDlg(CParametricStudyDlg* controller, const boost::shared_ptr<CMaterialParameter>& parameter);
  bool Apply(CZNQString& message) override;
  const boost::shared_ptr<CMaterialParameter>& GetMaterialParameter() const { return m_material; }

 private:
  boost::shared_ptr<CMaterialParameter> m_material;
  boost::shared_ptr<IZNQParametricStudyFlyoutMaterialSelector> m_selector;
  CMaterialTree m_tree;
};

/// The group's editor: one list of values for members that share it, else a table of one
/// column per member in which a material cell is filled by picking in the material tree.
/// OK checks every column before any member changes.
class CEditComplexParamFlyoutDlg : public CEditParamFlyoutDlg {
 public:
  CEditComplexParamFlyoutDlg(CParametricStudyDlg* controller, const boost::shared_ptr<CComplexParameter>& group);
  ~CEditComplexParamFlyoutDlg() override;
  bool Apply(CZNQString& message) override;
  const boost::shared_ptr<CComplexParameter>& GetGroup() const { return m_group; }
  bool TableForm() const { return m_tableForm; }

  /// A committed entry of the column's member: numbers rewritten with units, materials by name.
  bool ValidateValue(bool report, CZNQString& text, int column);
  void OnCurrentCellChanged(int oldRow, int oldColumn, int row, int column);
  /// A material cell hands the table's place to the material tree.
  void OnCellClicked(int row, int column, bool& handled);
  void OnMaterialPicked(const wchar_t* text);

 private:
  bool ApplyList(CZNQString& message);
  bool ApplyTable();
  boost::shared_ptr<CComplexParameter> m_group;
  boost::shared_ptr<IZNQParametricStudyFlyoutTableEdit> m_table;
  boost::shared_ptr<IZNQParametricStudyFlyoutListEdit> m_list;
  CMaterialTree m_tree;
  boost::shared_ptr<IZNQParametricStudyFlyoutMaterialSelector> m_selector;
  bool m_tableForm = false;
  int m_pickerRow = 0, m_pickerColumn = 0;
};
