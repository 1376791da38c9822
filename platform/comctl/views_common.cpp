/*
 * Sends notifications to a control's parent or a chosen window, measures and draws text, and
 * passes strings to and from callers' buffers. No state is kept between calls, and whatever is
 * selected into a DC is put back before the function returns.
 */
#include "platform/comctl/views_common.h"

#include <algorithm>
#include <cwchar>

namespace platform::comctl::views {

// The send is synchronous, so hdr may head a larger structure on the caller's stack, and the
// receiver's changes to it are visible on return.
LRESULT Notify(HWND ctl, UINT code, NMHDR* hdr, HWND to) {
  hdr->hwndFrom = ctl;
  hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(ctl));
  hdr->code = code;
  if (!to) to = GetParent(ctl);
  if (!to) return 0;
  return SendMessageW(to, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

void Command(HWND ctl, WORD id, WORD code, HWND to) {
  if (!to) to = GetParent(ctl);
  if (to) SendMessageW(to, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(ctl));
}

HFONT FontOr(HFONT f) { return f ? f : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

SIZE TextSize(HFONT font, const std::wstring& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FontOr(font));
  SIZE s;
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s);
  // Empty text has no height of its own, so the font's is used; LineHeight depends on this.
  if (text.empty()) {
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    s.cy = tm.tmHeight;
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return s;
}

int LineHeight(HFONT font) { return TextSize(font, L"").cy; }

void DrawLabel(HDC dc, HFONT font, const std::wstring& text, RECT r, COLORREF color, UINT align) {
  HGDIOBJ old = SelectObject(dc, FontOr(font));
  COLORREF old_color = SetTextColor(dc, color);
  int old_mode = SetBkMode(dc, TRANSPARENT);
  // DT_VCENTER works only with DT_SINGLELINE; DT_NOPREFIX keeps ampersands as text.
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
            align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  SetBkMode(dc, old_mode);
  SetTextColor(dc, old_color);
  SelectObject(dc, old);
}

void FillSys(HDC dc, const RECT& r, int color) { FillRect(dc, &r, GetSysColorBrush(color)); }

void FillColor(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

std::wstring TextArg(const wchar_t* p) {
  // Callback markers and resource ids are not string addresses and must not be dereferenced.
  if (!p || p == LPSTR_TEXTCALLBACKW || IS_INTRESOURCE(p)) return {};
  return p;
}

int CopyOut(const std::wstring& text, wchar_t* out, int cch) {
  if (!out || cch <= 0) return 0;
  // Leaves room for the NUL: with cch 4, "hello" becomes "hel" and 3 is returned.
  const int n = std::min(static_cast<int>(text.size()), cch - 1);
  std::wmemcpy(out, text.data(), static_cast<std::size_t>(n));
  out[n] = L'\0';
  return n;
}

}  // namespace platform::comctl::views
