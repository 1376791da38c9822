// The list view ("SysListView32"): items with subitems shown as icons, small icons, a list or a
// report whose columns live in a header child. Every change of an item's state, whether a
// message or the user made it, goes through LVN_ITEMCHANGING (a non-zero answer refuses it) and
// LVN_ITEMCHANGED with the old and new states, as on the platform. Check boxes are state images
// 1 (clear) and 2 (checked). Items are found again after every notification, since the owner
// may delete them while it is being told.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/comctl/registrar.h"
#include "platform/comctl/views_common.h"

namespace platform::comctl::views {
namespace {
// Apart from the other controls' file-local names, which a unity batch puts beside these.
namespace listview_control {

// Width and height of the state images made for check boxes. StateSize reads it back from the
// image list, so it sets the room left of each picture; DrawCheck then puts a 13 pixel box inside
// it.
constexpr int kCheckSize = 16;
constexpr int kIconTopPad = 4;  // above and below the picture in an icon's rectangle
constexpr int kIconBottomPad = 4;
constexpr int kCellPad = 6;  // text inset of a report cell
constexpr int kHeaderId = 0;

struct Cell {
  std::wstring text;
  bool callback = false;
};

// An item is known by its id, not its index: indexes shift whenever the owner inserts, deletes or
// sorts, and the owner can do so inside a notification. Code that notifies keeps the id and looks
// the index up again.
struct Item {
  std::uint64_t id = 0;
  std::vector<Cell> cells;  // by subitem; missing cells are empty
  // May be I_IMAGECALLBACK, in which case ImageOf asks the owner for the picture when the item is
  // painted.
  int image = 0;
  // LVIS_ bits. Bits 12 to 15 hold the state image index, counted from 1, with 0 for none: 0x2000
  // is a checked box.
  UINT state = 0;
  LPARAM param = 0;
  int indent = 0;
  POINT pos{0, 0};  // icon views: top-left of the item's box in view coordinates
  // While false, pos is ignored and Slot works the place out from the index, so the item moves
  // along when others are inserted or deleted before it. Setting a position turns it on; sorting
  // and arranging turn it off.
  bool placed = false;
};

// The state of one list window, freed in WM_NCDESTROY. A notification can end with the window
// destroyed and this object deleted, which is why callers test IsWindow and StateOf before they
// touch it again.
struct List {
  std::vector<Item> items;
  // The LVCFMT_ value of each column, index for index with the header's items. Inserting and
  // deleting a column must change both, or alignments shift to the wrong columns.
  std::vector<int> col_fmt;
  // Starts at 1, which leaves 0 to mean no item in mark, clicked and the except argument of
  // SetAllStates. Ids are not reused, so an old id cannot find a newer item.
  std::uint64_t next_id = 1;
  // Created in every view and only shown in report view, so columns can be added before the view
  // is switched. The widths and the column count live there, not here.
  HWND header = nullptr;
  // Indexed by LVSIL_NORMAL, LVSIL_SMALL and LVSIL_STATE.
  HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
  HIMAGELIST own_checks = nullptr;  // the state list made for LVS_EX_CHECKBOXES
  DWORD ex = 0;
  // CLR_DEFAULT is kept as it is and turned into a system colour when read, so an unset colour
  // follows a change of the system colours.
  COLORREF bk = CLR_DEFAULT, fg = CLR_DEFAULT, text_bk = CLR_DEFAULT;
  HFONT font = nullptr;
  int top = 0;             // report: first row shown; list: first column shown
  int xoff = 0;            // report: horizontal scroll in pixels
  POINT origin{0, 0};      // icon views: view coordinate at the client's top-left
  std::uint64_t mark = 0;  // selection mark (item id)
  // Set by LVM_SETCOLUMNWIDTH in list view; 0 means measure the texts. Spacing also uses it as the
  // cell width of the small icon view.
  int list_col_width = 0;
  SIZE spacing{0, 0};  // icon spacing; 0: automatic
  // Id of the item under the last button press, or 0. The release compares against it, so pressing
  // on one item and letting go over another does not count as a click on either.
  std::uint64_t clicked = 0;
  // Setting a scroll bar can change the client size and send WM_SIZE, which calls Layout again
  // from inside itself. This flag makes the inner call return at once.
  bool in_layout = false;
};

// Read from the window on each call and not cached, so a style changed with SetWindowLongW counts
// from the next message on.
DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)); }
DWORD View(HWND h) { return Style(h) & LVS_TYPEMASK; }
bool IconView(HWND h) { return View(h) == LVS_ICON || View(h) == LVS_SMALLICON; }

int Count(const List* s) { return static_cast<int>(s->items.size()); }
bool Valid(const List* s, int i) { return i >= 0 && i < Count(s); }

// Linear search by id. Gives -1 for an item that has been deleted and for id 0, so callers can
// pass mark or clicked without testing them first.
int IndexOf(const List* s, std::uint64_t id) {
  for (int i = 0; i < Count(s); ++i)
    if (s->items[static_cast<std::size_t>(i)].id == id) return i;
  return -1;
}

// Does not check the index; call Valid first. The reference dies with the next insert, erase or
// sort, any of which the owner may cause during a notification.
Item& At(List* s, int i) { return s->items[static_cast<std::size_t>(i)]; }

SIZE ImageSize(HIMAGELIST l) {
  SIZE sz{0, 0};
  // SIZE holds LONGs while the call wants int pointers; both are 32 bits wide on Windows, so the
  // casts only satisfy the types.
  if (l) ImageList_GetIconSize(l, reinterpret_cast<int*>(&sz.cx), reinterpret_cast<int*>(&sz.cy));
  return sz;
}

// Zero without a state list, so the geometry can add the width unconditionally and the picture
// moves up against the left edge.
SIZE StateSize(const List* s) {
  if (s->images[LVSIL_STATE]) return ImageSize(s->images[LVSIL_STATE]);
  return SIZE{0, 0};
}

int TextHeight(const List* s) { return LineHeight(s->font); }

// The tallest of text, small picture and state image, with a little air. Text 16 high with 16
// pixel pictures gives max(20, 18) = 20; 32 pixel pictures would give 34. The text height is
// always in it, also when no image lists are set.
int RowHeight(const List* s) {
  return std::max({TextHeight(s) + 4, static_cast<int>(ImageSize(s->images[LVSIL_SMALL]).cy) + 2,
                   static_cast<int>(StateSize(s).cy) + 2});
}

RECT Client(HWND h) {
  RECT c;
  GetClientRect(h, &c);
  return c;
}

// Measures the header window itself, so the value follows what Layout last gave it. Zero outside
// report view and when the column header is turned off, which lets callers use it in every view.
int HeaderHeight(HWND h, const List* s) {
  if (View(h) != LVS_REPORT || (Style(h) & LVS_NOCOLUMNHEADER) || !s->header) return 0;
  RECT r;
  GetWindowRect(s->header, &r);
  return r.bottom - r.top;
}

