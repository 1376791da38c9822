// The popup-menu window ("#32768") that the interactive driver shows, its menu loop (mouse,
// arrows, Enter, Escape, access keys, submenus that open and close as the mouse rests on items,
// Left and Right across the menus of a menu bar), and the measuring and drawing of menu bars.
#include <algorithm>
#include <cwctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/internal.h"
#include "platform/winapi/modal.h"

namespace {

using platform::winapi::MenuItem;

constexpr wchar_t kMenuClass[] = L"#32768";
constexpr int kItemHeight = 20, kSeparatorHeight = 8, kCheckColumn = 22, kArrowColumn = 22;

HFONT MenuFont() {
  static HFONT font = [] {
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof ncm;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
    HFONT f = CreateFontIndirectW(&ncm.lfMenuFont);
    // Kept for the process, like the stock fonts: never deleted, never counted as a leak.
    std::lock_guard lock(gdi::internal::Mu());
    if (auto* o = gdi::internal::Obj(f)) o->stock = true;
    return f;
  }();
  return font;
}

int MeasureText(const std::wstring& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, MenuFont());
  RECT r{0, 0, 4000, 0};
  DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, old);
  DeleteDC(dc);
  return r.right - r.left;
}

// How long the mouse rests on an item before its submenu opens, or before an open submenu
// closes for another item of the menu it came from: the platform's usual menu show delay.
constexpr UINT kShowDelayMs = 400;
constexpr UINT_PTR kOpenTimer = 1, kCloseTimer = 2;

struct Popup {
  HWND owner = nullptr;
  HWND window = nullptr;
  Popup* parent = nullptr;  // the menu this one is a submenu of
  std::vector<MenuItem> items;
  std::vector<RECT> rects;  // client coordinates
  int hot = -1;
  int width = 0, height = 0;
  int under_mouse = -1;  // the item the mouse last came onto, whose submenu the open timer is for
  int open_sub = -1;     // the item whose submenu is open
  // A submenu closing for an item of an enclosing menu: the menu it closes down to, that item,
  // and whether the item's own submenu opens then (the mouse rested there) or waits (a press).
  Popup* unwind_to = nullptr;
  int follow = -1;
  bool follow_opens = false;
  // While the mouse is on an enclosing menu's item: that menu and item (the close timer's).
  Popup* close_for = nullptr;
  int close_item = -1;
  unsigned fired = 0;  // bits of the timers that ran out, for the loop to act on
  // The outermost menu only: it drops from the owner's menu bar, which has other menus that
  // Left and Right go on to.
  bool bar_neighbours = false;
};

Popup* RootOf(Popup* p) {
  while (p->parent) p = p->parent;
  return p;
}

Popup* StateOf(HWND h) { return reinterpret_cast<Popup*>(GetWindowLongPtrW(h, GWLP_USERDATA)); }

std::pair<std::wstring, std::wstring> Split(const std::wstring& text) {
  const auto tab = text.find(L'\t');
  if (tab == std::wstring::npos) return {text, L""};
  return {text.substr(0, tab), text.substr(tab + 1)};
}

void Layout(Popup* p) {
  int widest = 60, keys = 0, y = 2;
  p->rects.clear();
  for (const auto& item : p->items) {
    const int h = item.separator ? kSeparatorHeight : kItemHeight;
    p->rects.push_back(RECT{2, y, 0, y + h});
    y += h;
    if (item.separator) continue;
    const auto [label, accel] = Split(item.text);
    widest = std::max(widest, MeasureText(label));
    if (!accel.empty()) keys = std::max(keys, MeasureText(accel) + 16);
  }
  p->width = kCheckColumn + widest + keys + kArrowColumn + 4;
  p->height = y + 2;
  for (auto& r : p->rects) r.right = p->width - 2;
}

