// The tooltip ("tooltips_class32"): tools by window and id or by window handle, texts given or
// asked for with TTN_GETDISPINFOW, relayed mouse messages that show a tip after the initial
// delay and hide it after the auto-pop delay on the process clock, tracking tips placed where
// TTM_TRACKPOSITION says while TTM_TRACKACTIVATE holds, titles, colours and line breaks once a
// maximum width is set.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/comctl/registrar.h"
#include "platform/comctl/views_common.h"

namespace platform::comctl::views {
namespace {
// Apart from the other controls' file-local names, which a unity batch puts beside these.
namespace tooltips_control {

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr int kColorInfoText = 23;
constexpr int kColorInfoBk = 24;
constexpr UINT_PTR kSubclassId = 0x7007;

struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect;
  HINSTANCE hinst = nullptr;
  std::wstring text;
  bool callback = false;
  UINT res = 0;  // string id with hinst
  LPARAM lparam = 0;
  HWND subclassed = nullptr;
};

struct Tip {
  std::vector<Tool> tools;
  bool active = true;
  int initial = 0, autopop = 0, reshow = 0;
  COLORREF bk = 0, fg = 0;
  int max_width = -1;
  std::wstring title;
  WPARAM icon = TTI_NONE;
  int shown = -1;    // tool on show
  int pending = -1;  // tool waiting for its delay
  int tracked = -1;  // tool of an active tracking tip
  POINT track;
  std::wstring body;  // laid-out text on show
  HFONT font = nullptr;
};

void DefaultDelays(Tip* t) {
  const int d = static_cast<int>(GetDoubleClickTime());
  t->initial = d;
  t->autopop = d * 10;
  t->reshow = d / 5;
}

bool SameTool(const Tool& tool, const TTTOOLINFOW* ti) {
  return ti && tool.hwnd == ti->hwnd && tool.id == ti->uId;
}

int Find(const Tip* t, const TTTOOLINFOW* ti) {
  for (std::size_t i = 0; i < t->tools.size(); ++i)
    if (SameTool(t->tools[i], ti)) return static_cast<int>(i);
  return -1;
}

HWND SubclassTarget(const Tool& tool) {
  return (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd;
}

LRESULT CALLBACK RelaySubclass(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  if (((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || msg == WM_MOUSELEAVE) && IsWindow(reinterpret_cast<HWND>(ref))) {
    MSG m;
    m.hwnd = h;
    m.message = msg;
    m.wParam = wp;
    m.lParam = lp;
    SendMessageW(reinterpret_cast<HWND>(ref), TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  }
  return DefSubclassProc(h, msg, wp, lp);
}

void Unsubclass(Tool& tool) {
  if (tool.subclassed && IsWindow(tool.subclassed))
    RemoveWindowSubclass(tool.subclassed, RelaySubclass, kSubclassId);
  tool.subclassed = nullptr;
}

void Assign(Tool& tool, const TTTOOLINFOW* ti) {
  tool.flags = ti->uFlags;
  tool.hwnd = ti->hwnd;
  tool.id = ti->uId;
  tool.rect = ti->rect;
  tool.hinst = ti->hinst;
  tool.lparam = ti->lParam;
  tool.callback = ti->lpszText == LPSTR_TEXTCALLBACKW;
  tool.res = 0;
  tool.text.clear();
  if (!tool.callback && ti->lpszText && IS_INTRESOURCE(ti->lpszText))
    tool.res = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(ti->lpszText));
  else
    tool.text = TextArg(ti->lpszText);
}

std::wstring LoadText(HINSTANCE inst, UINT id) {
  const wchar_t* p = nullptr;
  const int n = LoadStringW(inst, id, reinterpret_cast<LPWSTR>(&p), 0);
  return n > 0 && p ? std::wstring(p, static_cast<std::size_t>(n)) : std::wstring();
}

LRESULT NotifyTool(HWND tip, const Tool& tool, UINT code, NMHDR* hdr) {
  hdr->hwndFrom = tip;
  hdr->idFrom = tool.id;
  hdr->code = code;
  HWND to = tool.hwnd;
  return to ? SendMessageW(to, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(hdr)) : 0;
}

// The text of a tool now: its own, a resource string, or what TTN_GETDISPINFOW answers.
std::wstring TextOf(HWND tip, Tool& tool) {
  if (tool.res) return LoadText(tool.hinst, tool.res);
  if (!tool.callback) return tool.text;
  NMTTDISPINFOW di;
  di.uFlags = tool.flags;
  di.lParam = tool.lparam;
  di.hinst = nullptr;
  NotifyTool(tip, tool, TTN_GETDISPINFOW, &di.hdr);
  std::wstring text;
  if (di.lpszText && di.lpszText != LPSTR_TEXTCALLBACKW && IS_INTRESOURCE(di.lpszText))
    text = LoadText(di.hinst, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(di.lpszText)));
  else if (di.lpszText && di.lpszText != LPSTR_TEXTCALLBACKW)
    text = di.lpszText;
  else
    text = di.szText;
  if (di.uFlags & TTF_DI_SETITEM) {
    tool.callback = false;
    tool.text = text;
  }
  return text;
}

std::wstring Prepare(HWND h, const Tip* t, std::wstring text) {
  if (!(GetWindowLongW(h, GWL_STYLE) & TTS_NOPREFIX)) {
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == L'&' && i + 1 < text.size()) ++i;
      out += text[i];
    }
    text = out;
  }
  std::wstring out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r') continue;
    // Line breaks count only once a maximum width is set; otherwise the tip is one line.
    out += text[i] == L'\n' && t->max_width < 0 ? L' ' : text[i];
  }
  return out;
}