int Columns(const List* s) {
  return s->header ? static_cast<int>(SendMessageW(s->header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

// A column's rectangle in client coordinates, row-independent (top and bottom 0).
RECT ColumnRect(const List* s, int col) {
  RECT r{0, 0, 0, 0};
  if (col >= 0 && col < Columns(s))
    SendMessageW(s->header, HDM_GETITEMRECT, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(&r));
  // The header counts from its own left edge whatever the scroll position. With xoff at 30, a
  // column it places at 100 to 180 lies at 70 to 150 in the client area.
  r.left -= s->xoff;
  r.right -= s->xoff;
  return r;
}

// Takes the greatest right edge and not the last index, since the user can drag columns into
// another order and the last index need not be the rightmost column.
int TotalWidth(const List* s) {
  int w = 0;
  for (int c = 0; c < Columns(s); ++c) {
    RECT r{};
    SendMessageW(s->header, HDM_GETITEMRECT, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&r));
    w = std::max(w, static_cast<int>(r.right));
  }
  return w;
}

// The text of one cell, asked from the owner when the cell is a callback. That sends a
// notification, so the owner's code may run and change the list; callers test Valid again before
// they go on with the item. A subitem past the stored cells is empty, but sub must not be
// negative.
std::wstring Text(HWND h, List* s, int i, int sub) {
  const Item& it = At(s, i);
  const Cell* cell =
      sub < static_cast<int>(it.cells.size()) ? &it.cells[static_cast<std::size_t>(sub)] : nullptr;
  if (!cell) return {};
  if (!cell->callback) return cell->text;
  NMLVDISPINFOW di;
  wchar_t buf[260] = {};
  di.item.mask = LVIF_TEXT;
  di.item.iItem = i;
  di.item.iSubItem = sub;
  di.item.lParam = it.param;
  di.item.pszText = buf;
  di.item.cchTextMax = 260;
  Notify(h, LVN_GETDISPINFOW, &di.hdr);
  // The owner may fill the buffer or point pszText at its own string. Null, the callback marker
  // and resource ids are not readable as strings, so these fall back to the buffer, which is empty
  // unless the owner wrote to it.
  if (di.item.pszText && di.item.pszText != LPSTR_TEXTCALLBACKW && !IS_INTRESOURCE(di.item.pszText))
    return di.item.pszText;
  return buf;
}

int ImageOf(HWND h, List* s, int i) {
  const Item& it = At(s, i);
  if (it.image != I_IMAGECALLBACK) return it.image;
  NMLVDISPINFOW di;
  di.item.mask = LVIF_IMAGE;
  di.item.iItem = i;
  di.item.lParam = it.param;
  // The question starts out as I_IMAGECALLBACK, which is negative. An owner that does not answer
  // leaves it so, and PaintItem, which wants an index of 0 or more, draws no picture.
  di.item.iImage = I_IMAGECALLBACK;
  Notify(h, LVN_GETDISPINFOW, &di.hdr);
  return di.item.iImage;
}

// ---- Geometry ----

SIZE IconSize(const List* s) {
  SIZE sz = ImageSize(s->images[LVSIL_NORMAL]);
  // Without a large image list the grid is still laid out as if the pictures were 32 by 32.
  if (!s->images[LVSIL_NORMAL]) sz = SIZE{32, 32};
  return sz;
}

// Width and height of one cell of the icon grid.
SIZE Spacing(HWND h, const List* s) {
  if (View(h) == LVS_SMALLICON) {
    const int w = s->list_col_width > 0 ? s->list_col_width : 120;
    return SIZE{w, RowHeight(s)};
  }
  const SIZE icon = IconSize(s);
  // With 32 by 32 pictures and text 16 high the cell is max(75, 36) = 75 wide and 32 + 4 + 4 + 16
  // + 10 = 66 high.
  SIZE sp{std::max(75, static_cast<int>(icon.cx) + 4),
          static_cast<int>(icon.cy) + kIconTopPad + kIconBottomPad + TextHeight(s) + 10};
  // A width set by the owner is raised to hold the picture, so 20 becomes 36 with 32 pixel
  // pictures. A height set by the owner is taken as given.
  if (s->spacing.cx > 0) sp.cx = std::max(s->spacing.cx, icon.cx + 4);
  if (s->spacing.cy > 0) sp.cy = s->spacing.cy;
  return sp;
}

// Where an unplaced item sits: its slot in the grid, by index.
POINT Slot(HWND h, const List* s, int i) {
  const SIZE sp = Spacing(h, s);
  const RECT c = Client(h);
  // Left-aligned views fill a column downwards before starting the next; otherwise rows are filled
  // first.
  if (Style(h) & LVS_ALIGNLEFT) {
    const int per = std::max(1, static_cast<int>(c.bottom) / static_cast<int>(sp.cy));
    return POINT{(i / per) * sp.cx, (i % per) * sp.cy};
  }
  // At least one item per row even when the window is narrower than a cell, which also keeps the
  // divisions below from dividing by zero. A client 300 wide with cells 75 by 66 takes 4 per row,
  // so item 5 lands at (75, 66).
  const int per = std::max(1, static_cast<int>(c.right) / static_cast<int>(sp.cx));
  return POINT{(i % per) * sp.cx, (i / per) * sp.cy};
}

// Positions are stored in view coordinates, and taking the origin away gives client coordinates.
// Scrolling thus changes only the origin and leaves the items alone.
POINT BoxOrigin(HWND h, const List* s, int i) {
  const Item& it = s->items[static_cast<std::size_t>(i)];
  const POINT v = it.placed ? it.pos : Slot(h, s, i);
  return POINT{v.x - s->origin.x, v.y - s->origin.y};
}

// A width set by the owner wins; otherwise the widest text decides, with 40 as the least, plus
// small picture, state image and 12 pixels of air. Measuring goes through all items and asks the
// owner for each callback text.
int ListColumnWidth(HWND h, List* s) {
  if (s->list_col_width > 0) return s->list_col_width;
  int w = 40;
  for (int i = 0; i < Count(s); ++i)
    w = std::max(w, static_cast<int>(TextSize(s->font, Text(h, s, i, 0)).cx));
  return w + ImageSize(s->images[LVSIL_SMALL]).cx + StateSize(s).cx + 12;
}

// Counts whole rows only and never returns 0, since callers divide by it to turn an index into a
// column and a row.
int RowsPerColumn(HWND h, const List* s) {
  return std::max(1, static_cast<int>(Client(h).bottom) / RowHeight(s));
}

// Whole rows below the header: a client 235 high with a header of 20 and rows of 20 gives 10, and
// the cut-off eleventh row does not count. Keyboard paging and EnsureVisible rely on this to bring
// a row fully into view.
int PerPage(HWND h, const List* s) {
  return std::max(1, (static_cast<int>(Client(h).bottom) - HeaderHeight(h, s)) / RowHeight(s));
}

// The rectangles that make up one item. Painting, hit testing and the rectangle messages all take
// them from Geometry, so what is drawn and what can be clicked agree.
struct Parts {
  RECT bounds{}, state{}, icon{}, label{};
};

// Rectangles of item i in client coordinates.
Parts Geometry(HWND h, List* s, int i) {
  Parts p;
  const Item& it = At(s, i);
  const SIZE st = StateSize(s);
  const int text_w = TextSize(s->font, Text(h, s, i, 0)).cx;
  switch (View(h)) {
    case LVS_REPORT:
    case LVS_LIST: {
      const int rh = RowHeight(s);
      int x, y, right;
      if (View(h) == LVS_REPORT) {
        // Rows scrolled off above get a y less than the header's height. With a header and rows of
        // 20 and top at 3, item 5 lies at y 60 and item 2 at y 0, behind the header.
        y = HeaderHeight(h, s) + (i - s->top) * rh;
        const RECT col0 = ColumnRect(s, 0);
        x = col0.left;
        right = col0.right;
        // In report view the bounds span all columns, not only the first. HitTest needs this to
        // find the row under a point in another column.
        p.bounds = RECT{-s->xoff, y, TotalWidth(s) - s->xoff, y + rh};
      } else {
        const int per = RowsPerColumn(h, s);
        const int cw = ListColumnWidth(h, s);
        // Here top counts columns. With 10 rows to a column, a column width of 120, rows of 20 and
        // top at 1, item 23 is in column 2, row 3, so it lies at x 120, y 60.
        x = (i / per - s->top) * cw;
        y = (i % per) * rh;
        right = x + cw;
      }
      const SIZE small = ImageSize(s->images[LVSIL_SMALL]);
      // The indent counts in widths of the small picture, so it has no effect while there is no
      // small image list.
      x += it.indent * static_cast<int>(small.cx);
      p.state = RECT{x, y, x + st.cx, y + rh};
      x += st.cx;
      p.icon = RECT{x, y, x + small.cx, y + rh};
      x += small.cx;
      // In report view the label runs to the end of the column, so a click beside a short text
      // still hits it. In list view it hugs the text and is cut at the column's edge.
      const int label_right = View(h) == LVS_REPORT ? right : std::min(right, x + text_w + 4);
      // A column dragged narrower than its images would put right before left; this makes the
      // label empty instead.
      p.label = RECT{x, y, std::max(x, label_right), y + rh};
      if (View(h) == LVS_LIST) p.bounds = RECT{p.state.left, y, p.label.right, y + rh};
      break;
    }
    case LVS_SMALLICON: {
      const POINT o = BoxOrigin(h, s, i);
      const int rh = RowHeight(s);
      const SIZE small = ImageSize(s->images[LVSIL_SMALL]);
      p.state = RECT{o.x, o.y, o.x + st.cx, o.y + rh};
      p.icon = RECT{p.state.right, o.y, p.state.right + small.cx, o.y + rh};
      p.label = RECT{p.icon.right, o.y, p.icon.right + text_w + 4, o.y + rh};
      p.bounds = RECT{o.x, o.y, p.label.right, o.y + rh};
      break;
    }
    default: {  // LVS_ICON
      const POINT o = BoxOrigin(h, s, i);
      const SIZE sp = Spacing(h, s);
      const SIZE icon = IconSize(s);
      // The picture's rectangle is as wide as the whole cell, so a click beside the picture counts
      // as one on it.
      p.icon = RECT{o.x, o.y, o.x + sp.cx, o.y + icon.cy + kIconTopPad + kIconBottomPad};
      const int lw = std::min(static_cast<int>(sp.cx), text_w + 4);
      const int lx = o.x + (sp.cx - lw) / 2;
      p.label = RECT{lx, p.icon.bottom, lx + lw, p.icon.bottom + TextHeight(s) + 4};
      // The state image stands left of the picture with its foot on the same line. In a cell 75
      // wide with a picture of 32 and a state image of 16 it starts at 21 - 16 = 5. It lies within
      // the picture's rectangle, so HitTest has to try it first.
      const int sx = o.x + (sp.cx - icon.cx) / 2 - st.cx;
      p.state = RECT{sx, p.icon.bottom - kIconBottomPad - st.cy, sx + st.cx, p.icon.bottom - kIconBottomPad};
      UnionRect(&p.bounds, &p.icon, &p.label);
      break;
    }
  }
  return p;
}

RECT SubItemRect(HWND h, List* s, int i, int sub, int code) {
  const Parts p = Geometry(h, s, i);
  if (sub == 0) {
    if (code == LVIR_ICON) return p.icon;
    if (code == LVIR_LABEL) return p.label;
    return p.bounds;
  }
  // Other subitems take left and right from their column and top and bottom from the row.
  RECT col = ColumnRect(s, sub);
  RECT r{col.left, p.bounds.top, col.right, p.bounds.bottom};
  // Subitems carry no picture here, so their icon rectangle has no width.
  if (code == LVIR_ICON) r.right = r.left;
  return r;
}

// The region covered by all items in view coordinates (icon views) or the scrolled extent.
RECT ViewRect(HWND h, List* s) {
  RECT all{0, 0, 0, 0};
  for (int i = 0; i < Count(s); ++i) {
    RECT b = Geometry(h, s, i).bounds;
    // Geometry has already taken the origin away; adding it back makes the result independent of
    // the scroll position, as the scroll ranges in Layout need.
    if (IconView(h)) OffsetRect(&b, s->origin.x, s->origin.y);
    if (i == 0)
      all = b;
    else
      UnionRect(&all, &all, &b);
  }
  return all;
}

// ---- Layout and scrolling ----

void SetBar(HWND h, int bar, int min, int max, int page, int pos) {
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = min;
  si.nMax = max;
  si.nPage = static_cast<UINT>(std::max(0, page));
  si.nPos = pos;
  SetScrollInfo(h, bar, &si, TRUE);
}

// Pulls the scroll position back into range after items went away, the window grew or a caller
// asked for too much. With 50 rows and 10 to a page, top ends at 40 at most. Icon views are left
// alone; Scroll limits their origin itself.
void ClampScroll(HWND h, List* s) {
  switch (View(h)) {
    case LVS_REPORT: {
      s->top = std::clamp(s->top, 0, std::max(0, Count(s) - PerPage(h, s)));
      s->xoff = std::clamp(s->xoff, 0, std::max(0, TotalWidth(s) - static_cast<int>(Client(h).right)));
      break;
    }
    case LVS_LIST: {
      const int per = RowsPerColumn(h, s);
      // Rounds up: 21 items at 10 to a column need 3 columns.
      const int cols = (Count(s) + per - 1) / per;
      const int shown = std::max(1, static_cast<int>(Client(h).right) / std::max(1, ListColumnWidth(h, s)));
      s->top = std::clamp(s->top, 0, std::max(0, cols - shown));
      break;
    }
    default:
      break;
  }
}

// Brings scroll position, header and scroll bars in line with the items and the window, then
// repaints. To be called after anything that changes the item count, a size, the font or the view.
void Layout(HWND h, List* s) {
  if (s->in_layout) return;
  s->in_layout = true;
  // Setting the bars can show or hide one, which changes the client area and with it the page size
  // just used. A second pass works with the new size. Two passes are the limit, so a bar that
  // comes and goes cannot keep this running.
  for (int pass = 0; pass < 2; ++pass) {
    const RECT before = Client(h);
    ClampScroll(h, s);
    if (s->header) {
      const bool report = View(h) == LVS_REPORT && !(Style(h) & LVS_NOCOLUMNHEADER);
      if (report) {
        RECT area = Client(h);
        WINDOWPOS wpos;
        HDLAYOUT layout{&area, &wpos};
        // The header answers where it wants to stand within the area given, writing its place and
        // height to wpos.
        SendMessageW(s->header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
        // The header is moved left by xoff and must be that much wider to still reach the right
        // edge: with a client 300 wide and xoff 50 it starts at -50 and is at least 350 wide. Its
        // columns then stay above the cells that ColumnRect gives.
        const int width = std::max(static_cast<int>(wpos.cx) + s->xoff, TotalWidth(s));
        SetWindowPos(s->header, nullptr, wpos.x - s->xoff, wpos.y, width, wpos.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      } else {
        ShowWindow(s->header, SW_HIDE);
      }
    }
    if (!(Style(h) & LVS_NOSCROLL)) {
      const RECT c = Client(h);
      switch (View(h)) {
        case LVS_REPORT:
          // The range includes its last value, so the greatest position a bar reaches is the
          // maximum less the page plus 1. For 50 rows and a page of 10 that is 49 - 10 + 1 = 40,
          // the same limit as in ClampScroll.
          SetBar(h, SB_VERT, 0, std::max(0, Count(s) - 1), PerPage(h, s), s->top);
          SetBar(h, SB_HORZ, 0, std::max(0, TotalWidth(s) - 1), c.right, s->xoff);
          break;
        case LVS_LIST: {
          const int per = RowsPerColumn(h, s);
          const int cols = (Count(s) + per - 1) / per;
          const int shown = std::max(1, static_cast<int>(c.right) / std::max(1, ListColumnWidth(h, s)));
          // List view scrolls sideways only. A range of a single position that fits the page hides
          // the vertical bar, which may remain from another view.
          SetBar(h, SB_VERT, 0, 0, 1, 0);
          SetBar(h, SB_HORZ, 0, std::max(0, cols - 1), shown, s->top);
          break;
        }
        default: {
          RECT v = ViewRect(h, s);
          // The range takes in the part now shown as well as the items, so the current origin
          // stays a valid position even when no item is near it. The lower end drops below 0 when
          // items were placed left of or above the start.
          const int right = std::max(static_cast<int>(v.right), s->origin.x + static_cast<int>(c.right));
          const int bottom = std::max(static_cast<int>(v.bottom), s->origin.y + static_cast<int>(c.bottom));
          const int left = std::min(0, static_cast<int>(v.left)), top = std::min(0, static_cast<int>(v.top));
          SetBar(h, SB_HORZ, left, std::max(left, right - 1), c.right, s->origin.x);
          SetBar(h, SB_VERT, top, std::max(top, bottom - 1), c.bottom, s->origin.y);
          break;
        }
      }
    }
    const RECT after = Client(h);
    // No bar came or went in this pass, so the values were worked out for the right size.
    if (after.right == before.right && after.bottom == before.bottom) break;
  }
  s->in_layout = false;
  InvalidateRect(h, nullptr, TRUE);
}

// The common end of each scrolling path. Values may be out of range for report and list view,
// since Layout clamps them there; for icon views the caller decides how far the origin may go.
void ScrollTo(HWND h, List* s, int top, int xoff, POINT origin) {
  s->top = top;
  s->xoff = xoff;
  s->origin = origin;
  Layout(h, s);
}

// Scrolls as little as needed to show item i. With partial set, report and icon views stay put
// when part of the item already shows. False only for an index that is not an item.
bool EnsureVisible(HWND h, List* s, int i, bool partial) {
  if (!Valid(s, i)) return false;
  const RECT c = Client(h);
  switch (View(h)) {
    case LVS_REPORT: {
      const int per = PerPage(h, s);
      const int top_area = HeaderHeight(h, s);
      const RECT b = Geometry(h, s, i).bounds;
      // A row behind the header does not show, so the test starts at the header's lower edge and
      // not at 0.
      if (partial && b.bottom > top_area && b.top < c.bottom) return true;
      int top = s->top;
      if (i < top)
        top = i;
      else if (i >= top + per)
        top = i - per + 1;
      ScrollTo(h, s, top, s->xoff, s->origin);
      return true;
    }
    case LVS_LIST: {
      const int per = RowsPerColumn(h, s);
      const int cw = std::max(1, ListColumnWidth(h, s));
      const int shown = std::max(1, static_cast<int>(c.right) / cw);
      const int col = i / per;
      int top = s->top;
      if (col < top)
        top = col;
      else if (col >= top + shown)
        top = col - shown + 1;
      ScrollTo(h, s, top, s->xoff, s->origin);
      return true;
    }
    default: {
      // Such a view cannot scroll, so it is left where it is and the call still reports success.
      if (Style(h) & LVS_NOSCROLL) return true;
      const RECT b = Geometry(h, s, i).bounds;
      RECT seen;
      if (partial && IntersectRect(&seen, &b, &c)) return true;
      POINT o = s->origin;
      if (b.left < 0)
        o.x += b.left;
      else if (b.right > c.right)
        o.x += std::min(b.right - c.right, b.left);
      if (b.top < 0)
        o.y += b.top;
      else if (b.bottom > c.bottom)
        o.y += std::min(b.bottom - c.bottom, b.top);
      ScrollTo(h, s, s->top, s->xoff, o);
      return true;
    }
  }
}

// ---- Hit testing ----

int HitTest(HWND h, List* s, POINT p, UINT* flags, int* sub) {
  // Maps a client point to an item index, or -1, with the LVHT_ flags telling what was hit. A null
  // sub does more than skip the column: it also limits report rows to their first column unless
  // full-row select is on.
  const RECT c = Client(h);
  *flags = 0;
  if (sub) *sub = 0;
  if (p.y < 0) *flags |= LVHT_ABOVE;
  if (p.y >= c.bottom) *flags |= LVHT_BELOW;
  if (p.x < 0) *flags |= LVHT_TOLEFT;
  if (p.x >= c.right) *flags |= LVHT_TORIGHT;
  // Outside the client area the direction flags are the answer, and two can be set at once, such
  // as above and to the left.
  if (*flags) return -1;
  const bool report = View(h) == LVS_REPORT;
  // Later items are drawn over earlier ones in icon views, so they are hit first.
  for (int i = Count(s) - 1; i >= 0; --i) {
    const Parts g = Geometry(h, s, i);
    // Rows scrolled off above lie behind the header, and a point on the header must not hit them.
    if (report && p.y < HeaderHeight(h, s)) break;
    if (!PtInRect(&g.bounds, p) && !PtInRect(&g.icon, p) && !PtInRect(&g.label, p)) continue;
    // Tested before the picture because in icon view the state image lies inside the picture's
    // rectangle.
    if (s->images[LVSIL_STATE] && PtInRect(&g.state, p)) {
      *flags = LVHT_ONITEMSTATEICON;
    } else if (PtInRect(&g.icon, p)) {
      *flags = LVHT_ONITEMICON;
    } else if (PtInRect(&g.label, p)) {
      *flags = LVHT_ONITEMLABEL;
    } else if (report) {
      // Another column of the row: an item only for full-row select and subitem tests.
      int col = -1;
      // Display order may differ from index order, so each column's rectangle is tried. The indent
      // in front of the first column's images also ends up here, with column 0.
      for (int k = 0; k < Columns(s); ++k) {
        const RECT r = ColumnRect(s, k);
        if (p.x >= r.left && p.x < r.right) col = k;
      }
      if (sub) *sub = col;
      // A point right of the last column is in the row's height but belongs to no column, so it is
      // empty space.
      if (col < 0 || (!sub && !(s->ex & LVS_EX_FULLROWSELECT))) {
        *flags = LVHT_NOWHERE;
        return -1;
      }
      *flags = LVHT_ONITEMLABEL;
      return i;
    } else {
      continue;
    }
    return i;
  }
  *flags = LVHT_NOWHERE;
  return -1;
}

// ---- Item changes ----

NMLISTVIEW Describe(const List* s, int i, UINT changed, UINT new_state, UINT old_state) {
  NMLISTVIEW nm;
  nm.iItem = i;
  nm.uChanged = changed;
  nm.uNewState = new_state;
  nm.uOldState = old_state;
  if (Valid(s, i)) nm.lParam = s->items[static_cast<std::size_t>(i)].param;
  return nm;
}

bool SetItemState(HWND h, List* s, int i, UINT state, UINT mask);

// Sets the state bits of one item, telling the owner before and after; false when refused.
bool ChangeState(HWND h, List* s, int i, UINT state, UINT mask) {
  if (!Valid(s, i)) return false;
  const UINT old = At(s, i).state;
  const UINT now = (old & ~mask) | (state & mask);
  if (now == old) return true;
  const std::uint64_t id = At(s, i).id;
  NMLISTVIEW ask = Describe(s, i, LVIF_STATE, now, old);
  if (Notify(h, LVN_ITEMCHANGING, &ask.hdr) != 0) return false;
  // The owner may have destroyed the window while being asked, and then s is gone. This has to
  // come before any use of s.
  if (!IsWindow(h) || StateOf<List>(h) != s) return false;
  i = IndexOf(s, id);
  if (i < 0) return false;
  // Read again, as the owner may have changed other bits of this item while it was asked. Storing
  // the value worked out beforehand would undo that.
  const UINT before = At(s, i).state;
  At(s, i).state = (before & ~mask) | (state & mask);
  NMLISTVIEW told = Describe(s, i, LVIF_STATE, At(s, i).state, before);
  Notify(h, LVN_ITEMCHANGED, &told.hdr);
  if (IsWindow(h)) InvalidateRect(h, nullptr, TRUE);
  return true;
}

// One item's state with the rules tying items together: one focused item, and one selected
// item under LVS_SINGLESEL.
bool SetItemState(HWND h, List* s, int i, UINT state, UINT mask) {
  if (!Valid(s, i)) return false;
  const std::uint64_t id = At(s, i).id;
  const bool single = (Style(h) & LVS_SINGLESEL) != 0;
  const bool focusing = (mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED);
  const bool selecting = (mask & LVIS_SELECTED) && (state & LVIS_SELECTED);
  if (focusing || (selecting && single)) {
    for (int k = 0; k < Count(s); ++k) {
      if (At(s, k).id == id) continue;
      UINT clear = 0;
      if (focusing && (At(s, k).state & LVIS_FOCUSED)) clear |= LVIS_FOCUSED;
      if (selecting && single && (At(s, k).state & LVIS_SELECTED)) clear |= LVIS_SELECTED;
      if (clear) {
        const std::uint64_t other = At(s, k).id;
        ChangeState(h, s, k, 0, clear);
        if (!IsWindow(h) || StateOf<List>(h) != s) return false;
        // The owner may have inserted or deleted items while told of the change, so the walk goes
        // on from where the item is now.
        k = IndexOf(s, other);
        if (k < 0) k = -1;  // deleted by the owner: look again from the start
      }
    }
    i = IndexOf(s, id);
    if (i < 0) return false;
  }
  return ChangeState(h, s, i, state, mask);
}

// Works on a copy of the ids: items the owner adds meanwhile are not touched, and deleted ones are
// skipped. It does not apply the one-focus and one-selection rules, so callers must not use it to
// focus items or to select under LVS_SINGLESEL.
void SetAllStates(HWND h, List* s, UINT state, UINT mask, std::uint64_t except = 0) {
  std::vector<std::uint64_t> ids;
  for (const Item& it : s->items)
    if (it.id != except) ids.push_back(it.id);
  for (std::uint64_t id : ids) {
    if (!IsWindow(h) || StateOf<List>(h) != s) return;
    const int i = IndexOf(s, id);
    if (i >= 0) ChangeState(h, s, i, state, mask);
  }
}

int Focused(const List* s) {
  for (int i = 0; i < Count(s); ++i)
    if (s->items[static_cast<std::size_t>(i)].state & LVIS_FOCUSED) return i;
  return -1;
}

// Grows the row up to the subitem asked for, leaving those in between empty: setting subitem 3 on
// an item with one cell makes four. The number must not be negative.
void EnsureCells(Item& it, int sub) {
  if (static_cast<int>(it.cells.size()) <= sub) it.cells.resize(static_cast<std::size_t>(sub) + 1);
}

Cell CellOf(const wchar_t* text) {
  Cell c;
  c.callback = text == LPSTR_TEXTCALLBACKW;
  c.text = TextArg(text);
  return c;
}

// Returns the index the item ends up with, which may differ from the one asked for, or -1 when it
// was not inserted or the owner removed it while being told.
int InsertItem(HWND h, List* s, const LVITEMW& in) {
  if (in.iSubItem != 0) return -1;
  Item it;
  it.id = s->next_id++;
  it.cells.resize(1);
  if (in.mask & LVIF_TEXT) it.cells[0] = CellOf(in.pszText);
  if (in.mask & LVIF_IMAGE) it.image = in.iImage;
  if (in.mask & LVIF_PARAM) it.param = in.lParam;
  if (in.mask & LVIF_INDENT) it.indent = std::max(0, in.iIndent);
  const UINT initial = (in.mask & LVIF_STATE) ? (in.state & in.stateMask) : 0;
  // Selection and focus are held back here and set after the insertion, so they go through
  // SetItemState with its notifications and its rules.
  it.state = initial & ~(LVIS_SELECTED | LVIS_FOCUSED);
  if ((s->ex & LVS_EX_CHECKBOXES) && !(it.state & LVIS_STATEIMAGEMASK)) it.state |= INDEXTOSTATEIMAGEMASK(1);
  // An index past the end appends, so callers can pass a huge number to add at the end; a negative
  // one inserts in front.
  int at = std::clamp(in.iItem, 0, Count(s));
  const DWORD sort = Style(h) & (LVS_SORTASCENDING | LVS_SORTDESCENDING);
  // Under a sort style the requested index is ignored. A callback text is not known here, so such
  // an item keeps the index it was given.
  if (sort && !it.cells[0].callback) {
    at = 0;
    while (at < Count(s)) {
      const std::wstring& other = At(s, at).cells.empty() ? std::wstring() : At(s, at).cells[0].text;
      const bool before = (sort & LVS_SORTASCENDING) ? it.cells[0].text < other : it.cells[0].text > other;
      // Stops at the first item that is strictly beyond the new one, so an equal text goes after
      // those already there. The comparison is by character code and not by language, so capital Z
      // comes before small a.
      if (before) break;
      ++at;
    }
  }
  const std::uint64_t id = it.id;
  s->items.insert(s->items.begin() + at, std::move(it));
  NMLISTVIEW nm = Describe(s, at, 0, 0, 0);
  // Sent once the item is in the list, so the owner can already query it by the index in the
  // record.
  Notify(h, LVN_INSERTITEM, &nm.hdr);
  if (!IsWindow(h) || StateOf<List>(h) != s) return -1;
  at = IndexOf(s, id);
  if (at < 0) return -1;
  if (initial & (LVIS_SELECTED | LVIS_FOCUSED)) {
    SetItemState(h, s, at, initial, LVIS_SELECTED | LVIS_FOCUSED);
    if (!IsWindow(h) || StateOf<List>(h) != s) return -1;
    at = IndexOf(s, id);
  }
  Layout(h, s);
  return at;
}

// Changes the fields named in the mask. False means a bad index, a refusal by the owner, or an
// item that went away during a notification.
bool SetItem(HWND h, List* s, const LVITEMW& in) {
  if (!Valid(s, in.iItem) || in.iSubItem < 0) return false;
  int i = in.iItem;
  // For subitems only the text is stored; other fields are ignored, and the owner is not notified.
  if (in.iSubItem > 0) {
    if (in.mask & LVIF_TEXT) {
      EnsureCells(At(s, i), in.iSubItem);
      At(s, i).cells[static_cast<std::size_t>(in.iSubItem)] = CellOf(in.pszText);
      InvalidateRect(h, nullptr, TRUE);
    }
    return true;
  }
  const std::uint64_t id = At(s, i).id;
  // Text, image and lParam changes are offered to the owner together; the state after them.
  UINT changed = 0;
  const Item& cur = At(s, i);
  if (in.mask & LVIF_TEXT) {
    const Cell c = CellOf(in.pszText);
    // Only real differences are reported: setting the same text again sends nothing.
    if (cur.cells.empty() || cur.cells[0].text != c.text || cur.cells[0].callback != c.callback)
      changed |= LVIF_TEXT;
  }
  if ((in.mask & LVIF_IMAGE) && cur.image != in.iImage) changed |= LVIF_IMAGE;
  if ((in.mask & LVIF_PARAM) && cur.param != in.lParam) changed |= LVIF_PARAM;
  if (changed) {
    NMLISTVIEW ask = Describe(s, i, changed, cur.state, cur.state);
    if (Notify(h, LVN_ITEMCHANGING, &ask.hdr) != 0) return false;
    if (!IsWindow(h) || StateOf<List>(h) != s || (i = IndexOf(s, id)) < 0) return false;
  }
  // A fresh reference, since the owner's handler may have moved the items in memory and the
  // earlier one would then dangle.
  Item& it = At(s, i);
  if (in.mask & LVIF_TEXT) {
    EnsureCells(it, 0);
    it.cells[0] = CellOf(in.pszText);
  }
  if (in.mask & LVIF_IMAGE) it.image = in.iImage;
  if (in.mask & LVIF_PARAM) it.param = in.lParam;
  // A new indent is stored without being counted as a change, so on its own it sends no
  // notification.
  if (in.mask & LVIF_INDENT) it.indent = std::max(0, in.iIndent);
  if (changed) {
    NMLISTVIEW told = Describe(s, i, changed, it.state, it.state);
    Notify(h, LVN_ITEMCHANGED, &told.hdr);
    if (!IsWindow(h) || StateOf<List>(h) != s || (i = IndexOf(s, id)) < 0) return false;
  }
  // State comes last and is offered to the owner separately. By then the other fields are already
  // stored, and a refusal here does not take them back.
  if (in.mask & LVIF_STATE) {
    if (!SetItemState(h, s, i, in.state, in.stateMask)) return false;
  }
  if (IsWindow(h)) InvalidateRect(h, nullptr, TRUE);
  return true;
}

// Fills only what the mask asks for. A callback picture is returned as I_IMAGECALLBACK and not
// looked up, while a callback text is fetched from the owner.
bool GetItem(HWND h, List* s, LVITEMW* out) {
  if (!out || !Valid(s, out->iItem) || out->iSubItem < 0) return false;
  const int i = out->iItem;
  if (out->mask & LVIF_TEXT) CopyOut(Text(h, s, i, out->iSubItem), out->pszText, out->cchTextMax);
  // Fetching a callback text may have run owner code that deleted items.
  if (!Valid(s, i)) return false;
  const Item& it = At(s, i);
  if (out->mask & LVIF_IMAGE) out->iImage = it.image;
  if (out->mask & LVIF_PARAM) out->lParam = it.param;
  if (out->mask & LVIF_STATE) out->state = it.state & out->stateMask;
  if (out->mask & LVIF_INDENT) out->iIndent = it.indent;
  return true;
}

bool DeleteItem(HWND h, List* s, int i) {
  if (!Valid(s, i)) return false;
  const std::uint64_t id = At(s, i).id;
  NMLISTVIEW nm = Describe(s, i, 0, 0, 0);
  // Told before the erase, so the owner can still read the item, for instance to free what its
  // lParam points to.
  Notify(h, LVN_DELETEITEM, &nm.hdr);
  if (!IsWindow(h) || StateOf<List>(h) != s) return false;
  i = IndexOf(s, id);
  // The owner deleted it itself while being told; the aim is reached, so this counts as success.
  if (i < 0) return true;
  s->items.erase(s->items.begin() + i);
  // Later clicks and Shift selections must start afresh and not refer to an item that is gone.
  if (s->mark == id) s->mark = 0;
  if (s->clicked == id) s->clicked = 0;
  Layout(h, s);
  return true;
}

bool DeleteAll(HWND h, List* s) {
  NMLISTVIEW nm = Describe(s, -1, 0, 0, 0);
  // A non-zero answer means the owner does not want to hear of each item separately.
  const bool quiet = Notify(h, LVN_DELETEALLITEMS, &nm.hdr) != 0;
  if (!IsWindow(h) || StateOf<List>(h) != s) return false;
  if (!quiet) {
    std::vector<std::uint64_t> ids;
    for (const Item& it : s->items) ids.push_back(it.id);
    for (std::uint64_t id : ids) {
      // The items stay in the list until all have been announced, so the owner can still query
      // them. One that it deletes itself is skipped, as DeleteItem has announced it already.
      const int i = IndexOf(s, id);
      if (i < 0) continue;
      NMLISTVIEW each = Describe(s, i, 0, 0, 0);
      Notify(h, LVN_DELETEITEM, &each.hdr);
      if (!IsWindow(h) || StateOf<List>(h) != s) return false;
    }
  }
  s->items.clear();
  s->mark = 0;
  s->clicked = 0;
  s->top = 0;
  s->xoff = 0;
  s->origin = POINT{0, 0};
  Layout(h, s);
  return true;
}

// Merge sort with the owner's comparison; a comparison that is not an order still ends.
template <class Less>
void MergeSort(std::vector<Item>& v, Less less) {
  if (v.size() < 2) return;
  std::vector<Item> left(std::make_move_iterator(v.begin()),
                         std::make_move_iterator(v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2)));
  std::vector<Item> right(std::make_move_iterator(v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2)),
                          std::make_move_iterator(v.end()));
  MergeSort(left, less);
  MergeSort(right, less);
  std::size_t a = 0, b = 0, k = 0;
  while (a < left.size() && b < right.size())
    v[k++] = less(right[b], left[a]) ? std::move(right[b++]) : std::move(left[a++]);
  while (a < left.size()) v[k++] = std::move(left[a++]);
  while (b < right.size()) v[k++] = std::move(right[b++]);
}

// Passes the owner's function either the lParams or, with by_index, the indexes the items had
// before the sort. The function runs many times and may send messages to this list, so only ids
// are carried back from the sorted copy.
bool Sort(HWND h, List* s, PFNLVCOMPARE cmp, LPARAM data, bool by_index) {
  if (!cmp) return false;
  std::vector<Item> items = s->items;  // the owner's comparison may not touch the list under us
  std::vector<std::pair<std::uint64_t, int>> index;
  for (int i = 0; i < static_cast<int>(items.size()); ++i)
    index.emplace_back(items[static_cast<std::size_t>(i)].id, i);
  // Found by id, since the items are moved about while sorting and their place in the vector no
  // longer tells where they began.
  auto original = [&](const Item& it) {
    for (const auto& [id, i] : index)
      if (id == it.id) return i;
    return 0;
  };
  MergeSort(items, [&](const Item& x, const Item& y) {
    const LPARAM a = by_index ? original(x) : x.param;
    const LPARAM b = by_index ? original(y) : y.param;
    return cmp(a, b, data) < 0;
  });
  if (!IsWindow(h) || StateOf<List>(h) != s) return false;
  // If the owner inserted or deleted items from its comparison, the sorted copy no longer matches
  // the list and its order is dropped.
  if (items.size() == s->items.size()) {
    // Keep current states and texts, in the new order.
    std::vector<Item> now;
    for (const Item& it : items) {
      const int i = IndexOf(s, it.id);
      if (i >= 0) now.push_back(At(s, i));
    }
    // Fewer found than present means that some items were swapped for others of the same number;
    // the list then keeps its order.
    if (now.size() == s->items.size()) s->items = std::move(now);
  }
  // In icon views the grid follows the index, so items placed by hand must go back to their slots
  // for the new order to show.
  for (Item& it : s->items) it.placed = false;
  Layout(h, s);
  return true;
}

// Widest text of the column plus a pad on both sides; the first column adds room for picture and
// state image. A text of 60 needs 72, or 104 in the first column with 16 pixel pictures and check
// boxes.
int AutoWidth(HWND h, List* s, int col, bool use_header) {
  int w = 0;
  for (int i = 0; i < Count(s); ++i) {
    int cw = TextSize(s->font, Text(h, s, i, col)).cx + 2 * kCellPad;
    if (col == 0) cw += ImageSize(s->images[LVSIL_SMALL]).cx + StateSize(s).cx;
    w = std::max(w, cw);
  }
  if (use_header) {
    wchar_t buf[260] = {};
    HDITEMW hd;
    hd.mask = HDI_TEXT;
    hd.pszText = buf;
    hd.cchTextMax = 260;
    SendMessageW(s->header, HDM_GETITEMW, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(&hd));
    w = std::max(w, static_cast<int>(TextSize(s->font, buf).cx) + 2 * kCellPad);
    if (col == Columns(s) - 1) {
      // The last column fills what is left of the client area.
      const RECT r = ColumnRect(s, col);
      // Adding xoff back gives the column's start regardless of the scroll. With a client of 400
      // and a last column starting at 250 it becomes at least 150 wide.
      w = std::max(w, static_cast<int>(Client(h).right) - (r.left + s->xoff));
    }
  }
  return w;
}

bool SetColumnWidth(HWND h, List* s, int col, int width) {
  if (View(h) == LVS_LIST) {
    // Zero and the negative autosize codes all return list view to measuring its texts.
    if (width <= 0) width = 0;
    s->list_col_width = width;
    Layout(h, s);
    return true;
  }
  if (View(h) != LVS_REPORT || col < 0 || col >= Columns(s)) return false;
  if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
    width = AutoWidth(h, s, col, width == LVSCW_AUTOSIZE_USEHEADER);
  HDITEMW hd;
  hd.mask = HDI_WIDTH;
  hd.cxy = std::max(0, width);
  // Nothing is laid out here: when the header reports the change with HDN_ITEMCHANGED,
  // HeaderNotify does it. That way a width dragged by the user and one set by message take the
  // same path.
  return SendMessageW(s->header, HDM_SETITEMW, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(&hd)) != 0;
}

// ---- Painting ----

COLORREF Bk(const List* s) { return s->bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : s->bk; }
COLORREF Fg(const List* s) { return s->fg == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : s->fg; }

void DrawCheck(HDC dc, const RECT& area, UINT index) {
  // A box of 13 by 13 centred in the row: in a row from 0 to 20 it runs from 3 to 16. A checked
  // box has a 7 by 7 square filled in its middle.
  const int top = (area.top + area.bottom - 13) / 2;
  RECT box{area.left + 1, top, area.left + 14, top + 13};
  FillColor(dc, box, GetSysColor(COLOR_WINDOW));
  FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
  if (index == 2) {
    RECT mark{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3};
    FillSys(dc, mark, COLOR_WINDOWTEXT);
  }
}

UINT CellAlign(const List* s, int col) {
  const int fmt =
      col < static_cast<int>(s->col_fmt.size()) ? s->col_fmt[static_cast<std::size_t>(col)] : LVCFMT_LEFT;
  // The two low bits hold the justification; the others are further format flags and would spoil
  // the comparison.
  if ((fmt & 3) == LVCFMT_RIGHT) return DT_RIGHT;
  if ((fmt & 3) == LVCFMT_CENTER) return DT_CENTER;
  return DT_LEFT;
}

void PaintItem(HWND h, List* s, HDC dc, int i, bool focused) {
  const Parts g = Geometry(h, s, i);
  const Item& it = At(s, i);
  const bool report = View(h) == LVS_REPORT;
  // Without the focus a selection is hidden unless LVS_SHOWSELALWAYS is set, and is then shown in
  // grey with the normal text colour.
  const bool shown_sel = (it.state & LVIS_SELECTED) && (focused || (Style(h) & LVS_SHOWSELALWAYS));
  const COLORREF sel_bk = GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
  const COLORREF sel_fg = focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : Fg(s);
  if (s->images[LVSIL_STATE]) {
    // The index counts from 1 and 0 means no image, while image lists count from 0; hence the 1
    // taken off when drawing. Images of the control's own list are not used: DrawCheck paints the
    // box directly.
    const UINT index = (it.state & LVIS_STATEIMAGEMASK) >> 12;
    if (index > 0) {
      if (s->images[LVSIL_STATE] == s->own_checks)
        DrawCheck(dc, g.state, index);
      else
        ImageList_Draw(s->images[LVSIL_STATE], static_cast<int>(index) - 1, dc, g.state.left, g.state.top,
                       ILD_TRANSPARENT);
    }
  }
  const int image = ImageOf(h, s, i);
  if (!Valid(s, i)) return;
  HIMAGELIST list = View(h) == LVS_ICON ? s->images[LVSIL_NORMAL] : s->images[LVSIL_SMALL];
  if (list && image >= 0) {
    const SIZE sz = ImageSize(list);
    const int x = (g.icon.left + g.icon.right - sz.cx) / 2;
    const int y = View(h) == LVS_ICON ? g.icon.top + kIconTopPad : (g.icon.top + g.icon.bottom - sz.cy) / 2;
    ImageList_Draw(list, image, dc, x, y, shown_sel && focused ? ILD_SELECTED : ILD_TRANSPARENT);
  }
  RECT label = g.label;
  if (shown_sel) {
    RECT fill = label;
    if (report && (s->ex & LVS_EX_FULLROWSELECT))
      fill = RECT{g.icon.left, g.bounds.top, g.bounds.right, g.bounds.bottom};
    FillColor(dc, fill, sel_bk);
  } else if (s->text_bk != CLR_DEFAULT && s->text_bk != CLR_NONE) {
    FillColor(dc, label, s->text_bk);
  }
  const UINT align0 = View(h) == LVS_ICON ? DT_CENTER : (report ? CellAlign(s, 0) : DT_LEFT);
  RECT text = label;
  InflateRect(&text, report ? -kCellPad / 2 : -2, 0);
  // A text wider than its column ends in an ellipsis; the column keeps its width.
  DrawLabel(dc, s->font, Text(h, s, i, 0), text, shown_sel ? sel_fg : Fg(s), align0 | DT_END_ELLIPSIS);
  // The focused item's focus rectangle, once the keyboard cues show.
  if (focused && (it.state & LVIS_FOCUSED) && !(SendMessageW(h, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) {
    RECT f = report && (s->ex & LVS_EX_FULLROWSELECT) ? RECT{g.icon.left, g.bounds.top, g.bounds.right, g.bounds.bottom}
                                                       : label;
    DrawFocusRect(dc, &f);
  }
  if (!report || !Valid(s, i)) return;
  const bool row_sel = shown_sel && (s->ex & LVS_EX_FULLROWSELECT);
  for (int col = 1; col < Columns(s); ++col) {
    RECT cell = SubItemRect(h, s, i, col, LVIR_LABEL);
    InflateRect(&cell, -kCellPad, 0);
    // A column of 12 pixels or less has no room between its two pads.
    if (cell.right <= cell.left) continue;
    DrawLabel(dc, s->font, Text(h, s, i, col), cell, row_sel ? sel_fg : Fg(s), CellAlign(s, col) | DT_END_ELLIPSIS);
    // Fetching the text may have led the owner to delete this item.
    if (!Valid(s, i)) return;
  }
}

void Paint(HWND h, List* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  const RECT c = Client(h);
  // WM_ERASEBKGND leaves the background to this fill, which avoids flicker. With CLR_NONE nothing
  // is filled and what is there stays.
  if (s->bk != CLR_NONE) FillColor(dc, c, Bk(s));
  const bool focused = GetFocus() == h;
  // Report view starts at the first row shown and stops below the client, so its cost does not
  // grow with the rows outside. In other views the index does not tell where an item lies, so all
  // are looked at.
  const int first = View(h) == LVS_REPORT ? s->top : 0;
  for (int i = first; i < Count(s); ++i) {
    const RECT b = Geometry(h, s, i).bounds;
    if (View(h) == LVS_REPORT && b.top >= c.bottom) break;
    RECT seen;
    if (!IntersectRect(&seen, &b, &c) && View(h) != LVS_ICON) continue;
    PaintItem(h, s, dc, i, focused);
  }
  if (View(h) == LVS_REPORT && (s->ex & LVS_EX_GRIDLINES)) {
    const int top = HeaderHeight(h, s);
    const int rh = RowHeight(s);
    // The lines run to the bottom of the client, also below the last item. Each lies on the last
    // pixel line of its row: with a header and rows of 20 the first is at y 39.
    for (int y = top + rh - 1; y < c.bottom; y += rh) {
      RECT line{c.left, y, c.right, y + 1};
      FillSys(dc, line, COLOR_BTNFACE);
    }
    for (int col = 0; col < Columns(s); ++col) {
      const RECT r = ColumnRect(s, col);
      RECT line{r.right - 1, top, r.right, c.bottom};
      FillSys(dc, line, COLOR_BTNFACE);
    }
  }
  EndPaint(h, &ps);
}

// ---- Input ----

bool Ctrl() { return GetKeyState(VK_CONTROL) < 0; }
bool Shift() { return GetKeyState(VK_SHIFT) < 0; }

// Selects the range from the selection mark to i (only it under LVS_SINGLESEL), focusing i.
void SelectTo(HWND h, List* s, int i, bool extend, bool toggle) {
  if (!Valid(s, i)) return;
  const std::uint64_t id = At(s, i).id;
  const bool single = (Style(h) & LVS_SINGLESEL) != 0;
  // Under LVS_SINGLESEL a toggle is treated as a plain selection. Otherwise only this item
  // changes, and it becomes the start for a later Shift selection.
  if (toggle && !single) {
    const bool on = !(At(s, i).state & LVIS_SELECTED);
    SetItemState(h, s, i, (on ? LVIS_SELECTED : 0) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    s->mark = id;
    return;
  }
  int from = IndexOf(s, s->mark);
  // A plain click, single selection or a mark whose item is gone gives a range of one item.
  if (!extend || single || from < 0) from = i;
  const int lo = std::min(from, i), hi = std::max(from, i);
  std::vector<std::uint64_t> inside;
  for (int k = lo; k <= hi; ++k) inside.push_back(At(s, k).id);
  for (int k = 0; k < Count(s); ++k) {
    const bool want = std::find(inside.begin(), inside.end(), At(s, k).id) != inside.end();
    const std::uint64_t kid = At(s, k).id;
    // Items outside the range are cleared first, the range is selected after and the focus comes
    // last. Those already in the right state cause no notification.
    if (!want && (At(s, k).state & LVIS_SELECTED)) ChangeState(h, s, k, 0, LVIS_SELECTED);
    if (!IsWindow(h) || StateOf<List>(h) != s) return;
    k = IndexOf(s, kid);
    // The item just handled was deleted by the owner, so the walk has no place to go on from and
    // ends.
    if (k < 0) return;
  }
  for (std::uint64_t want : inside) {
    const int k = IndexOf(s, want);
    if (k >= 0) SetItemState(h, s, k, LVIS_SELECTED, LVIS_SELECTED);
    if (!IsWindow(h) || StateOf<List>(h) != s) return;
  }
  i = IndexOf(s, id);
  if (i < 0) return;
  SetItemState(h, s, i, LVIS_FOCUSED, LVIS_FOCUSED);
  if (!IsWindow(h) || StateOf<List>(h) != s) return;
  // The mark stays put while extending, so repeated Shift clicks turn around the same item: from
  // mark 3, item 7 selects 3 to 7, and item 1 then selects 1 to 3.
  if (!extend || single) s->mark = id;
  if ((i = IndexOf(s, id)) >= 0) EnsureVisible(h, s, i, false);
}

void ToggleCheck(HWND h, List* s, int i) {
  if (!Valid(s, i)) return;
  const UINT index = (At(s, i).state & LVIS_STATEIMAGEMASK) >> 12;
  // An item without a state image shows no box, so there is nothing to toggle.
  if (index == 0) return;
  // Goes through SetItemState, so the owner can refuse the check in LVN_ITEMCHANGING as it can any
  // other state change.
  SetItemState(h, s, i, INDEXTOSTATEIMAGEMASK(index == 1 ? 2 : 1), LVIS_STATEIMAGEMASK);
}

LRESULT NotifyActivate(HWND h, UINT code, int item, int sub, POINT p) {
  NMITEMACTIVATE nm;
  nm.iItem = item;
  nm.iSubItem = sub;
  nm.ptAction = p;
  if (GetKeyState(VK_SHIFT) < 0) nm.uKeyFlags |= 0x4;    // LVKF_SHIFT
  if (GetKeyState(VK_CONTROL) < 0) nm.uKeyFlags |= 0x2;  // LVKF_CONTROL
  // The owner's answer is handed back; for a right click it decides whether a context menu request
  // follows.
  return Notify(h, code, &nm.hdr);
}

// Index that a navigation key leads to from item from, held within the list. -1 means an empty
// list or a key that does not navigate, which the caller passes on to the default handling.
int KeyTarget(HWND h, List* s, UINT vk, int from) {
  const int n = Count(s);
  if (n == 0) return -1;
  if (from < 0) return 0;
  const bool report = View(h) == LVS_REPORT;
  const int page = report ? PerPage(h, s) : RowsPerColumn(h, s);
  switch (vk) {
    case VK_HOME:
      return 0;
    case VK_END:
      return n - 1;
    case VK_UP:
      return std::max(0, from - 1);
    case VK_DOWN:
      return std::min(n - 1, from + 1);
    case VK_PRIOR:
      // One row less than a page, so a row of the old page stays in view: with a page of 10, item
      // 25 leads to 16. At least 1, or the key would not move in a very low window.
      return std::max(0, from - std::max(1, page - 1));
    case VK_NEXT:
      return std::min(n - 1, from + std::max(1, page - 1));
    case VK_LEFT:
      if (report) return from;
      // In list view the neighbour to the left is a whole column of items away; in icon views it
      // is the previous index.
      return View(h) == LVS_LIST ? std::max(0, from - RowsPerColumn(h, s)) : std::max(0, from - 1);
    case VK_RIGHT:
      if (report) return from;
      return View(h) == LVS_LIST ? std::min(n - 1, from + RowsPerColumn(h, s)) : std::min(n - 1, from + 1);
    default:
      return -1;
  }
}

// Looks for an item after start, or in a direction from it, that has all the state flags asked
// for. The start itself is not returned, and without a direction -1 searches from the first item.
int NextItem(HWND h, List* s, int start, UINT flags) {
  auto matches = [&](int i) {
    const UINT st = At(s, i).state;
    if ((flags & LVNI_SELECTED) && !(st & LVIS_SELECTED)) return false;
    if ((flags & LVNI_FOCUSED) && !(st & LVIS_FOCUSED)) return false;
    return true;
  };
  const UINT dir = flags & (LVNI_ABOVE | LVNI_BELOW | LVNI_TOLEFT | LVNI_TORIGHT);
  if (!dir) {
    for (int i = std::max(0, start + 1); i < Count(s); ++i)
      if (matches(i)) return i;
    return -1;
  }
  if (!Valid(s, start)) return -1;
  if (!IconView(h)) {
    // Report rows have no neighbours to the side, so the step is 0 and nothing is found. In list
    // view a step sideways is one column's worth of items.
    const int step = (dir & (LVNI_ABOVE | LVNI_BELOW)) ? 1 : (View(h) == LVS_LIST ? RowsPerColumn(h, s) : 0);
    if (step == 0) return -1;
    const int delta = (dir & (LVNI_ABOVE | LVNI_TOLEFT)) ? -step : step;
    for (int i = start + delta; Valid(s, i); i += delta)
      if (matches(i)) return i;
    return -1;
  }
  // Icon views: the nearest item whose box lies wholly in that direction.
  const RECT from = Geometry(h, s, start).bounds;
  int best = -1;
  long long best_d = 0;
  for (int i = 0; i < Count(s); ++i) {
    if (i == start || !matches(i)) continue;
    const RECT r = Geometry(h, s, i).bounds;
    // When several direction flags are set only the first in this order counts. Boxes that overlap
    // the start in that direction are passed over.
    const bool ok = (dir & LVNI_ABOVE)    ? r.bottom <= from.top
                    : (dir & LVNI_BELOW)  ? r.top >= from.bottom
                    : (dir & LVNI_TOLEFT) ? r.right <= from.left
                                          : r.left >= from.right;
    if (!ok) continue;
    // Distance between the centres: boxes at 0 to 75 and 150 to 225 are (375 - 75) / 2 = 150
    // apart. The squares need no root, as only their order matters, and on a tie the lower index
    // stays.
    const long long dx = (r.left + r.right - from.left - from.right) / 2;
    const long long dy = (r.top + r.bottom - from.top - from.bottom) / 2;
    const long long d = dx * dx + dy * dy;
    if (best < 0 || d < best_d) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

// The header starts without a size and hidden; Layout places and shows it when the view calls for
// it. LVS_NOSORTHEADER is read only now, so changing that style later does not alter the header.
void MakeHeader(HWND h, List* s) {
  DWORD style = WS_CHILD | HDS_HORZ | HDS_FULLDRAG;
  if (!(Style(h) & LVS_NOSORTHEADER)) style |= HDS_BUTTONS;
  s->header =
      CreateWindowExW(0, WC_HEADERW, L"", style, 0, 0, 0, 0, h,
                      reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kHeaderId)), nullptr, nullptr);
  if (s->header && s->font) SendMessageW(s->header, WM_SETFONT, reinterpret_cast<WPARAM>(s->font), 0);
}

void SetCheckBoxes(HWND h, List* s, bool on) {
  if (on) {
    // Made once and kept until the window goes, so turning check boxes off and on again uses the
    // same list.
    if (!s->own_checks) {
      s->own_checks = ImageList_Create(kCheckSize, kCheckSize, ILC_COLOR32 | ILC_MASK, 2, 0);
      ImageList_SetImageCount(s->own_checks, 2);  // clear and checked, drawn at paint
    }
    s->images[LVSIL_STATE] = s->own_checks;
    // Items get the clear box unless they already carry a state image. These bits are set
    // directly, without notifying the owner.
    for (Item& it : s->items)
      if (!(it.state & LVIS_STATEIMAGEMASK)) it.state |= INDEXTOSTATEIMAGEMASK(1);
  } else if (s->images[LVSIL_STATE] == s->own_checks) {
    s->images[LVSIL_STATE] = nullptr;
    // Reached only while the control's own list is in use; if the owner has put in its own state
    // images, those and the items' indexes stay.
    for (Item& it : s->items) it.state &= ~LVIS_STATEIMAGEMASK;
  }
  (void)h;
}

LRESULT HeaderNotify(HWND h, List* s, NMHDR* hdr, LPARAM lp) {
  // Notifications from other children are not handled here.
  if (hdr->hwndFrom != s->header) return 0;
  // The owner sees the header's notification as the header sent it.
  const auto forward = [&] {
    HWND parent = GetParent(h);
    // The header's answer comes from the owner this way, so an owner that refuses HDN_ITEMCHANGING
    // or HDN_BEGINTRACK stops the header itself.
    return parent ? SendMessageW(parent, WM_NOTIFY, hdr->idFrom, lp) : 0;
  };
  auto* nm = reinterpret_cast<NMHEADERW*>(hdr);
  switch (hdr->code) {
    case HDN_ITEMCLICKW: {
      NMLISTVIEW cl = Describe(s, -1, 0, 0, 0);
      // The owner hears of a click on a header as LVN_COLUMNCLICK, with the column in iSubItem and
      // no item, in place of the header's own notification.
      cl.iSubItem = nm->iItem;
      Notify(h, LVN_COLUMNCLICK, &cl.hdr);
      return 0;
    }
    case HDN_DIVIDERDBLCLICKW: {
      const LRESULT r = forward();
      if (IsWindow(h) && StateOf<List>(h) == s) SetColumnWidth(h, s, nm->iItem, LVSCW_AUTOSIZE);
      return r;
    }
    case HDN_ITEMCHANGEDW: {
      const LRESULT r = forward();
      // The width or order may have changed, and with them the scroll range and the place of the
      // cells.
      if (IsWindow(h) && StateOf<List>(h) == s) Layout(h, s);
      return r;
    }
    case HDN_ITEMCHANGINGW:
    case HDN_BEGINTRACKW:
    case HDN_TRACKW:
    case HDN_ENDTRACKW:
    case HDN_ITEMDBLCLICKW:
      return forward();
    default:
      return 0;
  }
}

// Carries out one scroll bar command. Horizontal and vertical codes share their values,
// SB_LINELEFT being SB_LINEUP, so one switch can serve both bars. The track value matters for the
// two thumb codes only.
void Scroll(HWND h, List* s, int bar, WORD code, int track) {
  const bool vert = bar == SB_VERT;
  const RECT c = Client(h);
  switch (View(h)) {
    case LVS_REPORT: {
      if (vert) {
        const int page = PerPage(h, s);
        int top = s->top;
        switch (code) {
          case SB_LINEUP:
            --top;
            break;
          case SB_LINEDOWN:
            ++top;
            break;
          case SB_PAGEUP:
            top -= page;
            break;
          case SB_PAGEDOWN:
            top += page;
            break;
          case SB_THUMBPOSITION:
          case SB_THUMBTRACK:
            top = track;
            break;
          case SB_TOP:
            top = 0;
            break;
          case SB_BOTTOM:
            // Deliberately past the end: the clamping in Layout brings it back to the last full
            // page.
            top = Count(s);
            break;
          default:
            return;
        }
        ScrollTo(h, s, top, s->xoff, s->origin);
      } else {
        int x = s->xoff;
        switch (code) {
          case SB_LINELEFT:
            x -= 8;
            break;
          case SB_LINERIGHT:
            x += 8;
            break;
          case SB_PAGEUP:
            x -= c.right;
            break;
          case SB_PAGEDOWN:
            x += c.right;
            break;
          case SB_THUMBPOSITION:
          case SB_THUMBTRACK:
            x = track;
            break;
          default:
            return;
        }
        ScrollTo(h, s, s->top, x, s->origin);
      }
      return;
    }
    case LVS_LIST: {
      if (vert) return;
      int top = s->top;
      switch (code) {
        // List view moves by one column for lines and pages alike.
        case SB_LINELEFT:
        case SB_PAGEUP:
          --top;
          break;
        case SB_LINERIGHT:
        case SB_PAGEDOWN:
          ++top;
          break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
          top = track;
          break;
        default:
          return;
      }
      ScrollTo(h, s, top, s->xoff, s->origin);
      return;
    }
    default: {
      POINT o = s->origin;
      // A reference to the axis being scrolled, so the code below serves both bars and the other
      // axis keeps its value.
      LONG& v = vert ? o.y : o.x;
      const int page = vert ? c.bottom : c.right;
      switch (code) {
        case SB_LINEUP:
          v -= 16;
          break;
        case SB_LINEDOWN:
          v += 16;
          break;
        case SB_PAGEUP:
          v -= page;
          break;
        case SB_PAGEDOWN:
          v += page;
          break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
          v = track;
          break;
        default:
          return;
      }
      const RECT view = ViewRect(h, s);
      const int lo = std::min(0, static_cast<int>(vert ? view.top : view.left));
      // ClampScroll does not limit icon views, so it is done here. Items reaching down to 600 in a
      // client 400 high let the origin go to 200; when everything fits, the upper limit falls back
      // to the lower one.
      const int hi = std::max(lo, static_cast<int>(vert ? view.bottom : view.right) - page);
      v = std::clamp(static_cast<int>(v), lo, hi);
      ScrollTo(h, s, s->top, s->xoff, o);
      return;
    }
  }
}

void OnButtonDown(HWND h, List* s, POINT p, bool right) {
  // Focus comes first, so that the selection is drawn in its active colours. It runs WM_SETFOCUS
  // and the owner's handler for it, hence the test that follows.
  SetFocus(h);
  if (!IsWindow(h) || StateOf<List>(h) != s) return;
  UINT flags = 0;
  const int i = HitTest(h, s, p, &flags, nullptr);
  s->clicked = Valid(s, i) ? At(s, i).id : 0;
  if (i < 0) {
    // A left click on empty space clears the selection. With Ctrl held it stays, so a missed click
    // does not lose a selection being built up.
    if (!Ctrl() && !right) SetAllStates(h, s, 0, LVIS_SELECTED);
    return;
  }
  // A click on the box toggles it and leaves selection and focus as they are.
  if (!right && flags == LVHT_ONITEMSTATEICON && (s->ex & LVS_EX_CHECKBOXES)) {
    ToggleCheck(h, s, i);
    return;
  }
  if (right) {
    // A right click on an item already selected keeps the whole selection, so a context menu can
    // act on all of it.
    if (!(At(s, i).state & LVIS_SELECTED)) SelectTo(h, s, i, false, false);
    return;
  }
  // Shift wins over Ctrl when both are held.
  SelectTo(h, s, i, Shift(), Ctrl() && !Shift());
}

LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = StateFor<List>(h, msg);
  if (!s) return DefWindowProcW(h, msg, wp, lp);
  switch (msg) {
    case WM_CREATE:
      // The header must exist before Layout, which places it.
      MakeHeader(h, s);
      Layout(h, s);
      return 0;
    case WM_DESTROY: {
      NMLISTVIEW nm = Describe(s, -1, 0, 0, 0);
      // Sent while the window still lives, so the owner can query the items for the last time. The
      // items themselves are freed with the state in WM_NCDESTROY.
      if (!s->items.empty() && Notify(h, LVN_DELETEALLITEMS, &nm.hdr) == 0 && IsWindow(h) &&
          StateOf<List>(h) == s) {
        std::vector<std::uint64_t> ids;
        for (const Item& it : s->items) ids.push_back(it.id);
        for (std::uint64_t id : ids) {
          const int i = IndexOf(s, id);
          if (i < 0) continue;
          NMLISTVIEW each = Describe(s, i, 0, 0, 0);
          Notify(h, LVN_DELETEITEM, &each.hdr);
          if (StateOf<List>(h) != s) return 0;
        }
      }
      return 0;
    }
    case WM_NCDESTROY: {
      // Image lists handed to the list belong to it unless it shares them.
      if (!(Style(h) & LVS_SHAREIMAGELISTS)) {
        for (HIMAGELIST& l : s->images)
          if (l && l != s->own_checks) ImageList_Destroy(l);
      }
      if (s->own_checks) ImageList_Destroy(s->own_checks);
      // Cleared before the delete, so that a message arriving later finds no state instead of a
      // freed one.
      SetState<List>(h, nullptr);
      delete s;
      return DefWindowProcW(h, msg, wp, lp);
    }
    case WM_NOTIFY:
      return lp ? HeaderNotify(h, s, reinterpret_cast<NMHDR*>(lp), lp) : 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      if (s->header) SendMessageW(s->header, WM_SETFONT, wp, lp);
      Layout(h, s);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_SIZE:
      Layout(h, s);
      return 0;
    case WM_STYLECHANGED:
      Layout(h, s);
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased; Paint fills it together with the items.
      return 1;
    case WM_PAINT:
      Paint(h, s);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      NMHDR hdr;
      Notify(h, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS, &hdr);
      // The colours of the selection and the focus rectangle depend on the focus.
      if (IsWindow(h)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      OnButtonDown(h, s, PointOf(lp), msg == WM_RBUTTONDOWN);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      UINT flags = 0;
      int sub = 0;
      const POINT p = PointOf(lp);
      const int i = HitTest(h, s, p, &flags, &sub);
      // Release and press must be on the same item; otherwise the click is reported with item -1.
      const int item = Valid(s, i) && At(s, i).id == s->clicked ? i : -1;
      // An owner that answers a right click with 0 has not dealt with it, so a context menu
      // request follows, in screen coordinates. A non-zero answer holds it back.
      if (NotifyActivate(h, msg == WM_LBUTTONUP ? NM_CLICK : NM_RCLICK, item, std::max(0, sub), p) == 0 &&
          msg == WM_RBUTTONUP && IsWindow(h)) {
        POINT sp = p;
        ClientToScreen(h, &sp);
        SendMessageW(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h),
                     MAKELPARAM(static_cast<WORD>(sp.x), static_cast<WORD>(sp.y)));
      }
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      const POINT p = PointOf(lp);
      // The second press of a double click arrives as this message instead of a button-down, so
      // the press is handled first. The hit test is then repeated, as the owner may have changed
      // the list.
      OnButtonDown(h, s, p, false);
      if (!IsWindow(h) || StateOf<List>(h) != s) return 0;
      UINT flags = 0;
      int sub = 0;
      const int i = HitTest(h, s, p, &flags, &sub);
      // Activation needs a hit on the picture or the text. A double click on a check box just
      // toggles it twice.
      const bool on = i >= 0 && (flags & LVHT_ONITEM) && flags != LVHT_ONITEMSTATEICON;
      NotifyActivate(h, NM_DBLCLK, on ? i : -1, std::max(0, sub), p);
      if (on && IsWindow(h) && StateOf<List>(h) == s && Valid(s, i))
        NotifyActivate(h, LVN_ITEMACTIVATE, i, std::max(0, sub), p);
      return 0;
    }
    case WM_CONTEXTMENU:
      if (HWND parent = GetParent(h)) return SendMessageW(parent, msg, wp, lp);
      return 0;
    case WM_KEYDOWN: {
      NMLVKEYDOWN kd;
      kd.wVKey = static_cast<WORD>(wp);
      Notify(h, LVN_KEYDOWN, &kd.hdr);
      // The owner may close the window on a key, so this is tested before the key is used.
      if (!IsWindow(h) || StateOf<List>(h) != s) return 0;
      const int focus = Focused(s);
      if (wp == VK_SPACE) {
        if ((s->ex & LVS_EX_CHECKBOXES) && focus >= 0)
          ToggleCheck(h, s, focus);
        else if (focus >= 0 && Ctrl())
          SelectTo(h, s, focus, false, true);
        return 0;
      }
      if (wp == VK_RETURN) {
        NMHDR hdr;
        // The focus is looked up again, since the owner's handler may have moved it or deleted the
        // item.
        if (Notify(h, NM_RETURN, &hdr) == 0 && IsWindow(h) && StateOf<List>(h) == s && Focused(s) >= 0)
          NotifyActivate(h, LVN_ITEMACTIVATE, Focused(s), 0, POINT{0, 0});
        return 0;
      }
      if (wp == 'A' && Ctrl()) {
        if (!(Style(h) & LVS_SINGLESEL)) SetAllStates(h, s, LVIS_SELECTED, LVIS_SELECTED);
        return 0;
      }
      const int to = KeyTarget(h, s, static_cast<UINT>(wp), focus);
      if (to < 0) return DefWindowProcW(h, msg, wp, lp);
      if (Ctrl() && !Shift()) {
        // Ctrl with a navigation key moves the focus alone and leaves the selection, so that Ctrl
        // and Space can then toggle single items.
        SetItemState(h, s, to, LVIS_FOCUSED, LVIS_FOCUSED);
        if (IsWindow(h) && StateOf<List>(h) == s) EnsureVisible(h, s, to, false);
      } else {
        SelectTo(h, s, to, Shift(), false);
      }
      return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
      SCROLLINFO si;
      si.fMask = SIF_TRACKPOS | SIF_POS;
      GetScrollInfo(h, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, &si);
      // The message carries only 16 bits of position. While the thumb is dragged the full value is
      // taken from the scroll bar, so long lists scroll past 32767.
      const int track = LOWORD(wp) == SB_THUMBTRACK ? si.nTrackPos : static_cast<SHORT>(HIWORD(wp));
      Scroll(h, s, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wp), track);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // 120 is one notch of the wheel and scrolls three lines: -240 gives -2 and so six lines
      // down. Less than a whole notch rounds to 0 and does nothing.
      const int notches = static_cast<SHORT>(HIWORD(wp)) / 120;
      for (int k = 0; k < std::abs(notches) * 3; ++k)
        Scroll(h, s, View(h) == LVS_LIST ? SB_HORZ : SB_VERT, notches > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
      return 0;
    }

    // ---- Items ----
    case LVM_GETITEMCOUNT:
      return Count(s);
    case LVM_INSERTITEMW:
      return lp ? InsertItem(h, s, *reinterpret_cast<const LVITEMW*>(lp)) : -1;
    case LVM_SETITEMW:
      return lp && SetItem(h, s, *reinterpret_cast<const LVITEMW*>(lp)) ? TRUE : FALSE;
    case LVM_GETITEMW:
      return GetItem(h, s, reinterpret_cast<LVITEMW*>(lp)) ? TRUE : FALSE;
    case LVM_SETITEMTEXTW: {
      auto* in = reinterpret_cast<const LVITEMW*>(lp);
      if (!in) return FALSE;
      LVITEMW it = *in;
      // The mask and the index come from the message itself, so the caller need only fill in
      // subitem and text.
      it.mask = LVIF_TEXT;
      it.iItem = static_cast<int>(wp);
      return SetItem(h, s, it) ? TRUE : FALSE;
    }
    case LVM_GETITEMTEXTW: {
      auto* out = reinterpret_cast<LVITEMW*>(lp);
      const int i = static_cast<int>(wp);
      if (!out || !Valid(s, i) || out->iSubItem < 0) return 0;
      return CopyOut(Text(h, s, i, out->iSubItem), out->pszText, out->cchTextMax);
    }
    case LVM_DELETEITEM:
      return DeleteItem(h, s, static_cast<int>(wp)) ? TRUE : FALSE;
    case LVM_DELETEALLITEMS:
      return DeleteAll(h, s) ? TRUE : FALSE;
    case LVM_SETITEMSTATE: {
      auto* in = reinterpret_cast<const LVITEMW*>(lp);
      if (!in) return FALSE;
      const int i = static_cast<int>(wp);
      if (i == -1) {
        // An index of -1 means all items. Selecting all cannot hold under single selection and is
        // refused; clearing all is still allowed.
        if ((in->stateMask & LVIS_SELECTED) && (in->state & LVIS_SELECTED) && (Style(h) & LVS_SINGLESEL))
          return FALSE;
        // Focus is taken out of the mask because SetAllStates would give it to every item at once.
        SetAllStates(h, s, in->state, in->stateMask & ~LVIS_FOCUSED);
        return TRUE;
      }
      return SetItemState(h, s, i, in->state, in->stateMask) ? TRUE : FALSE;
    }
    case LVM_GETITEMSTATE: {
      const int i = static_cast<int>(wp);
      return Valid(s, i) ? static_cast<LRESULT>(At(s, i).state & static_cast<UINT>(lp)) : 0;
    }
    case LVM_GETNEXTITEM:
      return NextItem(h, s, static_cast<int>(wp), static_cast<UINT>(lp));
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(s->items.begin(), s->items.end(),
                           [](const Item& it) { return (it.state & LVIS_SELECTED) != 0; });
    case LVM_GETSELECTIONMARK:
      // The mark is kept as an id, so this follows its item through inserts and sorts, and gives
      // -1 once the item is deleted.
      return IndexOf(s, s->mark);
    case LVM_SETSELECTIONMARK: {
      const int old = IndexOf(s, s->mark);
      const int i = static_cast<int>(lp);
      s->mark = Valid(s, i) ? At(s, i).id : 0;
      return old;
    }
    case LVM_SORTITEMS:
    case LVM_SORTITEMSEX:
      return Sort(h, s, reinterpret_cast<PFNLVCOMPARE>(lp), static_cast<LPARAM>(wp), msg == LVM_SORTITEMSEX)
                 ? TRUE
                 : FALSE;

    // ---- Geometry ----
    case LVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      const int i = static_cast<int>(wp);
      if (!r || !Valid(s, i)) return FALSE;
      // The caller passes the wanted part in left, so it has to be read before the rectangle is
      // overwritten.
      const int code = r->left;
      const Parts g = Geometry(h, s, i);
      switch (code) {
        case LVIR_ICON:
          *r = g.icon;
          break;
        case LVIR_LABEL:
          *r = g.label;
          break;
        case LVIR_SELECTBOUNDS:
          if (View(h) == LVS_REPORT && (s->ex & LVS_EX_FULLROWSELECT))
            *r = RECT{g.icon.left, g.bounds.top, g.bounds.right, g.bounds.bottom};
          else
            UnionRect(r, &g.icon, &g.label);
          break;
        case LVIR_BOUNDS:
          *r = g.bounds;
          break;
        default:
          return FALSE;
      }
      return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      const int i = static_cast<int>(wp);
      if (!r || !Valid(s, i) || View(h) != LVS_REPORT) return FALSE;
      // On entry top holds the subitem and left the part wanted.
      const int sub = r->top, code = r->left;
      // Subitem 0 is accepted even without any columns.
      if (sub < 0 || sub >= std::max(1, Columns(s)) || code < LVIR_BOUNDS || code > LVIR_LABEL) return FALSE;
      *r = SubItemRect(h, s, i, sub, code);
      return TRUE;
    }
    case LVM_HITTEST: {
      auto* hi = reinterpret_cast<LVHITTESTINFO*>(lp);
      if (!hi) return -1;
      hi->iItem = HitTest(h, s, hi->pt, &hi->flags, nullptr);
      return hi->iItem;
    }
    case LVM_SUBITEMHITTEST: {
      auto* hi = reinterpret_cast<LVHITTESTINFO*>(lp);
      if (!hi) return -1;
      int sub = 0;
      hi->iItem = HitTest(h, s, hi->pt, &hi->flags, &sub);
      hi->iSubItem = hi->iItem >= 0 ? std::max(0, sub) : 0;
      if (hi->iItem >= 0 && View(h) == LVS_REPORT && hi->flags != LVHT_ONITEMLABEL) {
        // Icon and state-icon hits still name the column they fall in.
        for (int k = 0; k < Columns(s); ++k) {
          const RECT r = ColumnRect(s, k);
          if (hi->pt.x >= r.left && hi->pt.x < r.right) hi->iSubItem = k;
        }
      }
      return hi->iItem;
    }
    case LVM_ENSUREVISIBLE:
      return EnsureVisible(h, s, static_cast<int>(wp), lp != 0) ? TRUE : FALSE;
    case LVM_SCROLL: {
      const int dx = static_cast<int>(wp), dy = static_cast<int>(lp);
      if (View(h) == LVS_REPORT) {
        const int rh = RowHeight(s);
        // Pixels become whole rows, rounded away from zero so that a small distance still moves:
        // with rows of 20, 25 gives 2 and -25 gives -2.
        const int rows = dy >= 0 ? (dy + rh - 1) / rh : -((-dy + rh - 1) / rh);
        ScrollTo(h, s, s->top + rows, s->xoff + dx, s->origin);
      } else if (View(h) == LVS_LIST) {
        const int cw = std::max(1, ListColumnWidth(h, s));
        ScrollTo(h, s, s->top + (dx >= 0 ? (dx + cw - 1) / cw : -((-dx + cw - 1) / cw)), s->xoff, s->origin);
      } else {
        ScrollTo(h, s, s->top, s->xoff, POINT{s->origin.x + dx, s->origin.y + dy});
      }
      return TRUE;
    }
    case LVM_GETTOPINDEX:
      if (View(h) == LVS_REPORT) return s->top;
      // In list view top counts columns, so the first item shown is that many full columns into
      // the list.
      if (View(h) == LVS_LIST) return s->top * RowsPerColumn(h, s);
      return 0;
    case LVM_GETCOUNTPERPAGE: {
      if (View(h) == LVS_REPORT) return PerPage(h, s);
      if (View(h) == LVS_LIST)
        return RowsPerColumn(h, s) *
               std::max(1, static_cast<int>(Client(h).right) / std::max(1, ListColumnWidth(h, s)));
      return Count(s);
    }
    case LVM_GETORIGIN: {
      auto* p = reinterpret_cast<POINT*>(lp);
      if (!p || !IconView(h)) return FALSE;
      *p = s->origin;
      return TRUE;
    }
    case LVM_GETVIEWRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r || !IconView(h)) return FALSE;
      *r = ViewRect(h, s);
      // ViewRect answers in view coordinates; callers expect them relative to the client area.
      OffsetRect(r, -s->origin.x, -s->origin.y);
      return TRUE;
    }
    case LVM_SETITEMPOSITION:
    case LVM_SETITEMPOSITION32: {
      const int i = static_cast<int>(wp);
      if (!Valid(s, i) || !IconView(h)) return FALSE;
      POINT p;
      if (msg == LVM_SETITEMPOSITION) {
        // The older message packs both coordinates into 16 bits each, which must be sign-extended
        // for positions left of or above the start.
        p = POINT{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
      } else {
        if (!lp) return FALSE;
        p = *reinterpret_cast<const POINT*>(lp);
      }
      // The position names the picture's corner; the item's box is centred on it.
      if (View(h) == LVS_ICON) {
        // With a cell 75 wide and a picture of 32, asking for (100, 50) puts the box at (79, 46).
        // LVM_GETITEMPOSITION adds the same amounts back, so a position set can be read back
        // unchanged.
        p.x -= (Spacing(h, s).cx - IconSize(s).cx) / 2;
        p.y -= kIconTopPad;
      }
      Item& it = At(s, i);
      // The position is given in client coordinates; adding the origin keeps the item in place
      // when the view scrolls later.
      it.pos = POINT{p.x + s->origin.x, p.y + s->origin.y};
      it.placed = true;
      Layout(h, s);
      return TRUE;
    }
    case LVM_GETITEMPOSITION: {
      auto* p = reinterpret_cast<POINT*>(lp);
      const int i = static_cast<int>(wp);
      if (!p || !Valid(s, i)) return FALSE;
      const Parts g = Geometry(h, s, i);
      *p = POINT{g.bounds.left, g.bounds.top};
      if (View(h) == LVS_ICON)
        *p = POINT{g.icon.left + (Spacing(h, s).cx - IconSize(s).cx) / 2, g.icon.top + kIconTopPad};
      else if (View(h) == LVS_REPORT)
        p->x = g.state.left;
      return TRUE;
    }
    case LVM_ARRANGE:
      if (!IconView(h)) return FALSE;
      for (Item& it : s->items) it.placed = false;
      s->origin = POINT{0, 0};
      Layout(h, s);
      return TRUE;
    case LVM_UPDATE:
      // Only with automatic arranging do items placed by hand return to the grid.
      if ((Style(h) & LVS_AUTOARRANGE) && IconView(h))
        for (Item& it : s->items) it.placed = false;
      Layout(h, s);
      return TRUE;
    case LVM_REDRAWITEMS:
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case LVM_GETITEMSPACING: {
      // A non-zero wParam asks for the spacing of small icons.
      const SIZE sp = wp ? SIZE{ListColumnWidth(h, s), RowHeight(s)} : Spacing(h, s);
      return MAKELONG(static_cast<WORD>(sp.cx), static_cast<WORD>(sp.cy));
    }
    case LVM_SETICONSPACING: {
      const SIZE old = Spacing(h, s);
      const int cx = static_cast<SHORT>(LOWORD(lp)), cy = static_cast<SHORT>(HIWORD(lp));
      // Zero or less returns that direction to the automatic spacing.
      s->spacing = SIZE{cx > 0 ? cx : 0, cy > 0 ? cy : 0};
      Layout(h, s);
      return MAKELONG(static_cast<WORD>(old.cx), static_cast<WORD>(old.cy));
    }

    // ---- Columns ----
    case LVM_INSERTCOLUMNW: {
      auto* in = reinterpret_cast<const LVCOLUMNW*>(lp);
      if (!in || !s->header) return -1;
      HDITEMW hd;
      hd.mask = HDI_FORMAT;
      // The header gets only the justification bits; col_fmt keeps the full value, so
      // LVM_GETCOLUMN returns what was set.
      hd.fmt = HDF_STRING | ((in->mask & LVCF_FMT) ? (in->fmt & HDF_JUSTIFYMASK) : HDF_LEFT);
      if (in->mask & LVCF_WIDTH) {
        hd.mask |= HDI_WIDTH;
        hd.cxy = in->cx;
      }
      if (in->mask & LVCF_TEXT) {
        hd.mask |= HDI_TEXT;
        hd.pszText = in->pszText;
      }
      if (in->mask & LVCF_ORDER) {
        hd.mask |= HDI_ORDER;
        hd.iOrder = in->iOrder;
      }
      const int at =
          static_cast<int>(SendMessageW(s->header, HDM_INSERTITEMW, wp, reinterpret_cast<LPARAM>(&hd)));
      // When the header refuses, nothing else has been changed, so formats and cells still match
      // its columns.
      if (at < 0) return -1;
      s->col_fmt.insert(s->col_fmt.begin() + std::min(at, static_cast<int>(s->col_fmt.size())),
                        (in->mask & LVCF_FMT) ? in->fmt : LVCFMT_LEFT);
      // Subitems move with their columns.
      for (Item& it : s->items)
        if (static_cast<int>(it.cells.size()) > at && at > 0) it.cells.insert(it.cells.begin() + at, Cell{});
      Layout(h, s);
      return at;
    }
    case LVM_DELETECOLUMN: {
      const int col = static_cast<int>(wp);
      // The header goes first, so a refusal or a bad index leaves formats and cells as they were.
      // Cells after the deleted column then move down by one; the item's own text at index 0
      // stays.
      if (!s->header || !SendMessageW(s->header, HDM_DELETEITEM, wp, 0)) return FALSE;
      if (col < static_cast<int>(s->col_fmt.size())) s->col_fmt.erase(s->col_fmt.begin() + col);
      for (Item& it : s->items)
        if (col > 0 && static_cast<int>(it.cells.size()) > col) it.cells.erase(it.cells.begin() + col);
      Layout(h, s);
      return TRUE;
    }
    case LVM_GETCOLUMNW: {
      auto* out = reinterpret_cast<LVCOLUMNW*>(lp);
      const int col = static_cast<int>(wp);
      if (!out || col < 0 || col >= Columns(s)) return FALSE;
      HDITEMW hd;
      hd.mask = HDI_WIDTH | HDI_ORDER | ((out->mask & LVCF_TEXT) ? HDI_TEXT : 0);
      hd.pszText = out->pszText;
      hd.cchTextMax = out->cchTextMax;
      SendMessageW(s->header, HDM_GETITEMW, wp, reinterpret_cast<LPARAM>(&hd));
      if (out->mask & LVCF_FMT) out->fmt = s->col_fmt[static_cast<std::size_t>(col)];
      if (out->mask & LVCF_WIDTH) out->cx = hd.cxy;
      if (out->mask & LVCF_SUBITEM) out->iSubItem = col;
      if (out->mask & LVCF_ORDER) out->iOrder = hd.iOrder;
      return TRUE;
    }
    case LVM_SETCOLUMNW: {
      auto* in = reinterpret_cast<const LVCOLUMNW*>(lp);
      const int col = static_cast<int>(wp);
      if (!in || col < 0 || col >= Columns(s)) return FALSE;
      HDITEMW hd;
      if (in->mask & LVCF_WIDTH) {
        hd.mask |= HDI_WIDTH;
        hd.cxy = in->cx;
      }
      if (in->mask & LVCF_TEXT) {
        hd.mask |= HDI_TEXT;
        hd.pszText = in->pszText;
      }
      if (in->mask & LVCF_FMT) {
        hd.mask |= HDI_FORMAT;
        hd.fmt = HDF_STRING | (in->fmt & HDF_JUSTIFYMASK);
        s->col_fmt[static_cast<std::size_t>(col)] = in->fmt;
      }
      if (in->mask & LVCF_ORDER) {
        hd.mask |= HDI_ORDER;
        hd.iOrder = in->iOrder;
      }
      const bool ok =
          !hd.mask || SendMessageW(s->header, HDM_SETITEMW, wp, reinterpret_cast<LPARAM>(&hd)) != 0;
      Layout(h, s);
      return ok ? TRUE : FALSE;
    }
    case LVM_SETCOLUMNWIDTH:
      // Only the low word counts, read with its sign so that the negative autosize codes come
      // through.
      return SetColumnWidth(h, s, static_cast<int>(wp), static_cast<int>(static_cast<SHORT>(LOWORD(lp))))
                 ? TRUE
                 : FALSE;
    case LVM_GETCOLUMNWIDTH: {
      if (View(h) == LVS_LIST) return ListColumnWidth(h, s);
      const int col = static_cast<int>(wp);
      if (View(h) != LVS_REPORT || col < 0 || col >= Columns(s)) return 0;
      HDITEMW hd;
      hd.mask = HDI_WIDTH;
      SendMessageW(s->header, HDM_GETITEMW, wp, reinterpret_cast<LPARAM>(&hd));
      return hd.cxy;
    }
    case LVM_GETCOLUMNORDERARRAY:
      return s->header ? SendMessageW(s->header, HDM_GETORDERARRAY, wp, lp) : FALSE;
    case LVM_SETCOLUMNORDERARRAY: {
      const LRESULT ok = s->header ? SendMessageW(s->header, HDM_SETORDERARRAY, wp, lp) : FALSE;
      Layout(h, s);
      return ok;
    }
    case LVM_GETHEADER:
      return reinterpret_cast<LRESULT>(s->header);

    // ---- Looks ----
    case LVM_SETIMAGELIST: {
      // The parameter is unsigned, so this one test keeps the index inside the array.
      if (wp > LVSIL_STATE) return 0;
      HIMAGELIST old = s->images[wp];
      s->images[wp] = reinterpret_cast<HIMAGELIST>(lp);
      // Taking the state images away while check boxes are on brings the control's own list back,
      // or the boxes would vanish.
      if (wp == LVSIL_STATE && !lp && (s->ex & LVS_EX_CHECKBOXES)) s->images[wp] = s->own_checks;
      Layout(h, s);
      // The previous list is handed to the caller and not destroyed here.
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST:
      return wp <= LVSIL_STATE ? reinterpret_cast<LRESULT>(s->images[wp]) : 0;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      const DWORD old = s->ex;
      // A mask of 0 means all bits are replaced. Otherwise only the bits in it change: styles 0x21
      // with mask 0x04 and value 0x04 become 0x25.
      const DWORD mask = wp ? static_cast<DWORD>(wp) : 0xFFFFFFFFu;
      s->ex = (s->ex & ~mask) | (static_cast<DWORD>(lp) & mask);
      // Only a real change of the bit sets check boxes up or removes them, so setting it again
      // leaves the items' states alone.
      if ((old ^ s->ex) & LVS_EX_CHECKBOXES) SetCheckBoxes(h, s, (s->ex & LVS_EX_CHECKBOXES) != 0);
      Layout(h, s);
      return static_cast<LRESULT>(old);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return static_cast<LRESULT>(s->ex);
    case LVM_SETBKCOLOR:
      s->bk = static_cast<COLORREF>(lp);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case LVM_GETBKCOLOR:
      return static_cast<LRESULT>(Bk(s));
    case LVM_SETTEXTCOLOR:
      s->fg = static_cast<COLORREF>(lp);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case LVM_GETTEXTCOLOR:
      return static_cast<LRESULT>(Fg(s));
    case LVM_SETTEXTBKCOLOR:
      s->text_bk = static_cast<COLORREF>(lp);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case LVM_GETTEXTBKCOLOR:
      return static_cast<LRESULT>(s->text_bk == CLR_DEFAULT ? Bk(s) : s->text_bk);
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

// CS_DBLCLKS is needed for Windows to send WM_LBUTTONDBLCLK, on which LVN_ITEMACTIVATE by mouse
// depends.
const ClassRegistrar registrar(ICC_LISTVIEW_CLASSES, WC_LISTVIEWW, Proc, CS_DBLCLKS);

}  // namespace listview_control
}  // namespace
}  // namespace platform::comctl::views