void DrawCheck(HDC dc, const RECT& cell, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  const int x = (cell.left + cell.right) / 2 - 4, y = (cell.top + cell.bottom) / 2 - 1;
  for (int i = 0; i < 7; ++i) {
    const int dy = i < 3 ? i : 4 - i;  // down three, then up four
    RECT px{x + i, y + dy, x + i + 1, y + dy + 3};
    FillRect(dc, &px, b);
  }
  DeleteObject(b);
}

void DrawPicture(HDC dc, HBITMAP bmp, const RECT& cell) {
  BITMAP bm{};
  if (!bmp || !GetObjectW(bmp, sizeof bm, &bm)) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bmp);
  const int w = std::min<int>(bm.bmWidth, cell.right - cell.left), h = std::min<int>(bm.bmHeight, cell.bottom - cell.top);
  BitBlt(dc, cell.left + (cell.right - cell.left - w) / 2, cell.top + (cell.bottom - cell.top - h) / 2, w, h, mem, 0,
         0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

void Paint(HWND h, Popup* p) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT all{0, 0, p->width, p->height};
  FillRect(dc, &all, GetSysColorBrush(4));  // menu
  HGDIOBJ old = SelectObject(dc, MenuFont());
  SetBkMode(dc, TRANSPARENT);
  const UINT prefix = (SendMessageW(p->owner, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) ? DT_HIDEPREFIX : 0;
  for (std::size_t i = 0; i < p->items.size(); ++i) {
    const MenuItem& item = p->items[i];
    const RECT& r = p->rects[i];
    if (item.separator) {
      RECT line{r.left + kCheckColumn, (r.top + r.bottom) / 2 - 1, r.right - 2, (r.top + r.bottom) / 2};
      FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
      OffsetRect(&line, 0, 1);
      FillRect(dc, &line, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
      continue;
    }
    const bool hot = static_cast<int>(i) == p->hot;
    if (hot) FillRect(dc, &r, GetSysColorBrush(29));  // menu highlight
    const COLORREF text = item.grayed ? GetSysColor(COLOR_GRAYTEXT) : hot ? GetSysColor(COLOR_HIGHLIGHTTEXT) : 0;
    SetTextColor(dc, text);
    const RECT check{r.left, r.top, r.left + kCheckColumn, r.bottom};
    if (item.check_picture)
      DrawPicture(dc, item.check_picture, check);
    else if (item.checked)
      DrawCheck(dc, check, text);
    else if (item.picture)
      DrawPicture(dc, item.picture, check);
    const auto [label, accel] = Split(item.text);
    RECT t{r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom};
    DrawTextW(dc, label.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | prefix);
    if (!accel.empty()) DrawTextW(dc, accel.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    if (item.popup) {
      // The submenu arrow: a small triangle pointing right.
      HBRUSH b = CreateSolidBrush(text);
      const int x = r.right - 12, cy = (r.top + r.bottom) / 2;
      for (int k = 0; k < 4; ++k) {
        RECT col{x + k, cy - 3 + k, x + k + 1, cy + 4 - k};
        FillRect(dc, &col, b);
      }
      DeleteObject(b);
    }
  }
  SelectObject(dc, old);
  EndPaint(h, &ps);
}

LRESULT CALLBACK MenuProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Popup* p = StateOf(h);
  switch (msg) {
    case WM_PAINT:
      if (p) Paint(h, p);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_TIMER:
      if (p && (wp == kOpenTimer || wp == kCloseTimer)) {
        KillTimer(h, wp);
        p->fired |= 1u << wp;  // the menu loop acts on it
        return 0;
      }
      return DefWindowProcW(h, msg, wp, lp);
    default: return DefWindowProcW(h, msg, wp, lp);
  }
}

int ItemAt(HWND h, Popup* p, POINT screen) {
  POINT c = screen;
  ScreenToClient(h, &c);
  for (std::size_t i = 0; i < p->rects.size(); ++i)
    if (PtInRect(&p->rects[i], c) && !p->items[i].separator) return static_cast<int>(i);
  return -1;
}

void SetHot(HWND h, Popup* p, int hot) {
  if (hot == p->hot) return;
  p->hot = hot;
  InvalidateRect(h, nullptr, FALSE);
  if (hot >= 0) {
    const MenuItem& item = p->items[static_cast<std::size_t>(hot)];
    const UINT flags = (item.popup ? MF_POPUP : 0) | (item.grayed ? MF_GRAYED : 0) | (item.checked ? MF_CHECKED : 0);
    SendMessageW(p->owner, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(item.popup ? hot : static_cast<int>(item.id)), flags),
                 0);
  }
}

wchar_t AccessKey(const std::wstring& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == L'&' && text[i + 1] == L'&') {
      ++i;
      continue;
    }
    if (text[i] == L'&') return static_cast<wchar_t>(std::towlower(text[i + 1]));
  }
  return 0;
}

