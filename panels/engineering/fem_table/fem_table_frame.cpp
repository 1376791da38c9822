/*
 * Shows the FEM table in a grid pane: the registered builder makes toolbar and frame for a host
 * object that answers IZNQFEMTable, and the frame pulls its rows from the context object's
 * exporter. Table and exporter are queried again whenever they are needed, so a replaced context
 * takes effect with no state to reset. Only the view service is kept, taken at creation so that
 * the destructor can withdraw what was announced to it.
 */
#include "panels/engineering/fem_table/fem_table_frame.h"

#include <boost/make_shared.hpp>

#include "common/services/help_strings.h"
#include "common/services/product_identity.h"
#include "panels/engineering/panel_shared/engineering_texts.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"

namespace fem_table {

CFEMTableFrame::~CFEMTableFrame() {
  // Null when the client was never created or the owner had no view service; nothing was announced
  // then, so nothing is withdrawn.
  if (viewService_) {
    viewService_->RemovePanelCode(kPanelCode);
    viewService_->PopPanelState();
  }
  viewService_.reset();
}

BOOL CFEMTableFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL result = CGridFrame::OnCreateClient(cs, context);
  if (Owner()) viewService_ = Owner()->GetViewService();
  if (viewService_) {
    viewService_->AddPanelCode(kPanelCode);
    viewService_->PushPanelState(0, 0);
  }
  return result;
}

boost::shared_ptr<IZNQFEMTable> CFEMTableFrame::GetFEMTable() const {
  return Owner() ? QueryZNQInterface<IZNQFEMTable>(Owner()->GetInitializeData().hostObject)
                 : boost::shared_ptr<IZNQFEMTable>();
}

boost::shared_ptr<znq_rpr::IZNQ_FEMTableExporter> CFEMTableFrame::GetFEMTableExporter() const {
  return Owner() ? QueryZNQInterface<znq_rpr::IZNQ_FEMTableExporter>(Owner()->GetInitializeData().contextObject)
                 : boost::shared_ptr<znq_rpr::IZNQ_FEMTableExporter>();
}

void CFEMTableFrame::UpdateContent() {
  const auto exporter = GetFEMTableExporter();
  if (!exporter || !grid_) return;
  znq_rpr::ResultsTablePtr data;
  exporter->GetGridData(data);
  if (data) grid_->SetTable(data);
}

bool CFEMTableFrame::ShowHelp() {
  const auto table = GetFEMTable();
  // Without a table the null test decides first, and the eigenvalues topic is shown.
  if (table && table->GetTableKind() == 37)
    services::HelpTopic{20049, "hlp_fem_frequence_table"}.Show();
  else
    services::HelpTopic{21004, "hlp_fem_eigenvalues"}.Show();
  return true;
}

void CFEMTableFrame::OnCommand(int id) {
  if (id == kExportCommand) {
    Export();
    return;
  }
  CGridFrame::OnCommand(id);
}

void CFEMTableFrame::Export() {
  const auto table = GetFEMTable();
  // A missing table or exporter ends the command silently; the message box is kept for an export
  // that was tried and answered something other than ok.
  if (!table) return;
  const auto exporter = GetFEMTableExporter();
  if (!exporter) return;
  // A failed export is said, not passed over: the user would otherwise look for a file that
  // was never written.
  if (table->Export(exporter, 2, 0) != znq_result::ok) {
    const std::wstring caption = services::ProductNameWithYear();
    ::MessageBoxW(m_hWnd, engineering::OwnText(15083).c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
  }
}

BOOL CFEMTableToolBar::GetButtonText(UINT id, mfc::CString& text) {
  // The same number serves as command and as string: 15082 is both the button and its text.
  if (id == static_cast<UINT>(kExportCommand)) {
    text = mfc::CString(engineering::EngText(id).c_str());
    return TRUE;
  }
  return CMVToolBarEx::GetButtonText(id, text);
}

void CFEMTableToolBar::InitButtons(const bool& withSystemButtons) {
  if (withSystemButtons) AddButton(kExportCommand, 0, L"IDB_DB_EXCEL", L"");
  CMVToolBarEx::InitButtons(withSystemButtons);
}

void RegisterFEMTableTabrixEntry() {
  tabrix::RegisterPanelEntry(kFEMTableTabrixEntry, [](tabrix::PanelBuild& b) {
    // Returning here leaves the record without this panel's toolbar and frame.
    if (!QueryZNQInterface<IZNQFEMTable>(b.data.hostObject)) return;
    b.record.toolbar = boost::make_shared<CFEMTableToolBar>();
    b.record.frames.push_back(new CFEMTableFrame);
    b.fraction = 0.25;
  });
}

void UnregisterFEMTableTabrixEntry() { tabrix::RegisterPanelEntry(kFEMTableTabrixEntry, {}); }

}  // namespace fem_table
