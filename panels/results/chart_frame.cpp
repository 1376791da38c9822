/*
 * Fills each panel frame with one control when its client area is created, and passes later copy,
 * size and add requests on to it. The base class creates its client first; the control is then
 * built on the frame's window handle, configured and shown. If a control cannot be created its
 * pointer stays null, which the later methods check. Grid and gallery also register their window
 * for keyboard input and hold that registration beside the control.
 */
#include "panels/results/chart_frame.h"

#include "panels/host/tabrix_app.h"
#include "panels/host/tabrix_frame.h"
#include "panels/results/grid_ctrl.h"
#include "platform/units/units_converter.h"

namespace results_panel {

std::wstring ProjectFolder(CMVFrame& frame) {
  if (!frame.Owner()) return {};
  auto service = frame.Owner()->GetViewService();
  if (!service) return {};
  boost::shared_ptr<IZNQGUIProject> project;
  service->GetGUIProject(project);
  return project ? project->GetLocation().str() : std::wstring();
}

void ApplyStyleColors(znq_controls::IZNQControlWindow& control) {
  int first = 0, second = 0;
  // Without style colours the control keeps the colours it has, text colour included.
  if (!TabrixApp().GetStyleColors(first, second)) return;
  control.SetColors(first, second);
  control.SetTextColor(static_cast<int>(TabrixApp().GetDefaultFontSettings().color));
}

}  // namespace results_panel

// ---- Chart ----

CChartFrame::CChartFrame() = default;
CChartFrame::~CChartFrame() { chart_.reset(); }

BOOL CChartFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL result = CMVFrame::OnCreateClient(cs, context);
  boost::shared_ptr<IZNQUIUnitsConverter> units;
  auto service = Owner() ? Owner()->GetViewService() : nullptr;
  if (service) service->GetValueFormatter(units);
  // Without a converter the factory gets an empty any, not one that holds a null pointer.
  chart_ = znq_controls::CreateChartCtrl(boost::any(m_hWnd), units ? boost::any(units) : boost::any());
  // The base result is returned even without a control, so a missing chart does not by itself fail
  // the frame's creation.
  if (!chart_) return result;
  chart_->SetAutoFit(true);
  chart_->SetChartOption(false);
  results_panel::ApplyStyleColors(*chart_);
  chart_->Show(true);
  if (service) chart_->SetFolder(results_panel::ProjectFolder(*this).c_str());
  return result;
}

// ---- Grid ----

IMPLEMENT_DYNCREATE(CGridFrame, CMVFrame)

CGridFrame::CGridFrame() = default;
CGridFrame::~CGridFrame() {
  // The registration was made for the grid's window, so it is given up before the frame lets go of
  // the grid.
  keyboard_.reset();
  grid_.reset();
}

BOOL CGridFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL result = CMVFrame::OnCreateClient(cs, context);
  grid_ = znq_controls::CreateGridCtrl(boost::any(m_hWnd));
  if (!grid_) return result;
  grid_->SetAutoFit(true);
  grid_->Show(true);
  boost::any window;
  grid_->GetWindow(window);
  // The pointer form of any_cast gives null for another type instead of throwing, so nothing is
  // registered without a real window handle.
  if (const HWND* h = boost::any_cast<HWND>(&window); h && *h)
    keyboard_.reset(tabrix::RegisterKeyboardInputWindow(*h));
  return result;
}

bool CGridFrame::CanCopy() {
  if (!grid_) return false;
  boost::any window;
  grid_->GetWindow(window);
  const HWND* h = boost::any_cast<HWND>(&window);
  // The handles must be equal: focus in a child window of the grid does not count.
  return h && *h && *h == ::GetFocus();
}

void CGridFrame::OnCommand(int id) {
  if (grid_ && id == 5044) grid_->Copy();
  if (grid_ && id == 5045) grid_->CopyAll();
  CMVFrame::OnCommand(id);
}

// ---- Thumbnails ----

CThumbnailFrame::CThumbnailFrame() = default;
CThumbnailFrame::~CThumbnailFrame() {
  keyboard_.reset();
  thumbnails_.reset();
}

BOOL CThumbnailFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL result = CMVFrame::OnCreateClient(cs, context);
  thumbnails_ = znq_controls::CreateThumbnailCtrl(boost::any(m_hWnd));
  if (!thumbnails_) return result;
  thumbnails_->SetAutoFit(true);
  results_panel::ApplyStyleColors(*thumbnails_);
  thumbnails_->Show(true);
  if (Owner() && Owner()->GetViewService()) thumbnails_->SetFolder(results_panel::ProjectFolder(*this).c_str());
  boost::any window;
  thumbnails_->GetWindow(window);
  if (const HWND* h = boost::any_cast<HWND>(&window); h && *h)
    keyboard_.reset(tabrix::RegisterKeyboardInputWindow(*h));
  return result;
}

void CThumbnailFrame::AddThumbnail(const wchar_t* pictureFile, const wchar_t* savedFile, const wchar_t* fileName,
                                   int formatKind) {
  // Thumbnails sent before the gallery exists, or after its creation failed, are dropped silently.
  if (!thumbnails_) return;
  auto thumbnail = znq_controls::CreateThumbnail(nullptr);
  if (!thumbnail) return;
  thumbnail->SetFilePath(savedFile);
  thumbnail->SetPictureFile(pictureFile);
  thumbnail->SetCaption(fileName);
  thumbnail->SetFormat(formatKind);
  thumbnails_->Add(thumbnail);
}

void CThumbnailFrame::SetTileSize(int width, int height) {
  if (thumbnails_) thumbnails_->SetTileSize(width, height);
}
