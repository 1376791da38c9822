// The progress bar ("msctls_progress32"): a range (0..100 by default), a position and a step;
// PBM_SETPOS, PBM_DELTAPOS and PBM_STEPIT return the previous position, PBM_SETSTEP the
// previous step, PBM_SETRANGE the previous range.
#include <algorithm>

#include "platform/comctl/basic_util.h"
#include "platform/comctl/registrar.h"

namespace platform::comctl::basic {
namespace {
// Apart from the other controls' file-local names, which a unity batch puts beside these.
namespace progress_control {

struct Progress {
  int low = 0;
  int high = 100;
  int pos = 0;
  int step = 10;
  COLORREF bar = CLR_DEFAULT;
  COLORREF bk = CLR_DEFAULT;
};

int Clamp(const Progress* p, int v) { return std::max(p->low, std::min(v, p->high)); }

LRESULT SetRange(HWND h, Progress* p, int low, int high) {
  const LRESULT old = MAKELONG(static_cast<WORD>(p->low), static_cast<WORD>(p->high));
  p->low = low;
  p->high = high;
  p->pos = Clamp(p, p->pos);
  InvalidateRect(h, nullptr, TRUE);
  return old;
}

LRESULT Move(HWND h, Progress* p, int pos) {
  const int old = p->pos;
  p->pos = Clamp(p, pos);
  if (p->pos != old) InvalidateRect(h, nullptr, FALSE);
  return old;
}

// A sunken one-pixel frame (shadow above and left, highlight below and right) around the
// track: the empty part in the background colour (3D light by default, so it shows on a dialog's
// face), the done part in the bar colour from the low end.
void Paint(HWND h, Progress* p) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT rc;
  GetClientRect(h, &rc);
  RECT track = rc;
  DrawEdge(dc, &track, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  FillSolid(dc, track, p->bk == CLR_DEFAULT ? GetSysColor(COLOR_3DLIGHT) : p->bk);
  const int span = p->high - p->low;
  if (span > 0 && track.right > track.left && track.bottom > track.top) {
    const bool vertical = (GetWindowLongPtrW(h, GWL_STYLE) & PBS_VERTICAL) != 0;
    const long long done = p->pos - p->low;
    RECT bar = track;
    if (vertical)
      bar.top = track.bottom - static_cast<LONG>(done * (track.bottom - track.top) / span);
    else
      bar.right = track.left + static_cast<LONG>(done * (track.right - track.left) / span);
    FillSolid(dc, bar, p->bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : p->bar);
  }
  EndPaint(h, &ps);
}

LRESULT CALLBACK ProgressProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* p = StateFor<Progress>(h, msg);
  if (!p) return DefWindowProcW(h, msg, wp, lp);
  switch (msg) {
    case WM_NCDESTROY:
      SetState(h, nullptr);
      delete p;
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(h, p);
      return 0;
    case PBM_SETRANGE:
      return SetRange(h, p, LOWORD(static_cast<std::uintptr_t>(lp)), HIWORD(static_cast<std::uintptr_t>(lp)));
    case PBM_SETRANGE32:
      return SetRange(h, p, static_cast<int>(wp), static_cast<int>(lp));
    case PBM_GETRANGE: {
      if (auto* r = reinterpret_cast<PBRANGE*>(lp)) *r = {p->low, p->high};
      return wp ? p->low : p->high;
    }
    case PBM_SETPOS:
      return Move(h, p, static_cast<int>(wp));
    case PBM_DELTAPOS:
      return Move(h, p, p->pos + static_cast<int>(wp));
    case PBM_GETPOS:
      return p->pos;
    case PBM_SETSTEP: {
      const int old = p->step;
      p->step = static_cast<int>(wp);
      return old;
    }
    case PBM_GETSTEP:
      return p->step;
    case PBM_STEPIT: {
      // Past either end the position starts over from the other one.
      const int old = p->pos;
      int v = p->pos + p->step;
      const int span = p->high - p->low;
      if (span > 0) {
        if (v > p->high) v = (v - p->low) % span + p->low;
        if (v < p->low) v = (v - p->low) % span + p->high;
      } else {
        v = p->low;
      }
      p->pos = v;
      if (v != old) InvalidateRect(h, nullptr, FALSE);
      return old;
    }
    case PBM_SETBARCOLOR: {
      const COLORREF old = p->bar;
      p->bar = static_cast<COLORREF>(lp);
      InvalidateRect(h, nullptr, FALSE);
      return old;
    }
    case PBM_GETBARCOLOR:
      return p->bar;
    case PBM_SETBKCOLOR: {
      const COLORREF old = p->bk;
      p->bk = static_cast<COLORREF>(lp);
      InvalidateRect(h, nullptr, FALSE);
      return old;
    }
    case PBM_GETBKCOLOR:
      return p->bk;
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

const ClassRegistrar registrar(ICC_PROGRESS_CLASS, PROGRESS_CLASSW, ProgressProc, CS_HREDRAW | CS_VREDRAW);

}  // namespace progress_control
}  // namespace
}  // namespace platform::comctl::basic
