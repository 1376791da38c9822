/*
 * Builds child dialogs from templates assembled in memory and routes their messages to callbacks
 * set by the owning control. Make creates the window, passes the owner's font down and shows it.
 * From then on OnWndMsg and OnCommand offer what arrives to the callbacks first and fall back to
 * the dialog's own painting or to the base class when a callback is empty or declines. The
 * background colour is asked of the owner at each use, so the cached brush follows a change.
 */
#include "panels/flyout/control_dialog.h"

#include <cerrno>
#include <cwchar>
#include <limits>

namespace ParametricStudy::Flyout {

namespace templates {

platform::resources::ControlTemplate Item(int id, const wchar_t* cls, const wchar_t* text, DWORD style,
                                          DWORD exstyle) {
  platform::resources::ControlTemplate c;
  c.id = id;
  c.cls = cls;
  c.text = text;
  c.x = 0;
  c.y = 0;
  c.cx = 40;
  c.cy = 12;
  c.style = WS_CHILD | WS_VISIBLE | style;
  c.exstyle = exstyle;
  return c;
}

platform::resources::DialogTemplate Child(std::vector<platform::resources::ControlTemplate> controls) {
  platform::resources::DialogTemplate t;
  t.style = WS_CHILD | DS_CONTROL | DS_SETFONT;
  t.exstyle = WS_EX_CONTROLPARENT;
  t.font_face = L"MS Shell Dlg";
  t.font_size = 8;
  t.cx = 150;
  t.cy = 20;
  t.controls = std::move(controls);
  return t;
}

}  // namespace templates

// The window goes before the brush, because painting and colour answers use the brush for as long
// as the window lives.
ControlDialog::~ControlDialog() {
  if (m_hWnd) DestroyWindow();
  if (m_brush) ::DeleteObject(m_brush);
}

bool ControlDialog::Make(const platform::resources::DialogTemplate& t, mfc::CWnd* content) {
  if (!CreateIndirect(t, content) || !m_hWnd) return false;
  // The font is sent before the dialog is shown; a null font leaves the children with the one from
  // the template.
  if (HFONT font = m_owner.Font()) SendMessageToDescendants(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ShowWindow(SW_SHOW);
  return true;
}

COLORREF ControlDialog::Background() {
  COLORREF color = m_own;
  m_owner.GetBackgroundColor(color);
  return color;
}

HBRUSH ControlDialog::BackgroundBrush() {
  const COLORREF color = Background();
  if (!m_brush || color != m_brushColor) {
    if (m_brush) ::DeleteObject(m_brush);
    m_brush = ::CreateSolidBrush(color);
    m_brushColor = color;
  }
  return m_brush;
}

BOOL ControlDialog::OnWndMsg(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  // This callback runs ahead of the switch, so it can take over painting and colour requests as
  // well.
  if (onMessage && onMessage(msg, wp, lp, result)) return TRUE;
  switch (msg) {
    case WM_PAINT: {
      // Painted here rather than left to the dialog manager, whose background is its own.
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      RECT client{};
      GetClientRect(&client);
      ::FillRect(dc, &client, BackgroundBrush());
      // The fill is already done here, so onPaint draws over the background colour.
      if (onPaint) onPaint(dc, client);
      ::EndPaint(m_hWnd, &ps);
      *result = 0;
      return TRUE;
    }
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wp);
      RECT clip{};
      ::GetClipBox(dc, &clip);
      ::FillRect(dc, &clip, BackgroundBrush());
      *result = TRUE;
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORDLG: {
      HBRUSH brush = onColor ? onColor(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp), msg) : nullptr;
      // Edit and list boxes without a brush from onColor go on to the base class and keep their
      // usual colours.
      if (!brush && msg != WM_CTLCOLOREDIT && msg != WM_CTLCOLORLISTBOX) {
        ::SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
        brush = BackgroundBrush();
      }
      if (brush) {
        *result = reinterpret_cast<LRESULT>(brush);
        return TRUE;
      }
      break;
    }
    case WM_NOTIFY:
      if (onNotify && onNotify(reinterpret_cast<NMHDR*>(lp), result)) return TRUE;
      break;
    default:
      break;
  }
  return mfc::CDialog::OnWndMsg(msg, wp, lp, result);
}

BOOL ControlDialog::OnCommand(WPARAM wp, LPARAM lp) {
  if (onCommand && onCommand(LOWORD(wp), HIWORD(wp))) return TRUE;
  return mfc::CDialog::OnCommand(wp, lp);
}

bool ParseFlyoutInt(const std::wstring& text, int& value) {
  if (text.empty()) return false;
  std::size_t i = 0;
  if (text[0] == L'+' || text[0] == L'-') i = 1;
  if (i == text.size()) return false;
  for (std::size_t k = i; k < text.size(); ++k)
    if (text[k] < L'0' || text[k] > L'9') return false;
  errno = 0;
  const long long parsed = std::wcstoll(text.c_str(), nullptr, 10);
  // Wide parsing makes the range test possible: 2147483648 fits long long and is refused here, and
  // a 30-digit number sets errno.
  if (errno != 0 || parsed < std::numeric_limits<int>::min() || parsed > std::numeric_limits<int>::max())
    return false;
  value = static_cast<int>(parsed);
  return true;
}

}  // namespace ParametricStudy::Flyout
