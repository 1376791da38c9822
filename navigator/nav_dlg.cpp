#include "navigator/nav_dlg.h"

#include <algorithm>
#include <memory>

#include "navigator/wayfold.h"
#include "navigator/wayfold_ctrl.h"
#include "platform/gdi/gdiplus.h"
#include "platform/winapi/module.h"

namespace wayfold {

using mfc::CPoint;
using mfc::CRect;

namespace {

HMODULE g_nav_bitmaps = nullptr;
bool g_nav_bitmaps_set = false;

// The panels share one GDI+ start: the first starts it, the last one gone shuts it down.
int g_nav_panels = 0;
ULONG_PTR g_nav_gdiplus_token = 0;

constexpr COLORREF kNavTitleBack = 0xBBAA88;
constexpr COLORREF kNavTitleText = 0xDCDCDC;
constexpr COLORREF kNavHoverBack = 0xFFEEDD;
constexpr COLORREF kNavPlainBack = 0xFFFFFF;
constexpr COLORREF kNavText = 0xFF0000;
constexpr int kNavTitleId = 10031;
constexpr BYTE kNavOutTtPrecis = 4;   // TrueType output precision
constexpr BYTE kNavProofQuality = 2;  // proof quality
constexpr BYTE kNavSwissVariable = 0x22;  // variable pitch, Swiss family
constexpr DWORD kNavRowStyle = 0x5000C00B;  // child, visible, flat, notifying, owner-drawn

// A picture of the bitmap library by name ("PNG" resources); null when it is missing or
// does not decode.
std::unique_ptr<Gdiplus::Bitmap> NavLoadPicture(const CString& name) {
  if (name.IsEmpty()) return nullptr;
  HMODULE module = GetBitmapsResDLL();
  if (!module) return nullptr;
  HRSRC res = ::FindResourceW(module, name, L"PNG");
  if (!res) return nullptr;
  const DWORD size = ::SizeofResource(module, res);
  const void* data = ::LockResource(::LoadResource(module, res));
  if (!data || size == 0) return nullptr;
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(static_cast<const std::uint8_t*>(data), size);
  if (bitmap->GetLastStatus() != Gdiplus::Ok || bitmap->GetWidth() == 0) return nullptr;
  return bitmap;
}

}  // namespace

HMODULE GetBitmapsResDLL() {
  if (!g_nav_bitmaps_set) {
    // The platform's bitmap resource library, when it is installed beside the module.
    g_nav_bitmaps_set = true;
    g_nav_bitmaps = ::LoadLibraryExW(L"ZNQ_Bitmaps_res.dll", nullptr, 0);
  }
  return g_nav_bitmaps;
}

void SetBitmapsResDLL(HMODULE module) {
  g_nav_bitmaps = module;
  g_nav_bitmaps_set = module != nullptr;
}

// ---- CNavButton ----

BEGIN_MESSAGE_MAP(CNavButton, mfc::CButton)
  ON_CONTROL_REFLECT(BN_CLICKED, &CNavButton::OnClicked)
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CNavButton::CNavButton(int bitmap_size, const CString (&bitmaps)[4], int step_id)
    : m_nStepID(step_id), m_nBitmapWidth(bitmap_size), m_nBitmapHeight(bitmap_size) {
  for (int i = 0; i < 4; ++i) m_strBitmaps[i] = bitmaps[i];
}

void CNavButton::SetState(int state) {
  if (state < 0 || state > 3) return;
  m_nState = state;
  if (state == 0) m_bHover = false;
  if (state == 1) m_bHover = true;
  if (m_hWnd) Invalidate(FALSE);
}

void CNavButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis) return;
  HDC dc = dis->hDC;
  CRect whole;
  GetClientRect(&whole);
  const COLORREF back = m_bHover ? kNavHoverBack : kNavPlainBack;
  ::SetBkColor(dc, back);
  RECT frame = dis->rcItem;
  ::DrawFrameControl(dc, &frame, DFC_BUTTON, DFCS_BUTTONPUSH | ((dis->itemState & ODS_SELECTED) ? DFCS_PUSHED : 0));
  mfc::CDC cdc(dc);
  cdc.FillSolidRect(whole, back);
  if (!m_pOwner) return;
  // The picture of the state, when it can be had; a row without one still shows its text.
  if (auto picture = NavLoadPicture(m_strBitmaps[m_nState])) {
    HBITMAP bits = nullptr;
    if (picture->GetHBITMAP(Gdiplus::Color(255, 255, 255), &bits) == Gdiplus::Ok && bits) {
      HDC mem = ::CreateCompatibleDC(dc);
      HGDIOBJ old = ::SelectObject(mem, bits);
      ::StretchBlt(dc, 5, 2, m_nBitmapWidth, m_nBitmapHeight, mem, 0, 0, static_cast<int>(picture->GetWidth()),
                   static_cast<int>(picture->GetHeight()), m_nState >= 2 ? SRCAND : SRCCOPY);
      ::SelectObject(mem, old);
      ::DeleteDC(mem);
      ::DeleteObject(bits);
    }
  }
  CRect text(dis->rcItem.left + m_nBitmapHeight + 10, dis->rcItem.top, dis->rcItem.right - 5, dis->rcItem.bottom);
  const CString caption = GetWindowText();
  HGDIOBJ old_font = ::SelectObject(dc, GetFont());
  const COLORREF old_color = ::SetTextColor(dc, kNavText);
  const int old_mode = ::SetBkMode(dc, TRANSPARENT);
  CRect measured = text;
  const int height = ::DrawTextW(dc, caption, caption.GetLength(), &measured, DT_WORDBREAK | DT_CALCRECT);
  text.top = (text.top + text.bottom - height) / 2;
  ::DrawTextW(dc, caption, caption.GetLength(), &text, DT_WORDBREAK);
  ::SetBkMode(dc, old_mode);
  ::SetTextColor(dc, old_color);
  ::SelectObject(dc, old_font);
  // The line that separates the rows.
  cdc.FillSolidRect(CRect(0, 0, whole.Width(), 1), ::GetSysColor(COLOR_BTNFACE));
}

