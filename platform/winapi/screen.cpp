// The virtual screen: monitors and work areas, the taskbar window, DPI from
// QVD_SCREEN_LOG_PIXELS, the system metric table and dialog base units.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/winapi/internal/state.h"

using namespace platform::winapi::internal;

namespace {

std::mutex g_desktop_mu;
platform::winapi::DesktopConfig& Desktop() {
  static auto* d = new platform::winapi::DesktopConfig;
  return *d;
}

int Scale(int v) { return MulDiv(v, platform::winapi::LogPixels(), 96); }

HWND g_tray = nullptr;

LRESULT TrayProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, msg, wp, lp); }

HMONITOR MonitorHandle(std::size_t index) { return reinterpret_cast<HMONITOR>(0x1000 + index); }

long long DistanceSq(const RECT& r, POINT p) {
  long long dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
  long long dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
  return dx * dx + dy * dy;
}

}  // namespace

namespace platform::winapi::internal {

// The taskbar is a window of the tree owned by no thread, so any thread can find and query it.
void ShellWindowsEnsure() {
  State& s = S();
  std::lock_guard lock(s.mu);
  if (g_tray && Find(g_tray)) return;
  auto cls = std::make_shared<WndClass>();
  cls->name = L"Shell_TrayWnd";
  cls->wc.lpfnWndProc = TrayProc;
  cls->system = true;
  cls->atom = s.next_atom++;
  s.classes[L"shell_traywnd"] = cls;
  auto w = std::make_shared<Window>();
  w->hwnd = reinterpret_cast<HWND>(s.next_handle);
  s.next_handle += 4;
  w->cls = cls;
  w->proc = TrayProc;
  w->style = WS_POPUP | WS_VISIBLE;
  w->exstyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  {
    std::lock_guard dl(g_desktop_mu);
    w->rect = Desktop().taskbar;
  }
  w->client = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  w->created = true;
  s.windows[reinterpret_cast<std::uintptr_t>(w->hwnd)] = w;
  s.toplevels.push_back(w->hwnd);
  g_tray = w->hwnd;
}

}  // namespace platform::winapi::internal

namespace platform::winapi {

int LogPixels() {
  static const int dpi = [] {
    const char* v = std::getenv("QVD_SCREEN_LOG_PIXELS");
    if (!v || !*v) return 96;
    std::string text(v);
    if (text.size() > 4 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return 96;
    int n = std::stoi(text);
    return (n >= 48 && n <= 480) ? n : 96;
  }();
  return dpi;
}

DesktopConfig DefaultDesktop() { return DesktopConfig{}; }

void ConfigureDesktop(const DesktopConfig& config) {
  if (config.monitors.empty()) return;
  {
    std::lock_guard lock(g_desktop_mu);
    Desktop() = config;
  }
  ShellWindowsEnsure();
  State& s = S();
  std::lock_guard lock(s.mu);
  if (auto w = Find(g_tray)) {
    w->rect = config.taskbar;
    w->client = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  }
  s.cursor = config.cursor;
}

}  // namespace platform::winapi

int GetSystemMetrics(int index) {
  RECT primary, work, virt;
  std::size_t count;
  {
    std::lock_guard lock(g_desktop_mu);
    const auto& d = Desktop();
    primary = d.monitors.front().rect;
    work = d.monitors.front().work;
    virt = primary;
    for (auto& m : d.monitors) UnionRect(&virt, &virt, &m.rect);
    count = d.monitors.size();
  }
  switch (index) {
    case SM_CXSCREEN: return primary.right - primary.left;
    case SM_CYSCREEN: return primary.bottom - primary.top;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return Scale(17);
    case SM_CYCAPTION: return Scale(23);
    case SM_CXBORDER:
    case SM_CYBORDER: return Scale(1);
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return Scale(3);
    case SM_CXFRAME:
    case SM_CYFRAME: return Scale(4);
    case SM_CXEDGE:
    case SM_CYEDGE: return Scale(2);
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return Scale(32);
    case SM_CXSMICON:
    case SM_CYSMICON: return Scale(16);
    case SM_CYMENU: return Scale(20);
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return Scale(15);
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return Scale(4);
    case SM_CXFULLSCREEN: return work.right - work.left;
    case SM_CYFULLSCREEN: return work.bottom - work.top - Scale(23);
    case SM_XVIRTUALSCREEN: return virt.left;
    case SM_YVIRTUALSCREEN: return virt.top;
    case SM_CXVIRTUALSCREEN: return virt.right - virt.left;
    case SM_CYVIRTUALSCREEN: return virt.bottom - virt.top;
    case SM_CMONITORS: return static_cast<int>(count);
    default: return 0;
  }
}

namespace {

// The non-client fonts: 9 pt in the one dialog face, whatever the DPI.
LOGFONTW NonClientFont(LONG weight) {
  LOGFONTW lf;
  lf.lfHeight = -MulDiv(9, platform::winapi::LogPixels(), 72);
  lf.lfWeight = weight;
  const wchar_t face[] = L"MS Shell Dlg";
  std::copy(std::begin(face), std::end(face), lf.lfFaceName);
  return lf;
}

BOOL GetNonClientMetrics(NONCLIENTMETRICSW* m) {
  // Callers built before iPaddedBorderWidth pass the shorter size; anything else is refused
  // without touching the block.
  const UINT full = sizeof(NONCLIENTMETRICSW);
  const UINT older = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
  if (m->cbSize != full && m->cbSize != older) return FALSE;
  NONCLIENTMETRICSW n;
  n.cbSize = m->cbSize;
  n.iBorderWidth = Scale(1);
  n.iScrollWidth = Scale(17);
  n.iScrollHeight = Scale(17);
  // The caption and menu bar metrics include a one-pixel border below the buttons and items.
  n.iCaptionWidth = Scale(23) - Scale(1);
  n.iCaptionHeight = Scale(23) - Scale(1);
  n.iSmCaptionWidth = n.iCaptionWidth;
  n.iSmCaptionHeight = n.iCaptionHeight;
  n.iMenuWidth = Scale(20) - Scale(1);
  n.iMenuHeight = Scale(20) - Scale(1);
  n.lfCaptionFont = NonClientFont(400);
  n.lfSmCaptionFont = NonClientFont(400);
  n.lfMenuFont = NonClientFont(400);
  n.lfStatusFont = NonClientFont(400);
  n.lfMessageFont = NonClientFont(400);
  n.iPaddedBorderWidth = 0;
  std::memcpy(static_cast<void*>(m), &n, m->cbSize);
  return TRUE;
}

}  // namespace

BOOL SystemParametersInfoW(UINT action, UINT, LPVOID pv, UINT) {
  if (!pv) return FALSE;
  if (action == SPI_GETWORKAREA) {
    std::lock_guard lock(g_desktop_mu);
    *static_cast<RECT*>(pv) = Desktop().monitors.front().work;
    return TRUE;
  }
  if (action == SPI_GETNONCLIENTMETRICS) return GetNonClientMetrics(static_cast<NONCLIENTMETRICSW*>(pv));
  return FALSE;
}

HMONITOR MonitorFromPoint(POINT pt, DWORD flags) {
  std::lock_guard lock(g_desktop_mu);
  const auto& ms = Desktop().monitors;
  std::size_t best = 0;
  long long best_d = -1;
  for (std::size_t i = 0; i < ms.size(); ++i) {
    long long d = DistanceSq(ms[i].rect, pt);
    if (d == 0) return MonitorHandle(i);
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = i;
    }
  }
  if (flags == MONITOR_DEFAULTTONULL) return nullptr;
  return MonitorHandle(flags == MONITOR_DEFAULTTOPRIMARY ? 0 : best);
}