HFONT BoldFont(const Tip* t) {
  LOGFONTW lf;
  GetObjectW(FontOr(t->font), sizeof lf, &lf);
  lf.lfWeight = 700;
  return CreateFontIndirectW(&lf);
}

int Margin(HWND h) { return (GetWindowLongW(h, GWL_STYLE) & TTS_BALLOON) ? 8 : 3; }

// Sizes of the title and the body as they will be drawn.
void Measure(HWND h, const Tip* t, SIZE* title, SIZE* body) {
  HDC dc = CreateCompatibleDC(nullptr);
  *title = SIZE{0, 0};
  if (!t->title.empty()) {
    HFONT bold = BoldFont(t);
    HGDIOBJ old = SelectObject(dc, bold);
    GetTextExtentPoint32W(dc, t->title.c_str(), static_cast<int>(t->title.size()), title);
    SelectObject(dc, old);
    DeleteObject(bold);
  }
  HGDIOBJ old = SelectObject(dc, FontOr(t->font));
  RECT r{0, 0, t->max_width > 0 ? t->max_width : 0x7FFF, 0};
  const UINT flags = DT_CALCRECT | DT_NOPREFIX | (t->max_width >= 0 ? DT_WORDBREAK : DT_SINGLELINE);
  DrawTextW(dc, t->body.c_str(), static_cast<int>(t->body.size()), &r, flags);
  *body = SIZE{r.right - r.left, r.bottom - r.top};
  SelectObject(dc, old);
  DeleteDC(dc);
  (void)h;
}

void Hide(HWND h, Tip* t) {
  KillTimer(h, kPopTimer);
  if (t->shown < 0) return;
  const int was = t->shown;
  t->shown = -1;
  ShowWindow(h, SW_HIDE);
  if (static_cast<std::size_t>(was) < t->tools.size()) {
    NMHDR hdr;
    NotifyTool(h, t->tools[static_cast<std::size_t>(was)], TTN_POP, &hdr);
  }
}