void CNavButton::OnClicked() {
  CNavDlg* owner = m_pOwner;
  if (!owner || !owner->m_bEnable) return;
  const HWND self = m_hWnd;
  owner->FireSelectStep(m_nStepID);
  // The host may have deleted this row, or closed the control, while it handled the event.
  if (!::IsWindow(self) || !owner->HasRow(this)) return;
  SetState(2);
  owner->SelectRow(m_nRow);
}

void CNavButton::OnMouseMove(UINT, CPoint) {
  CNavDlg* owner = m_pOwner;
  if (owner && owner->m_hHandCursor) ::SetCursor(owner->m_hHandCursor);
  if (!owner || !owner->m_bEnable) return;
  if (owner->m_nHoverRow != m_nRow) owner->HoverRow(m_nRow);
  Default();
}

// ---- CNavDlg ----

BEGIN_MESSAGE_MAP(CNavDlg, mfc::CDialog)
  ON_WM_CTLCOLOR()
  ON_WM_PAINT()
  ON_WM_VSCROLL()
  ON_MESSAGE(WM_HELP, &CNavDlg::OnHelpMsg)
  ON_MESSAGE(WM_DRAWITEM, &CNavDlg::OnDrawItemMsg)
END_MESSAGE_MAP()

CNavDlg::CNavDlg(CWayfoldCtrl* ctrl) : m_pCtrl(ctrl) {
  if (g_nav_panels++ == 0) {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&g_nav_gdiplus_token, &input, nullptr);
  }
}

CNavDlg::~CNavDlg() {
  if (m_pTitleBrush) ::DeleteObject(m_pTitleBrush);
  for (CNavButton* row : m_rows) {
    if (row->m_hWnd) row->DestroyWindow();
    delete row;
  }
  m_rows.clear();
  if (m_pCtrl) m_pCtrl->PanelGone(this);
  if (--g_nav_panels == 0) Gdiplus::GdiplusShutdown(g_nav_gdiplus_token);
}

