#include "panels/results/goal_plot_toolbar.h"

#include "panels/host/tabrix_frame.h"
#include "panels/results/chart_frame.h"
#include "panels/results/plot_ids.h"
#include "panels/results/results_help.h"
#include "panels/results/toolbar_text.h"
#include "platform/host/menu_handler.h"

CZNQString GetAbscissaTypeName(int kind) {
  const int id = results_panel::GetAbscissaTypeNameId(kind);
  return id < 0 ? CZNQString() : CZNQString(results_panel::ModuleText(static_cast<unsigned>(id)));
}

CGoalPlotToolBar::CGoalPlotToolBar() : CMVToolBarRefresh(7) {}

CGoalPlotToolBar::~CGoalPlotToolBar() {
  if (viewService_ && registered_) viewService_->UnregisterPanelKind(kGoalPlotPanelKind);
  controller_.reset();
  plot_.reset();
  viewService_.reset();
}

void CGoalPlotToolBar::InitButtons(const bool& withSystemButtons) {
  if (!withSystemButtons) {
    CMVToolBarRefresh::InitButtons(false);
    return;
  }
  if (owner) {
    plot_ = QueryZNQInterface<IZNQGoalsPlot>(owner->GetInitializeData().hostObject);
    // Built once: a second set-up keeps the one registration.
    if (!registered_) {
      viewService_ = owner->GetViewService();
      if (viewService_) viewService_->RegisterPanelKind(kGoalPlotPanelKind);
      registered_ = static_cast<bool>(viewService_);
    }
  }
  if (HasGoalHistory(viewService_.get())) {
    AddButton(kGoalTableView, BTNS_WHOLEDROPDOWN, L"IDB_A_SUMMARY_TABLE", nullptr);
    results_panel::ShowButtonText(*this, kGoalTableView, results_panel::ModuleText(16093));
    AddButton(kGoalChartView, BTNS_WHOLEDROPDOWN, L"IDB_A_LINES_CHART", nullptr);
    results_panel::ShowButtonText(*this, kGoalChartView, results_panel::ModuleText(16094));
    AddButton(-1, 1, nullptr, nullptr);
  }
  CMVToolBarRefresh::InitButtons(true);
  AddButton(5044, 0, L"IDB_A_COPY", nullptr);
  AddButton(5045, 0, L"IDB_A_COPY_ALL", nullptr);
  for (int id : {16045, 5044, 5045}) results_panel::ShowButtonText(*this, id, results_panel::ButtonLabel(*this, id));
}

void CGoalPlotToolBar::OnCreated() {
  if (plot_ && owner && owner->Stack()) {
    auto* table = dynamic_cast<CGridFrame*>(owner->Stack()->GetPanel(0));
    auto* chart = dynamic_cast<CChartFrame*>(owner->Stack()->GetPanel(1));
    controller_ = plot_->CreateController(table ? table->GetControl() : nullptr,
                                          chart ? chart->GetControl() : nullptr);
  }
  SetViewMode(view_);
  OnContentUpdated();
}

void CGoalPlotToolBar::OnContentUpdated() {
  if (controller_) {
    boost::shared_ptr<znq_rpr::IZNQ_GoalPlotExporter> exporter;
    if (owner) exporter = QueryZNQInterface<znq_rpr::IZNQ_GoalPlotExporter>(owner->GetInitializeData().contextObject);
    controller_->Update(exporter);
  }
  CMVToolBarRefresh::OnContentUpdated();
}

void CGoalPlotToolBar::SetViewMode(int command) {
  if (command != kGoalTableView && command != kGoalChartView) return;
  view_ = command;
  UpdateViewButtons();
  if (owner && owner->Stack()) owner->Stack()->ShowView(command == kGoalTableView ? 0 : 1);
}

void CGoalPlotToolBar::UpdateViewButtons() {
  const bool table = view_ == kGoalTableView;
  results_panel::HideButton(*this, 5044, !table);
  results_panel::HideButton(*this, 5045, !table);
  results_panel::HideButton(*this, kGoalTableView, !table);
  results_panel::HideButton(*this, kGoalChartView, view_ != kGoalChartView);
}

void CGoalPlotToolBar::OnDropDown(NMTOOLBARW& info) {
  if (info.iItem != kGoalTableView && info.iItem != kGoalChartView) return;
  const bool pressed = buttonUp;
  buttonUp = false;
  auto menu = znq_controls::CreateMenu();
  menu->AddItem(results_panel::ModuleText(16093).c_str(), L"IDB_A_SUMMARY_TABLE", kGoalTableView,
                view_ == kGoalTableView, true, false);
  menu->AddItem(results_panel::ModuleText(16094).c_str(), L"IDB_A_LINES_CHART", kGoalChartView,
                view_ == kGoalChartView, true, false);
  POINT at{info.rcButton.left, info.rcButton.bottom};
  ::ClientToScreen(m_hWnd, &at);
  const UINT chosen = menu->Track(::GetParent(m_hWnd), true, at.x, at.y);
  buttonUp = pressed;
  if (chosen) OnCommand(static_cast<int>(chosen));
}

void CGoalPlotToolBar::OnCommand(const int& id) {
  if (id == kGoalTableView || id == kGoalChartView) {
    SetViewMode(id);
    return;
  }
  CMVToolBarRefresh::OnCommand(id);
}

void CGoalPlotToolBar::UpdateCommandUI(mfc::CCmdUI* ui) {
  if (ui && (ui->m_nID == kGoalTableView || ui->m_nID == kGoalChartView)) {
    if (ui->m_pMenu) ui->SetCheck(static_cast<int>(ui->m_nID) == view_ ? 1 : 0);
    return;
  }
  CMVToolBarRefresh::UpdateCommandUI(ui);
}

BOOL CGoalPlotToolBar::GetButtonText(UINT id, mfc::CString& text) {
  if (id == kGoalTableView || id == kGoalChartView) {
    text = L"";
    return TRUE;
  }
  return CMVToolBarRefresh::GetButtonText(id, text);
}

bool CGoalPlotToolBar::ShowHelp() { return results_panel::ShowHelpTopic(22103, "hlp_goal_plot_table"); }
