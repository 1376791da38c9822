#include "platform/comctl/basic_util.h"

#include <algorithm>
#include <cwctype>
#include <vector>

namespace platform::comctl::basic {

HWND NotifyTarget(HWND h) {
  if (!(GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD)) return GetWindow(h, GW_OWNER);
  return GetParent(h);
}

void NotifyParent(HWND h, UINT code) {
  HWND parent = NotifyTarget(h);
  if (!parent) return;
  const WORD id = static_cast<WORD>(GetDlgCtrlID(h));
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, static_cast<WORD>(code)), reinterpret_cast<LPARAM>(h));
}

HBRUSH CtlColor(HWND h, HDC dc, UINT msg, HWND to) {
  const bool window_bg = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
  const bool enabled = IsWindowEnabled(h);
  SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  SetBkColor(dc, GetSysColor(window_bg ? COLOR_WINDOW : COLOR_BTNFACE));
  HWND parent = to ? to : NotifyTarget(h);
  LRESULT r =
      parent ? SendMessageW(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)) : 0;
  if (r) return reinterpret_cast<HBRUSH>(r);
  return GetSysColorBrush(window_bg ? COLOR_WINDOW : COLOR_BTNFACE);
}

HDC StartPaint(HWND h, PAINTSTRUCT* ps, bool direct) { return direct ? GetDC(h) : BeginPaint(h, ps); }

void FinishPaint(HWND h, HDC dc, PAINTSTRUCT* ps, bool direct) {
  if (direct)
    ReleaseDC(h, dc);
  else
    EndPaint(h, ps);
}

HGDIOBJ UseFont(HDC dc, HFONT font) {
  return SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
}

SIZE MeasureText(HWND h, HFONT font, const std::wstring& text) {
  HDC dc = GetDC(h);
  HGDIOBJ old = UseFont(dc, font);
  SIZE s{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return s;
}

int LineHeight(HWND h, HFONT font) {
  HDC dc = GetDC(h);
  HGDIOBJ old = UseFont(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return tm.tmHeight;
}

std::wstring WindowText(HWND h) {
  const int n = GetWindowTextLengthW(h);
  std::vector<wchar_t> buf(static_cast<std::size_t>(n) + 1);
  GetWindowTextW(h, buf.data(), n + 1);
  return buf.data();
}

int CompareNoCase(const std::wstring& a, const std::wstring& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = std::towlower(a[i]), y = std::towlower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
  if (prefix.size() > text.size()) return false;
  return CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

void FillSolid(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

namespace {
// A round radio box drawn pixel by pixel (shapes are aliased): ring, face and, when set, the dot.
void DrawRadio(HDC dc, int x, int y, int state, bool disabled) {
  const COLORREF ring = GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNSHADOW);
  const COLORREF face = GetSysColor(disabled ? COLOR_BTNFACE : COLOR_WINDOW);
  const COLORREF mark = GetSysColor(disabled || state == 2 ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
  const double c = kCheckSize / 2.0;
  for (int j = 0; j < kCheckSize; ++j)
    for (int i = 0; i < kCheckSize; ++i) {
      const double dx = i + 0.5 - c, dy = j + 0.5 - c, d2 = dx * dx + dy * dy;
      if (d2 > c * c) continue;
      COLORREF colour = d2 > (c - 1.2) * (c - 1.2) ? ring : face;
      if (state != 0 && d2 <= 2.6 * 2.6) colour = mark;
      FillSolid(dc, RECT{x + i, y + j, x + i + 1, y + j + 1}, colour);
    }
}
}  // namespace

void DrawCheckBox(HDC dc, int x, int y, int state, bool disabled, bool radio) {
  if (radio) {
    DrawRadio(dc, x, y, state, disabled);
    return;
  }
  const RECT box{x, y, x + kCheckSize, y + kCheckSize};
  FillSolid(dc, box, GetSysColor(disabled ? COLOR_BTNFACE : COLOR_WINDOW));
  HBRUSH frame = CreateSolidBrush(GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNSHADOW));
  FrameRect(dc, &box, frame);
  DeleteObject(frame);
  if (state == 0) return;
  const COLORREF mark = GetSysColor(disabled || state == 2 ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
  if (state == 2) {
    FillSolid(dc, RECT{x + 3, y + 3, x + 10, y + 10}, mark);
  } else {
    // A tick: a short stroke down to the right, then a long one up.
    for (int i = 0; i < 3; ++i) FillSolid(dc, RECT{x + 3 + i, y + 5 + i, x + 4 + i, y + 8 + i}, mark);
    for (int i = 0; i < 4; ++i) FillSolid(dc, RECT{x + 6 + i, y + 6 - i, x + 7 + i, y + 9 - i}, mark);
  }
}

UINT PrefixFlags(HWND h) {
  return (SendMessageW(h, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) ? DT_HIDEPREFIX : 0;
}

bool ShowsFocus(HWND h) { return !(SendMessageW(h, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS); }

UINT CueItemState(HWND h) {
  const LRESULT cues = SendMessageW(h, WM_QUERYUISTATE, 0, 0);
  return ((cues & UISF_HIDEACCEL) ? ODS_NOACCEL : 0) | ((cues & UISF_HIDEFOCUS) ? ODS_NOFOCUSRECT : 0);
}

}  // namespace platform::comctl::basic