// Sentinel results of a submenu: the whole menu dismissed, or only the submenu closed; and of a
// menu of the bar: closed for the bar's next or previous menu.
constexpr UINT kDismissAll = 0, kBack = 0xFFFFFFFFu, kNextOnBar = 0xFFFFFFFEu, kPreviousOnBar = 0xFFFFFFFDu;

UINT Run(HWND owner, HMENU menu, POINT at, Popup* parent, bool bar_neighbours = false);

// Opens item `i`'s submenu beside it; its choice, or kBack when it was closed.
UINT OpenSub(HWND h, Popup* p, int i) {
  const MenuItem& item = p->items[static_cast<std::size_t>(i)];
  // This menu's own delays end here: none of them may act once the submenu is back.
  KillTimer(h, kOpenTimer);
  KillTimer(h, kCloseTimer);
  p->close_for = nullptr;
  p->fired = 0;
  SendMessageW(p->owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(item.submenu), MAKELPARAM(static_cast<WORD>(i), 0));
  POINT at{p->rects[static_cast<std::size_t>(i)].right, p->rects[static_cast<std::size_t>(i)].top - 2};
  ClientToScreen(h, &at);
  p->open_sub = i;
  const UINT chosen = Run(p->owner, item.submenu, at, p);
  p->open_sub = -1;
  if (IsWindow(h)) SetCapture(h);
  return chosen;
}

// The enclosing menu whose window holds the screen point, and the item there (-1: none).
std::pair<Popup*, int> EnclosingAt(Popup* p, POINT screen) {
  for (Popup* a = p->parent; a; a = a->parent) {
    RECT wr;
    if (GetWindowRect(a->window, &wr) && PtInRect(&wr, screen)) return {a, ItemAt(a->window, a, screen)};
  }
  return {nullptr, -1};
}

