// The study controller's editing flyouts as the study model hands them out: each is built
// from the controller, the parameter and (for variations) the variation it edits, and is
// owned by the caller. The controller's dialog behaviour lives with the controller.
#pragma once

#include <boost/shared_ptr.hpp>

class CComplexParameter;
class CMaterialParameter;
class CParameter;
class CParametricStudyDlg;
class CVariation;

/// Base of every parameter flyout: what it edits.
class CEditParamFlyoutDlg {
 public:
  CEditParamFlyoutDlg(CParametricStudyDlg* dialog, boost::shared_ptr<CParameter> parameter,
                      boost::shared_ptr<CVariation> variation)
      : m_dialog(dialog), m_parameter(std::move(parameter)), m_variation(std::move(variation)) {}
  virtual ~CEditParamFlyoutDlg() = default;

  CParametricStudyDlg* GetDialog() const { return m_dialog; }
  const boost::shared_ptr<CParameter>& GetParameter() const { return m_parameter; }
  const boost::shared_ptr<CVariation>& GetVariation() const { return m_variation; }

 private:
  CParametricStudyDlg* m_dialog;
  boost::shared_ptr<CParameter> m_parameter;
  boost::shared_ptr<CVariation> m_variation;
};

#define TARNWELL_VARIATION_FLYOUT(Name)             \
  class Name : public CEditParamFlyoutDlg {         \
   public:                                          \
    using CEditParamFlyoutDlg::CEditParamFlyoutDlg; \
  };
TARNWELL_VARIATION_FLYOUT(CEditConstParamFlyoutDlg)
TARNWELL_VARIATION_FLYOUT(CEdit_Discrete_ParamFlyoutDlg)
TARNWELL_VARIATION_FLYOUT(CEdit_MinMax_ParamFlyoutDlg)
TARNWELL_VARIATION_FLYOUT(CEdit_MinMaxN_ParamFlyoutDlg)
TARNWELL_VARIATION_FLYOUT(CEdit_MinMaxStep_ParamFlyoutDlg)
TARNWELL_VARIATION_FLYOUT(CEdit_StepOut_ParamFlyoutDlg)
TARNWELL_VARIATION_FLYOUT(CEditVANTORMinMaxParamFlyoutDlg)
#undef TARNWELL_VARIATION_FLYOUT

/// Flyout of a material parameter's materials.
class CEditMaterialFlyoutDlg : public CEditParamFlyoutDlg {
 public:
  CEditMaterialFlyoutDlg(CParametricStudyDlg* dialog, boost::shared_ptr<CMaterialParameter> parameter);
  const boost::shared_ptr<CMaterialParameter>& GetMaterialParameter() const { return m_material; }

 private:
  boost::shared_ptr<CMaterialParameter> m_material;
};

/// Flyout of a group's members.
class CEditComplexParamFlyoutDlg : public CEditParamFlyoutDlg {
 public:
  CEditComplexParamFlyoutDlg(CParametricStudyDlg* dialog, boost::shared_ptr<CComplexParameter> group);
  const boost::shared_ptr<CComplexParameter>& GetGroup() const { return m_group; }

 private:
  boost::shared_ptr<CComplexParameter> m_group;
};
