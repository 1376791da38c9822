// The goal selection dialog: every goal of the project by name with a check box; on OK the
// checked goals are the new set, at least one of them.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "options/stabivo/ui/control_site.h"
#include "options/stabivo/ui/reset_dlg.h"
#include "options/stabivo/ui/resize_dlg.h"
#include "options/stabivo/ui/vs_grid.h"
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"

namespace sel_goals {

class CSelectGoalDlg : public mfc::CDialog, public tabrix::KeystrokeWindowBase {
 public:
  static constexpr UINT kTemplate = 1033;
  CSelectGoalDlg(const stabivo::CADWindowIntegrationSpecifics& specifics, mfc::CWnd* parent);
  /// One pair per goal, listed by name.
  void SetGoals(const std::map<std::wstring, std::wstring>& goals);
  void SetSelection(const znq_shared_array<CZNQString>& ids);
  void SetTitle(const std::wstring& title) { title_ = title; }
  /// The checked goals' identifiers in string order.
  void GetSelection(znq_shared_array<CZNQString>& ids) const;

  /// The grid controls are made through the module's context-aware control site.
  INT_PTR DoModal() override {
    ocx_context::ControlSiteScope sites;
    return mfc::CDialog::DoModal();
  }
  BOOL Create(UINT id, mfc::CWnd* parent = nullptr) override {
    ocx_context::ControlSiteScope sites;
    return mfc::CDialog::Create(id, parent);
  }
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnSize(UINT type, int cx, int cy);

  stabivo::IVSFlexGrid grid;
  std::vector<std::pair<std::wstring, std::wstring>> goals;  ///< (identifier, name) by name
  std::set<std::wstring> selected;

 private:
  bool FillGrid();
  std::wstring title_;
  stabivo::CResizableWndBase layout_;
  DECLARE_MESSAGE_MAP()
};

}  // namespace sel_goals
