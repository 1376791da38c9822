// The up-down control ("msctls_updown32"). Its default range runs from 100 (minimum) to 0
// (maximum), so the up arrow proposes a delta of -1. Every step asks the parent first with
// UDN_DELTAPOS (a non-zero answer cancels the move), then sends WM_VSCROLL (WM_HSCROLL with
// UDS_HORZ) with SB_THUMBPOSITION. With UDS_ALIGNRIGHT or UDS_ALIGNLEFT, setting a buddy places
// the control against the buddy's edge and narrows the buddy by the control's width.
#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "platform/comctl/basic_util.h"
#include "platform/comctl/registrar.h"
#include "platform/comctl/views_common.h"

namespace platform::comctl::basic {
namespace {
// Apart from the other controls' file-local names, which a unity batch puts beside these.
namespace updown_control {

constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstDelay = 500;
constexpr UINT kRepeatDelay = 100;
constexpr int kDefaultWidth = 16;

struct UpDown {
  int min = 100;
  int max = 0;
  int pos = 0;
  int base = 10;
  HWND buddy = nullptr;
  int pressed = 0;  // +1 the increasing arrow, -1 the decreasing one, 0 none
  int border = 0;   // the width of the buddy's frame the control continues (0: a plain box)
  int wheel = 0;    // wheel distance not yet turned into steps
};

// The frame width of a buddy the control joins: an edit with a client edge (2) or a border (1);
// 0 for other buddies, which the control only sits beside.
int BuddyBorder(HWND h, HWND buddy) {
  if (!buddy || (GetWindowLongPtrW(h, GWL_STYLE) & UDS_HORZ)) return 0;
  wchar_t cls[16] = {};
  GetClassNameW(buddy, cls, 16);
  if (std::wcscmp(cls, WC_EDITW) != 0) return 0;
  if (GetWindowLongPtrW(buddy, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) return 2;
  return (GetWindowLongPtrW(buddy, GWL_STYLE) & WS_BORDER) ? 1 : 0;
}

bool Horizontal(HWND h) { return (GetWindowLongPtrW(h, GWL_STYLE) & UDS_HORZ) != 0; }

bool InRange(const UpDown* u, int v) {
  return u->min <= u->max ? (v >= u->min && v <= u->max) : (v >= u->max && v <= u->min);
}

std::wstring Format(const UpDown* u, int v, bool thousands) {
  if (u->base == 16) {
    wchar_t buf[32];
    std::swprintf(buf, 32, L"0x%04X", static_cast<unsigned>(v));
    return buf;
  }
  std::wstring digits = std::to_wstring(v < 0 ? -static_cast<long long>(v) : static_cast<long long>(v));
  if (thousands)
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
      digits.insert(static_cast<std::size_t>(i), L",");
  return v < 0 ? L"-" + digits : digits;
}

void SetBuddyInt(HWND h, UpDown* u) {
  if (!u->buddy || !IsWindow(u->buddy) || !(GetWindowLongPtrW(h, GWL_STYLE) & UDS_SETBUDDYINT)) return;
  const std::wstring text = Format(u, u->pos, !(GetWindowLongPtrW(h, GWL_STYLE) & UDS_NOTHOUSANDS));
  SetWindowTextW(u->buddy, text.c_str());
}

// Reads the buddy's number into the position; false when its text is not one in range.
bool GetBuddyInt(HWND h, UpDown* u) {
  if (!u->buddy || !IsWindow(u->buddy) || !(GetWindowLongPtrW(h, GWL_STYLE) & UDS_SETBUDDYINT)) return true;
  std::wstring text = WindowText(u->buddy);
  std::erase(text, L',');
  if (text.empty()) return false;
  wchar_t* end = nullptr;
  const long v = std::wcstol(text.c_str(), &end, u->base == 16 ? 16 : 10);
  if (*end != 0 || !InRange(u, static_cast<int>(v))) return false;
  u->pos = static_cast<int>(v);
  return true;
}

// Moves the position by delta within the range (wrapping with UDS_WRAP); true when it moved.
bool Offset(HWND h, UpDown* u, int delta) {
  const int old = u->pos, target = u->pos + delta;
  if (!InRange(u, target)) {
    const bool up = u->max >= u->min ? delta > 0 : delta < 0;  // towards the maximum
    if (GetWindowLongPtrW(h, GWL_STYLE) & UDS_WRAP)
      u->pos = up ? u->min : u->max;
    else
      u->pos = up ? u->max : u->min;
    return u->pos != old;
  }
  u->pos = target;
  return u->pos != old;
}

// One step of the arrow: +1 the increasing arrow (up, or right with UDS_HORZ).
void Step(HWND h, UpDown* u, int arrow) {
  GetBuddyInt(h, u);
  NMUPDOWN nm;
  nm.iPos = u->pos;
  nm.iDelta = arrow * (u->max < u->min ? -1 : 1);
  HWND parent = NotifyTarget(h);
  const LRESULT veto = parent ? views::Notify(h, UDN_DELTAPOS, &nm.hdr, parent) : 0;
  if (!IsWindow(h)) return;
  if (!veto && Offset(h, u, nm.iDelta)) SetBuddyInt(h, u);
  if (parent)
    SendMessageW(parent, Horizontal(h) ? WM_HSCROLL : WM_VSCROLL,
                 MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(u->pos)), reinterpret_cast<LPARAM>(h));
}

// The wheel over the control or its buddy: one step per notch, up increasing.
void Wheel(HWND h, UpDown* u, int delta) {
  u->wheel += delta;
  while (IsWindow(h) && std::abs(u->wheel) >= WHEEL_DELTA) {
    const int arrow = u->wheel > 0 ? 1 : -1;
    u->wheel -= arrow * WHEEL_DELTA;
    Step(h, u, arrow);
  }
}

LRESULT CALLBACK BuddyKeys(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  HWND ud = reinterpret_cast<HWND>(ref);
  if (msg == WM_KEYDOWN && (wp == VK_UP || wp == VK_DOWN) && IsWindow(ud)) {
    if (auto* u = StateOf<UpDown>(ud)) Step(ud, u, wp == VK_UP ? 1 : -1);
    return 0;
  }
  if (msg == WM_MOUSEWHEEL && IsWindow(ud)) {
    if (auto* u = StateOf<UpDown>(ud)) Wheel(ud, u, GET_WHEEL_DELTA_WPARAM(wp));
    return 0;
  }
  return DefSubclassProc(h, msg, wp, lp);
}

HWND SetBuddy(HWND h, UpDown* u, HWND buddy) {
  HWND old = u->buddy;
  if (old && IsWindow(old)) RemoveWindowSubclass(old, BuddyKeys, reinterpret_cast<UINT_PTR>(h));
  u->buddy = IsWindow(buddy) ? buddy : nullptr;
  if (!u->buddy) return old;
  const LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
  if (style & UDS_ARROWKEYS)
    SetWindowSubclass(u->buddy, BuddyKeys, reinterpret_cast<UINT_PTR>(h), reinterpret_cast<DWORD_PTR>(h));
  u->border = 0;
  if (style & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT)) {
    RECT mine, bud;
    GetWindowRect(h, &mine);
    GetWindowRect(u->buddy, &bud);
    MapWindowPoints(nullptr, GetParent(u->buddy), reinterpret_cast<POINT*>(&bud), 2);
    int width = mine.right - mine.left;
    if (width <= 0) width = kDefaultWidth;
    // Joined to an edit with a frame, the control overlaps that frame and continues it, so the
    // two read as one field with arrows at its end.
    u->border = BuddyBorder(h, u->buddy);
    int x;
    if (style & UDS_ALIGNLEFT) {
      x = bud.left;
      bud.left += width - u->border;
    } else {
      bud.right -= width - u->border;
      x = bud.right - u->border;
    }
    SetWindowPos(u->buddy, nullptr, bud.left, bud.top, bud.right - bud.left, bud.bottom - bud.top,
                 SWP_NOACTIVATE | SWP_NOZORDER);
    SetWindowPos(h, nullptr, x, bud.top, width, bud.bottom - bud.top, SWP_NOACTIVATE | SWP_NOZORDER);
  }
  SetBuddyInt(h, u);
  return old;
}

// Which arrow a client point is on: +1 increasing, -1 decreasing.
int ArrowAt(HWND h, POINT pt) {
  RECT rc;
  GetClientRect(h, &rc);
  if (Horizontal(h)) return pt.x >= rc.right / 2 ? 1 : -1;
  return pt.y < rc.bottom / 2 ? 1 : -1;
}

void DrawArrow(HDC dc, RECT r, bool up_or_right, bool horizontal, bool pressed, bool disabled) {
  DrawEdge(dc, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
  const COLORREF c = GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  for (int i = 0; i < 3; ++i) {
    // Rows (or columns) widen towards the base: the tip is the first row of an up arrow and the
    // last column of a right arrow.
    if (horizontal) {
      const int k = up_or_right ? 2 - i : i;
      FillSolid(dc, RECT{cx - 1 + i, cy - k, cx + i, cy + k + 1}, c);
    } else {
      const int k = up_or_right ? i : 2 - i;
      FillSolid(dc, RECT{cx - k, cy - 1 + i, cx + k + 1, cy + i}, c);
    }
  }
}

void Paint(HWND h, UpDown* u) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT rc;
  GetClientRect(h, &rc);
  const bool horz = Horizontal(h), disabled = !IsWindowEnabled(h);
  if (u->border > 0 && u->buddy && IsWindow(u->buddy)) {
    // The buddy's frame runs on around the arrows (open towards the buddy), on its background.
    const bool left = (GetWindowLongPtrW(h, GWL_STYLE) & UDS_ALIGNLEFT) != 0;
    FillSolid(dc, rc, GetSysColor(IsWindowEnabled(u->buddy) ? COLOR_WINDOW : COLOR_BTNFACE));
    RECT frame = rc;
    if (u->border == 2) {
      DrawEdge(dc, &frame, EDGE_SUNKEN, (left ? BF_LEFT : BF_RIGHT) | BF_TOP | BF_BOTTOM | BF_ADJUST);
    } else {
      FrameRect(dc, &frame, GetSysColorBrush(COLOR_WINDOWTEXT));
      InflateRect(&frame, -1, -1);
    }
    if (left) frame.right = rc.right;
    else frame.left = rc.left;
    rc = frame;
  }
  RECT a = rc, b = rc;
  if (horz) {
    a.right = b.left = rc.right / 2;
    DrawArrow(dc, a, false, true, u->pressed == -1, disabled);
    DrawArrow(dc, b, true, true, u->pressed == 1, disabled);
  } else {
    a.bottom = b.top = rc.bottom / 2;
    DrawArrow(dc, a, true, false, u->pressed == 1, disabled);
    DrawArrow(dc, b, false, false, u->pressed == -1, disabled);
  }
  EndPaint(h, &ps);
}

void EndPress(HWND h, UpDown* u) {
  if (!u->pressed) return;
  u->pressed = 0;
  KillTimer(h, kRepeatTimer);
  InvalidateRect(h, nullptr, FALSE);
  if (GetCapture() == h) ReleaseCapture();
  if (HWND parent = NotifyTarget(h))
    SendMessageW(parent, Horizontal(h) ? WM_HSCROLL : WM_VSCROLL,
                 MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(u->pos)), reinterpret_cast<LPARAM>(h));
}

LRESULT CALLBACK UpDownProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* u = StateFor<UpDown>(h, msg);
  if (!u) return DefWindowProcW(h, msg, wp, lp);
  switch (msg) {
    case WM_CREATE:
      if (GetWindowLongPtrW(h, GWL_STYLE) & UDS_AUTOBUDDY) SetBuddy(h, u, GetWindow(h, GW_HWNDPREV));
      return 0;
    case WM_DESTROY:
      KillTimer(h, kRepeatTimer);
      if (u->buddy && IsWindow(u->buddy))
        RemoveWindowSubclass(u->buddy, BuddyKeys, reinterpret_cast<UINT_PTR>(h));
      return 0;
    case WM_NCDESTROY:
      SetState(h, nullptr);
      delete u;
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(h, u);
      return 0;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      u->pressed = ArrowAt(h, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      SetCapture(h);
      InvalidateRect(h, nullptr, FALSE);
      Step(h, u, u->pressed);
      if (IsWindow(h) && u->pressed) SetTimer(h, kRepeatTimer, kFirstDelay, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (wp == kRepeatTimer && u->pressed) {
        SetTimer(h, kRepeatTimer, kRepeatDelay, nullptr);
        Step(h, u, u->pressed);
      }
      return 0;
    case WM_LBUTTONUP:
      EndPress(h, u);
      return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lp) != h && u->pressed) {
        u->pressed = 0;
        KillTimer(h, kRepeatTimer);
        InvalidateRect(h, nullptr, FALSE);
      }
      return 0;
    case WM_KEYDOWN:
      if ((GetWindowLongPtrW(h, GWL_STYLE) & UDS_ARROWKEYS) && (wp == VK_UP || wp == VK_DOWN))
        Step(h, u, wp == VK_UP ? 1 : -1);
      return 0;
    case WM_MOUSEWHEEL:
      Wheel(h, u, GET_WHEEL_DELTA_WPARAM(wp));
      return 0;
    case UDM_SETRANGE:
      u->max = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lp)));
      u->min = static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lp)));
      return 0;
    case UDM_GETRANGE:
      return MAKELONG(static_cast<WORD>(u->max), static_cast<WORD>(u->min));
    case UDM_SETRANGE32:
      u->min = static_cast<int>(wp);
      u->max = static_cast<int>(lp);
      return 0;
    case UDM_GETRANGE32:
      if (auto* lo = reinterpret_cast<int*>(wp)) *lo = u->min;
      if (auto* hi = reinterpret_cast<int*>(lp)) *hi = u->max;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      GetBuddyInt(h, u);
      const int old = u->pos;
      int v = msg == UDM_SETPOS ? static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lp)))
                                : static_cast<int>(lp);
      const int lo = std::min(u->min, u->max), hi = std::max(u->min, u->max);
      u->pos = std::max(lo, std::min(v, hi));
      SetBuddyInt(h, u);
      return old;
    }
    case UDM_GETPOS: {
      const bool ok = GetBuddyInt(h, u);
      return MAKELONG(static_cast<WORD>(u->pos), ok ? 0 : 1);
    }
    case UDM_GETPOS32: {
      const bool ok = GetBuddyInt(h, u);
      if (auto* err = reinterpret_cast<BOOL*>(lp)) *err = ok ? FALSE : TRUE;
      return u->pos;
    }
    case UDM_SETBUDDY:
      return reinterpret_cast<LRESULT>(SetBuddy(h, u, reinterpret_cast<HWND>(wp)));
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(u->buddy);
    case UDM_SETBASE: {
      if (wp != 10 && wp != 16) return 0;
      const int old = u->base;
      u->base = static_cast<int>(wp);
      SetBuddyInt(h, u);
      return old;
    }
    case UDM_GETBASE:
      return u->base;
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

const ClassRegistrar registrar(ICC_UPDOWN_CLASS, UPDOWN_CLASSW, UpDownProc,
                               CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);

}  // namespace updown_control
}  // namespace
}  // namespace platform::comctl::basic
