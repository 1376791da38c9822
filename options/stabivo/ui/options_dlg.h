// The calculation control options window: four tabbed pages of option grids (finishing
// conditions, refinement, solving, saving) beside OK, Cancel, Help and a reset button. The grid
// controller owns what the grids show; the window lays out, switches pages, opens the reset
// dialog, shows help and decides whether OK may close.
#pragma once

#include <vector>

#include "options/stabivo/ui/option_grid.h"
#include "options/stabivo/ui/oxu_dialog.h"
#include "options/stabivo/ui/reset_dlg.h"
#include "options/stabivo/ui/vs_grid.h"
#include "platform/flexgrid/grid.h"
#include "options/stabivo/ui/control_site.h"
#include "platform/mfc/afx.h"

namespace stabivo {

// The window works with two numberings that must not be mixed: tab positions, which shift when the
// refinement page is absent, and page ids 0 to 3, which are fixed and index the grids, the help
// topics and the controller's calls. GetCurrentPage converts the first into the second. Set
// m_controller before the window is opened, since OnInitDialog hands it the grids once; set later,
// it would never be attached.
class Dlg : public COXUDialog, public tabrix::KeystrokeWindowBase {
 public:
  static constexpr UINT kTemplate = 102;
  Dlg(const CADWindowIntegrationSpecifics& specifics, mfc::CWnd* parent);
  /// The grid controls are made through the module's context-aware control site.
  INT_PTR DoModal() override {
    // Must be alive while the dialog's controls are created; here it lasts until the modal loop
    // ends.
    ocx_context::ControlSiteScope sites;
    return COXUDialog::DoModal();
  }
  BOOL Create(UINT id, mfc::CWnd* parent = nullptr) override {
    // Ends when Create returns, by which time the template's controls have been made.
    ocx_context::ControlSiteScope sites;
    return COXUDialog::Create(id, parent);
  }
  BOOL OnInitDialog() override;
  // Connects the tab and button members to their windows; LayoutControls does nothing before this
  // has happened.
  void DoDataExchange(mfc::CDataExchange* dx) override;
  // Replaces the default closing, so the window ends with IDOK only after the controller's check.
  void OnOK() override;

