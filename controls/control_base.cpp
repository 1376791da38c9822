// The control shell's window handling and the dispatch helpers.
#include "controls/control_base.h"

#include <cstdint>

#include "platform/gdi/gdiplus.h"

namespace widgora {

// Creation and sizing go to the base class first and then to the control's own parts; other
// messages are offered to OnChildMessage before the base sees them. Returning -1 from WM_CREATE
// makes the window's creation fail, so a control never runs without its parts.
LRESULT WidgoraControl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT handled = 0;
  switch (msg) {
    case WM_CREATE: {
      const LRESULT r = COleControl::WindowProc(msg, wp, lp);
      if (r == -1) return -1;
      if (!CreateParts()) return -1;
      const SIZE s = ClientSize();
      if (s.cx || s.cy) LayoutParts(s.cx, s.cy);
      return r;
    }
    case WM_SIZE: {
      const LRESULT r = COleControl::WindowProc(msg, wp, lp);
      const int w = LOWORD(lp), h = HIWORD(lp);
      // A size of 0 x 0, as when minimised, leaves the parts where they were.
      if (w || h) LayoutParts(w, h);
      return r;
    }
    default:
      if (OnChildMessage(msg, wp, lp, &handled)) return handled;
      return COleControl::WindowProc(msg, wp, lp);
  }
}

SIZE WidgoraControl::ClientSize() const {
  RECT r{};
  // Without a window the rectangle stays zero, so the size is 0 x 0.
  if (m_hWnd) ::GetClientRect(m_hWnd, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

namespace {
int g_gdiplus_users = 0;
ULONG_PTR g_gdiplus_token = 0;
}  // namespace

// The first live user starts GDI+ and the last one shuts it down, so an object must exist for as
// long as GDI+ is used.
GdiplusUser::GdiplusUser() {
  if (g_gdiplus_users++ == 0) {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&g_gdiplus_token, &input, nullptr);
  }
}
GdiplusUser::~GdiplusUser() {
  if (--g_gdiplus_users == 0 && g_gdiplus_token) {
    Gdiplus::GdiplusShutdown(g_gdiplus_token);
    g_gdiplus_token = 0;
  }
}

// On failure out keeps its old value, as in the other argument readers here.
bool DispLong(DISPPARAMS* p, UINT i, long* out) {
  VARIANT v;
  VariantInit(&v);
  if (FAILED(platform::com::GetDispatchArg(p, i, VT_I4, &v))) return false;
  *out = v.lVal;
  return true;
}
bool DispText(DISPPARAMS* p, UINT i, std::wstring* out) {
  VARIANT v;
  VariantInit(&v);
  if (FAILED(platform::com::GetDispatchArg(p, i, VT_BSTR, &v))) return false;
  // Taking the length from the BSTR keeps embedded null characters; a null BSTR becomes empty
  // text.
  out->assign(v.bstrVal ? v.bstrVal : L"", v.bstrVal ? SysStringLen(v.bstrVal) : 0);
  VariantClear(&v);
  return true;
}
bool PutColor(DISPPARAMS* p, COLORREF* out) {
  const VARIANT* in = platform::com::PutValue(p);
  if (!in) return false;
  VARIANT v;
  VariantInit(&v);
  if (SUCCEEDED(VariantChangeType(&v, in, 0, VT_UI4))) {
    *out = static_cast<COLORREF>(v.ulVal);
    return true;
  }
  // A negative number that won't convert to unsigned is read as signed and its bits are kept:
  // -16777216 becomes 0xFF000000.
  VariantInit(&v);
  if (FAILED(VariantChangeType(&v, in, 0, VT_I4))) return false;
  *out = static_cast<COLORREF>(static_cast<std::uint32_t>(v.lVal));
  return true;
}
bool PutLong(DISPPARAMS* p, long* out) {
  const VARIANT* in = platform::com::PutValue(p);
  if (!in) return false;
  VARIANT v;
  VariantInit(&v);
  if (FAILED(VariantChangeType(&v, in, 0, VT_I4))) return false;
  *out = v.lVal;
  return true;
}
// A null result means the caller wants no value. VariantInit overwrites without freeing, so the
// Ret helpers expect a result that holds nothing.
void RetLong(VARIANT* r, long v) {
  if (!r) return;
  VariantInit(r);
  r->vt = VT_I4;
  r->lVal = v;
}
bool DispColor(DISPPARAMS* p, UINT i, COLORREF* out) {
  VARIANT v;
  VariantInit(&v);
  if (SUCCEEDED(platform::com::GetDispatchArg(p, i, VT_UI4, &v))) {
    *out = static_cast<COLORREF>(v.ulVal);
    return true;
  }
  VariantInit(&v);
  if (FAILED(platform::com::GetDispatchArg(p, i, VT_I4, &v))) return false;
  *out = static_cast<COLORREF>(static_cast<std::uint32_t>(v.lVal));
  return true;
}
void RetColor(VARIANT* r, COLORREF c) {
  if (!r) return;
  VariantInit(r);
  r->vt = VT_UI4;
  r->ulVal = static_cast<ULONG>(c);
}
void RetBool(VARIANT* r, bool v) {
  if (!r) return;
  VariantInit(r);
  r->vt = VT_BOOL;
  r->boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
}
void RetText(VARIANT* r, const std::wstring& s) {
  if (!r) return;
  VariantInit(r);
  r->vt = VT_BSTR;
  // The new string belongs to whoever receives the variant, who must clear it.
  r->bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
}

// Combines Shift as 1, Ctrl as 2 and Alt as 4, so Ctrl with Alt gives 6. GetKeyState is negative
// while a key is down.
short KeyShiftState() {
  return static_cast<short>((GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
                            (GetKeyState(VK_MENU) < 0 ? 4 : 0));
}

}  // namespace widgora
