/*
 * Implements the window side of the panel frames. CMVFrame remembers the outer frame that owns it,
 * turns sizes into OnLayout calls, closes its site through the owner's container and can draw
 * itself off screen through Paint. CMVFrameEx stretches its first child over the client area
 * before it reports a resize. CEmptyPanelFrame paints a title and leaves other messages to
 * CMVFrame. Window procedures pass what they do not handle to their base class.
 */
#include "panels/host/mv_frame.h"

#include "platform/gdi/gdiplus.h"

#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"

BEGIN_MESSAGE_MAP(CMVFrame, mfc::CFrameWnd)
ON_WM_SIZE()
END_MESSAGE_MAP()

CMVFrame::CMVFrame() { tabrix::AddGdiplusUse(); }

CMVFrame::~CMVFrame() {
  owner_ = nullptr;
  // Balances the AddGdiplusUse of the constructor, one release for each frame.
  tabrix::ReleaseGdiplusUse();
}

BOOL CMVFrame::Create(const wchar_t* className, const wchar_t* windowName, CTabrixFrame* owner, DWORD style,
                      const RECT& rect, mfc::CWnd* parent, const wchar_t* menuName, DWORD exStyle,
                      mfc::CCreateContext* context) {
  // Set before the window exists, because creating it can already deliver messages to handlers
  // that ask for Owner().
  owner_ = owner;
  return mfc::CFrameWnd::Create(className, windowName, style, rect, parent, menuName,
                                exStyle | WS_EX_CONTROLPARENT, context);
}

void CMVFrame::OnCommand(int id) {
  if (id == 5091) ClosePanel();
}

void CMVFrame::ActivateFrame(int cmdShow) {
  ShowWindow(cmdShow);
  shown_ = cmdShow == SW_SHOW;
}

void CMVFrame::ClosePanel() {
  // Cleared even for a frame without an owner, which has no site to close.
  tabrix::CurrentTable() = nullptr;
  if (!owner_) return;
  auto container = owner_->GetContainer();
  CTabrixCtrl* control = owner_->Control();
  if (container && control && control->Site()) container->CloseSite(control->Site()->GetSiteWindow());
}

void CMVFrame::OnSize(UINT type, int cx, int cy) {
  mfc::CFrameWnd::OnSize(type, cx, cy);
  OnLayout(false);
}

void CMVFrame::Paint(Gdiplus::Graphics&) {}

// A double-buffered panel never flickers: its background is left alone and the whole update
// area is drawn off screen by Paint, then copied at once. Other panels paint as any window.
LRESULT CMVFrame::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ERASEBKGND && IsDoubleBuffered()) return 1;
  if (msg == WM_PAINT && IsDoubleBuffered()) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    // Right and bottom, not the size of the update area: the buffer starts at the client origin,
    // so Paint can use client coordinates. An update area from (50, 20) to (200, 120) gives a 200
    // by 120 buffer.
    const int width = ps.rcPaint.right, height = ps.rcPaint.bottom;
    if (width > 0 && height > 0) {
      Gdiplus::Graphics screen(dc);
      Gdiplus::Bitmap buffer(width, height, Gdiplus::PixelFormat32bppARGB);
      {
        // The inner scope ends this Graphics before the bitmap it draws on is read for the screen.
        Gdiplus::Graphics offscreen(&buffer);
        Paint(offscreen);
      }
      screen.DrawImage(&buffer, Gdiplus::Rect(0, 0, width, height), 0, 0, width, height, Gdiplus::UnitPixel, nullptr);
    }
    ::EndPaint(m_hWnd, &ps);
    return 0;
  }
  return mfc::CFrameWnd::WindowProc(msg, wp, lp);
}

IMPLEMENT_DYNCREATE(CMVFrameEx, mfc::CFrameWnd)

BOOL CMVFrameEx::PreCreateWindow(CREATESTRUCTW& cs) {
  cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  return mfc::CFrameWnd::PreCreateWindow(cs);
}

LRESULT CMVFrameEx::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SIZE) {
    const LRESULT r = mfc::CFrameWnd::WindowProc(msg, wp, lp);
    if (fitChild) {
      if (HWND child = ::GetWindow(m_hWnd, GW_CHILD)) ::MoveWindow(child, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
    }
    // Runs last, so the callback finds the child already at its new size.
    if (resize_) resize_(false);
    return r;
  }
  if (msg == WM_ERASEBKGND) {
    RECT r;
    ::GetClientRect(m_hWnd, &r);
    ::FillRect(reinterpret_cast<HDC>(wp), &r, ::GetSysColorBrush(COLOR_BTNFACE));
    return 1;
  }
  return mfc::CFrameWnd::WindowProc(msg, wp, lp);
}

// A white page with the panel's title: a picture of an empty panel shows where it sits.
LRESULT CEmptyPanelFrame::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT && !IsDoubleBuffered()) {
    mfc::CPaintDC dc(this);
    RECT r;
    ::GetClientRect(m_hWnd, &r);
    dc.FillSolidRect(r, RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(90, 90, 90));
    dc.TextOut(10, 8, title_.c_str());
    return 0;
  }
  return CMVFrame::WindowProc(msg, wp, lp);
}
