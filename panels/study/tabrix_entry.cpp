#include "panels/study/tabrix_entry.h"

#include <boost/make_shared.hpp>

#include "panels/host/tabrix_ctrl.h"
#include "panels/study/study_toolbars.h"

namespace ParametricStudy {

CStudyTabrixFrame::CStudyTabrixFrame(boost::shared_ptr<IZNQParametricStudyDlg> controller)
    : study_(std::move(controller)) {}

// The study frame goes first (it releases the controller's hold on the panel) while the
// window it lives in still exists.
CStudyTabrixFrame::~CStudyTabrixFrame() = default;

BOOL CStudyTabrixFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL ok = CMVFrame::OnCreateClient(cs, context);
  RECT r{0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &r);
  // Registers the panel with the controller, which answers at once with the study's state.
  if (!study_.Create(m_hWnd, r.right - r.left, r.bottom - r.top)) return FALSE;
  return ok;
}

void CStudyTabrixFrame::OnLayout(bool) {
  if (!m_hWnd || !study_.Window()) return;
  RECT r{0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &r);
  study_.Layout(r.right - r.left, r.bottom - r.top);
}

bool CStudyTabrixFrame::OwnsWindow(const HWND& window) {
  const HWND study = study_.Window();
  return study && window && (window == study || ::IsChild(study, window));
}

void RegisterStudyTabrixEntry() {
  tabrix::RegisterPanelEntry(kStudyTabrixEntry, [](tabrix::PanelBuild& b) {
    // Without a controller behind the answer nothing opens: the factory goes on to the next entry.
    auto controller = QueryZNQInterface<IZNQParametricStudyDlg>(b.data.hostObject);
    if (!controller) return;
    // The panel's toolbar is the study's main toolbar: the host makes its window above the
    // panel, and the study frame drives it for the controller.
    auto toolbar = boost::make_shared<MainToolbar>();
    auto* frame = new CStudyTabrixFrame(controller);
    frame->Study().SetMainToolbar(toolbar);
    b.record.toolbar = toolbar;
    b.record.frames.push_back(frame);
    b.fraction = 0.33;
  });
}

void UnregisterStudyTabrixEntry() { tabrix::RegisterPanelEntry(kStudyTabrixEntry, {}); }

}  // namespace ParametricStudy