BOOL CNavDlg::OnInitDialog() {
  mfc::CDialog::OnInitDialog();
  LOGFONTW base{};
  if (HFONT f = GetFont()) ::GetObjectW(f, sizeof(base), &base);
  LOGFONTW lf{};
  lf.lfHeight = base.lfHeight;
  lf.lfCharSet = base.lfCharSet;
  lf.lfOutPrecision = kNavOutTtPrecis;
  lf.lfQuality = kNavProofQuality;
  lf.lfPitchAndFamily = kNavSwissVariable;
  m_fontRow.CreateFontIndirect(&lf);
  lf.lfUnderline = TRUE;
  m_fontHover.CreateFontIndirect(&lf);
  lf.lfUnderline = FALSE;
  lf.lfWeight = 700;  // bold
  m_fontTitle.CreateFontIndirect(&lf);
  // The module's own pointing hand.
  m_hHandCursor = ::LoadCursorW(mfc::AfxGetResourceHandle(), MAKEINTRESOURCEW(wayfold::kHandCursorId));
  m_title.SubclassDlgItem(kNavTitleId, this);
  return TRUE;
}

CRect CNavDlg::TitleRect() const {
  CRect r;
  if (!m_title.m_hWnd) return r;
  m_title.GetWindowRect(&r);
  ScreenToClient(&r);
  return r;
}

void CNavDlg::Layout() {
  const CRect title = TitleRect();
  const int pitch = Pitch();
  for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
    int top = title.bottom + (i - m_nFirstRow) * pitch;
    if (i < m_nFirstRow) top -= title.Height();  // above the title, out of sight
    m_rows[static_cast<std::size_t>(i)]->MoveWindow(0, top, title.Width(), pitch, i >= m_nFirstRow);
  }
}

void CNavDlg::Resize() {
  CRect r;
  GetWindowRect(&r);
  const int height = TitleRect().Height() + static_cast<int>(m_rows.size()) * Pitch();
  SetWindowPos(nullptr, 0, 0, r.Width(), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetScrollRange(m_hWnd, SB_VERT, 0, std::max(0, static_cast<int>(m_rows.size()) - kVisibleRows), TRUE);
}

void CNavDlg::InsertRow(int position, const CString (&bitmaps)[4], const CString& text, int step_id) {
  auto* row = new CNavButton(m_nBitmapHeight, bitmaps, step_id);
  const int count = static_cast<int>(m_rows.size());
  // -1, and any position beyond the end, append: the row's key follows its real position, so
  // no two rows share a key and the list shows no gap.
  int a = position;
  if (a < 0 || a > count) a = count;
  const int pitch = Pitch();
  if (a < count) {
    for (int i = a; i < count; ++i) {
      CNavButton* moved = m_rows[static_cast<std::size_t>(i)];
      CRect r;
      moved->GetWindowRect(&r);
      ScreenToClient(&r);
      moved->MoveWindow(r.left, r.top + pitch, r.Width(), r.Height(), TRUE);
      ++moved->m_nRow;
    }
  }
  m_rows.insert(m_rows.begin() + a, row);
  const CRect title = TitleRect();
  const CRect where(0, title.bottom + a * pitch, title.Width(), title.bottom + (a + 1) * pitch);
  row->CreateEx(0, WC_BUTTONW, text, kNavRowStyle, where, this, 0);
  row->SetFont(m_fontRow, TRUE);
  row->m_pOwner = this;
  row->m_nRow = a + 1;
  // A scrolled list puts the new row in its scrolled place at once.
  if (m_nFirstRow != 0) Layout();
  Resize();
  Invalidate();
}

bool CNavDlg::DeleteRow(int position) {
  if (position < 0 || position >= static_cast<int>(m_rows.size())) return false;
  CNavButton* gone = m_rows[static_cast<std::size_t>(position)];
  m_rows.erase(m_rows.begin() + position);
  Layout();
  if (gone->m_hWnd) gone->DestroyWindow();
  if (m_nHoverRow == gone->m_nRow) m_nHoverRow = 0;
  delete gone;
  for (std::size_t i = static_cast<std::size_t>(position); i < m_rows.size(); ++i) --m_rows[i]->m_nRow;
  Resize();
  Invalidate();
  return true;
}

void CNavDlg::SetRowState(int position, int state) {
  if (!m_bEnable || position < 0 || position >= static_cast<int>(m_rows.size())) return;
  if (state < 0 || state > 3) return;
  m_rows[static_cast<std::size_t>(position)]->SetState(state);
  Invalidate();
}

void CNavDlg::SetStepText(int step_id, const CString& text) {
  for (CNavButton* row : m_rows)
    if (row->m_nStepID == step_id) row->SetWindowText(text);
}

void CNavDlg::SetTitle(const CString& text) {
  if (m_title.m_hWnd) m_title.SetWindowText(text);
}

int CNavDlg::StepToRow(int step_id) const {
  for (std::size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i]->m_nStepID == step_id) return static_cast<int>(i);
  return -1;
}