UINT Run(HWND owner, HMENU menu, POINT at, Popup* parent, bool bar_neighbours) {
  const bool is_sub = parent != nullptr;
  auto state = std::make_unique<Popup>();
  Popup* p = state.get();
  p->owner = owner;
  p->parent = parent;
  p->bar_neighbours = bar_neighbours;
  p->items = platform::winapi::MenuItems(menu);
  Layout(p);
  // On the screen's work area: flipped left or up where it would run off.
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int w = p->width + 2, ht = p->height + 2;
  if (at.x + w > work.right) at.x = std::max<LONG>(work.left, at.x - w);
  if (at.y + ht > work.bottom) at.y = std::max<LONG>(work.top, work.bottom - ht);
  HWND h = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kMenuClass, L"", WS_POPUP | WS_BORDER, at.x, at.y, w, ht,
                           owner, nullptr, nullptr, nullptr);
  if (!h) return kDismissAll;
  p->window = h;
  SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(p));
  ShowWindow(h, SW_SHOWNOACTIVATE);
  SetCapture(h);
  UINT result = kDismissAll;
  bool done = false;
  auto choose = [&](int i) {
    if (i < 0) return;
    const MenuItem& item = p->items[static_cast<std::size_t>(i)];
    if (item.grayed || item.separator) return;
    if (item.popup) {
      for (;;) {
        const UINT sub = OpenSub(h, p, i);
        if (sub != kBack) {
          result = sub;
          done = true;
          return;
        }
        Popup* root = RootOf(p);
        if (!root->unwind_to) return;  // the submenu alone was closed (Left, Escape)
        if (root->unwind_to != p) {    // closing further out
          result = kBack;
          done = true;
          return;
        }
        // Closed for another item of this menu: that item is hot now, and its submenu opens
        // when the mouse rested on it.
        root->unwind_to = nullptr;
        if (p->follow < 0) return;  // the mouse came back to the item this menu's submenu is of
        i = p->follow;
        p->under_mouse = i;
        SetHot(h, p, i);
        const MenuItem& next = p->items[static_cast<std::size_t>(i)];
        if (!p->follow_opens || !next.popup || next.grayed) return;
      }
    }
    result = item.id;
    done = true;
  };
  // Closes this submenu (and any between) down to the enclosing menu `a`, whose item `j` is next.
  auto unwind = [&](Popup* a, int j, bool opens) {
    Popup* root = RootOf(p);
    root->unwind_to = a;
    a->follow = j;
    a->follow_opens = opens;
    result = kBack;
    done = true;
  };
  // The delays ran out (the window procedure notes their timers, however they were dispatched).
  // True when it did something (and the loop has to look at the queue afresh).
  auto act_on_timers = [&] {
    const unsigned fired = std::exchange(p->fired, 0u);
    if ((fired & (1u << kOpenTimer)) && p->under_mouse >= 0 && p->under_mouse == p->hot &&
        p->items[static_cast<std::size_t>(p->hot)].popup) {
      choose(p->hot);
      return true;
    }
    if ((fired & (1u << kCloseTimer)) && p->close_for) {
      unwind(p->close_for, p->close_item, true);
      return true;
    }
    return false;
  };
  MSG m;
  while (!done && IsWindow(h) && IsWindow(owner)) {
    // Nothing waiting: the owner hears that the menu loop is idle, as on the platform.
    if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) {
      SendMessageW(owner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(h));
      if (!IsWindow(h) || !IsWindow(owner)) break;
      if (act_on_timers()) continue;  // a submenu was open meanwhile, or this one ends
    }
    if (!GetMessageW(&m, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    switch (m.message) {
      case WM_MOUSEMOVE:
      case WM_NCMOUSEMOVE: {
        RECT wr;
        GetWindowRect(h, &wr);
        if (PtInRect(&wr, m.pt)) {
          KillTimer(h, kCloseTimer);
          p->close_for = nullptr;
          const int i = ItemAt(h, p, m.pt);
          if (i >= 0) SetHot(h, p, i);
          if (i != p->under_mouse) {
            // Resting on an item with a submenu opens it; moving on before the delay does not.
            p->under_mouse = i;
            KillTimer(h, kOpenTimer);
            if (i >= 0 && p->items[static_cast<std::size_t>(i)].popup && !p->items[static_cast<std::size_t>(i)].grayed)
              SetTimer(h, kOpenTimer, kShowDelayMs, nullptr);
          }
          continue;
        }
        // On an enclosing menu: back on the item this submenu came from keeps it open; resting
        // on another item closes it.
        const auto [a, j] = EnclosingAt(p, m.pt);
        if (!a || j < 0) continue;
        Popup* to = a;
        int next = j;
        if (j == a->open_sub) {  // the item the submenus between came from: they stay
          to = p;
          while (to->parent != a) to = to->parent;
          next = -1;
        }
        if (to == p) {
          KillTimer(h, kCloseTimer);
          p->close_for = nullptr;
        } else if (to != p->close_for || next != p->close_item) {
          p->close_for = to;
          p->close_item = next;
          SetTimer(h, kCloseTimer, kShowDelayMs, nullptr);
        }
        continue;
      }
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_NCLBUTTONDOWN:
      case WM_NCRBUTTONDOWN: {
        RECT wr;
        GetWindowRect(h, &wr);
        if (PtInRect(&wr, m.pt)) continue;
        // A press on an enclosing menu closes the submenus down to it; its release there is
        // that menu's. A press elsewhere closes the whole menu.
        if (const auto [a, j] = EnclosingAt(p, m.pt); a) {
          if (j >= 0) unwind(a, j, false);
          continue;
        }
        result = kDismissAll;
        done = true;
        continue;
      }
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
      case WM_NCLBUTTONUP:
        choose(ItemAt(h, p, m.pt));
        continue;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        const int n = static_cast<int>(p->items.size());
        auto step = [&](int dir) {
          for (int k = 1; k <= n; ++k) {
            const int i = ((p->hot < 0 ? (dir > 0 ? -1 : 0) : p->hot) + dir * k + n * 2) % n;
            if (!p->items[static_cast<std::size_t>(i)].separator) return i;
          }
          return -1;
        };
        switch (m.wParam) {
          case VK_DOWN:
          case VK_UP:
            KillTimer(h, kOpenTimer);  // the keys, not the mouse, pick the item now
            SetHot(h, p, step(m.wParam == VK_DOWN ? 1 : -1));
            break;
          case VK_RETURN: choose(p->hot); break;
          case VK_RIGHT: {
            // An item with a submenu opens it; anywhere else a menu of the bar gives way to the
            // bar's next menu, however deep the keys are.
            const MenuItem* item = p->hot >= 0 ? &p->items[static_cast<std::size_t>(p->hot)] : nullptr;
            if (item && item->popup && !item->grayed) {
              KillTimer(h, kOpenTimer);
              choose(p->hot);
            } else if (RootOf(p)->bar_neighbours) {
              result = kNextOnBar;
              done = true;
            }
            break;
          }
          case VK_LEFT:
            // A submenu closes back to the menu it came from; a menu of the bar gives way to the
            // bar's previous menu.
            if (is_sub) {
              result = kBack;
              done = true;
            } else if (p->bar_neighbours) {
              result = kPreviousOnBar;
              done = true;
            }
            break;
          case VK_ESCAPE:
            result = is_sub ? kBack : kDismissAll;
            done = true;
            break;
          case VK_MENU:
            result = kDismissAll;
            done = true;
            break;
          default:
            TranslateMessage(&m);  // a letter comes as a character: the item of that access key
            break;
        }
        // Cues show once the menu is worked by keys.
        SendMessageW(owner, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL | UISF_HIDEFOCUS), 0);
        continue;
      }
      case WM_CHAR:
      case WM_SYSCHAR: {
        const auto typed = static_cast<wchar_t>(std::towlower(static_cast<wchar_t>(m.wParam)));
        for (std::size_t i = 0; i < p->items.size(); ++i)
          if (AccessKey(p->items[i].text) == typed) {
            SetHot(h, p, static_cast<int>(i));
            choose(static_cast<int>(i));
            break;
          }
        continue;
      }
      case WM_KEYUP:
      case WM_SYSKEYUP:
        continue;
      default:
        TranslateMessage(&m);
        DispatchMessageW(&m);
        act_on_timers();
    }
  }
  if (IsWindow(h)) {
    if (GetCapture() == h) ReleaseCapture();
    DestroyWindow(h);
  }
  return result;
}

