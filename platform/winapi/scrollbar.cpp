// Scroll bars that work with the mouse: the layout of a bar's parts (shared by hit-testing here
// and drawing in the drawing layer), and following a press on an arrow, a page area or the thumb
// until the button comes up, with the WM_VSCROLL / WM_HSCROLL requests a person's press makes.
#include <algorithm>
#include <memory>

#include "platform/winapi/internal/state.h"

using namespace platform::winapi::internal;

namespace {

// The first repeat of a held arrow or page comes after this delay, the next ones at the rate.
constexpr UINT kRepeatDelayMs = 400;
constexpr UINT kRepeatRateMs = 50;
constexpr UINT_PTR kRepeatTimer = 0xFFFA;
constexpr int kMinThumb = 8;

thread_local std::function<bool(const MSG&)>* t_tracker = nullptr;

// The press being followed on this thread.
struct Press {
  HWND h = nullptr;
  int bar = SB_VERT;
  int part = -1;
  int grab = 0;        // thumb: the pointer's distance from the thumb's start
  int track_pos = 0;   // thumb: the position the drag has reached
  bool over = true;    // arrows and pages: the pointer is still on the pressed part
};
thread_local Press* t_press = nullptr;

int Along(const RECT& r, bool vertical, bool start) {
  return vertical ? (start ? r.top : r.bottom) : (start ? r.left : r.right);
}

platform::winapi::ScrollBarParts PartsOrEmpty(HWND h, int bar) {
  platform::winapi::ScrollBarParts p;
  platform::winapi::ScrollBarPartsOf(h, bar, &p);
  return p;
}

// The point in the coordinates the bar's parts are laid out in.
POINT ToBar(HWND h, int bar, POINT screen) {
  if (bar == SB_CTL) {
    ScreenToClient(h, &screen);
    return screen;
  }
  RECT wr;
  GetWindowRect(h, &wr);
  return POINT{screen.x - wr.left, screen.y - wr.top};
}

void Notify(HWND h, int bar, WORD code, int pos) {
  bool vertical = bar == SB_VERT;
  HWND target = h;
  LPARAM lp = 0;
  if (bar == SB_CTL) {
    vertical = (GetWindowLongPtrW(h, GWL_STYLE) & SBS_VERT) != 0;
    target = GetParent(h);
    lp = reinterpret_cast<LPARAM>(h);
  }
  if (!target) return;
  SendMessageW(target, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)), lp);
}

void SetPressed(HWND h, int bar, int part) {
  auto w = Find(h);
  if (!w) return;
  {
    std::lock_guard lock(S().mu);
    w->scroll[bar].pressed = part;
  }
  platform::winapi::BumpVisualSerial();
  if (bar == SB_CTL) InvalidateRect(h, nullptr, FALSE);
}

void RepeatTick(HWND h, UINT, UINT_PTR, DWORD) {
  Press* p = t_press;
  if (!p || p->h != h || !IsWindow(h)) {
    KillTimer(h, kRepeatTimer);
    return;
  }
  SetTimer(h, kRepeatTimer, kRepeatRateMs, &RepeatTick);
  if (!p->over) return;
  // A page press stops once the thumb has reached the pointer.
  POINT cursor;
  GetCursorPos(&cursor);
  if (p->part == SB_PAGEUP || p->part == SB_PAGEDOWN) {
    const int now = platform::winapi::ScrollBarHit(PartsOrEmpty(h, p->bar), ToBar(h, p->bar, cursor));
    if (now != p->part) return;
  }
  Notify(h, p->bar, static_cast<WORD>(p->part), 0);
}

// Ends the press: the thumb's last position, then SB_ENDSCROLL; the capture and timer go.
void Finish(Press& p) {
  if (p.part == SB_THUMBTRACK) Notify(p.h, p.bar, SB_THUMBPOSITION, p.track_pos);
  if (IsWindow(p.h)) KillTimer(p.h, kRepeatTimer);
  SetPressed(p.h, p.bar, -1);
  Notify(p.h, p.bar, SB_ENDSCROLL, 0);
  if (GetCapture() == p.h) ReleaseCapture();
}

