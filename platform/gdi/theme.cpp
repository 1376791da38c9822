// The theme stand-in that answers for "UxTheme.dll": visual styles are off by default, so the
// callers' classic drawing runs; a test may switch on a flat renderer of our own.
#include <algorithm>
#include <atomic>
#include <cwctype>
#include <mutex>
#include <set>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/winapi/module.h"

namespace {

std::atomic<bool> g_on{false};

struct Theme {
  std::wstring cls;  // the first class of the list, upper case
};

std::mutex& Mu() {
  static auto* m = new std::mutex;
  return *m;
}
std::set<Theme*>& Open() {
  static auto* s = new std::set<Theme*>;
  return *s;
}
Theme* Find(HTHEME h) {
  std::lock_guard lock(Mu());
  auto* t = static_cast<Theme*>(h);
  return Open().count(t) ? t : nullptr;
}

const bool g_registered = [] {
  using platform::winapi::AddBuiltInProc;
  AddBuiltInProc(L"UxTheme.dll", "IsThemeActive", reinterpret_cast<FARPROC>(&IsThemeActive));
  AddBuiltInProc(L"UxTheme.dll", "IsAppThemed", reinterpret_cast<FARPROC>(&IsAppThemed));
  AddBuiltInProc(L"UxTheme.dll", "OpenThemeData", reinterpret_cast<FARPROC>(&OpenThemeData));
  AddBuiltInProc(L"UxTheme.dll", "CloseThemeData", reinterpret_cast<FARPROC>(&CloseThemeData));
  AddBuiltInProc(L"UxTheme.dll", "DrawThemeBackground", reinterpret_cast<FARPROC>(&DrawThemeBackground));
  AddBuiltInProc(L"UxTheme.dll", "IsThemeBackgroundPartiallyTransparent",
                 reinterpret_cast<FARPROC>(&IsThemeBackgroundPartiallyTransparent));
  return true;
}();

}  // namespace

BOOL IsThemeActive() { return g_on ? TRUE : FALSE; }
BOOL IsAppThemed() { return g_on ? TRUE : FALSE; }

HTHEME OpenThemeData(HWND, LPCWSTR classes) {
  if (!g_on || !classes || !*classes) return nullptr;
  std::wstring first(classes);
  first = first.substr(0, first.find(L';'));
  for (auto& c : first) c = static_cast<wchar_t>(std::towupper(c));
  auto* t = new Theme{first};
  std::lock_guard lock(Mu());
  Open().insert(t);
  return t;
}

HRESULT CloseThemeData(HTHEME h) {
  if (!h) return S_OK;
  std::lock_guard lock(Mu());
  auto* t = static_cast<Theme*>(h);
  if (!Open().erase(t)) return E_INVALIDARG;
  delete t;
  return S_OK;
}

HRESULT DrawThemeBackground(HTHEME h, HDC dc, int part, int state, const RECT* r, const RECT*) {
  Theme* t = Find(h);
  if (!t || !dc || !r) return E_INVALIDARG;
  // The flat look: one border line around a face that lightens when hot and darkens when pressed.
  COLORREF face = 0xF0F0F0, border = 0xADADAD;
  switch (state) {
    case 2: face = RGB(229, 241, 251), border = RGB(0, 120, 215); break;  // hot
    case 3: face = RGB(204, 228, 247), border = RGB(0, 84, 153); break;   // pressed
    case 4: face = 0xF4F4F4, border = 0xBFBFBF; break;                    // disabled
    case 5: border = RGB(0, 120, 215); break;                             // default button
    default: break;
  }
  HBRUSH f = CreateSolidBrush(face), b = CreateSolidBrush(border);
  FillRect(dc, r, f);
  FrameRect(dc, r, b);
  if (t->cls == L"COMBOBOX" && part == 1) {
    // The drop arrow: a small chevron in the middle.
    HBRUSH a = CreateSolidBrush(state == 4 ? 0xBFBFBF : 0x606060);
    const int cx = (r->left + r->right) / 2, cy = (r->top + r->bottom) / 2;
    for (int k = 0; k < 4; ++k) {
      RECT px{cx - 3 + k, cy - 1 + k, cx - 1 + k, cy + k};
      RECT qx{cx + 1 - k, cy - 1 + k, cx + 3 - k, cy + k};
      FillRect(dc, &px, a);
      FillRect(dc, &qx, a);
    }
    DeleteObject(a);
  }
  DeleteObject(f);
  DeleteObject(b);
  return S_OK;
}

BOOL IsThemeBackgroundPartiallyTransparent(HTHEME, int, int) { return FALSE; }

namespace gdi {
void SetThemesOn(bool on) {
  if (g_on.exchange(on) == on) return;
  for (HWND top : platform::winapi::TopLevelWindows()) SendMessageW(top, WM_THEMECHANGED, 0, 0);
}
}  // namespace gdi
