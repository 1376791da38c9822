// The editing flyouts the study model hands out. The flyouts themselves are the controller's
// (they are panes of its panel); the model only knows how to ask for the one that fits a
// parameter or a variation, through the makers the controller installs when it starts.
#pragma once

#include <boost/shared_ptr.hpp>

class CComplexParameter;
class CEditParamFlyoutDlg;
class CMaterialParameter;
class CParameter;
class CParametricStudyDlg;
class CVariation;

/// The controller's constructors of the editing flyouts; an empty slot makes no flyout.
struct EditFlyoutMakers {
  using VariationMaker = CEditParamFlyoutDlg* (*)(CParametricStudyDlg*, const boost::shared_ptr<CParameter>&,
                                                  const boost::shared_ptr<CVariation>&);
  using MaterialMaker = CEditParamFlyoutDlg* (*)(CParametricStudyDlg*, const boost::shared_ptr<CMaterialParameter>&);
  using GroupMaker = CEditParamFlyoutDlg* (*)(CParametricStudyDlg*, const boost::shared_ptr<CComplexParameter>&);
  /// By variation kind (0 to 6).
  VariationMaker variation[7] = {};
  MaterialMaker material = nullptr;
  GroupMaker group = nullptr;
};

/// Installs the makers (process-wide; the controller does so before it opens any flyout).
void SetEditFlyoutMakers(const EditFlyoutMakers& makers);
const EditFlyoutMakers& GetEditFlyoutMakers();