bool Follow(Press& p, const MSG& m) {
  if (!IsWindow(p.h)) return false;
  if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
    Finish(p);
    return false;
  }
  const bool up = m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP;
  const bool move = m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE;
  if (move || up) {
    const auto parts = PartsOrEmpty(p.h, p.bar);
    const POINT at = ToBar(p.h, p.bar, m.pt);
    if (p.part == SB_THUMBTRACK) {
      SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL};
      GetScrollInfo(p.h, p.bar, &si);
      const int track_start = Along(parts.arrow1, parts.vertical, false);
      const int track_len = Along(parts.arrow2, parts.vertical, true) - track_start;
      const int thumb_len = Along(parts.thumb, parts.vertical, false) - Along(parts.thumb, parts.vertical, true);
      const int room = track_len - thumb_len;
      const int span = si.nMax - si.nMin + 1 - std::max<int>(static_cast<int>(si.nPage), 1);
      if (room > 0 && span > 0) {
        const int offset = std::clamp((parts.vertical ? at.y : at.x) - p.grab - track_start, 0, room);
        const int pos = si.nMin + static_cast<int>((static_cast<long long>(offset) * span + room / 2) / room);
        if (pos != p.track_pos) {
          p.track_pos = pos;
          if (auto w = Find(p.h)) {
            std::lock_guard lock(S().mu);
            w->scroll[p.bar].info.nTrackPos = pos;
          }
          Notify(p.h, p.bar, SB_THUMBTRACK, pos);
        }
      }
    } else {
      p.over = platform::winapi::ScrollBarHit(parts, at) == p.part ||
               ((p.part == SB_PAGEUP || p.part == SB_PAGEDOWN) && PtInRect(&parts.bar, at));
    }
  }
  if (up) {
    Finish(p);
    return false;
  }
  return true;
}

}  // namespace

namespace platform::winapi {

ScrollBarParts LayoutScrollBar(const RECT& bar, bool vertical, const SCROLLINFO& si, bool enabled) {
  ScrollBarParts p;
  p.bar = bar;
  p.vertical = vertical;
  const int len = vertical ? bar.bottom - bar.top : bar.right - bar.left;
  const int arrow = std::min(GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL), len / 2);
  if (vertical) {
    p.arrow1 = {bar.left, bar.top, bar.right, bar.top + arrow};
    p.arrow2 = {bar.left, bar.bottom - arrow, bar.right, bar.bottom};
  } else {
    p.arrow1 = {bar.left, bar.top, bar.left + arrow, bar.bottom};
    p.arrow2 = {bar.right - arrow, bar.top, bar.right, bar.bottom};
  }
  const long long range = static_cast<long long>(si.nMax) - si.nMin + 1;
  const long long span = range - std::max<long long>(si.nPage, 1);
  p.enabled = enabled && span > 0;
  const int track = len - 2 * arrow;
  if (!p.enabled || track <= 0) return p;
  int thumb = si.nPage ? static_cast<int>(track * static_cast<long long>(si.nPage) / range)
                       : GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
  thumb = std::max(thumb, kMinThumb);
  if (thumb > track) return p;
  const long long pos = std::clamp<long long>(si.nPos - si.nMin, 0, span);
  const int start = arrow + static_cast<int>((track - thumb) * pos / span);
  if (vertical)
    p.thumb = {bar.left, bar.top + start, bar.right, bar.top + start + thumb};
  else
    p.thumb = {bar.left + start, bar.top, bar.left + start + thumb, bar.bottom};
  return p;
}

