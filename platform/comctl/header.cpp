// The header ("SysHeader32"): a row of column items laid out in display order, click and
// divider-drag notifications, and the item changes that go through HDN_ITEMCHANGING (whose
// non-zero answer keeps the item as it was) and HDN_ITEMCHANGED. As on the platform, an
// HDM_SETITEM asks and tells the owner just as a divider drag does.
#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "platform/comctl/registrar.h"
#include "platform/comctl/views_common.h"

namespace platform::comctl::views {
namespace {
// Apart from the other controls' file-local names, which a unity batch puts beside these.
namespace header_control {

// The grab zone runs from 4 pixels left of a divider to 3 right of it: a divider at x = 100 is hit
// from 96 to 103.
constexpr int kDividerSlop = 4;  // pixels either side of a divider that grab it
constexpr int kTextPad = 6;

// One column. While callback is set, TextOf asks the owner for the title at each use instead of
// reading text.
struct HeaderItem {
  int width = 0;
  std::wstring text;
  bool callback = false;
  int fmt = HDF_LEFT | HDF_STRING;
  LPARAM param = 0;
  int image = 0;
  HBITMAP bitmap = nullptr;
};

// State of one header window, kept from its attachment to the window until WM_NCDESTROY. At rest,
// track and pressed are both -1.
struct Header {
  std::vector<HeaderItem> items;
  // Holds each index from 0 to items.size() - 1 exactly once. ItemRect and Paint index items with
  // these values unchecked, so any change to items must update this list too.
  std::vector<int> order;  // display position -> item index
  HFONT font = nullptr;
  HIMAGELIST images = nullptr;
  // Divider drag.
  int track = -1;
  // The x position and width at the start of the drag; each mouse move computes the new width from
  // these two.
  int track_start_x = 0;
  int track_start_width = 0;
  // Provisional width during a drag. It reaches the item only through SetItem, so an abandoned
  // drag needs no undo of its own.
  int track_width = 0;
  // Button press on an item.
  int pressed = -1;
  // Whether the mouse is still over the pressed item; it decides both the pressed look and whether
  // releasing counts as a click.
  bool pressed_inside = false;
};

int Height(const Header* s) { return LineHeight(s->font) + 7; }

bool Buttons(HWND h) { return (GetWindowLongW(h, GWL_STYLE) & HDS_BUTTONS) != 0; }

// Rectangle of item i in client coordinates; the width under a divider drag is the dragged one.
RECT ItemRect(HWND h, const Header* s, int i) {
  // Adds up widths in display order until it meets i. With widths 50, 80, 30 and order {2, 0, 1},
  // item 0 spans x = 30 to 80. An index not in the order gives an empty rectangle.
  RECT c;
  GetClientRect(h, &c);
  int x = 0;
  for (int idx : s->order) {
    const int w = idx == s->track ? s->track_width : s->items[static_cast<std::size_t>(idx)].width;
    if (idx == i) return RECT{x, 0, x + w, c.bottom};
    x += w;
  }
  return RECT{};
}

// Hit test; *item is the item under the point or whose divider it is (-1 for none).
UINT Hit(HWND h, const Header* s, POINT p, int* item) {
  *item = -1;
  RECT c;
  GetClientRect(h, &c);
  UINT flags = 0;
  // Outside the client area the flags can combine, such as above and to the left, and no item is
  // reported.
  if (p.y < 0) flags |= HHT_ABOVE;
  if (p.y >= c.bottom) flags |= HHT_BELOW;
  if (p.x < 0) flags |= HHT_TOLEFT;
  if (p.x >= c.right) flags |= HHT_TORIGHT;
  if (flags) return flags;
  // Dividers first, right to left, so that the last of several zero-width items wins.
  for (auto it = s->order.rbegin(); it != s->order.rend(); ++it) {
    const RECT r = ItemRect(h, s, *it);
    // Dividers are tested before item bodies, so near an edge resizing beats clicking. With widths
    // 50 and 0 both dividers lie at 50, and x = 52 gives the second item with HHT_ONDIVOPEN, which
    // lets a collapsed column be pulled open again.
    if (p.x >= r.right - kDividerSlop && p.x < r.right + kDividerSlop) {
      *item = *it;
      return r.right == r.left && p.x >= r.right ? HHT_ONDIVOPEN : HHT_ONDIVIDER;
    }
  }
  for (int idx : s->order) {
    const RECT r = ItemRect(h, s, idx);
    if (p.x >= r.left && p.x < r.right) {
      *item = idx;
      return HHT_ONHEADER;
    }
  }
  return HHT_NOWHERE;
}

// Returns a copy, because the owner's answer may sit in the local buffer, which ends with this
// call.
std::wstring TextOf(HWND h, Header* s, int i) {
  HeaderItem& it = s->items[static_cast<std::size_t>(i)];
  if (!it.callback) return it.text;
  // The owner supplies the text on request.
  struct {
    // Must keep the member order and types of NMHDDISPINFOW, since the owner reads the
    // notification through that layout.
    NMHDR hdr{};
    int iItem = 0;
    UINT mask = HDI_TEXT;
    LPWSTR pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    LPARAM lParam = 0;
  } di;
  // Zeroed, so an owner that doesn't answer yields an empty title.
  wchar_t buf[260] = {};
  di.iItem = i;
  di.pszText = buf;
  di.cchTextMax = 260;
  di.lParam = it.param;
  Notify(h, HDN_GETDISPINFOW, &di.hdr);
  // The owner may fill the buffer or point pszText at a string of its own. LPSTR_TEXTCALLBACKW is
  // a marker rather than a real string, so it must not be read as one.
  return di.pszText && di.pszText != LPSTR_TEXTCALLBACKW ? std::wstring(di.pszText) : std::wstring(buf);
}

// The text pointer refers to the item's own string without a copy, so the result is valid only
// while that item stays in place with its text unchanged.
HDITEMW Describe(const HeaderItem& it, UINT mask) {
  HDITEMW d;
  d.mask = mask;
  d.cxy = it.width;
  d.fmt = it.fmt;
  d.lParam = it.param;
  d.iImage = it.image;
  d.hbm = it.bitmap;
  d.pszText = const_cast<LPWSTR>(it.text.c_str());
  d.cchTextMax = static_cast<int>(it.text.size());
  return d;
}

// Returns the owner's answer, which callers compare with 0 where a refusal is possible. The
// structure lives on the stack, so it lasts only for the call.
LRESULT NotifyItem(HWND h, UINT code, int i, HDITEMW* item, int button = 0) {
  NMHEADERW nm;
  nm.iItem = i;
  nm.iButton = button;
  nm.pitem = item;
  return Notify(h, code, &nm.hdr);
}

// Copies only the fields named in the mask. HDI_ORDER is left to the callers, because the display
// position is kept in Header::order and not in the item.
void Apply(HeaderItem& it, const HDITEMW& in) {
  if (in.mask & HDI_WIDTH) it.width = std::max(0, in.cxy);
  if (in.mask & HDI_TEXT) {
    // Decided anew on each text change, so giving a real string ends the callback mode.
    it.callback = in.pszText == LPSTR_TEXTCALLBACKW;
    it.text = TextArg(in.pszText);
  }
  if (in.mask & HDI_FORMAT) it.fmt = in.fmt;
  if (in.mask & HDI_LPARAM) it.param = in.lParam;
  if (in.mask & HDI_IMAGE) it.image = in.iImage;
  if (in.mask & HDI_BITMAP) it.bitmap = in.hbm;
}

// Also serves an item that isn't in the order yet, as in Insert. The position counts after
// removal: moving item 0 of {0, 1, 2} to position 2 leaves {1, 2}, then gives {1, 2, 0}. Larger
// positions also mean the end.
void MoveOrder(Header* s, int item, int position) {
  auto& o = s->order;
  o.erase(std::remove(o.begin(), o.end(), item), o.end());
  position = std::clamp(position, 0, static_cast<int>(o.size()));
  o.insert(o.begin() + position, item);
}

// Changes item i; the owner may refuse through HDN_ITEMCHANGING.
bool SetItem(HWND h, Header* s, int i, const HDITEMW& in) {
  if (i < 0 || i >= static_cast<int>(s->items.size())) return false;
  // The owner gets a copy; what is applied below is the caller's request.
  HDITEMW ask = in;
  if (NotifyItem(h, HDN_ITEMCHANGINGW, i, &ask) != 0) return false;
  // The owner's handler may have destroyed the window, which frees s, or deleted items. IsWindow
  // therefore has to come before any use of s.
  if (!IsWindow(h) || i >= static_cast<int>(s->items.size())) return false;
  Apply(s->items[static_cast<std::size_t>(i)], in);
  if (in.mask & HDI_ORDER) MoveOrder(s, i, in.iOrder);
  HDITEMW told = in;
  // Sent after the change is in place, so an owner that queries the item sees the new values. From
  // here on s is not used, as this handler too may destroy the window.
  NotifyItem(h, HDN_ITEMCHANGEDW, i, &told);
  InvalidateRect(h, nullptr, TRUE);
  return true;
}

int Insert(HWND h, Header* s, int at, const HDITEMW& in) {
  at = std::clamp(at, 0, static_cast<int>(s->items.size()));
  HeaderItem it;
  Apply(it, in);
  s->items.insert(s->items.begin() + at, it);
  // Indexes at or above the new one move up before the new one is placed; otherwise MoveOrder
  // would remove the old item with the same index. Inserting at 1 into order {2, 0, 1} gives {3,
  // 0, 2}, then {3, 1, 0, 2}.
  for (int& idx : s->order)
    if (idx >= at) ++idx;
  const int position = (in.mask & HDI_ORDER) ? in.iOrder : at;
  MoveOrder(s, at, position);
  // A drag or press in progress follows its item to the new index. The idle value -1 is
  // unaffected, since at is never negative.
  if (s->track >= at) ++s->track;
  if (s->pressed >= at) ++s->pressed;
  InvalidateRect(h, nullptr, TRUE);
  return at;
}

bool Delete(HWND h, Header* s, int i) {
  if (i < 0 || i >= static_cast<int>(s->items.size())) return false;
  s->items.erase(s->items.begin() + i);
  auto& o = s->order;
  o.erase(std::remove(o.begin(), o.end(), i), o.end());
  // Closes the gap in the numbering: deleting item 0 from order {2, 0, 1} leaves {2, 1}, which
  // becomes {1, 0}.
  for (int& idx : o)
    if (idx > i) --idx;
  if (s->track == i) {
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into Proc at once; that
    // handler must not find a drag on a deleted item.
    s->track = -1;
    if (GetCapture() == h) ReleaseCapture();
  } else if (s->track > i) {
    --s->track;
  }
  if (s->pressed == i)
    s->pressed = -1;
  else if (s->pressed > i)
    --s->pressed;
  InvalidateRect(h, nullptr, TRUE);
  return true;
}

void DrawSortArrow(HDC dc, const RECT& r, bool up) {
  const int cx = r.right - 10, cy = (r.top + r.bottom) / 2;
  // Four rows, 1, 3, 5 and 7 pixels wide from the top for an up arrow, and the reverse for a down
  // arrow.
  for (int row = 0; row < 4; ++row) {
    const int half = up ? row : 3 - row;
    RECT line{cx - half, cy - 2 + row, cx + half + 1, cy - 1 + row};
    FillSys(dc, line, COLOR_BTNSHADOW);
  }
}

void Paint(HWND h, Header* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  FillSys(dc, c, COLOR_BTNFACE);
  for (int idx : s->order) {
    RECT r = ItemRect(h, s, idx);
    // Collapsed items are skipped, so their edge line isn't drawn over the neighbour.
    if (r.right <= r.left) continue;
    const HeaderItem& it = s->items[static_cast<std::size_t>(idx)];
    const bool down = idx == s->pressed && s->pressed_inside;
    RECT edge{r.right - 1, r.top + 2, r.right, r.bottom - 2};
    FillSys(dc, edge, COLOR_BTNSHADOW);
    RECT bottom{r.left, r.bottom - 1, r.right, r.bottom};
    FillSys(dc, bottom, COLOR_BTNSHADOW);
    RECT text{r.left + kTextPad, r.top, r.right - kTextPad, r.bottom - 1};
    if (down) OffsetRect(&text, 1, 1);
    if ((it.fmt & HDF_IMAGE) && s->images) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(s->images, &cx, &cy);
      ImageList_Draw(s->images, it.image, dc, text.left, (r.top + r.bottom - cy) / 2, ILD_TRANSPARENT);
      text.left += cx + 2;
    }
    const bool arrow = (it.fmt & (HDF_SORTUP | HDF_SORTDOWN)) != 0;
    if (arrow) {
      DrawSortArrow(dc, r, (it.fmt & HDF_SORTUP) != 0);
      // The arrow reaches from 13 to 7 pixels left of the item's right edge. With the padding, an
      // unpressed title stops 20 pixels short of that edge.
      text.right -= 14;
    }
    const UINT align = (it.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT    ? DT_RIGHT
                       : (it.fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER
                                                                  : DT_LEFT;
    // A title wider than its item ends in an ellipsis, as the cells of a list under it do.
    if (text.right > text.left)
      DrawLabel(dc, s->font, TextOf(h, s, idx), text, GetSysColor(COLOR_BTNTEXT), align | DT_END_ELLIPSIS);
  }
  // Continues the bottom line across the empty area right of the last item.
  RECT bottom{0, c.bottom - 1, c.right, c.bottom};
  FillSys(dc, bottom, COLOR_BTNSHADOW);
  EndPaint(h, &ps);
}

// Ends a divider drag. With commit the dragged width is offered to the owner through SetItem;
// without it the stored width is left alone.
void EndTrack(HWND h, Header* s, bool commit) {
  const int i = s->track;
  if (i < 0) return;
  const int width = s->track_width;
  // Reset before the capture is released, because the WM_CAPTURECHANGED this causes calls EndTrack
  // again, which then returns at its first check. The width was saved above for the same reason.
  s->track = -1;
  if (GetCapture() == h) ReleaseCapture();
  InvalidateRect(h, nullptr, TRUE);
  if (!commit || i >= static_cast<int>(s->items.size())) return;
  HDITEMW item = Describe(s->items[static_cast<std::size_t>(i)], HDI_WIDTH);
  item.cxy = width;
  NotifyItem(h, HDN_ENDTRACKW, i, &item);
  // HDN_ENDTRACKW ran owner code, so the window and the item must be checked again.
  if (!IsWindow(h) || i >= static_cast<int>(s->items.size())) return;
  HDITEMW change;
  change.mask = HDI_WIDTH;
  change.cxy = width;
  SetItem(h, s, i, change);
}

LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = StateFor<Header>(h, msg);
  if (!s) return DefWindowProcW(h, msg, wp, lp);
  // Taken before any notification of this message goes out. Branches that notify and then index
  // items read items.size() again.
  const int count = static_cast<int>(s->items.size());
  switch (msg) {
    case WM_NCDESTROY:
      // Detached before the delete, so later messages to this window can't find the freed state.
      SetState<Header>(h, nullptr);
      delete s;
      return DefWindowProcW(h, msg, wp, lp);
    case HDM_GETITEMCOUNT:
      return count;
    case HDM_INSERTITEMW:
      if (!lp) return -1;
      return Insert(h, s, static_cast<int>(wp), *reinterpret_cast<const HDITEMW*>(lp));
    case HDM_DELETEITEM:
      return Delete(h, s, static_cast<int>(wp)) ? TRUE : FALSE;
    case HDM_GETITEMW: {
      auto* out = reinterpret_cast<HDITEMW*>(lp);
      const int i = static_cast<int>(wp);
      if (!out || i < 0 || i >= count) return FALSE;
      const HeaderItem& it = s->items[static_cast<std::size_t>(i)];
      if (out->mask & HDI_WIDTH) out->cxy = it.width;
      if (out->mask & HDI_TEXT) {
        if (it.callback)
          CopyOut(TextOf(h, s, i), out->pszText, out->cchTextMax);
        else
          CopyOut(it.text, out->pszText, out->cchTextMax);
      }
      if (out->mask & HDI_FORMAT) out->fmt = it.fmt;
      if (out->mask & HDI_LPARAM) out->lParam = it.param;
      if (out->mask & HDI_IMAGE) out->iImage = it.image;
      if (out->mask & HDI_BITMAP) out->hbm = it.bitmap;
      if (out->mask & HDI_ORDER) {
        // The display position is the inverse of order: with {2, 0, 1}, item 0 is at position 1.
        auto pos = std::find(s->order.begin(), s->order.end(), i);
        out->iOrder = static_cast<int>(pos - s->order.begin());
      }
      return TRUE;
    }
    case HDM_SETITEMW:
      if (!lp) return FALSE;
      return SetItem(h, s, static_cast<int>(wp), *reinterpret_cast<const HDITEMW*>(lp)) ? TRUE : FALSE;
    // Only computes the placement; the caller applies the WINDOWPOS. For an area of 200 by 100 at
    // the origin and a height of 20, the header gets 200 by 20 and the area's top moves to 20. A
    // hidden header takes no height and leaves the area as it was.
    case HDM_LAYOUT: {
      auto* layout = reinterpret_cast<HDLAYOUT*>(lp);
      if (!layout || !layout->prc || !layout->pwpos) return FALSE;
      RECT& area = *layout->prc;
      const int height = (GetWindowLongW(h, GWL_STYLE) & HDS_HIDDEN) ? 0 : Height(s);
      WINDOWPOS& wpos = *layout->pwpos;
      wpos.hwnd = h;
      wpos.hwndInsertAfter = nullptr;
      wpos.x = area.left;
      wpos.y = area.top;
      wpos.cx = area.right - area.left;
      wpos.cy = height;
      wpos.flags = SWP_NOZORDER | SWP_NOACTIVATE;
      area.top += height;
      return TRUE;
    }
    case HDM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      const int i = static_cast<int>(wp);
      if (!r || i < 0 || i >= count) return FALSE;
      *r = ItemRect(h, s, i);
      return TRUE;
    }
    case HDM_HITTEST: {
      auto* hi = reinterpret_cast<HDHITTESTINFO*>(lp);
      if (!hi) return -1;
      hi->flags = Hit(h, s, hi->pt, &hi->iItem);
      return hi->iItem;
    }
    case HDM_SETIMAGELIST: {
      // The previous list goes back to the caller, and this control doesn't destroy either one.
      HIMAGELIST old = s->images;
      s->images = reinterpret_cast<HIMAGELIST>(lp);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(s->images);
    case HDM_ORDERTOINDEX: {
      const int pos = static_cast<int>(wp);
      // A position out of range is returned unchanged.
      return pos >= 0 && pos < count ? s->order[static_cast<std::size_t>(pos)] : static_cast<LRESULT>(wp);
    }
    case HDM_GETORDERARRAY: {
      auto* out = reinterpret_cast<int*>(lp);
      if (!out || static_cast<int>(wp) != count) return FALSE;
      std::copy(s->order.begin(), s->order.end(), out);
      return TRUE;
    }
    case HDM_SETORDERARRAY: {
      const auto* in = reinterpret_cast<const int*>(lp);
      if (!in || static_cast<int>(wp) != count) return FALSE;
      // Only a permutation of the items is taken.
      std::vector<int> order(in, in + count);
      // Sorted, a valid order must read 0, 1, 2 and so on: {2, 0, 1} passes, while {0, 0, 1} is
      // refused. Other values would make ItemRect index outside items or lose a column.
      std::vector<int> sorted = order;
      std::sort(sorted.begin(), sorted.end());
      std::vector<int> expected(static_cast<std::size_t>(count));
      std::iota(expected.begin(), expected.end(), 0);
      if (sorted != expected) return FALSE;
      s->order = order;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      if (lp) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself, so a separate erase would only add flicker.
      return 1;
    case WM_PAINT:
      Paint(h, s);
      return 0;
    case WM_LBUTTONDOWN: {
      int item = -1;
      const POINT p = PointOf(lp);
      const UINT flags = Hit(h, s, p, &item);
      if (item < 0) return 0;
      if (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) {
        HDITEMW it = Describe(s->items[static_cast<std::size_t>(item)], HDI_WIDTH);
        // A non-zero answer forbids the drag.
        if (NotifyItem(h, HDN_BEGINTRACKW, item, &it) != 0 || !IsWindow(h)) return 0;
        if (item >= static_cast<int>(s->items.size())) return 0;
        s->track = item;
        s->track_start_x = p.x;
        // Read after the notification, since the owner may have changed the width while handling
        // it.
        s->track_start_width = s->items[static_cast<std::size_t>(item)].width;
        s->track_width = s->track_start_width;
        SetCapture(h);
      } else if (Buttons(h)) {
        s->pressed = item;
        s->pressed_inside = true;
        SetCapture(h);
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    }
    case WM_MOUSEMOVE: {
      const POINT p = PointOf(lp);
      if (s->track >= 0) {
        // Measured from the start of the drag rather than the last move, so clamping loses
        // nothing. From width 50 grabbed at x = 100, x = 20 gives 0 and going back to x = 130
        // gives 80.
        const int width = std::max(0, s->track_start_width + p.x - s->track_start_x);
        if (width == s->track_width) return 0;
        HDITEMW it = Describe(s->items[static_cast<std::size_t>(s->track)], HDI_WIDTH);
        it.cxy = width;
        const int i = s->track;
        // A non-zero answer to HDN_TRACKW abandons the drag.
        if (NotifyItem(h, HDN_TRACKW, i, &it) != 0) {
          if (IsWindow(h)) EndTrack(h, s, false);
          return 0;
        }
        // The drag may have ended, or its item been renumbered, during the notification.
        if (!IsWindow(h) || s->track != i) return 0;
        s->track_width = width;
        if (GetWindowLongW(h, GWL_STYLE) & HDS_FULLDRAG) {
          HDITEMW change;
          change.mask = HDI_WIDTH;
          change.cxy = width;
          // Live widths: the item itself follows the mouse, refusals included.
          s->track = -1;
          SetItem(h, s, i, change);
          if (!IsWindow(h)) return 0;
          // If the capture went elsewhere during SetItem, WM_CAPTURECHANGED found no drag to end,
          // so the drag is resumed only while this window still holds the mouse.
          if (GetCapture() == h) s->track = i;
        }
        InvalidateRect(h, nullptr, TRUE);
      } else if (s->pressed >= 0) {
        int item = -1;
        // Only the item's body counts, so sliding onto a divider releases the pressed look until
        // the mouse returns.
        const bool inside = (Hit(h, s, p, &item) & HHT_ONHEADER) && item == s->pressed;
        if (inside != s->pressed_inside) {
          s->pressed_inside = inside;
          InvalidateRect(h, nullptr, TRUE);
        }
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      if (s->track >= 0) {
        EndTrack(h, s, true);
      } else if (s->pressed >= 0) {
        // Both values are saved first, because releasing the capture clears pressed through
        // WM_CAPTURECHANGED.
        const int item = s->pressed;
        const bool inside = s->pressed_inside;
        s->pressed = -1;
        if (GetCapture() == h) ReleaseCapture();
        InvalidateRect(h, nullptr, TRUE);
        // Comes last, as the owner may destroy the window in response to the click.
        if (inside) NotifyItem(h, HDN_ITEMCLICKW, item, nullptr, 0);
      }
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      int item = -1;
      const UINT flags = Hit(h, s, PointOf(lp), &item);
      if (item < 0) return 0;
      if (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN))
        NotifyItem(h, HDN_DIVIDERDBLCLICKW, item, nullptr);
      else if (Buttons(h))
        NotifyItem(h, HDN_ITEMDBLCLICKW, item, nullptr);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Losing the mouse mid-drag abandons the drag.
      if (reinterpret_cast<HWND>(lp) != h) {
        if (s->track >= 0) EndTrack(h, s, false);
        if (s->pressed >= 0) {
          s->pressed = -1;
          InvalidateRect(h, nullptr, TRUE);
        }
      }
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_ESCAPE && s->track >= 0) {
        EndTrack(h, s, false);
        return 0;
      }
      return DefWindowProcW(h, msg, wp, lp);
    case WM_SIZE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

// CS_DBLCLKS is what makes the system send WM_LBUTTONDBLCLK; without it a double click arrives as
// two plain presses.
const ClassRegistrar registrar(ICC_LISTVIEW_CLASSES, WC_HEADERW, Proc, CS_DBLCLKS);

}  // namespace header_control
}  // namespace
}  // namespace platform::comctl::views
