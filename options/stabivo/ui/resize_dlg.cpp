// The resizable dialog layout helpers.
#include "options/stabivo/ui/resize_dlg.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/gdi.h"

namespace stabivo {
namespace {

constexpr int kGripId = 50;

int Trunc(double v) { return static_cast<int>(std::trunc(v)); }
int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

RECT ClientInScreen(HWND h) {
  RECT r{};
  ::GetClientRect(h, &r);
  POINT tl{r.left, r.top}, br{r.right, r.bottom};
  ::ClientToScreen(h, &tl);
  ::ClientToScreen(h, &br);
  return RECT{tl.x, tl.y, br.x, br.y};
}

RECT ControlInClient(HWND owner, HWND control) {
  RECT r{};
  ::GetWindowRect(control, &r);
  POINT tl{r.left, r.top}, br{r.right, r.bottom};
  ::ScreenToClient(owner, &tl);
  ::ScreenToClient(owner, &br);
  return RECT{tl.x, tl.y, br.x, br.y};
}

}  // namespace

BEGIN_MESSAGE_MAP(CResizeDlg, mfc::CDialog)
  ON_WM_SIZE()
  ON_WM_GETMINMAXINFO()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(WM_SIZING, &CResizeDlg::OnSizing)
END_MESSAGE_MAP()

CResizeDlg::CResizeDlg(UINT templateId, mfc::CWnd* parent) : mfc::CDialog(templateId, parent) {}

BOOL CResizeDlg::OnInitDialog() {
  const BOOL result = mfc::CDialog::OnInitDialog();
  m_lastClientRect = m_initialClientRect = ClientInScreen(m_hWnd);
  HBITMAP grip = LoadBitmapW(nullptr, MAKEINTRESOURCEW(32766));
  BITMAP bm{};
  SIZE size{13, 13};
  if (grip && GetObjectW(grip, sizeof bm, &bm)) size = {bm.bmWidth, bm.bmHeight};
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const RECT at{client.right - size.cx, client.bottom - size.cy, client.right, client.bottom};
  if (m_sizeGrip.Create(L"", WS_CHILD | WS_VISIBLE | SS_BITMAP, at, this, kGripId)) {
    if (grip) m_sizeGrip.SetBitmap(grip);
    m_sizeGrip.MoveWindow(at.left, at.top, size.cx, size.cy);
    AddControl(kGripId, kMove, kMove, kMove, kMove, 0);
  }
  RECT w{};
  ::GetWindowRect(m_hWnd, &w);
  m_minTrackSize = {Width(w), Height(w)};
  return result;
}

void CResizeDlg::AddControl(int id, unsigned left, unsigned right, unsigned top, unsigned bottom, unsigned flags,
                            double xPos, double xGrow, double yPos, double yGrow) {
  HWND control = ::GetDlgItem(m_hWnd, id);
  if (!control) return;
  Record r;
  r.id = id;
  r.left = left, r.right = right, r.top = top, r.bottom = bottom;
  r.clip = flags & 1;
  r.redraw = flags & 2;
  r.rect = ControlInClient(m_hWnd, control);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  r.xPos = xPos, r.xGrow = xGrow, r.yPos = yPos, r.yGrow = yGrow;
  if ((left == kCentre || left == kScale || right == kCentre || right == kScale) && Width(client) > 0)
    r.xPos = (r.rect.left + r.rect.right) * 0.5 / Width(client);
  if ((top == kCentre || top == kScale || bottom == kCentre || bottom == kScale) && Height(client) > 0)
    r.yPos = (r.rect.top + r.rect.bottom) * 0.5 / Height(client);
  for (auto& existing : m_controls)
    if (existing.id == id) {
      existing = r;
      return;
    }
  m_controls.push_back(r);
}

LRESULT CResizeDlg::OnSizing(WPARAM edge, LPARAM) {
  Default();
  m_sizingEdge = static_cast<int>(edge);
  return TRUE;
}

void CResizeDlg::OnSize(UINT type, int cx, int cy) {
  mfc::CDialog::OnSize(type, cx, cy);
  if (!m_controls.empty()) {
    const RECT now = ClientInScreen(m_hWnd);
    unsigned moved = 0;
    switch (m_sizingEdge) {
      case WMSZ_LEFT: moved = 1; break;
      case WMSZ_RIGHT: moved = 4; break;
      case WMSZ_TOP: moved = 2; break;
      case WMSZ_TOPLEFT: moved = 2 | 1; break;
      case WMSZ_TOPRIGHT: moved = 2 | 4; break;
      case WMSZ_BOTTOM: moved = 8; break;
      case WMSZ_BOTTOMLEFT: moved = 8 | 1; break;
      case WMSZ_BOTTOMRIGHT: moved = 8 | 4; break;
      default: moved = 0;
    }
    // Without a dragged edge (maximise, restore, a size set by a program) nothing moves.
    if (moved)
      for (auto& r : m_controls) Apply(r, moved, now);
    m_lastClientRect = now;
  }
  m_sizingEdge = 0;
}

void CResizeDlg::Apply(Record& rec, unsigned moved, const RECT& now) {
  HWND control = ::GetDlgItem(m_hWnd, rec.id);
  if (!control) return;
  const int W = Width(now), H = Height(now);
  const int W0 = std::max(1, Width(m_initialClientRect)), H0 = std::max(1, Height(m_initialClientRect));
  const int dW = W - Width(m_lastClientRect), dH = H - Height(m_lastClientRect);
  const int tW = W - Width(m_initialClientRect), tH = H - Height(m_initialClientRect);
  RECT r = rec.rect;
  const RECT actual = ControlInClient(m_hWnd, control);
  const int w = Width(r), h = Height(r);
  bool fromRegistration = false;

  unsigned hmode = 0;
  if ((moved & 1) && rec.left != 0) hmode = rec.left;
  else if ((moved & 4) && rec.right != 0) hmode = rec.right;
  switch (hmode) {
    case 0:
      if (rec.left >= kScale || rec.right >= kScale) r.left = actual.left, r.right = actual.right, fromRegistration = true;
      break;
    case kStretch: r.right += dW; break;
    case kMove: r.left += dW, r.right += dW; break;
    case kCentre: r.left = Trunc(W * rec.xPos - w * 0.5), r.right = r.left + w; break;
    case kScale:
      r.left = Trunc(static_cast<double>(r.left) * W / W0), r.right = Trunc(static_cast<double>(r.right) * W / W0);
      fromRegistration = true;
      break;
    case kFraction: {
      const int oldLeft = r.left;
      r.left += Trunc(tW * rec.xPos);
      r.right = Trunc(oldLeft + tW * rec.xPos + w + tW * rec.xGrow);
      fromRegistration = true;
      break;
    }
  }
  unsigned vmode = 0;
  if ((moved & 2) && rec.top != 0) vmode = rec.top;
  else if ((moved & 8) && rec.bottom != 0) vmode = rec.bottom;
  switch (vmode) {
    case 0:
      if (rec.top == kScale || rec.bottom == kFraction) r.top = actual.top, r.bottom = actual.bottom, fromRegistration = true;
      break;
    case kStretch: r.bottom += dH; break;
    case kMove: r.top += dH, r.bottom += dH; break;
    case kCentre: r.top = Trunc(H * rec.yPos - h * 0.5), r.bottom = r.top + h; break;
    case kScale:
      r.top = Trunc(static_cast<double>(r.top) * H / H0), r.bottom = Trunc(static_cast<double>(r.bottom) * H / H0);
      fromRegistration = true;
      break;
    case kFraction: {
      const int oldTop = r.top;
      r.top += Trunc(tH * rec.yPos);
      r.bottom = Trunc(oldTop + tH * rec.yPos + h + tH * rec.yGrow);
      fromRegistration = true;
      break;
    }
  }
  const RECT present = fromRegistration ? actual : rec.rect;
  if (!fromRegistration) rec.rect = r;
  if (EqualRect(&r, &present)) return;
  if (rec.redraw) ::InvalidateRect(control, nullptr, TRUE);
  ::MoveWindow(control, r.left, r.top, Width(r), Height(r), TRUE);
  if (rec.redraw) {
    ::InvalidateRect(m_hWnd, &present, TRUE);
    ::UpdateWindow(m_hWnd);
  }
}

void CResizeDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
  if (m_sizeGrip.m_hWnd && info) {
    info->ptMinTrackSize = {m_minTrackSize.cx, m_minTrackSize.cy};
    if (!m_allowHorizontal) info->ptMaxSize.x = info->ptMaxTrackSize.x = m_minTrackSize.cx;
    if (!m_allowVertical) info->ptMaxSize.y = info->ptMaxTrackSize.y = m_minTrackSize.cy;
  }
}

