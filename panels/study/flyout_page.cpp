/*
 * Puts a page's list and its flyout dialog side by side in a splitter and keeps the dialog as
 * large as its pane. Create builds both sides, and later size changes reach the dialog through the
 * pane's resize callback or through FitDialog when the pane is shown. Move does nothing without a
 * splitter window, and FitDialog nothing without a dialog window.
 */
#include "panels/study/flyout_page.h"

#include "panels/host/mv_frame.h"

namespace ParametricStudy {

FlyoutPage::FlyoutPage(Tab& tab) : m_tab(tab), m_dialog(this, this) {}

FlyoutPage::~FlyoutPage() = default;

bool FlyoutPage::Create(HWND page, const std::function<bool(HWND)>& makeList) {
  if (!page || !m_splitter.CreatePanes(mfc::CWnd::FromHandle(page), true, false)) return false;
  CMVFrameEx* left = m_splitter.GetLeftPane();
  CMVFrameEx* right = m_splitter.GetRightPane();
  if (!left || !right || !makeList || !makeList(left->m_hWnd)) return false;
  // The pane fits its first child; the list is that child.
  if (HWND list = ::GetWindow(left->m_hWnd, GW_CHILD)) {
    RECT r{};
    ::GetClientRect(left->m_hWnd, &r);
    ::MoveWindow(list, 0, 0, r.right, r.bottom, TRUE);
  }
  if (!m_dialog.Create(right)) return false;
  // Set after the dialog is made, because the callback lays that dialog out.
  right->SetResizeCallback([this](bool) { m_dialog.LayoutFlyout(); });
  FitDialog();
  m_splitter.ShowRightPane(false);
  return true;
}

void FlyoutPage::Move(int x, int y, int width, int height) {
  if (m_splitter.m_hWnd) m_splitter.MoveKeepingRightPaneWidth(x, y, width, height);
}

void FlyoutPage::FitDialog() {
  CMVFrameEx* right = m_splitter.GetRightPane();
  if (!right || !m_dialog.m_hWnd) return;
  RECT pane{}, dialog{};
  ::GetClientRect(right->m_hWnd, &pane);
  ::GetWindowRect(m_dialog.m_hWnd, &dialog);
  // The client rectangle starts at 0, so right and bottom are the pane's size; the dialog's
  // rectangle is in screen coordinates and needs the differences, so 500 to 800 is a width of 300.
  if (dialog.right - dialog.left == pane.right && dialog.bottom - dialog.top == pane.bottom) return;
  m_dialog.MoveWindow(0, 0, pane.right, pane.bottom, TRUE);
  m_dialog.LayoutFlyout();
}

void FlyoutPage::ShowFlyoutPane(bool show) {
  m_splitter.ShowRightPane(show);
  // The pane may come back at the size it had: the dialog still has to fill it.
  if (show) FitDialog();
}

int FlyoutPage::GetFlyoutPaneWidth() { return m_splitter.GetRightPaneWidth(); }

void FlyoutPage::SetFlyoutPaneWidth(int width) { m_splitter.SetRightPaneWidth(width); }

}  // namespace ParametricStudy