bool ScrollBarPartsOf(HWND h, int bar, ScrollBarParts* out) {
  auto w = Find(h);
  if (!w || !out || (bar != SB_HORZ && bar != SB_VERT && bar != SB_CTL)) return false;
  RECT r;
  bool vertical = bar == SB_VERT;
  SCROLLINFO si;
  UINT disabled;
  {
    std::lock_guard lock(S().mu);
    si = w->scroll[bar].info;
    disabled = w->scroll[bar].disabled;
    if (bar == SB_CTL) {
      vertical = (w->style & SBS_VERT) != 0;
      r = {0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    } else {
      if (!(w->style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL))) return false;
      const RECT& c = w->client;
      if (vertical)
        r = {c.right, c.top, c.right + GetSystemMetrics(SM_CXVSCROLL), c.bottom};
      else
        r = {c.left, c.bottom, c.right, c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
    }
  }
  const bool enabled = IsWindowEnabled(h) && (disabled & 3) != 3;
  *out = LayoutScrollBar(r, vertical, si, enabled);
  return true;
}

int ScrollBarHit(const ScrollBarParts& p, POINT pt) {
  if (!PtInRect(&p.bar, pt) || !p.enabled) return -1;
  if (PtInRect(&p.arrow1, pt)) return SB_LINEUP;
  if (PtInRect(&p.arrow2, pt)) return SB_LINEDOWN;
  if (IsRectEmpty(&p.thumb)) return -1;
  if (PtInRect(&p.thumb, pt)) return SB_THUMBTRACK;
  const int v = p.vertical ? pt.y : pt.x;
  return v < Along(p.thumb, p.vertical, true) ? SB_PAGEUP : SB_PAGEDOWN;
}

void TrackScrollBar(HWND h, int bar, POINT screen) {
  ScrollBarParts parts;
  if (!ScrollBarPartsOf(h, bar, &parts)) return;
  const POINT at = ToBar(h, bar, screen);
  const int part = ScrollBarHit(parts, at);
  if (part < 0) return;
  auto press = std::make_shared<Press>();
  press->h = h;
  press->bar = bar;
  press->part = part;
  if (part == SB_THUMBTRACK) {
    press->grab = (parts.vertical ? at.y : at.x) - Along(parts.thumb, parts.vertical, true);
    press->track_pos = GetScrollPos(h, bar);
    if (auto w = Find(h)) {
      std::lock_guard lock(S().mu);
      w->scroll[bar].info.nTrackPos = press->track_pos;
    }
  }
  SetCapture(h);
  SetPressed(h, bar, part);
  SetMouseTracker([press](const MSG& m) {
    t_press = press.get();
    const bool go_on = Follow(*press, m);
    t_press = go_on ? press.get() : nullptr;
    return go_on;
  });
  t_press = press.get();
  if (part != SB_THUMBTRACK) {
    Notify(h, bar, static_cast<WORD>(part), 0);
    if (IsWindow(h)) SetTimer(h, kRepeatTimer, kRepeatDelayMs, &RepeatTick);
  }
}

int PressedScrollBarPart(HWND h, int bar) {
  auto w = Find(h);
  if (!w || bar < 0 || bar > SB_CTL) return -1;
  std::lock_guard lock(S().mu);
  return w->scroll[bar].pressed;
}

void SetMouseTracker(std::function<bool(const MSG&)> fn) {
  delete t_tracker;
  t_tracker = fn ? new std::function<bool(const MSG&)>(std::move(fn)) : nullptr;
}

bool MouseTrackerActive() { return t_tracker != nullptr; }

}  // namespace platform::winapi

BOOL EnableScrollBar(HWND h, int bar, UINT arrows) {
  using namespace platform::winapi::internal;

  auto w = Find(h);
  if (!w || bar < 0 || bar > SB_BOTH) return FALSE;
  {
    std::lock_guard lock(S().mu);
    if (bar == SB_BOTH) {
      w->scroll[SB_HORZ].disabled = arrows;
      w->scroll[SB_VERT].disabled = arrows;
    } else {
      w->scroll[bar].disabled = arrows;
    }
  }
  if (bar == SB_CTL) InvalidateRect(h, nullptr, FALSE);
  return TRUE;
}


namespace platform::winapi::internal {
// Hands a retrieved message to the thread's tracker; true when the tracker took it.
bool OfferToTracker(const MSG& m) {
  if (!t_tracker) return false;
  const bool mouse = (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
                     (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCRBUTTONDBLCLK);
  const bool escape = m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE;
  if (!mouse && !escape) return false;
  // The tracker may be replaced while it runs; keep this one alive until it returns.
  std::unique_ptr<std::function<bool(const MSG&)>> running(t_tracker);
  t_tracker = nullptr;
  const bool go_on = (*running)(m);
  if (go_on && !t_tracker) t_tracker = running.release();
  return true;
}
}  // namespace platform::winapi::internal