// Shows tool i with its top-left at pos; false when it has no text.
bool Show(HWND h, Tip* t, int i, POINT pos) {
  auto& tool = t->tools[static_cast<std::size_t>(i)];
  std::wstring text = Prepare(h, t, TextOf(h, tool));
  if (text.empty() || !IsWindow(h)) {
    Hide(h, t);
    return false;
  }
  t->body = text;
  SIZE ts, bs;
  Measure(h, t, &ts, &bs);
  const int m = Margin(h);
  const int w = std::max(ts.cx, bs.cx) + 2 * m + 2;
  const int ht = bs.cy + (t->title.empty() ? 0 : ts.cy + 2) + 2 * m + 2;
  t->shown = i;
  NMHDR hdr;
  const bool placed = NotifyTool(h, tool, TTN_SHOW, &hdr) != 0;
  UINT flags = SWP_NOACTIVATE | SWP_SHOWWINDOW;
  if (placed) flags |= SWP_NOMOVE;
  SetWindowPos(h, HWND_TOPMOST, pos.x, pos.y, w, ht, flags);
  InvalidateRect(h, nullptr, TRUE);
  return true;
}

POINT BelowCursor() {
  POINT p;
  GetCursorPos(&p);
  p.y += 20;
  return p;
}

int HitTool(const Tip* t, const MSG* m) {
  for (std::size_t i = 0; i < t->tools.size(); ++i) {
    const auto& tool = t->tools[i];
    if (tool.flags & TTF_TRACK) continue;
    if (tool.flags & TTF_IDISHWND) {
      if (reinterpret_cast<HWND>(tool.id) == m->hwnd) return static_cast<int>(i);
      continue;
    }
    if (tool.hwnd != m->hwnd) continue;
    POINT p = PointOf(m->lParam);
    if (PtInRect(&tool.rect, p)) return static_cast<int>(i);
  }
  return -1;
}

// A hover tip has gone: the tracking tip of the same control, when one is active, shows again.
void Rest(HWND h, Tip* t) {
  Hide(h, t);
  if (t->tracked >= 0 && static_cast<std::size_t>(t->tracked) < t->tools.size()) Show(h, t, t->tracked, t->track);
}

// Hover tips work while the control also serves a tracking tool: the hovered tool's tip takes
// the window for a while, and the tracking tip comes back when it goes.
void RelayEvent(HWND h, Tip* t, const MSG* m) {
  if (!m) return;
  switch (m->message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
      KillTimer(h, kShowTimer);
      t->pending = -1;
      if (t->shown != t->tracked) Rest(h, t);
      return;
    case WM_MOUSELEAVE:
      // The mouse left the tool's window (for another window, or off the program's windows).
      KillTimer(h, kShowTimer);
      t->pending = -1;
      if (t->shown != t->tracked) Rest(h, t);
      return;
    case WM_MOUSEMOVE:
      break;
    default:
      return;
  }
  if (!t->active) return;
  const int hit = HitTool(t, m);
  // Over a tool, the window under the mouse says when the mouse leaves it.
  if (hit >= 0 && m->hwnd && IsWindow(m->hwnd)) {
    TRACKMOUSEEVENT leave{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m->hwnd, 0};
    TrackMouseEvent(&leave);
  }
  if (hit >= 0 && hit == t->shown) return;
  if (hit < 0) {
    KillTimer(h, kShowTimer);
    t->pending = -1;
    if (t->shown != t->tracked) Rest(h, t);
    return;
  }
  if (t->shown >= 0) {
    Hide(h, t);
    t->pending = hit;
    SetTimer(h, kShowTimer, static_cast<UINT>(std::max(t->reshow, 1)), nullptr);
  } else if (t->pending != hit) {
    t->pending = hit;
    SetTimer(h, kShowTimer, static_cast<UINT>(std::max(t->initial, 1)), nullptr);
  }
}

