#include "panels/study/study_compare.h"

#include "panels/compare/compare_frame.h"
#include "panels/compare/compare_host.h"
#include "study/controller/parametric_study_dlg.h"
#include "platform/runtime/executor.h"
#include "study/run/run_controller.h"

namespace ParametricStudy {

ComparePages::ComparePages()
    : m_frame(std::make_unique<compare_panel::CCompareConfigurationsFrame>(1)),
      m_pages(std::make_unique<compare_panel::CCompareTabItems>(*m_frame)) {}

ComparePages::~ComparePages() {
  Release();
  // The pages leave the strip before the frame they show goes.
  m_pages->Detach();
}

void ComparePages::Attach(IZNQParametricStudyDlg* controller) {
  Release();
  if (!controller) return;
  m_frame->SetCompareSession(controller->GetCompareSession());
  // The scenario rows are the run side's table, which the controller also keeps for its runs.
  if (auto* runSide = dynamic_cast<ICalculationControllerEventsHandler*>(controller)) {
    m_table = &runSide->GetScenarioTable();
    const auto rowsMoved = [this](int) {
      UpdateDefinition();
      ScheduleRefresh();
    };
    // A row's new status may bring new results: the compare tabs show them again.
    const auto rowChanged = [this](int) { ScheduleRefresh(); };
    m_connections.emplace_back(m_table->ConnectScenarioAdded(rowsMoved));
    m_connections.emplace_back(m_table->ConnectScenarioInserted(rowsMoved));
    m_connections.emplace_back(m_table->ConnectScenarioRemoved(rowsMoved));
    m_connections.emplace_back(m_table->ConnectScenarioEdited(rowsMoved));
    m_connections.emplace_back(m_table->ConnectScenarioChanged(rowChanged));
  }
  // A study loaded or rebuilt fills its rows without a word per row; its definition tells.
  if (auto* study = dynamic_cast<CParametricStudyDlg*>(controller)) {
    m_study = study;
    const auto studyChanged = [this] {
      UpdateDefinition();
      ScheduleRefresh();
    };
    m_connections.emplace_back(study->GetStudyDefinition().ConnectChanged(studyChanged));
    m_connections.emplace_back(study->GetStudyDefinition().ConnectRowsUpdated(studyChanged));
  }
  UpdateDefinition();
  m_frame->InitialUpdate();
  RefreshFeatureTabs();
  // The study's own first page is current; the compare tabs wait for theirs to be chosen.
  OnStudyPageSelected();
}

void ComparePages::Release() {
  m_connections.clear();
  m_table = nullptr;
  m_study = nullptr;
}

void ComparePages::SetViewService(const boost::shared_ptr<IZNQViewService>& service) {
  m_frame->SetViewService(service);
  // The scenes' property pages come from the same service, asked each time.
  m_frame->propertyPages = compare_panel::CCompareConfigurationsFrame::PagesOf(service);
}

void ComparePages::SetStrip(CMVTabFrame* strip) {
  if (strip == m_strip) return;
  m_pages->Detach();
  m_strip = strip;
  if (m_strip) m_pages->Sync(*m_strip);
}

void ComparePages::RefreshFeatureTabs() {
  m_frame->UpdateTabs(false);
  if (m_strip) m_pages->Sync(*m_strip);
}

void ComparePages::ScheduleRefresh() {
  // The tabs in the background are only marked stale (they fill when chosen); the current one
  // fills once the changes are over.
  for (const auto& name : m_frame->TabStrip())
    if (const auto tab = m_frame->FindTab(name); tab && !tab->IsActive()) tab->Invalidate();
  if (m_refreshPending) return;
  m_refreshPending = true;
  const auto refresh = [](ComparePages*& self) {
    self->m_refreshPending = false;
    self->m_frame->ScheduleUpdate();
    if (self->m_strip) self->m_pages->Sync(*self->m_strip);
  };
  if (!platform::runtime::Executor::Main().post_weak(std::weak_ptr<ComparePages*>(m_self), refresh)) {
    // Posting is off (the process is ending): the refresh is done now.
    ComparePages* self = this;
    refresh(self);
  }
}

void ComparePages::OnStudyPageSelected() {
  for (const auto& name : m_frame->TabStrip())
    if (const auto tab = m_frame->FindTab(name)) tab->SetActive(false);
}

void ComparePages::UpdateDefinition() {
  if (m_study) m_frame->SetDefinition(m_study->BuildCompareProjectsTree());
}

void ComparePages::Layout(bool flag) {
  if (!m_strip) return;
  for (auto* page : m_pages->Items())
    if (page->m_hWnd) page->OnLayout(flag);
}

bool ComparePages::IsReady() const { return m_frame->IsReady(); }

bool ComparePages::IsOwnWindow(HWND window) const {
  if (!window) return false;
  for (auto* page : m_pages->Items())
    if (page->m_hWnd && (window == page->m_hWnd || ::IsChild(page->m_hWnd, window))) return true;
  return false;
}

IZNQParametricStudyCompareTab* ComparePages::Tabs() { return m_frame.get(); }

}  // namespace ParametricStudy