// The owner's menu-bar item whose menu `menu` is, while the bar shows it open (-1: the menu does
// not hang from the bar).
int BarItemOf(HWND owner, HMENU menu) {
  const int pressed = platform::winapi::MenuBarPressedItem(owner);
  const auto items = platform::winapi::MenuItems(GetMenu(owner));
  if (pressed < 0 || static_cast<std::size_t>(pressed) >= items.size()) return -1;
  const MenuItem& item = items[static_cast<std::size_t>(pressed)];
  return item.popup && item.submenu == menu ? pressed : -1;
}

// The bar item `dir` steps from `from`, round the end of the bar, that has a menu to open; `from`
// itself when no other has.
int NeighbourOnBar(HWND owner, int from, int dir) {
  const auto items = platform::winapi::MenuItems(GetMenu(owner));
  const int n = static_cast<int>(items.size());
  for (int k = 1; k < n; ++k) {
    const int i = ((from + dir * k) % n + n) % n;
    if (items[static_cast<std::size_t>(i)].popup && !items[static_cast<std::size_t>(i)].grayed) return i;
  }
  return from;
}

bool Crosses(UINT chosen) { return chosen == kNextOnBar || chosen == kPreviousOnBar; }

// Going across the bar by the keys: the menu that the first one opened for a neighbour runs
// inside it; a crossing from there is handed back to the first, so that a person who holds
// Right down goes round and round the bar at one depth of the stack.
struct Crossing {
  int depth = 0;     // menus opened for a neighbour and still running
  UINT onward = 0;   // how the last of them ended: kNextOnBar, kPreviousOnBar or 0
  int from = -1;     // its bar item
};
thread_local Crossing g_crossing;

