// Flyouts that keep a typed handle of the parameter they edit.
#include "study/model/edit_flyouts.h"

#include "study/model/complex_parameter.h"
#include "study/model/material_parameter.h"

CEditMaterialFlyoutDlg::CEditMaterialFlyoutDlg(CParametricStudyDlg* dialog,
                                               boost::shared_ptr<CMaterialParameter> parameter)
    : CEditParamFlyoutDlg(dialog, parameter, {}), m_material(std::move(parameter)) {}

CEditComplexParamFlyoutDlg::CEditComplexParamFlyoutDlg(CParametricStudyDlg* dialog,
                                                       boost::shared_ptr<CComplexParameter> group)
    : CEditParamFlyoutDlg(dialog, group, {}), m_group(std::move(group)) {}