void CNavDlg::SetBitmapsSize(int size) {
  if (size < 1) return;
  m_nBitmapWidth = m_nBitmapHeight = size;
}

void CNavDlg::SelectRow(int key) {
  for (CNavButton* row : m_rows) {
    if (row->m_nState == 3) continue;
    if (row->m_nRow == key) {
      row->SetState(2);
    } else {
      row->m_bHover = false;
      row->SetState(0);
    }
  }
}

void CNavDlg::HoverRow(int key) {
  for (CNavButton* row : m_rows) {
    row->SetFont(row->m_nRow == key ? m_fontHover : m_fontRow, TRUE);
    row->UpdateWindow();
  }
  for (CNavButton* row : m_rows) {
    const bool hot = row->m_nRow == key;
    row->m_bHover = hot;
    if (row->m_nState == 0 || row->m_nState == 1)
      row->SetState(hot ? 1 : 0);
    else
      row->Invalidate(FALSE);
  }
  m_nHoverRow = key;
}

void CNavDlg::FireSelectStep(int step_id) {
  if (m_pCtrl) m_pCtrl->FireSelectStep(step_id);
}

bool CNavDlg::HasRow(const CNavButton* row) const {
  return std::find(m_rows.begin(), m_rows.end(), row) != m_rows.end();
}

HBRUSH CNavDlg::OnCtlColor(HDC dc, HWND wnd, UINT ctl) {
  if (m_title.m_hWnd && wnd == m_title.m_hWnd) {
    ::SetBkColor(dc, kNavTitleBack);
    ::SetTextColor(dc, kNavTitleText);
    if (!m_pTitleBrush) m_pTitleBrush = ::CreateSolidBrush(kNavTitleBack);
    return m_pTitleBrush;
  }
  return mfc::CDialog::OnCtlColor(dc, wnd, ctl);
}

void CNavDlg::OnPaint() {
  if (m_title.m_hWnd && m_title.GetFont() != static_cast<HFONT>(m_fontTitle)) m_title.SetFont(m_fontTitle, TRUE);
  mfc::CPaintDC dc(this);
}

void CNavDlg::OnVScroll(UINT code, UINT pos, HWND) {
  int first = m_nFirstRow;
  switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
      --first;
      break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
      ++first;
      break;
    case SB_THUMBTRACK:
      // The list follows the thumb, up as well as down.
      first = static_cast<int>(pos);
      break;
    case SB_ENDSCROLL:
      return;
    default:
      break;
  }
  const int count = static_cast<int>(m_rows.size());
  first = count <= kVisibleRows ? 0 : std::clamp(first, 0, count - kVisibleRows);
  m_nFirstRow = first;
  Layout();
  m_title.Invalidate();
  ::SetScrollPos(m_hWnd, SB_VERT, m_nFirstRow, TRUE);
}

LRESULT CNavDlg::OnHelpMsg(WPARAM, LPARAM) {
  if (m_pCtrl) m_pCtrl->FireShowHelp();
  return TRUE;
}

LRESULT CNavDlg::OnDrawItemMsg(WPARAM, LPARAM lp) {
  // Rows have control id 0, so their draw requests are handed to them here.
  auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lp);
  if (!dis) return FALSE;
  for (CNavButton* row : m_rows) {
    if (row->m_hWnd == dis->hwndItem) {
      row->DrawItem(dis);
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace wayfold
