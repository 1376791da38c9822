// The dialog resizer and its size grip.
#include "platform/kits/dialog_resizer.h"

#include "platform/gdi/gdi.h"

namespace ui {

namespace {
// The registration and the window creation in Attach share this one name, so the two can't drift
// apart.
const wchar_t kGripClass[] = L"TarnwellSizeGrip";

// One drag's state, in screen coordinates: where the cursor was at the press and the top-level
// window's rectangle at that moment. Every grip window owns one on the heap.
struct GripDrag {
  bool active = false;
  POINT start{0, 0};
  RECT window{};
};

/// The grip drags the top-level window it sits in by the mouse's travel.
LRESULT CALLBACK GripProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* drag = reinterpret_cast<GripDrag*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  switch (msg) {
    // The drag state lives from WM_NCCREATE to WM_NCDESTROY. Messages outside that span find a
    // null pointer, so the mouse cases test it first.
    case WM_NCCREATE:
      SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new GripDrag));
      break;
    case WM_NCDESTROY:
      delete drag;
      SetWindowLongPtrW(h, GWLP_USERDATA, 0);
      break;
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32642)));  // the diagonal sizing arrow
      return TRUE;
    case WM_LBUTTONDOWN:
      if (drag) {
        drag->active = true;
        // Screen coordinates are needed because the grip moves with the corner it drags; client
        // coordinates would shift under the cursor.
        GetCursorPos(&drag->start);
        GetWindowRect(GetAncestor(h, GA_ROOT), &drag->window);
        // Capture keeps the moves coming when the cursor leaves the small grip.
        SetCapture(h);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (drag && drag->active) {
        POINT p;
        GetCursorPos(&p);
        HWND top = GetAncestor(h, GA_ROOT);
        // The size comes from the size at the press plus the total travel, not from the previous
        // move, so errors don't add up. A window 300 wide dragged 40 to the right becomes 340.
        SetWindowPos(top, nullptr, 0, 0, drag->window.right - drag->window.left + p.x - drag->start.x,
                     drag->window.bottom - drag->window.top + p.y - drag->start.y,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    case WM_LBUTTONUP:
      if (drag && drag->active) {
        // A last move, sent while the drag is still active, makes the release point count even if
        // no move was delivered there.
        SendMessageW(h, WM_MOUSEMOVE, wp, lp);
        // Cleared before ReleaseCapture, which itself sends WM_CAPTURECHANGED.
        drag->active = false;
        ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Capture taken by another window ends the drag, or later moves would go on resizing with no
      // button held.
      if (drag) drag->active = false;
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
      HPEN pen = CreatePen(0, 1, GetSysColor(COLOR_BTNSHADOW));
      HGDIOBJ old = SelectObject(dc, pen);
      // Diagonals around the bottom-right corner, 4 pixels apart: a 16-pixel grip gets them at 4,
      // 8 and 12.
      for (int i = 4; i < r.right; i += 4) {
        MoveToEx(dc, r.right - 1, r.bottom - 1 - i, nullptr);
        LineTo(dc, r.right - 1 - i, r.bottom - 1);
      }
      // The pen must leave the DC before it can be deleted.
      SelectObject(dc, old);
      DeleteObject(pen);
      EndPaint(h, &ps);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

bool EnsureGripClass() {
  // The initializer runs on the first call only; its answer, success or failure, is kept for later
  // calls.
  static const bool ok = [] {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = GripProc;
    wc.lpszClassName = kGripClass;
    WNDCLASSEXW existing;
    return GetClassInfoExW(nullptr, kGripClass, &existing) || RegisterClassExW(&wc) != 0;
  }();
  return ok;
}

// The division drops the fraction towards zero: a growth of 41 at 50 percent moves an edge by 20,
// one of -41 by -20.
int Follow(int start, int growth, int percent) { return start + growth * percent / 100; }
}  // namespace

DialogResizer::~DialogResizer() { Detach(); }

bool DialogResizer::Attach(HWND dialog, bool size_grip, SIZE grip_size) {
  // An earlier dialog and its anchors are dropped first, even when the new handle is then refused.
  Detach();
  if (!IsWindow(dialog)) return false;
  dialog_ = dialog;
  RECT c, w;
  GetClientRect(dialog, &c);
  GetWindowRect(dialog, &w);
  // Anchors work on the client size, but the minimum is the outer window size, because
  // WM_WINDOWPOSCHANGING speaks of that.
  start_client_ = {c.right, c.bottom};
  min_window_ = {w.right - w.left, w.bottom - w.top};
  // This object's address is both the subclass id and the reference data, so the object must stay
  // where it is until Detach or the dialog's end.
  SetWindowSubclass(dialog, &DialogResizer::DialogSubclass, reinterpret_cast<UINT_PTR>(this),
                    reinterpret_cast<DWORD_PTR>(this));
  if (size_grip && EnsureGripClass()) {
    grip_ = CreateWindowExW(0, kGripClass, L"", WS_CHILD | WS_VISIBLE, c.right - grip_size.cx,
                            c.bottom - grip_size.cy, grip_size.cx, grip_size.cy, dialog, nullptr, nullptr, nullptr);
    // With both corners tied to the bottom right the grip moves but keeps its size. If its
    // creation failed, the null handle is refused here.
    AddAnchor(grip_, kBottomRight, kBottomRight);
  }
  return true;
}

void DialogResizer::Detach() {
  if (dialog_ && IsWindow(dialog_))
    RemoveWindowSubclass(dialog_, &DialogResizer::DialogSubclass, reinterpret_cast<UINT_PTR>(this));
  if (grip_ && IsWindow(grip_)) DestroyWindow(grip_);
  grip_ = nullptr;
  dialog_ = nullptr;
  entries_.clear();
}

// An unknown id gives a null handle, which the other overload refuses.
bool DialogResizer::AddAnchor(int id, Anchor tl, Anchor br) { return AddAnchor(GetDlgItem(dialog_, id), tl, br); }

bool DialogResizer::AddAnchor(HWND control, Anchor tl, Anchor br) {
  // Only direct children qualify, since the stored rectangles are in the dialog's client
  // coordinates and SetWindowPos reads a child's position in its parent's.
  if (!dialog_ || !control || GetParent(control) != dialog_) return false;
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&r), 2);
  // Distances count from the size the dialog had when it was attached.
  RECT c;
  GetClientRect(dialog_, &c);
  const int gx = c.right - start_client_.cx, gy = c.bottom - start_client_.cy;
  Entry e{control, r, tl, br};
  // Takes back the growth since Attach, so Layout can add it again. With the dialog 40 wider, a
  // left edge now at 220 and 100 percent is stored as 180.
  e.start.left -= gx * tl.x_percent / 100;
  e.start.top -= gy * tl.y_percent / 100;
  e.start.right -= gx * br.x_percent / 100;
  e.start.bottom -= gy * br.y_percent / 100;
  entries_.push_back(e);
  return true;
}

void DialogResizer::Layout() {
  if (!dialog_) return;
  RECT c;
  GetClientRect(dialog_, &c);
  const int gx = c.right - start_client_.cx, gy = c.bottom - start_client_.cy;
  for (const Entry& e : entries_) {
    // A control may have been destroyed since it was anchored; its entry stays and is passed over.
    if (!IsWindow(e.control)) continue;
    // Edges are computed from the start rectangle each time, so rounding doesn't build up over
    // many resizes.
    const int l = Follow(e.start.left, gx, e.tl.x_percent), t = Follow(e.start.top, gy, e.tl.y_percent);
    const int r = Follow(e.start.right, gx, e.br.x_percent), b = Follow(e.start.bottom, gy, e.br.y_percent);
    SetWindowPos(e.control, nullptr, l, t, r - l, b - t, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(dialog_, nullptr, TRUE);
}

LRESULT CALLBACK DialogResizer::DialogSubclass(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* self = reinterpret_cast<DialogResizer*>(ref);
  switch (msg) {
    case WM_WINDOWPOSCHANGING: {
      // Never smaller than the dialog was made.
      auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
      // With SWP_NOSIZE the cx and cy fields carry no meaning and are left alone.
      if (!(pos->flags & SWP_NOSIZE)) {
        if (pos->cx < self->min_window_.cx) pos->cx = self->min_window_.cx;
        if (pos->cy < self->min_window_.cy) pos->cy = self->min_window_.cy;
      }
      break;
    }
    case WM_SIZE: {
      // The dialog handles the new size first, so the anchored places are the ones that last.
      const LRESULT r = DefSubclassProc(h, msg, wp, lp);
      self->Layout();
      return r;
    }
    case WM_NCDESTROY: {
      const LRESULT r = DefSubclassProc(h, msg, wp, lp);
      RemoveWindowSubclass(h, &DialogResizer::DialogSubclass, reinterpret_cast<UINT_PTR>(self));
      // The window is gone after this message; with the handles cleared, a later Detach or
      // destructor has nothing to undo.
      self->dialog_ = nullptr;
      self->grip_ = nullptr;
      self->entries_.clear();
      return r;
    }
    default:
      break;
  }
  return DefSubclassProc(h, msg, wp, lp);
}

}  // namespace ui
