// The status bar ("msctls_statusbar32"): a strip along its parent's bottom edge cut into
// parts by their right edges (-1: to the end), each with a text drawn in a sunken pane, or one
// simple text across the whole bar.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/comctl/registrar.h"
#include "platform/comctl/views_common.h"

namespace platform::comctl::views {
namespace {
// Apart from the other controls' file-local names, which a unity batch puts beside these.
namespace statusbar_control {

constexpr int kBorderY = 2, kBetween = 2;

struct Part {
  int right = -1;
  std::wstring text;
  UINT flags = 0;
  std::wstring tip;
};

struct Status {
  std::vector<Part> parts = std::vector<Part>(1);
  bool simple = false;
  Part simple_part;
  int min_height = 0;
  HFONT font = nullptr;
  COLORREF bk = CLR_DEFAULT;
};

int Height(const Status* s) { return std::max(s->min_height, LineHeight(s->font) + 2 * kBorderY + 6); }

RECT PartRect(HWND h, const Status* s, int i) {
  RECT c;
  GetClientRect(h, &c);
  if (s->simple) return RECT{0, kBorderY, c.right, c.bottom};
  int left = 0;
  for (int k = 0; k < i; ++k) {
    const int r = s->parts[static_cast<std::size_t>(k)].right;
    left = (r < 0 ? c.right : r) + kBetween;
  }
  const int r = s->parts[static_cast<std::size_t>(i)].right;
  return RECT{left, kBorderY, std::min<LONG>(r < 0 ? c.right : r, c.right), c.bottom};
}

void Place(HWND h, Status* s) {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
  if (style & CCS_NORESIZE) return;
  HWND parent = GetParent(h);
  if (!parent) return;
  RECT pc;
  GetClientRect(parent, &pc);
  const int height = Height(s);
  const bool top = (style & CCS_BOTTOM) == CCS_TOP;
  SetWindowPos(h, nullptr, 0, top ? 0 : pc.bottom - height, pc.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Paint(HWND h, Status* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  if (s->bk == CLR_DEFAULT)
    FillSys(dc, c, COLOR_3DFACE);
  else
    FillColor(dc, c, s->bk);
  auto draw = [&](const Part& p, RECT r) {
    if (!(p.flags & SBT_NOBORDERS))
      DrawEdge(dc, &r, (p.flags & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
    if (p.flags & SBT_OWNERDRAW) return;
    r.left += 2;
    // Tabs split a text into left, centred and right-aligned pieces.
    std::vector<std::wstring> pieces{L""};
    for (wchar_t ch : p.text) {
      if (ch == L'\t' && !(p.flags & SBT_NOTABPARSING) && pieces.size() < 3)
        pieces.emplace_back();
      else
        pieces.back() += ch;
    }
    const UINT align[] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    for (std::size_t k = 0; k < pieces.size(); ++k)
      DrawLabel(dc, s->font, pieces[k], r, GetSysColor(COLOR_BTNTEXT), align[k]);
  };
  if (s->simple) {
    draw(s->simple_part, PartRect(h, s, 0));
  } else {
    for (int i = 0; i < static_cast<int>(s->parts.size()); ++i)
      draw(s->parts[static_cast<std::size_t>(i)], PartRect(h, s, i));
  }
  if (GetWindowLongW(h, GWL_STYLE) & SBARS_SIZEGRIP) {
    for (int k = 0; k < 3; ++k) {
      RECT dot{c.right - 4 - 4 * k, c.bottom - 4, c.right - 2 - 4 * k, c.bottom - 2};
      FillSys(dc, dot, COLOR_BTNSHADOW);
    }
  }
  EndPaint(h, &ps);
}

Part* PartOf(Status* s, WPARAM index) {
  const UINT i = LOWORD(index) & 0xFF;
  if (i == SB_SIMPLEID) return &s->simple_part;
  return i < s->parts.size() ? &s->parts[i] : nullptr;
}

LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = StateFor<Status>(h, msg);
  if (!s) return DefWindowProcW(h, msg, wp, lp);
  switch (msg) {
    case WM_CREATE:
      Place(h, s);
      return 0;
    case WM_NCDESTROY:
      SetState<Status>(h, nullptr);
      delete s;
      return DefWindowProcW(h, msg, wp, lp);
    case SB_SETPARTS: {
      const int n = static_cast<int>(wp);
      const auto* rights = reinterpret_cast<const int*>(lp);
      if (n <= 0 || n > 256 || !rights) return FALSE;
      std::vector<Part> parts(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        if (static_cast<std::size_t>(i) < s->parts.size())
          parts[static_cast<std::size_t>(i)] = s->parts[static_cast<std::size_t>(i)];
        parts[static_cast<std::size_t>(i)].right = rights[i];
      }
      s->parts = std::move(parts);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case SB_GETPARTS: {
      auto* out = reinterpret_cast<int*>(lp);
      for (std::size_t i = 0; out && i < std::min<std::size_t>(wp, s->parts.size()); ++i)
        out[i] = s->parts[i].right;
      return static_cast<LRESULT>(s->parts.size());
    }
    case SB_SETTEXTW: {
      Part* p = PartOf(s, wp);
      if (!p) return FALSE;
      p->text = TextArg(reinterpret_cast<const wchar_t*>(lp));
      p->flags = static_cast<UINT>(wp) & 0xFF00;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case SB_GETTEXTW:
    case SB_GETTEXTLENGTHW: {
      Part* p = PartOf(s, wp);
      if (!p) return 0;
      if (msg == SB_GETTEXTW && lp)
        CopyOut(p->text, reinterpret_cast<wchar_t*>(lp), static_cast<int>(p->text.size()) + 1);
      return MAKELONG(static_cast<WORD>(p->text.size()), static_cast<WORD>(p->flags));
    }
    case SB_SETTIPTEXTW: {
      Part* p = PartOf(s, wp);
      if (p) p->tip = TextArg(reinterpret_cast<const wchar_t*>(lp));
      return 0;
    }
    case SB_GETTIPTEXTW: {
      Part* p = PartOf(s, LOWORD(wp));
      if (p) CopyOut(p->tip, reinterpret_cast<wchar_t*>(lp), HIWORD(wp));
      return 0;
    }
    case SB_GETRECT: {
      if (!lp || (!s->simple && wp >= s->parts.size())) return FALSE;
      *reinterpret_cast<RECT*>(lp) = PartRect(h, s, static_cast<int>(wp));
      return TRUE;
    }
    case SB_GETBORDERS: {
      auto* b = reinterpret_cast<int*>(lp);
      if (!b) return FALSE;
      b[0] = 0;
      b[1] = kBorderY;
      b[2] = kBetween;
      return TRUE;
    }
    case SB_SETMINHEIGHT:
      s->min_height = static_cast<int>(wp);
      return 0;
    case SB_SIMPLE: {
      const bool was = s->simple;
      s->simple = wp != 0;
      InvalidateRect(h, nullptr, TRUE);
      if (was != s->simple) {
        NMHDR hdr;
        Notify(h, SBN_SIMPLEMODECHANGE, &hdr);
      }
      return 0;
    }
    case SB_ISSIMPLE:
      return s->simple;
    case SB_SETBKCOLOR: {
      const COLORREF old = s->bk;
      s->bk = static_cast<COLORREF>(lp);
      InvalidateRect(h, nullptr, TRUE);
      return static_cast<LRESULT>(old);
    }
    case WM_SETTEXT:
      s->parts[0].text = TextArg(reinterpret_cast<const wchar_t*>(lp));
      InvalidateRect(h, nullptr, TRUE);
      return DefWindowProcW(h, msg, wp, lp);
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_SIZE:
      // The owner forwards its WM_SIZE; the bar then takes its place again.
      if (!(GetWindowLongW(h, GWL_STYLE) & CCS_NORESIZE)) {
        HWND parent = GetParent(h);
        RECT pc{}, wr{};
        if (parent) GetClientRect(parent, &pc);
        GetClientRect(h, &wr);
        if (parent && wr.right != pc.right) Place(h, s);
      }
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(h, s);
      return 0;
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

const ClassRegistrar registrar(ICC_BAR_CLASSES, STATUSCLASSNAMEW, Proc, CS_DBLCLKS);

}  // namespace statusbar_control
}  // namespace
}  // namespace platform::comctl::views