void Paint(HWND h, Tip* t) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  FillColor(dc, c, t->bk);
  FrameRect(dc, &c, GetSysColorBrush(COLOR_3DDKSHADOW));
  const int m = Margin(h) + 1;
  int y = m;
  SetBkMode(dc, TRANSPARENT);
  COLORREF old_color = SetTextColor(dc, t->fg);
  if (!t->title.empty()) {
    HFONT bold = BoldFont(t);
    HGDIOBJ old = SelectObject(dc, bold);
    TextOutW(dc, m, y, t->title.c_str(), static_cast<int>(t->title.size()));
    SIZE s;
    GetTextExtentPoint32W(dc, t->title.c_str(), static_cast<int>(t->title.size()), &s);
    y += s.cy + 2;
    SelectObject(dc, old);
    DeleteObject(bold);
  }
  HGDIOBJ old = SelectObject(dc, FontOr(t->font));
  RECT r{m, y, c.right - m, c.bottom - m};
  DrawTextW(dc, t->body.c_str(), static_cast<int>(t->body.size()), &r,
            DT_NOPREFIX | (t->max_width >= 0 ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(dc, old);
  SetTextColor(dc, old_color);
  EndPaint(h, &ps);
}

LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* t = new Tip;
    DefaultDelays(t);
    t->bk = GetSysColor(kColorInfoBk);
    t->fg = GetSysColor(kColorInfoText);
    SetState(h, t);
    // A tip is always a hidden popup, whatever style it was created with.
    const DWORD style = static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
    SetWindowLongW(h, GWL_STYLE, static_cast<LONG>((style & 0xFFFF) | WS_POPUP));
    SetWindowLongW(h, GWL_EXSTYLE,
                   static_cast<LONG>(GetWindowLongW(h, GWL_EXSTYLE) | WS_EX_TOPMOST | WS_EX_TOOLWINDOW));
    return DefWindowProcW(h, msg, wp, lp);
  }
  auto* t = StateOf<Tip>(h);
  if (!t) return DefWindowProcW(h, msg, wp, lp);
  switch (msg) {
    case WM_DESTROY:
      for (auto& tool : t->tools) Unsubclass(tool);
      return 0;
    case WM_NCDESTROY:
      SetState<Tip>(h, nullptr);
      delete t;
      return DefWindowProcW(h, msg, wp, lp);
    case TTM_ADDTOOLW: {
      const auto* ti = reinterpret_cast<const TTTOOLINFOW*>(lp);
      if (!ti) return FALSE;
      Tool tool;
      Assign(tool, ti);
      if ((tool.flags & TTF_SUBCLASS) && IsWindow(SubclassTarget(tool)) &&
          SetWindowSubclass(SubclassTarget(tool), RelaySubclass, kSubclassId, reinterpret_cast<DWORD_PTR>(h)))
        tool.subclassed = SubclassTarget(tool);
      t->tools.push_back(tool);
      return TRUE;
    }
    case TTM_DELTOOLW: {
      const int i = Find(t, reinterpret_cast<const TTTOOLINFOW*>(lp));
      if (i < 0) return 0;
      if (t->shown == i) Hide(h, t);
      if (t->pending == i) t->pending = -1;
      if (t->tracked == i) t->tracked = -1;
      Unsubclass(t->tools[static_cast<std::size_t>(i)]);
      t->tools.erase(t->tools.begin() + i);
      auto shift = [i](int& k) {
        if (k > i) --k;
      };
      shift(t->shown);
      shift(t->pending);
      shift(t->tracked);
      return 0;
    }
    case TTM_NEWTOOLRECTW: {
      const auto* ti = reinterpret_cast<const TTTOOLINFOW*>(lp);
      const int i = Find(t, ti);
      if (i >= 0) t->tools[static_cast<std::size_t>(i)].rect = ti->rect;
      return 0;
    }
    case TTM_GETTOOLCOUNT:
      return static_cast<LRESULT>(t->tools.size());
    case TTM_GETTOOLINFOW:
    case TTM_GETCURRENTTOOLW: {
      auto* ti = reinterpret_cast<TTTOOLINFOW*>(lp);
      const int i = msg == TTM_GETTOOLINFOW ? Find(t, ti) : t->shown;
      if (i < 0) return FALSE;
      if (!ti) return TRUE;
      const auto& tool = t->tools[static_cast<std::size_t>(i)];
      ti->uFlags = tool.flags;
      ti->hwnd = tool.hwnd;
      ti->uId = tool.id;
      ti->rect = tool.rect;
      ti->hinst = tool.hinst;
      ti->lParam = tool.lparam;
      if (tool.callback)
        ti->lpszText = LPSTR_TEXTCALLBACKW;
      else if (ti->lpszText && !IS_INTRESOURCE(ti->lpszText))
        CopyOut(tool.text, ti->lpszText, 80);
      return TRUE;
    }
    case TTM_SETTOOLINFOW: {
      const auto* ti = reinterpret_cast<const TTTOOLINFOW*>(lp);
      const int i = Find(t, ti);
      if (i >= 0) {
        auto& tool = t->tools[static_cast<std::size_t>(i)];
        HWND sub = tool.subclassed;
        Assign(tool, ti);
        tool.subclassed = sub;
      }
      return 0;
    }
    case TTM_GETTEXTW: {
      auto* ti = reinterpret_cast<TTTOOLINFOW*>(lp);
      const int i = Find(t, ti);
      if (i < 0 || !ti->lpszText) return 0;
      const auto& tool = t->tools[static_cast<std::size_t>(i)];
      const std::wstring text = tool.res ? LoadText(tool.hinst, tool.res) : tool.text;
      CopyOut(text, ti->lpszText, wp ? static_cast<int>(wp) : 80);
      return 0;
    }
    case TTM_UPDATETIPTEXTW: {
      const auto* ti = reinterpret_cast<const TTTOOLINFOW*>(lp);
      const int i = Find(t, ti);
      if (i < 0) return 0;
      auto& tool = t->tools[static_cast<std::size_t>(i)];
      tool.hinst = ti->hinst;
      tool.callback = ti->lpszText == LPSTR_TEXTCALLBACKW;
      tool.res = !tool.callback && ti->lpszText && IS_INTRESOURCE(ti->lpszText)
                     ? static_cast<UINT>(reinterpret_cast<std::uintptr_t>(ti->lpszText))
                     : 0;
      tool.text = TextArg(ti->lpszText);
      if (t->shown == i) {
        RECT wr;
        GetWindowRect(h, &wr);
        Show(h, t, i, POINT{wr.left, wr.top});
      }
      return 0;
    }
    case TTM_UPDATE:
      if (t->shown >= 0) {
        RECT wr;
        GetWindowRect(h, &wr);
        Show(h, t, t->shown, POINT{wr.left, wr.top});
      }
      return 0;
    case TTM_ACTIVATE:
      t->active = wp != 0;
      if (!t->active) {
        KillTimer(h, kShowTimer);
        t->pending = -1;
        Hide(h, t);
      }
      return 0;
    case TTM_SETDELAYTIME: {
      const int ms = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lp)));
      switch (wp) {
        case TTDT_AUTOMATIC:
          if (ms < 0) {
            DefaultDelays(t);
          } else {
            t->initial = ms;
            t->autopop = ms * 10;
            t->reshow = ms / 5;
          }
          break;
        case TTDT_INITIAL:
          t->initial = ms < 0 ? static_cast<int>(GetDoubleClickTime()) : ms;
          break;
        case TTDT_AUTOPOP:
          t->autopop = ms < 0 ? static_cast<int>(GetDoubleClickTime()) * 10 : ms;
          break;
        case TTDT_RESHOW:
          t->reshow = ms < 0 ? static_cast<int>(GetDoubleClickTime()) / 5 : ms;
          break;
        default:
          break;
      }
      return 0;
    }
    case TTM_GETDELAYTIME:
      switch (wp) {
        case TTDT_INITIAL:
        case TTDT_AUTOMATIC:
          return t->initial;
        case TTDT_AUTOPOP:
          return t->autopop;
        case TTDT_RESHOW:
          return t->reshow;
        default:
          return -1;
      }
    case TTM_SETTIPBKCOLOR:
      t->bk = static_cast<COLORREF>(wp);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TTM_SETTIPTEXTCOLOR:
      t->fg = static_cast<COLORREF>(wp);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TTM_GETTIPBKCOLOR:
      return static_cast<LRESULT>(t->bk);
    case TTM_GETTIPTEXTCOLOR:
      return static_cast<LRESULT>(t->fg);
    case TTM_SETMAXTIPWIDTH: {
      const int old = t->max_width;
      t->max_width = static_cast<int>(lp);
      return old;
    }
    case TTM_GETMAXTIPWIDTH:
      return t->max_width;
    case TTM_SETTITLEW:
      t->icon = wp;
      t->title = TextArg(reinterpret_cast<const wchar_t*>(lp));
      return TRUE;
    case TTM_GETTITLE: {
      auto* gt = reinterpret_cast<TTGETTITLE*>(lp);
      if (gt) {
        gt->uTitleBitmap = static_cast<UINT>(t->icon);
        CopyOut(t->title, gt->pszTitle, static_cast<int>(gt->cch));
      }
      return 0;
    }
    case TTM_POP:
      KillTimer(h, kShowTimer);
      t->pending = -1;
      Hide(h, t);
      return 0;
    case TTM_POPUP: {
      const int i = t->pending >= 0 ? t->pending : t->shown;
      KillTimer(h, kShowTimer);
      if (i >= 0 && Show(h, t, i, BelowCursor()))
        SetTimer(h, kPopTimer, static_cast<UINT>(std::max(t->autopop, 1)), nullptr);
      return 0;
    }
    case TTM_RELAYEVENT:
      RelayEvent(h, t, reinterpret_cast<const MSG*>(lp));
      return 0;
    case TTM_TRACKACTIVATE: {
      const int i = Find(t, reinterpret_cast<const TTTOOLINFOW*>(lp));
      if (wp && i >= 0) {
        KillTimer(h, kShowTimer);
        t->pending = -1;
        t->tracked = i;
        Show(h, t, i, t->track);
      } else if (!wp) {
        t->tracked = -1;
        Hide(h, t);
      }
      return 0;
    }
    case TTM_TRACKPOSITION:
      t->track = PointOf(lp);
      if (t->tracked >= 0 && t->shown == t->tracked)
        SetWindowPos(h, HWND_TOPMOST, t->track.x, t->track.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
      return 0;
    case WM_TIMER:
      if (wp == kShowTimer) {
        KillTimer(h, kShowTimer);
        const int i = t->pending;
        t->pending = -1;
        if (i >= 0 && t->active && Show(h, t, i, BelowCursor()))
          SetTimer(h, kPopTimer, static_cast<UINT>(std::max(t->autopop, 1)), nullptr);
      } else if (wp == kPopTimer) {
        Rest(h, t);
      }
      return 0;
    case WM_SETFONT:
      t->font = reinterpret_cast<HFONT>(wp);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(t->font);
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(h, t);
      return 0;
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

const ClassRegistrar registrar(ICC_BAR_CLASSES | ICC_TREEVIEW_CLASSES | ICC_TAB_CLASSES |
                                   ICC_LISTVIEW_CLASSES,
                               TOOLTIPS_CLASSW, Proc, CS_DBLCLKS);

}  // namespace tooltips_control
}  // namespace
}  // namespace platform::comctl::views

namespace platform::comctl {

TooltipView TooltipState(HWND tip) {
  TooltipView v;
  WCHAR cls[64] = {};
  if (!IsWindow(tip) || GetClassNameW(tip, cls, 64) <= 0 || std::wstring(cls) != TOOLTIPS_CLASSW) return v;
  auto* t = StateOf<views::tooltips_control::Tip>(tip);
  if (!t) return v;
  v.shown = t->shown >= 0 && IsWindowVisible(tip);
  if (v.shown) {
    v.title = t->title;
    v.text = t->body;
  }
  GetWindowRect(tip, &v.rect);
  return v;
}

}  // namespace platform::comctl