HMONITOR MonitorFromRect(LPCRECT r, DWORD flags) {
  if (!r) return nullptr;
  {
    std::lock_guard lock(g_desktop_mu);
    const auto& ms = Desktop().monitors;
    long long best_area = 0;
    std::size_t best = 0;
    for (std::size_t i = 0; i < ms.size(); ++i) {
      RECT in;
      if (IntersectRect(&in, &ms[i].rect, r)) {
        long long a = static_cast<long long>(in.right - in.left) * (in.bottom - in.top);
        if (a > best_area) {
          best_area = a;
          best = i;
        }
      }
    }
    if (best_area > 0) return MonitorHandle(best);
  }
  return MonitorFromPoint(POINT{(r->left + r->right) / 2, (r->top + r->bottom) / 2}, flags);
}

HMONITOR MonitorFromWindow(HWND h, DWORD flags) {
  RECT r;
  if (!GetWindowRect(h, &r)) return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorHandle(0);
  return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfoW(HMONITOR m, MONITORINFO* info) {
  if (!info) return FALSE;
  std::lock_guard lock(g_desktop_mu);
  const auto& ms = Desktop().monitors;
  auto index = reinterpret_cast<std::uintptr_t>(m) - 0x1000;
  if (reinterpret_cast<std::uintptr_t>(m) < 0x1000 || index >= ms.size()) return FALSE;
  info->rcMonitor = ms[index].rect;
  info->rcWork = ms[index].work;
  info->dwFlags = index == 0 ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

LONG GetDialogBaseUnits() {
  return MAKELONG(static_cast<WORD>(Scale(6)), static_cast<WORD>(Scale(13)));
}

BOOL MapDialogRect(HWND, LPRECT r) {
  if (!r) return FALSE;
  // Fixed base units (not the dialog font's), truncated as the layouts expect.
  const LONG units = GetDialogBaseUnits();
  const int bx = LOWORD(static_cast<DWORD>(units)), by = HIWORD(static_cast<DWORD>(units));
  r->left = r->left * bx / 4;
  r->right = r->right * bx / 4;
  r->top = r->top * by / 8;
  r->bottom = r->bottom * by / 8;
  return TRUE;
}
