// The exports of libStabivo.so.
#include "options/stabivo/export.h"

#include "options/stabivo/core_data.h"
#include "options/stabivo/option_rows.h"
#include "options/stabivo/texts.h"
#include "options/stabivo/ui/app.h"
#include "options/stabivo/ui/entry.h"
#include "options/stabivo/ui/goal_dlg.h"
#include "options/stabivo/ui/options_dlg.h"
#include "options/stabivo/ui/table_dlg.h"
#include "platform/mfc/olectl.h"

namespace stabivo {
namespace {

// Two ways of showing the options windows are exported: a modal run of the dialog, and modeless
// windows that outlive the call for a presenter. The modeless ones belong to a single set held by
// Presented, and each call replaces that set, so a returned handle is good only until the next
// call. The session is made before a window is chosen because the dialog pages and the goal names
// come from it.
struct PresenterWindows {
  std::unique_ptr<OptionsSession> session;
  std::unique_ptr<CDitTableDlg> table;
  std::unique_ptr<sel_goals::CSelectGoalDlg> goals;
  std::unique_ptr<CDlgReset> reset;
};
PresenterWindows& Presented() {
  static PresenterWindows w;
  return w;
}

CQjConvergenceApp the_convergence_app;
AFX_DLL_APP(the_convergence_app)

}  // namespace

bool RunConvOptionsDlg(const std::shared_ptr<platform::core::IZNQGUIProject>& project, bool restrictedMode,
                       const CADWindowIntegrationSpecifics& placement) {
  mfc::AfxEnableControlContainer();
  return RunConvOptionsDlgModal(project, restrictedMode, placement);
}

HWND OpenOptionsWindowForPresenter(const std::shared_ptr<platform::core::IZNQGUIProject>& project, int which) {
  mfc::AfxEnableControlContainer();
  auto& w = Presented();
  // The old windows go first, so a call without a project still closes what was open.
  w = PresenterWindows{};
  if (!project) return nullptr;
  w.session = std::make_unique<OptionsSession>(project, false, CADWindowIntegrationSpecifics{});
  switch (which) {
    case 0:
      return w.session->dialog().Create(Dlg::kTemplate) ? w.session->dialog().m_hWnd : nullptr;
    case 4: {  // the last page (saving), where a time-dependent project lists its parameters
      Dlg& d = w.session->dialog();
      if (!d.Create(Dlg::kTemplate)) return nullptr;
      d.m_tab.SetCurSel(d.m_tab.GetItemCount() - 1);
      // Selecting a tab in code does not send the change notification, so the page switch is
      // called by hand.
      d.OnTabChange(nullptr, nullptr);
      return d.m_hWnd;
    }
    case 5: {  // the solving page, with the time step and freezing cells
      Dlg& d = w.session->dialog();
      if (!d.Create(Dlg::kTemplate)) return nullptr;
      // The page is looked up by its id because its position depends on which pages the dialog
      // has. If it is absent, the current selection stays.
      for (std::size_t t = 0; t < d.m_pageIds.size(); ++t)
        if (d.m_pageIds[t] == 2) d.m_tab.SetCurSel(static_cast<int>(t));
      d.OnTabChange(nullptr, nullptr);
      return d.m_hWnd;
    }
    case 1:
      w.table = std::make_unique<CDitTableDlg>(CADWindowIntegrationSpecifics{}, nullptr);
      w.table->m_tableMode = 2;
      // The starts and ends pair up by index into the intervals 0 to 5, 10 to 20 and 25 to 40.
      // They are set before Create so that the window finds them when it is built.
      w.table->m_values = {0, 10, 25};
      w.table->m_endValues = {5, 20, 40};
      w.table->m_unitKind = 22;
      w.table->m_labelKind = 2;
      w.table->m_title = UiString(45127);
      return w.table->Create(CDitTableDlg::kTemplate) ? w.table->m_hWnd : nullptr;
    case 2: {
      w.goals = std::make_unique<sel_goals::CSelectGoalDlg>(CADWindowIntegrationSpecifics{}, nullptr);
      const auto& names = w.session->controller().cellEditor().goalNames;
      w.goals->SetGoals(names);
      // The first goal in the map's order is preselected. With no goals there is no first entry to
      // read.
      if (!names.empty()) w.goals->SetSelection(znq_shared_array<CZNQString>{CZNQString(names.begin()->first)});
      w.goals->SetTitle(UiString(16012));
      return w.goals->Create(sel_goals::CSelectGoalDlg::kTemplate) ? w.goals->m_hWnd : nullptr;
    }
    case 3:
      w.reset = std::make_unique<CDlgReset>(CADWindowIntegrationSpecifics{}, nullptr);
      return w.reset->Create(CDlgReset::kTemplate) ? w.reset->m_hWnd : nullptr;
    default: return nullptr;
  }
}

}  // namespace stabivo
