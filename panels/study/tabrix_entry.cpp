#include "panels/study/tabrix_entry.h"

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "common/services/help_strings.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "platform/host/progress_strip.h"
#include "panels/study/study_toolbars.h"

namespace ParametricStudy {

/// The progress strip as the outer frame's bottom bar: shown with the panels, placed by the
/// outer frame's layout.
class StudyProgressBar : public IBottomBar {
 public:
  explicit StudyProgressBar(const boost::shared_ptr<znq_controls::IZNQProgressCtrl>& strip) : m_strip(strip) {}
  void Show(bool show) override {
    if (HWND window = Window()) ::ShowWindow(window, show ? SW_SHOW : SW_HIDE);
  }
  void Place(const RECT& rect) override {
    if (HWND window = Window())
      ::MoveWindow(window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  }

 private:
  // The study frame owns the strip; the bar only shows and places it while it lives.
  HWND Window() const {
    const auto strip = m_strip.lock();
    return strip ? host::ProgressWindow(*strip) : nullptr;
  }
  boost::weak_ptr<znq_controls::IZNQProgressCtrl> m_strip;
};

CStudyTabrixFrame::CStudyTabrixFrame(boost::shared_ptr<IZNQParametricStudyDlg> controller)
    : study_(std::move(controller)) {}

// The host's view hears first that the panel closes; then the study frame goes (it releases the
// controller's hold on the panel) while the window it lives in still exists.
CStudyTabrixFrame::~CStudyTabrixFrame() {
  if (view_) view_->RemovePanelCode(kStudyPanelCode);
}

BOOL CStudyTabrixFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL ok = CMVFrame::OnCreateClient(cs, context);
  RECT r{0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &r);
  if (CTabrixFrame* outer = Owner()) {
    // The study's main toolbar is the panel's toolbar, kept in the panel record of the outer
    // frame; the study frame drives it instead of making its own.
    if (auto toolbar = boost::dynamic_pointer_cast<MainToolbar>(outer->GetPanels().toolbar))
      study_.SetMainToolbar(toolbar);
    // Points picked in the plots go to the host's 3D view.
    study_.Plots().SetViewService(outer->GetViewService());
    // The compare goals tab asks it about the goal history and physical time.
    study_.Compare().SetViewService(outer->GetViewService());
    // The progress strip lives in the outer frame's bottom bar.
    if (outer->m_hWnd)
      study_.SetProgressHost(outer->m_hWnd, [outer](const boost::shared_ptr<znq_controls::IZNQProgressCtrl>& strip) {
        outer->SetBottomBar(boost::make_shared<StudyProgressBar>(strip));
      });
  }
  // Registers the panel with the controller, which answers at once with the study's state.
  if (!study_.Create(m_hWnd, r.right - r.left, r.bottom - r.top)) return FALSE;
  // The host's view knows the study panel is open.
  if (CTabrixFrame* outer = Owner())
    if ((view_ = outer->GetViewService())) view_->AddPanelCode(kStudyPanelCode);
  return ok;
}

void CStudyTabrixFrame::OnLayout(bool flag) {
  if (!m_hWnd || !study_.Window()) return;
  study_.RecalcLayout(flag);
}

LRESULT CStudyTabrixFrame::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_IDLEUPDATECMDUI) {
    const LRESULT r = CMVFrame::WindowProc(msg, wp, lp);
    study_.UpdatePagesCommandUI();
    return r;
  }
  return CMVFrame::WindowProc(msg, wp, lp);
}

bool CStudyTabrixFrame::OwnsWindow(const HWND& window) { return study_.IsOwnWindow(window); }

bool CStudyTabrixFrame::ShowHelp() {
  services::HelpTopic{9023, "hlp_parametric_study"}.Show();
  return true;
}

void CStudyTabrixFrame::OnCommand(int id) {
  if (id == 5091) {
    bool busy = false;
    if (auto* handler = study_.Handler()) handler->QueryClose(busy);
    if (busy) return;  // the panel stays open
  }
  CMVFrame::OnCommand(id);
}

bool CStudyTabrixFrame::OnOk() {
  bool busy = false;
  if (auto* handler = study_.Handler()) handler->QueryCommand5502(busy);
  if (!busy) CMVFrame::OnCommand(5091);
  return true;
}

void BuildStudyTabrixPanel(tabrix::PanelBuild& b) {
  // Without a controller behind the answer nothing opens: the factory goes on to the next entry.
  auto controller = QueryZNQInterface<IZNQParametricStudyDlg>(b.data.hostObject);
  if (!controller) return;
  // The panel's toolbar is the study's main toolbar: the host makes its window above the panel,
  // and the study frame, finding it in the panel record when its window is made, drives it for
  // the controller.
  b.record.toolbar = boost::make_shared<MainToolbar>();
  b.record.frames.push_back(new CStudyTabrixFrame(controller));
  b.fraction = 0.33;
}

void RegisterStudyTabrixEntry() { tabrix::RegisterPanelEntry(kStudyTabrixEntry, BuildStudyTabrixPanel); }

void UnregisterStudyTabrixEntry() { tabrix::RegisterPanelEntry(kStudyTabrixEntry, {}); }

}  // namespace ParametricStudy