UINT Present(const platform::winapi::MenuRequest& r) {
  int bar_item = BarItemOf(r.owner, r.menu);
  const bool neighbours = bar_item >= 0 && NeighbourOnBar(r.owner, bar_item, 1) != bar_item;
  UINT chosen = Run(r.owner, r.menu, r.pt, nullptr, neighbours);
  if (!Crosses(chosen)) return chosen == kBack ? 0 : chosen;
  if (g_crossing.depth > 0) {
    g_crossing.onward = chosen;
    g_crossing.from = bar_item;
    return 0;
  }
  // This menu is closed: each neighbour opens as the bar opens its menus, pressed on the bar and
  // prepared by its owner. A choice there reaches the owner from there; this menu has none.
  while (Crosses(chosen) && IsWindow(r.owner)) {
    const int next = NeighbourOnBar(r.owner, bar_item, chosen == kNextOnBar ? 1 : -1);
    g_crossing.onward = 0;
    g_crossing.from = next;
    ++g_crossing.depth;
    platform::winapi::TrackMenuBar(r.owner, next);
    --g_crossing.depth;
    chosen = std::exchange(g_crossing.onward, 0u);
    bar_item = g_crossing.from;
  }
  return 0;
}

const bool g_registered = [] {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = MenuProc;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kMenuClass;
  RegisterClassExW(&wc);
  platform::winapi::SetMenuPresenter(&Present);
  platform::winapi::SetMenuTextMeasurer(&MeasureText);
  return true;
}();

}  // namespace

namespace gdi {

void DrawMenuBarItems(HWND h, HDC window_dc) {
  RECT bar;
  if (!platform::winapi::MenuBarRect(h, &bar)) return;
  FillRect(window_dc, &bar, GetSysColorBrush(4));
  const auto items = platform::winapi::MenuItems(GetMenu(h));
  const auto rects = platform::winapi::MenuBarItemRects(h);
  const int pressed = platform::winapi::MenuBarPressedItem(h);
  HGDIOBJ old = SelectObject(window_dc, MenuFont());
  SetBkMode(window_dc, TRANSPARENT);
  const UINT prefix = (SendMessageW(h, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) ? DT_HIDEPREFIX : 0;
  for (std::size_t i = 0; i < items.size() && i < rects.size(); ++i) {
    RECT r = rects[i];
    if (static_cast<int>(i) == pressed) FillRect(window_dc, &r, GetSysColorBrush(29));
    SetTextColor(window_dc, items[i].grayed                    ? GetSysColor(COLOR_GRAYTEXT)
                            : static_cast<int>(i) == pressed ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                             : 0);
    DrawTextW(window_dc, items[i].text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER | prefix);
  }
  SelectObject(window_dc, old);
}

}  // namespace gdi
