// The trackbar ("msctls_trackbar32"): a range, a position, ticks and a thumb on a channel.
// Setting the position by message is silent; the user's keys, clicks and drags raise
// WM_HSCROLL (WM_VSCROLL with TBS_VERT) with the TB_ codes, then TB_ENDTRACK.
#include <algorithm>
#include <vector>

#include "platform/comctl/registrar.h"
#include "platform/comctl/views_common.h"

namespace platform::comctl::views {
namespace {
// Apart from the other controls' file-local names, which a unity batch puts beside these.
namespace trackbar_control {

constexpr int kThumbLength = 20;  // across the channel
constexpr int kTicLength = 3;

// One per window, fetched at the top of Proc. No geometry is stored here: Channel, PixelOf and
// Thumb work it out from the client size, the style and these fields, so a change needs no more
// than a repaint. The position stays within min and max because the range and position messages
// end in Clamp and user input goes through UserMove.
struct Trackbar {
  int min = 0, max = 100, pos = 0;
  int line = 1, page = 20;
  int freq = 1;
  int thumb_length = kThumbLength;
  int sel_start = 0, sel_end = 0;
  std::vector<int> tics;  // set by TBM_SETTIC, sorted
  // A press on the thumb sets this one, a press elsewhere sets paging. WM_CAPTURECHANGED reads
  // them to choose which closing codes the owner gets.
  bool dragging = false;
  bool paging = false;
  HFONT font = nullptr;
};

bool Vertical(HWND h) { return (GetWindowLongW(h, GWL_STYLE) & TBS_VERT) != 0; }

// The thumb's size along the channel follows from its length across it: 20 gives 11. Channel and
// Thumb both take it from here, so the inset and the thumb stay in step.
int Breadth(const Trackbar* t) { return t->thumb_length / 2 + 1; }

// The channel in client coordinates.
RECT Channel(HWND h, const Trackbar* t) {
  RECT c;
  GetClientRect(h, &c);
  // Half a thumb plus three pixels is left free at either end. With a breadth of 11 the inset is
  // 8, so a thumb centred on the first channel pixel starts at 3, still inside the window.
  const int inset = Breadth(t) / 2 + 3;
  const int mid = 2 + t->thumb_length / 2;
  // In a window shorter than two insets the far edge would fall before the near one; the maximum
  // makes the channel empty instead of inverted.
  if (Vertical(h)) return RECT{mid - 2, inset, mid + 2, std::max(inset, c.bottom - inset)};
  return RECT{inset, mid - 2, std::max(inset, c.right - inset), mid + 2};
}

// Pixel along the channel of a position.
int PixelOf(HWND h, const Trackbar* t, int value) {
  RECT ch = Channel(h, t);
  const int a = Vertical(h) ? ch.top : ch.left;
  const int b = Vertical(h) ? ch.bottom : ch.right;
  // An empty range has no scale and would hand MulDiv a zero divisor, so every value sits at the
  // start of the channel.
  if (t->max <= t->min) return a;
  // The channel's end is exclusive, hence the minus one. With a channel from 8 to 192 and a range
  // of 0 to 100, 100 lands on pixel 191, and 50 on 8 + 92 = 100. MulDiv rounds to nearest and
  // holds the product in 64 bits.
  return a + MulDiv(value - t->min, b - a - 1, t->max - t->min);
}

// The inverse of PixelOf: with the same channel and range, pixel 100 gives 92 / 183, about 0.503,
// and so 50. A captured mouse can report points past either end; the final clamp turns those into
// min or max.
int ValueAt(HWND h, const Trackbar* t, POINT p) {
  RECT ch = Channel(h, t);
  const int a = Vertical(h) ? ch.top : ch.left;
  const int b = Vertical(h) ? ch.bottom : ch.right;
  const int v = Vertical(h) ? p.y : p.x;
  if (b - a <= 1 || t->max <= t->min) return t->min;
  const double f = static_cast<double>(v - a) / (b - a - 1);
  // The cast cuts toward zero, so the half carries the sign of f to round to nearest on both sides
  // of the channel's start.
  const int value = t->min + static_cast<int>(f * (t->max - t->min) + (f >= 0 ? 0.5 : -0.5));
  return std::clamp(value, t->min, t->max);
}

// Centred on the position's pixel: pixel 100 and breadth 11 give 95 to 106, the far edge
// exclusive. Painting and the mouse test share it, so what is drawn is what can be grabbed.
RECT Thumb(HWND h, const Trackbar* t) {
  const int c = PixelOf(h, t, t->pos);
  const int b = Breadth(t);
  if (Vertical(h)) return RECT{2, c - b / 2, 2 + t->thumb_length, c - b / 2 + b};
  return RECT{c - b / 2, 2, c - b / 2 + b, 2 + t->thumb_length};
}

// Interior tick positions: the automatic ones by the frequency, then those set by message.
std::vector<int> InteriorTics(HWND h, const Trackbar* t) {
  std::vector<int> out;
  const DWORD style = static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
  if (style & TBS_NOTICKS) return out;
  // A frequency of zero or less would never reach the end, so it yields no automatic ticks. The
  // counter is 64 bits wide because a step past the largest int must not overflow. A range of 0 to
  // 100 with frequency 30 gives 30, 60 and 90.
  if ((style & TBS_AUTOTICKS) && t->freq > 0)
    for (long long v = static_cast<long long>(t->min) + t->freq; v < t->max; v += t->freq)
      out.push_back(static_cast<int>(v));
  // Ticks set by message are tested against the range of the moment: one left outside by a range
  // change is hidden, not lost. Duplicates are dropped here, since TBM_SETTIC stores whatever it
  // accepts.
  for (int v : t->tics)
    if (v > t->min && v < t->max && std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
  std::sort(out.begin(), out.end());
  return out;
}

void Clamp(Trackbar* t) {
  // The range must be put in order first, because std::clamp requires its lower bound not to
  // exceed the upper one.
  if (t->max < t->min) t->max = t->min;
  t->pos = std::clamp(t->pos, t->min, t->max);
}

// The position travels with the two thumb codes alone, and cut to 16 bits: 70000 arrives as 4464.
// An owner with a wider range has to ask with TBM_GETPOS. Other codes carry zero.
void Scroll(HWND h, WORD code, int pos = 0) {
  const bool thumb = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
  if (HWND parent = GetParent(h))
    SendMessageW(parent, Vertical(h) ? WM_VSCROLL : WM_HSCROLL,
                 MAKEWPARAM(code, thumb ? static_cast<WORD>(pos) : 0), reinterpret_cast<LPARAM>(h));
}

// A user move: the position changes first, then the owner hears of it.
void UserMove(HWND h, Trackbar* t, int value, WORD code) {
  value = std::clamp(value, t->min, t->max);
  // The owner hears of the move even when the value did not change, as with an arrow key at the
  // end of the range; just the repaint is saved.
  if (value != t->pos) {
    t->pos = value;
    InvalidateRect(h, nullptr, TRUE);
  }
  Scroll(h, code, t->pos);
}

void Paint(HWND h, Trackbar* t) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  // The parent is asked for its brush as a static control would ask, so the bar blends into a
  // coloured dialog. WM_ERASEBKGND paints nothing, so this fill has to cover the whole client
  // area.
  HBRUSH bg = nullptr;
  if (HWND parent = GetParent(h))
    bg = reinterpret_cast<HBRUSH>(
        SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
  FillRect(dc, &c, bg ? bg : GetSysColorBrush(COLOR_3DFACE));
  RECT ch = Channel(h, t);
  DrawEdge(dc, &ch, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
  const DWORD style = static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
  if (!(style & TBS_NOTICKS)) {
    std::vector<int> all = InteriorTics(h, t);
    // InteriorTics leaves both ends out, so they are added here and get drawn whatever the
    // frequency is.
    all.insert(all.begin(), t->min);
    all.push_back(t->max);
    const int base = 2 + t->thumb_length + 2;
    for (int v : all) {
      const int p = PixelOf(h, t, v);
      RECT tick =
          Vertical(h) ? RECT{base, p, base + kTicLength, p + 1} : RECT{p, base, p + 1, base + kTicLength};
      FillSys(dc, tick, COLOR_BTNTEXT);
    }
  }
  if (!(style & TBS_NOTHUMB)) {
    RECT th = Thumb(h, t);
    DrawEdge(dc, &th, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
  // The focus shows as a dotted frame round the control, once the keyboard is in use.
  if (GetFocus() == h && !(SendMessageW(h, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) DrawFocusRect(dc, &c);
  EndPaint(h, &ps);
}

LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* t = StateFor<Trackbar>(h, msg);
  if (!t) return DefWindowProcW(h, msg, wp, lp);
  // Meaningful just for the messages that take a redraw flag in wp; others, such as
  // TBM_SETTICFREQ, read wp as a value.
  const bool redraw = wp != 0;
  switch (msg) {
    case WM_NCDESTROY:
      // Detached before it is freed, so that a later lookup cannot return a dangling pointer.
      SetState<Trackbar>(h, nullptr);
      delete t;
      return DefWindowProcW(h, msg, wp, lp);
    case TBM_GETPOS:
      return t->pos;
    case TBM_GETRANGEMIN:
      return t->min;
    case TBM_GETRANGEMAX:
      return t->max;
    case TBM_SETPOS:
      t->pos = static_cast<int>(lp);
      Clamp(t);
      if (redraw) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TBM_SETRANGE:
      // Both limits are signed 16-bit halves, so a low word of 0xFFCE means -50. Wider ranges need
      // TBM_SETRANGEMIN and TBM_SETRANGEMAX.
      t->min = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lp)));
      t->max = static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lp)));
      Clamp(t);
      if (redraw) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TBM_SETRANGEMIN:
      t->min = static_cast<int>(lp);
      t->max = std::max(t->max, t->min);
      Clamp(t);
      if (redraw) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TBM_SETRANGEMAX:
      t->max = static_cast<int>(lp);
      // The new limit wins: a maximum of -10 on a range of 0 to 100 pulls the minimum down to -10.
      // This must come before Clamp, which would otherwise raise the maximum back to the old
      // minimum.
      t->min = std::min(t->max, t->min);
      Clamp(t);
      if (redraw) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TBM_SETTICFREQ:
      t->freq = static_cast<int>(wp);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TBM_SETTIC: {
      const int v = static_cast<int>(lp);
      if (v < t->min || v > t->max) return FALSE;
      t->tics.push_back(v);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TBM_CLEARTICS:
      t->tics.clear();
      if (redraw) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TBM_GETNUMTICS:
      if (GetWindowLongW(h, GWL_STYLE) & TBS_NOTICKS) return 0;
      // The two ends are counted too: 0 to 100 with automatic ticks every 10 has nine interior
      // ticks and answers 11.
      return static_cast<LRESULT>(InteriorTics(h, t).size()) + 2;
    case TBM_GETTIC: {
      auto tics = InteriorTics(h, t);
      // Index 0 is the first tick after the minimum, not the minimum itself. As wp is unsigned, a
      // negative index also fails the test and gives -1.
      return wp < tics.size() ? tics[wp] : -1;
    }
    case TBM_GETTICPOS: {
      auto tics = InteriorTics(h, t);
      return wp < tics.size() ? PixelOf(h, t, tics[wp]) : -1;
    }
    case TBM_SETPAGESIZE: {
      const int old = t->page;
      t->page = static_cast<int>(lp);
      return old;
    }
    case TBM_GETPAGESIZE:
      return t->page;
    case TBM_SETLINESIZE: {
      const int old = t->line;
      t->line = static_cast<int>(lp);
      return old;
    }
    case TBM_GETLINESIZE:
      return t->line;
    case TBM_SETSEL:
      t->sel_start = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lp)));
      t->sel_end = static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lp)));
      return 0;
    case TBM_SETSELSTART:
      t->sel_start = static_cast<int>(lp);
      return 0;
    case TBM_SETSELEND:
      t->sel_end = static_cast<int>(lp);
      return 0;
    case TBM_GETSELSTART:
      return t->sel_start;
    case TBM_GETSELEND:
      return t->sel_end;
    case TBM_CLEARSEL:
      t->sel_start = t->sel_end = 0;
      return 0;
    case TBM_GETTHUMBRECT:
      if (lp) *reinterpret_cast<RECT*>(lp) = Thumb(h, t);
      return 0;
    case TBM_GETCHANNELRECT:
      if (lp) *reinterpret_cast<RECT*>(lp) = Channel(h, t);
      return 0;
    case TBM_SETTHUMBLENGTH:
      if (GetWindowLongW(h, GWL_STYLE) & TBS_FIXEDLENGTH) t->thumb_length = std::max(1, static_cast<int>(wp));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TBM_GETTHUMBLENGTH:
      return t->thumb_length;
    case WM_SETFONT:
      t->font = reinterpret_cast<HFONT>(wp);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(t->font);
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(h, t);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_UPDATEUISTATE: {
      // The default handling updates the flags that Paint queries, so it has to run before the
      // repaint is requested.
      const LRESULT r = DefWindowProcW(h, msg, wp, lp);
      InvalidateRect(h, nullptr, FALSE);
      return r;
    }
    case WM_LBUTTONDOWN: {
      SetFocus(h);
      const POINT p = PointOf(lp);
      RECT th = Thumb(h, t);
      // Capture is taken for paging as well as dragging, so the button's release reaches this
      // window even when the mouse has left it.
      SetCapture(h);
      if (PtInRect(&th, p)) {
        t->dragging = true;
      } else {
        t->paging = true;
        const bool before = ValueAt(h, t, p) < t->pos;
        UserMove(h, t, before ? t->pos - t->page : t->pos + t->page, before ? TB_PAGEUP : TB_PAGEDOWN);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (t->dragging) {
        const int v = ValueAt(h, t, PointOf(lp));
        // Moves within one step are filtered here, because UserMove would report each of them.
        if (v != t->pos) UserMove(h, t, v, TB_THUMBTRACK);
      }
      return 0;
    case WM_LBUTTONUP:
      // Releasing the capture sends WM_CAPTURECHANGED, where the action is finished. Losing the
      // capture in another way therefore ends it by the same path.
      if (GetCapture() == h) ReleaseCapture();
      return 0;
    case WM_CAPTURECHANGED:
      if (t->dragging) {
        // Cleared before the owner is called, so a further capture change during its handler does
        // not report the end twice.
        t->dragging = false;
        Scroll(h, TB_THUMBPOSITION, t->pos);
        Scroll(h, TB_ENDTRACK);
      } else if (t->paging) {
        t->paging = false;
        Scroll(h, TB_ENDTRACK);
      }
      return 0;
    case WM_KEYDOWN: {
      const bool down_is_left = (GetWindowLongW(h, GWL_STYLE) & TBS_DOWNISLEFT) != 0;
      switch (wp) {
        case VK_LEFT:
        case VK_UP:
          UserMove(h, t, t->pos - t->line, TB_LINEUP);
          break;
        case VK_RIGHT:
        case VK_DOWN:
          UserMove(h, t, t->pos + t->line, TB_LINEDOWN);
          break;
        case VK_PRIOR:
          UserMove(h, t, t->pos + (down_is_left ? t->page : -t->page), TB_PAGEUP);
          break;
        case VK_NEXT:
          UserMove(h, t, t->pos + (down_is_left ? -t->page : t->page), TB_PAGEDOWN);
          break;
        case VK_HOME:
          UserMove(h, t, t->min, TB_TOP);
          break;
        case VK_END:
          UserMove(h, t, t->max, TB_BOTTOM);
          break;
        default:
          return DefWindowProcW(h, msg, wp, lp);
      }
      return 0;
    }
    case WM_KEYUP:
      switch (wp) {
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
          // A held key repeats WM_KEYDOWN but is released once, so a run of moves closes with a
          // single TB_ENDTRACK.
          Scroll(h, TB_ENDTRACK);
          return 0;
        default:
          break;
      }
      return DefWindowProcW(h, msg, wp, lp);
    case WM_SIZE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

const ClassRegistrar registrar(ICC_BAR_CLASSES, TRACKBAR_CLASSW, Proc, CS_DBLCLKS);

}  // namespace trackbar_control
}  // namespace
}  // namespace platform::comctl::views