  /// The page shown: the tab's page id (0 when none is selected).
  int GetCurrentPage() const;
  // Adds a tab and records its page id at the same position. Call it in ascending order of page
  // id, once per page.
  void AddPage(int pageId, int stringId);
  // Can be called at any time, since it returns without effect until the buttons and grids exist.
  void LayoutControls();
  void OnReset();
  void ShowPageHelp();
  // F1 opens the same topic as the Help button, chosen by the page shown and not by the focused
  // control.
  LRESULT OnHelpMessage(WPARAM, LPARAM);
  void OnSize(UINT type, int cx, int cy);
  void OnGetMinMaxInfo(MINMAXINFO* info);
  void OnTabChanging(NMHDR* hdr, LRESULT* result);
  void OnTabChange(NMHDR* hdr, LRESULT* result);
  /// The grid events of control `id`, forwarded to the controller with the grid's index.
  void OnGridEvent(int index, DISPID event, const std::vector<_variant_t>& args);
  // One entry per grid and event of the sink map.
  void OnGrid0BeforeEdit(const std::vector<_variant_t>& a) { OnGridEvent(0, gridkit::event::kBeforeEdit, a); }
  void OnGrid0ValidateEdit(const std::vector<_variant_t>& a) { OnGridEvent(0, gridkit::event::kValidateEdit, a); }
  void OnGrid0AfterEdit(const std::vector<_variant_t>& a) { OnGridEvent(0, gridkit::event::kAfterEdit, a); }
  void OnGrid0ChangeEdit(const std::vector<_variant_t>& a) { OnGridEvent(0, gridkit::event::kChangeEdit, a); }
  void OnGrid0AfterCollapse(const std::vector<_variant_t>& a) { OnGridEvent(0, gridkit::event::kAfterCollapse, a); }
  void OnGrid0CellButtonClick(const std::vector<_variant_t>& a) { OnGridEvent(0, gridkit::event::kCellButtonClick, a); }
  void OnGrid0BeforeMouseDown(const std::vector<_variant_t>& a) { OnGridEvent(0, gridkit::event::kBeforeMouseDown, a); }
  void OnGrid0KeyDown(const std::vector<_variant_t>& a) { OnGridEvent(0, gridkit::event::kKeyDown, a); }
  void OnGrid0Click(const std::vector<_variant_t>& a) { OnGridEvent(0, gridkit::event::kClick, a); }
  // Grid numbers are page ids, so these handlers serve the refinement grid even when its tab was
  // not added.
  void OnGrid1BeforeEdit(const std::vector<_variant_t>& a) { OnGridEvent(1, gridkit::event::kBeforeEdit, a); }
  void OnGrid1ValidateEdit(const std::vector<_variant_t>& a) { OnGridEvent(1, gridkit::event::kValidateEdit, a); }
  void OnGrid1AfterEdit(const std::vector<_variant_t>& a) { OnGridEvent(1, gridkit::event::kAfterEdit, a); }
  void OnGrid1ChangeEdit(const std::vector<_variant_t>& a) { OnGridEvent(1, gridkit::event::kChangeEdit, a); }
  void OnGrid1AfterCollapse(const std::vector<_variant_t>& a) { OnGridEvent(1, gridkit::event::kAfterCollapse, a); }
  void OnGrid1CellButtonClick(const std::vector<_variant_t>& a) { OnGridEvent(1, gridkit::event::kCellButtonClick, a); }
  void OnGrid1BeforeMouseDown(const std::vector<_variant_t>& a) { OnGridEvent(1, gridkit::event::kBeforeMouseDown, a); }
  void OnGrid1KeyDown(const std::vector<_variant_t>& a) { OnGridEvent(1, gridkit::event::kKeyDown, a); }
  void OnGrid1Click(const std::vector<_variant_t>& a) { OnGridEvent(1, gridkit::event::kClick, a); }
  // Grid 2 is control 1007, not 1006.
  void OnGrid2BeforeEdit(const std::vector<_variant_t>& a) { OnGridEvent(2, gridkit::event::kBeforeEdit, a); }
  void OnGrid2ValidateEdit(const std::vector<_variant_t>& a) { OnGridEvent(2, gridkit::event::kValidateEdit, a); }
  void OnGrid2AfterEdit(const std::vector<_variant_t>& a) { OnGridEvent(2, gridkit::event::kAfterEdit, a); }
  void OnGrid2ChangeEdit(const std::vector<_variant_t>& a) { OnGridEvent(2, gridkit::event::kChangeEdit, a); }
  void OnGrid2AfterCollapse(const std::vector<_variant_t>& a) { OnGridEvent(2, gridkit::event::kAfterCollapse, a); }
  void OnGrid2CellButtonClick(const std::vector<_variant_t>& a) { OnGridEvent(2, gridkit::event::kCellButtonClick, a); }
  void OnGrid2BeforeMouseDown(const std::vector<_variant_t>& a) { OnGridEvent(2, gridkit::event::kBeforeMouseDown, a); }
  void OnGrid2KeyDown(const std::vector<_variant_t>& a) { OnGridEvent(2, gridkit::event::kKeyDown, a); }
  void OnGrid2Click(const std::vector<_variant_t>& a) { OnGridEvent(2, gridkit::event::kClick, a); }
  // Grid 3 is control 1006.
  void OnGrid3BeforeEdit(const std::vector<_variant_t>& a) { OnGridEvent(3, gridkit::event::kBeforeEdit, a); }
  void OnGrid3ValidateEdit(const std::vector<_variant_t>& a) { OnGridEvent(3, gridkit::event::kValidateEdit, a); }
  void OnGrid3AfterEdit(const std::vector<_variant_t>& a) { OnGridEvent(3, gridkit::event::kAfterEdit, a); }
  void OnGrid3ChangeEdit(const std::vector<_variant_t>& a) { OnGridEvent(3, gridkit::event::kChangeEdit, a); }
  void OnGrid3AfterCollapse(const std::vector<_variant_t>& a) { OnGridEvent(3, gridkit::event::kAfterCollapse, a); }
  void OnGrid3CellButtonClick(const std::vector<_variant_t>& a) { OnGridEvent(3, gridkit::event::kCellButtonClick, a); }
  void OnGrid3BeforeMouseDown(const std::vector<_variant_t>& a) { OnGridEvent(3, gridkit::event::kBeforeMouseDown, a); }
  void OnGrid3KeyDown(const std::vector<_variant_t>& a) { OnGridEvent(3, gridkit::event::kKeyDown, a); }
  void OnGrid3Click(const std::vector<_variant_t>& a) { OnGridEvent(3, gridkit::event::kClick, a); }

  // Indexed by page id, in the order of kGridIds; empty until OnInitDialog connects them.
  IVSFlexGrid m_grids[4];
  // The tab control uses this font by handle and does not own it, so it has to live as long as the
  // window.
  mfc::CFont m_font;
  mfc::CTabCtrl m_tab;
  // Page id for each tab position: {0, 1, 2, 3}, or {0, 2, 3} without refinement.
  std::vector<int> m_pageIds;
  mfc::CButton m_resetButton, m_okButton, m_cancelButton, m_helpButton;
  // Smallest window size in pixels, width and height, borders included; enforced once
  // m_minSizeKnown is true.
  SIZE m_minTrackSize{0, 0};
  bool m_minSizeKnown = false;
  // Not owned: this class never deletes it, so it must outlive the window. It may be null; the
  // handlers then skip it and OK does not close.
  COptionGridController* m_controller = nullptr;
  // Kept so that OnReset can build its dialog with the same specifics.
  CADWindowIntegrationSpecifics m_specifics;

 private:
  // Asked once, while the tabs are built; a later change of configuration does not add or remove
  // the tab.
  bool IsRefinementPageAvailable() const;
  DECLARE_MESSAGE_MAP()
};

}  // namespace stabivo