BOOL CResizeDlg::OnEraseBkgnd(HDC dc) {
  if (!(GetStyle() & WS_CLIPCHILDREN))
    for (const auto& r : m_controls) {
      HWND control = ::GetDlgItem(m_hWnd, r.id);
      if (!control || !r.clip || !::IsWindowVisible(control)) continue;
      HRGN region = CreateRectRgn(r.rect.left, r.rect.top, r.rect.right, r.rect.bottom);
      ExtSelectClipRgn(dc, region, RGN_DIFF);
      DeleteObject(region);
    }
  Default();
  return 0;
}

void CResizableWndBase::AddControl(HWND control, bool keepLeft, bool keepTop, bool anchorRight, bool anchorBottom) {
  if (!keepLeft && !anchorRight) keepLeft = true;
  if (!keepTop && !anchorBottom) keepTop = true;
  if (!control || !m_owner || (keepLeft && keepTop && !anchorRight && !anchorBottom)) return;
  const RECT r = ControlInClient(m_owner, control);
  RECT client{};
  ::GetClientRect(m_owner, &client);
  TResizableCtrl c;
  c.hwnd = control;
  c.keepLeft = keepLeft, c.keepTop = keepTop, c.anchorRight = anchorRight, c.anchorBottom = anchorBottom;
  c.width = Width(r), c.height = Height(r);
  if (keepLeft) c.left = r.left;
  if (keepTop) c.top = r.top;
  if (anchorRight) c.rightMargin = client.right - r.right;
  if (anchorBottom) c.bottomMargin = client.bottom - r.bottom;
  m_controls.push_back(c);
}

void CResizableWndBase::Reposition(int cx, int cy) {
  for (const auto& c : m_controls) {
    const int x = c.keepLeft ? c.left : cx - c.width - c.rightMargin;
    const int w = c.anchorRight && c.keepLeft ? cx - c.rightMargin - x : c.width;
    const int y = c.keepTop ? c.top : cy - c.bottomMargin - c.height;
    const int h = c.anchorBottom && c.keepTop ? cy - c.bottomMargin - y : c.height;
    ::MoveWindow(c.hwnd, x, y, w, h, TRUE);
    ::RedrawWindow(c.hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
  }
}

}  // namespace stabivo
