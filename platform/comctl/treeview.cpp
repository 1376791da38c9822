// The tree view ("SysTreeView32"): items under items, expansion, the caret selection with
// TVN_SELCHANGING / TVN_SELCHANGED (carrying itemOld and itemNew, also when TVM_SELECTITEM
// moves it), check boxes as state images 1 (clear) and 2 (checked), buttons and lines.
// Handles are checked: an unknown handle is refused instead of followed.
#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/comctl/basic_util.h"
#include "platform/comctl/registrar.h"
#include "platform/comctl/views_common.h"

namespace platform::comctl::views {
namespace {
// Apart from the other controls' file-local names, which a unity batch puts beside these.
namespace treeview_control {

constexpr int kStateIcon = 16;

// Its address is the item's handle, so a node must not move or be copied while it is in the tree.
// The kids are plain pointers: Delete frees them, not the destructor.
struct Node {
  std::wstring text;
  bool callback = false;
  int image = 0, selimage = 0;
  UINT state = 0;
  LPARAM param = 0;
  int children = 0;  // TVIF_CHILDREN as given (1: has children even when none are inserted)
  Node* parent = nullptr;
  std::vector<Node*> kids;
};

// One per window. The root is a hidden parent for the top-level items: it is not in live, has no
// handle and is the one node whose parent is null, which is how the upward walks know where to
// stop. Rows are not stored; they are derived from kids and the expanded flags whenever needed,
// and top is an index into that derived list.
struct Tree {
  Node root;
  // Each inserted node until Delete frees it. N looks handles up here, and code that has called
  // the owner checks here again before touching a node.
  std::set<const Node*> live;
  Node* caret = nullptr;
  Node* drop = nullptr;
  int top = 0;  // first visible row
  bool in_scroll_update = false;
  int indent = 19;
  int item_height = 0;
  HIMAGELIST images = nullptr, state_images = nullptr;
  COLORREF bk = CLR_NONE, fg = CLR_NONE;
  HFONT font = nullptr;
  Node* clicked = nullptr;
};

HTREEITEM H(const Node* n) { return reinterpret_cast<HTREEITEM>(const_cast<Node*>(n)); }

// The handle is compared as an address and not read through, so a stale or made-up one gives null.
// TVI_ROOT gives null as well; callers that accept it test IsRootArg first.
Node* N(Tree* t, HTREEITEM h) {
  auto* n = reinterpret_cast<Node*>(h);
  return t->live.count(n) ? n : nullptr;
}

bool IsRootArg(HTREEITEM h) { return h == nullptr || h == TVI_ROOT; }

int ItemHeight(const Tree* t) {
  // A height set by message wins; zero or less means automatic.
  if (t->item_height > 0) return t->item_height;
  // A row is as tall as its text or its picture, whichever is taller: pictures taller than the
  // text are not cut off by the next row.
  int cx = 0, cy = 0;
  if (t->images) ImageList_GetIconSize(t->images, &cx, &cy);
  // A picture 32 pixels high makes rows of at least 34. The floor of 16 also keeps the divisions
  // by this height away from zero.
  return std::max({16, LineHeight(t->font) + 3, cy + 2});
}

bool Expanded(const Node* n) { return (n->state & TVIS_EXPANDED) != 0; }

// Items can claim children before any are inserted. That gives them a button and lets Expand reach
// the owner, which can add the children in answer to TVN_ITEMEXPANDING.
bool HasKids(const Node* n) { return !n->kids.empty() || n->children > 0; }

// Top-level items are level 0, since the hidden root is not counted.
int Level(const Node* n) {
  int l = 0;
  for (const Node* p = n->parent; p && p->parent; p = p->parent) ++l;
  return l;
}

// Items in display order, through expanded items only.
void Visible(const Node* n, std::vector<Node*>* out) {
  for (Node* k : n->kids) {
    out->push_back(k);
    if (Expanded(k)) Visible(k, out);
  }
}

// Built afresh on each call, so there is no cache to keep in step, but the cost grows with the
// number of displayed items. Take the list once per operation rather than once per item.
std::vector<Node*> Rows(Tree* t) {
  std::vector<Node*> rows;
  Visible(&t->root, &rows);
  return rows;
}

// Gives -1 when an ancestor is collapsed, even though the item itself is in the tree.
int RowOf(Tree* t, const Node* n) {
  auto rows = Rows(t);
  auto it = std::find(rows.begin(), rows.end(), n);
  return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

// Left edge of an item's first part (state icon, image or text).
int Left(HWND h, const Tree* t, const Node* n) {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
  const bool root_lines = (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
  // With lines or buttons at the root, every level moves one indent to the right to make room for
  // them. At an indent of 19 a top-level item then starts at 21 and its child at 40; without them
  // they start at 2 and 21.
  return (Level(n) + (root_lines ? 1 : 0)) * t->indent + 2;
}

std::wstring TextOf(HWND h, Tree* t, Node* n);

// The row comes from the caller, so painting a list of rows needs no search for each. Rows above
// the first one shown get a negative y. The text begins after the state icon and the picture, in
// the same order as Paint advances.
RECT TextRect(HWND h, Tree* t, Node* n, int row) {
  int x = Left(h, t, n);
  if (t->state_images) x += kStateIcon;
  if (t->images) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(t->images, &cx, &cy);
    x += cx + 2;
  }
  const int y = (row - t->top) * ItemHeight(t);
  const int w = TextSize(t->font, TextOf(h, t, n)).cx + 4;
  return RECT{x, y, x + w, y + ItemHeight(t)};
}

std::wstring TextOf(HWND h, Tree* t, Node* n) {
  if (!n->callback) return n->text;
  NMHDR* hdr;
  struct {
    NMHDR hdr{};
    TVITEMW item;
  } di;
  // Zeroed, so an owner that does not answer leaves an empty text.
  wchar_t buf[260] = {};
  di.item.mask = TVIF_TEXT;
  di.item.hItem = H(n);
  di.item.lParam = n->param;
  di.item.pszText = buf;
  di.item.cchTextMax = 260;
  hdr = &di.hdr;
  Notify(h, TVN_GETDISPINFOW, hdr);
  (void)t;
  // The owner may fill the buffer or point pszText at a string of its own; either is copied into
  // the result before the buffer goes away.
  return di.item.pszText && di.item.pszText != LPSTR_TEXTCALLBACKW ? di.item.pszText : buf;
}

TVITEMW Describe(const Node* n) {
  TVITEMW it;
  if (!n) return it;
  // The text is not among the announced fields; an owner that wants it has to ask with
  // TVM_GETITEMW.
  it.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  it.hItem = H(n);
  it.state = n->state;
  it.stateMask = 0xFFFF;
  it.lParam = n->param;
  return it;
}

int PerPage(HWND h, const Tree* t) {
  RECT c;
  GetClientRect(h, &c);
  // Counts whole rows: 100 pixels at a height of 19 hold 5. At least one is reported, so paging
  // moves even in a window lower than a row.
  return std::max(1, static_cast<int>(c.bottom) / ItemHeight(t));
}

// The vertical bar follows the visible rows (unless TVS_NOSCROLL): a page of the rows that fit,
// the position at the first row shown.
void UpdateScroll(HWND h, Tree* t) {
  if (t->in_scroll_update || (GetWindowLongW(h, GWL_STYLE) & TVS_NOSCROLL)) return;
  // Setting the bar can show or hide it, which changes the client size and sends WM_SIZE, and that
  // leads back here through Invalidate. The flag stops the recursion.
  t->in_scroll_update = true;
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  // The range is inclusive, so ten rows end at 9. With a page of 5 the bar then stops at 9 - 5 + 1
  // = 5, the same limit that ScrollRows sets.
  si.nMax = std::max(0, static_cast<int>(Rows(t).size()) - 1);
  si.nPage = static_cast<UINT>(PerPage(h, t));
  si.nPos = t->top;
  SetScrollInfo(h, SB_VERT, &si, TRUE);
  t->in_scroll_update = false;
}

// Changes to items, fonts or heights end here rather than in a bare InvalidateRect, because they
// can alter the row count or page size that the scroll bar shows.
void Invalidate(HWND h) {
  if (auto* t = StateOf<Tree>(h)) UpdateScroll(h, t);
  InvalidateRect(h, nullptr, TRUE);
}

void ScrollRows(HWND h, Tree* t, int top) {
  const int rows = static_cast<int>(Rows(t).size());
  // The last page stays full: ten rows at five a page allow a top of at most 5. If all rows fit,
  // the limit is 0. Callers can pass any number, negative or far too large.
  t->top = std::clamp(top, 0, std::max(0, rows - PerPage(h, t)));
  Invalidate(h);
}

void EnsureVisible(HWND h, Tree* t, Node* n);

// Moves the caret; false when the owner refused. action: TVC_UNKNOWN, BYMOUSE or BYKEYBOARD.
bool Select(HWND h, Tree* t, Node* n, UINT action) {
  // Selecting the current item again succeeds without any notification.
  if (n == t->caret) return true;
  NMTREEVIEWW nm;
  nm.action = action;
  nm.itemOld = Describe(t->caret);
  nm.itemNew = Describe(n);
  if (Notify(h, TVN_SELCHANGINGW, &nm.hdr) != 0) return false;
  // While answering, the owner may have destroyed the window or deleted the item. IsWindow has to
  // be tested first, because the tree is freed with its window and could not be read after that.
  if (!IsWindow(h) || (n && !t->live.count(n))) return false;
  if (t->caret && t->live.count(t->caret)) t->caret->state &= ~TVIS_SELECTED;
  // The old caret is described to the owner once more below, so it must still be live. If the
  // owner deleted it meanwhile, Delete has already reset the caret to null.
  Node* old = t->live.count(t->caret) ? t->caret : nullptr;
  t->caret = n;
  if (n) {
    // The flag and the caret change together, here and above, so one item at a time is selected by
    // this route. Both are set before TVN_SELCHANGED, so an owner that queries the tree then sees
    // the new state.
    n->state |= TVIS_SELECTED;
    EnsureVisible(h, t, n);
  }
  NMTREEVIEWW done;
  done.action = action;
  done.itemOld = Describe(old);
  done.itemNew = Describe(n);
  Notify(h, TVN_SELCHANGEDW, &done.hdr);
  Invalidate(h);
  return true;
}

// Expands or collapses; user changes and first expansions ask the owner (TVN_ITEMEXPANDING,
// whose non-zero answer cancels) and tell it afterwards.
bool Expand(HWND h, Tree* t, Node* n, WPARAM code, bool user) {
  // The low two bits hold the action: collapse is 1, expand 2 and toggle 3. Toggle becomes
  // whichever of the two would change the item.
  const bool expand = (code & 3) == TVE_EXPAND || ((code & 3) == TVE_TOGGLE && !Expanded(n));
  if ((code & 3) == 0) return false;
  // Asking for the state the item already has returns false, and the owner is not told.
  if (expand == Expanded(n)) return false;
  if (expand && !HasKids(n)) return false;
  // A collapse by message is silent. An expansion by message notifies until TVIS_EXPANDEDONCE is
  // set; from then on it is silent too.
  const bool notify = user || (expand && !(n->state & TVIS_EXPANDEDONCE));
  NMTREEVIEWW nm;
  nm.action = expand ? TVE_EXPAND : TVE_COLLAPSE;
  nm.itemNew = Describe(n);
  if (notify && Notify(h, TVN_ITEMEXPANDINGW, &nm.hdr) != 0) return false;
  // The owner has just run, so the window and then the item are checked again, in the same order
  // as in Select.
  if (!IsWindow(h) || !t->live.count(n)) return false;
  if (expand) {
    n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  } else {
    n->state &= ~TVIS_EXPANDED;
    // A caret inside the collapsed branch moves up to it.
    for (Node* p = t->caret ? t->caret->parent : nullptr; p; p = p->parent)
      if (p == n) {
        // The expanded flag is already off, so the scrolling inside Select counts the rows as they
        // are after the collapse. The owner can still refuse, and the caret then stays inside the
        // closed branch.
        Select(h, t, n, TVC_UNKNOWN);
        break;
      }
  }
  if (notify) {
    // Described again, so the second notification carries the new expanded flag rather than the
    // one from before.
    nm.itemNew = Describe(n);
    Notify(h, TVN_ITEMEXPANDEDW, &nm.hdr);
  }
  Invalidate(h);
  return true;
}

void EnsureVisible(HWND h, Tree* t, Node* n) {
  // Ancestors are opened directly, without the expanding notifications. This must come before
  // RowOf, which cannot find an item in a closed branch.
  for (Node* p = n->parent; p && p->parent; p = p->parent)
    if (!Expanded(p)) p->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  const int row = RowOf(t, n);
  RECT c;
  GetClientRect(h, &c);
  const int per_page = std::max(1, static_cast<int>(c.bottom) / ItemHeight(t));
  // Scrolls by the least amount: with top 0 and five rows a page, row 7 makes top 3, so the item
  // appears as the last full row. A row already on the page leaves top alone.
  if (row < t->top)
    t->top = row;
  else if (row >= t->top + per_page)
    t->top = row - per_page + 1;
  Invalidate(h);
}

// Goes depth first, so the owner hears of the children before their parent. A deleted caret
// becomes null without a selection notification. Callers must not pass the root, whose parent is
// null, and have to see to the repaint themselves.
void Delete(HWND h, Tree* t, Node* n) {
  while (!n->kids.empty()) Delete(h, t, n->kids.back());
  NMTREEVIEWW nm;
  nm.itemOld = Describe(n);
  // Sent while the item is still live, so the owner can use its handle and read its param to
  // release its own data.
  Notify(h, TVN_DELETEITEMW, &nm.hdr);
  // These three pointers are cleared before the node is freed; one left behind would dangle.
  if (t->caret == n) t->caret = nullptr;
  if (t->drop == n) t->drop = nullptr;
  if (t->clicked == n) t->clicked = nullptr;
  auto& siblings = n->parent->kids;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), n), siblings.end());
  t->live.erase(n);
  delete n;
}

void MakeCheckImages(Tree* t) {
  if (t->state_images) return;
  t->state_images = ImageList_Create(kStateIcon, kStateIcon, ILC_COLOR32 | ILC_MASK, 3, 0);
  // The images themselves stay blank. The list's presence is what makes TextRect, HitTest and
  // Paint reserve the state column.
  ImageList_SetImageCount(t->state_images, 3);  // 0 none, 1 clear, 2 checked (drawn at paint)
}

void SetFromItem(Tree* t, Node* n, const TVITEMW& it) {
  if (it.mask & TVIF_TEXT) {
    n->callback = it.pszText == LPSTR_TEXTCALLBACKW;
    n->text = TextArg(it.pszText);
  }
  if (it.mask & TVIF_IMAGE) n->image = it.iImage;
  if (it.mask & TVIF_SELECTEDIMAGE) n->selimage = it.iSelectedImage;
  if (it.mask & TVIF_PARAM) n->param = it.lParam;
  if (it.mask & TVIF_CHILDREN) n->children = it.cChildren;
  // Just the bits named in stateMask change. With a mask of 0xF000 and a value of 0x2000 the check
  // box becomes checked while the expanded and selected flags keep their values.
  if (it.mask & TVIF_STATE) n->state = (n->state & ~it.stateMask) | (it.state & it.stateMask);
  (void)t;
}

Node* Insert(HWND h, Tree* t, const TVINSERTSTRUCTW* is) {
  // An unknown parent handle refuses the insertion before anything is allocated.
  Node* parent = IsRootArg(is->hParent) ? &t->root : N(t, is->hParent);
  if (!parent) return nullptr;
  auto* n = new Node;
  n->parent = parent;
  SetFromItem(t, n, is->item);
  // An item cannot arrive selected: that flag belongs to the caret, which Select moves with the
  // owner's consent.
  n->state &= ~TVIS_SELECTED;
  if ((GetWindowLongW(h, GWL_STYLE) & TVS_CHECKBOXES) && !(n->state & TVIS_STATEIMAGEMASK))
    n->state |= INDEXTOSTATEIMAGEMASK(1);
  auto& kids = parent->kids;
  // The end is the default place. It also serves a null hInsertAfter and a handle that is not
  // among this parent's children.
  std::size_t at = kids.size();
  if (is->hInsertAfter == TVI_FIRST) {
    at = 0;
  } else if (is->hInsertAfter == TVI_SORT) {
    // Stops at the first sibling with a greater text, so the result is sorted only if the siblings
    // already were; equal texts keep their order of arrival. The comparison is by character code,
    // which puts "Z" before "a".
    at = 0;
    while (at < kids.size() && kids[at]->text <= n->text) ++at;
  } else if (is->hInsertAfter != TVI_LAST && is->hInsertAfter) {
    auto it = std::find(kids.begin(), kids.end(), reinterpret_cast<Node*>(is->hInsertAfter));
    if (it != kids.end()) at = static_cast<std::size_t>(it - kids.begin()) + 1;
  }
  kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(at), n);
  // From here on the handle is accepted by N, so this has to happen before the handle is returned.
  t->live.insert(n);
  Invalidate(h);
  return n;
}

Node* Next(Tree* t, HTREEITEM from, WPARAM code) {
  Node* n = N(t, from);
  auto rows = Rows(t);
  // An item inside a closed branch is not found and gets the index one past the end. The two
  // visible-neighbour cases below check their bounds so that it yields null.
  auto row_of = [&](Node* x) { return std::find(rows.begin(), rows.end(), x) - rows.begin(); };
  // These codes need no valid starting item, so they are answered before the null check that
  // follows.
  switch (code) {
    case TVGN_ROOT:
      return t->root.kids.empty() ? nullptr : t->root.kids.front();
    case TVGN_CARET:
      return t->caret;
    case TVGN_DROPHILITE:
      return t->drop;
    case TVGN_FIRSTVISIBLE:
      return t->top < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(t->top)] : nullptr;
    case TVGN_LASTVISIBLE:
      // The last item of the whole expanded list, not the last one on the screen. The End key
      // relies on that.
      return rows.empty() ? nullptr : rows.back();
    case TVGN_CHILD: {
      Node* p = IsRootArg(from) ? &t->root : n;
      return p && !p->kids.empty() ? p->kids.front() : nullptr;
    }
    default:
      break;
  }
  if (!n) return nullptr;
  auto& sib = n->parent->kids;
  auto pos = std::find(sib.begin(), sib.end(), n) - sib.begin();
  switch (code) {
    case TVGN_NEXT:
      return pos + 1 < static_cast<std::ptrdiff_t>(sib.size()) ? sib[static_cast<std::size_t>(pos + 1)]
                                                               : nullptr;
    case TVGN_PREVIOUS:
      return pos > 0 ? sib[static_cast<std::size_t>(pos - 1)] : nullptr;
    case TVGN_PARENT:
      // The hidden root is not handed out; a top-level item has no parent to the outside.
      return n->parent == &t->root ? nullptr : n->parent;
    case TVGN_NEXTVISIBLE: {
      auto r = row_of(n);
      return r + 1 < static_cast<std::ptrdiff_t>(rows.size()) ? rows[static_cast<std::size_t>(r + 1)]
                                                              : nullptr;
    }
    case TVGN_PREVIOUSVISIBLE: {
      auto r = row_of(n);
      return r > 0 && r < static_cast<std::ptrdiff_t>(rows.size()) ? rows[static_cast<std::size_t>(r - 1)]
                                                                   : nullptr;
    }
    default:
      return nullptr;
  }
}

Node* HitTest(HWND h, Tree* t, POINT p, UINT* flags) {
  RECT c;
  GetClientRect(h, &c);
  // Has to precede the division below, which cuts toward zero and would place a point just above
  // the window in the first row.
  if (p.y < 0) {
    *flags = TVHT_ABOVE;
    return nullptr;
  }
  if (p.y >= c.bottom) {
    *flags = TVHT_BELOW;
    return nullptr;
  }
  auto rows = Rows(t);
  const int row = t->top + p.y / ItemHeight(t);
  if (row < 0 || row >= static_cast<int>(rows.size())) {
    *flags = TVHT_NOWHERE;
    return nullptr;
  }
  Node* n = rows[static_cast<std::size_t>(row)];
  const int left = Left(h, t, n);
  RECT text = TextRect(h, t, n, row);
  // The tests run from left to right, so each needs just its right edge. For a top-level item with
  // root lines and an indent of 19, left is 21: x from 2 to 20 is the button, if there is one, and
  // anything further left is indent.
  if (p.x < left) {
    const bool button =
        (GetWindowLongW(h, GWL_STYLE) & TVS_HASBUTTONS) && HasKids(n) && p.x >= left - t->indent;
    *flags = button ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  } else if (t->state_images && p.x < left + kStateIcon) {
    *flags = TVHT_ONITEMSTATEICON;
  } else if (p.x < text.left) {
    *flags = TVHT_ONITEMICON;
  } else if (p.x < text.right) {
    *flags = TVHT_ONITEMLABEL;
  } else {
    *flags = TVHT_ONITEMRIGHT;
  }
  return n;
}

void ToggleCheck(HWND h, Tree* t, Node* n) {
  const UINT index = (n->state & TVIS_STATEIMAGEMASK) >> 12;
  // Index 0 means the item has no check box, and a click or the space bar must not give it one.
  if (index == 0) return;
  // The index sits in bits 12 to 15: 0x1000 is clear and becomes 0x2000, checked. Any index other
  // than 1 goes back to 1.
  n->state = (n->state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(index == 1 ? 2 : 1);
  (void)t;
  Invalidate(h);
}

// The dotted connector lines of a row: a stub from the parent's line to the item, the line on
// down to a later sibling, and the lines of every ancestor that has a later sibling.
void DrawConnectors(HDC dc, HWND h, const Tree* t, const Node* n, int y, int ih) {
  auto later_sibling = [](const Node* k) {
    const auto& kids = k->parent->kids;
    return !kids.empty() && kids.back() != k;
  };
  auto dot = [&](int x, int yy) {
    // Every second pixel by the parity of x + y, so the dots continue evenly from row to row and
    // where horizontal and vertical lines meet.
    if (((x + yy) & 1) != 0) return;
    RECT d{x, yy, x + 1, yy + 1};
    FillSys(dc, d, COLOR_BTNSHADOW);
  };
  auto hline = [&](int x0, int x1, int yy) {
    for (int x = x0; x < x1; ++x) dot(x, yy);
  };
  auto vline = [&](int xx, int y0, int y1) {
    for (int yy = y0; yy < y1; ++yy) dot(xx, yy);
  };
  const int mid = y + ih / 2;
  // The line runs through the middle of the indent column: with left at 21 and an indent of 19, x
  // is 11. The button box in Paint spans 7 to 15 and so is centred on it.
  const int x = Left(h, t, n) - t->indent / 2 - 1;
  const bool first_at_root = n->parent == &t->root && !t->root.kids.empty() && t->root.kids.front() == n;
  hline(x, Left(h, t, n) - 2, mid);
  // The first top-level item has nothing above it, so its line begins at the middle. A last
  // sibling's line ends there, the middle pixel included.
  vline(x, first_at_root ? mid : y, later_sibling(n) ? y + ih : mid + 1);
  for (const Node* a = n->parent; a && a->parent; a = a->parent) {
    const int ax = Left(h, t, a) - t->indent / 2 - 1;
    // Without root lines a top-level ancestor has its column left of the window, at 2 - 9 - 1 = -8
    // for an indent of 19. Nothing further up could show either.
    if (ax < 0) break;
    if (later_sibling(a)) vline(ax, y, y + ih);
  }
}

// Paints into `into` when given (a window drawing the tree into a layer of its own), else
// into the window's update.
void Paint(HWND h, Tree* t, HDC into) {
  PAINTSTRUCT ps{};
  HDC dc = into ? into : BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  const COLORREF bk = t->bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : t->bk;
  FillColor(dc, c, bk);
  const DWORD style = static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
  // Without focus the selection is hidden unless the style asks for it; the item's selected flag
  // is not touched.
  const bool show_sel = GetFocus() == h || (style & TVS_SHOWSELALWAYS);
  auto rows = Rows(t);
  const int ih = ItemHeight(t);
  for (int row = t->top; row < static_cast<int>(rows.size()); ++row) {
    Node* n = rows[static_cast<std::size_t>(row)];
    const int y = (row - t->top) * ih;
    // A row that fits only in part is still drawn; the first one wholly below the window ends the
    // loop.
    if (y >= c.bottom) break;
    const int left = Left(h, t, n);
    // Connectors go first so that the button box covers the line behind it. The width test leaves
    // out top-level items that have no column for lines.
    if ((style & TVS_HASLINES) && left > t->indent) DrawConnectors(dc, h, t, n, y, ih);
    if ((style & TVS_HASBUTTONS) && HasKids(n) && left >= t->indent) {
      const int bx = left - t->indent / 2 - 5, by = y + ih / 2 - 5;
      RECT box{bx, by, bx + 9, by + 9};
      FillColor(dc, box, GetSysColor(COLOR_WINDOW));
      FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
      RECT minus{bx + 2, by + 4, bx + 7, by + 5};
      FillSys(dc, minus, COLOR_WINDOWTEXT);
      if (!Expanded(n)) {
        RECT plus{bx + 4, by + 2, bx + 5, by + 7};
        FillSys(dc, plus, COLOR_WINDOWTEXT);
      }
    }
    int x = left;
    if (t->state_images) {
      const UINT index = (n->state & TVIS_STATEIMAGEMASK) >> 12;
      // The check boxes look like every other check box: a ticked one shows a tick.
      if (index > 0) basic::DrawCheckBox(dc, x + 1, y + (ih - 13) / 2, index == 2 ? 1 : 0, !IsWindowEnabled(h), false);
      x += kStateIcon;
    }
    if (t->images) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(t->images, &cx, &cy);
      ImageList_Draw(t->images, n == t->caret ? n->selimage : n->image, dc, x, y + (ih - cy) / 2,
                     ILD_TRANSPARENT);
    }
    // For callback items this asks the owner for the text, and drawing the label asks again, so
    // TVN_GETDISPINFO can come several times per row in one paint.
    RECT text = TextRect(h, t, n, row);
    const bool selected = (n->state & TVIS_SELECTED) && show_sel;
    if (selected || n == t->drop) FillSys(dc, text, COLOR_HIGHLIGHT);
    COLORREF fg = t->fg == CLR_NONE ? GetSysColor(COLOR_WINDOWTEXT) : t->fg;
    text.left += 2;
    DrawLabel(dc, t->font, TextOf(h, t, n), text, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : fg);
    if (n == t->caret && GetFocus() == h && !(SendMessageW(h, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) {
      RECT f = TextRect(h, t, n, row);
      DrawFocusRect(dc, &f);
    }
  }
  // EndPaint belongs to BeginPaint, which was skipped when the caller supplied the device context.
  if (!into) EndPaint(h, &ps);
}

// Null means there is no neighbour in that direction, and the caret stays where it is instead of
// being cleared.
void Move(HWND h, Tree* t, Node* to) {
  if (to) Select(h, t, to, TVC_BYKEYBOARD);
}

LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* t = StateFor<Tree>(h, msg);
  if (!t) return DefWindowProcW(h, msg, wp, lp);
  switch (msg) {
    case WM_CREATE:
      if (GetWindowLongW(h, GWL_STYLE) & TVS_CHECKBOXES) MakeCheckImages(t);
      return 0;
    case WM_DESTROY:
      while (!t->root.kids.empty()) Delete(h, t, t->root.kids.back());
      return 0;
    case WM_NCDESTROY:
      if (t->state_images && (GetWindowLongW(h, GWL_STYLE) & TVS_CHECKBOXES))
        ImageList_Destroy(t->state_images);
      SetState<Tree>(h, nullptr);
      delete t;
      return DefWindowProcW(h, msg, wp, lp);
    case TVM_INSERTITEMW:
      return lp ? reinterpret_cast<LRESULT>(H(Insert(h, t, reinterpret_cast<const TVINSERTSTRUCTW*>(lp))))
                : 0;
    case TVM_DELETEITEM: {
      auto item = reinterpret_cast<HTREEITEM>(lp);
      if (IsRootArg(item)) {
        while (!t->root.kids.empty()) Delete(h, t, t->root.kids.back());
        t->top = 0;
        Invalidate(h);
        return TRUE;
      }
      Node* n = N(t, item);
      if (!n) return FALSE;
      Delete(h, t, n);
      // Fewer rows may remain than were scrolled past: with top at 8 and five rows left, top
      // becomes 4, so the view does not start beyond the end.
      t->top = std::min<int>(t->top, std::max(0, static_cast<int>(Rows(t).size()) - 1));
      Invalidate(h);
      return TRUE;
    }
    case TVM_EXPAND: {
      Node* n = N(t, reinterpret_cast<HTREEITEM>(lp));
      if (!n) return FALSE;
      if (wp & TVE_COLLAPSERESET) {
        Expand(h, t, n, TVE_COLLAPSE, false);
        while (!n->kids.empty()) Delete(h, t, n->kids.back());
        // With this flag cleared the next expansion by message notifies again, and the owner can
        // refill the branch it has just lost.
        n->state &= ~TVIS_EXPANDEDONCE;
        return TRUE;
      }
      return Expand(h, t, n, wp, false) ? TRUE : FALSE;
    }
    case TVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r) return FALSE;
      HTREEITEM item;
      std::memcpy(&item, static_cast<const void*>(r),
                  sizeof item);  // the item comes in where the rectangle goes out
      Node* n = N(t, item);
      const int row = n ? RowOf(t, n) : -1;
      // An item inside a closed branch has no rectangle, so this fails just as an unknown handle
      // does.
      if (row < 0) return FALSE;
      if (wp) {
        *r = TextRect(h, t, n, row);
      } else {
        RECT c;
        GetClientRect(h, &c);
        const int y = (row - t->top) * ItemHeight(t);
        *r = RECT{0, y, c.right, y + ItemHeight(t)};
      }
      return TRUE;
    }
    case TVM_GETCOUNT:
      return static_cast<LRESULT>(t->live.size());
    case TVM_GETINDENT:
      return t->indent;
    case TVM_SETINDENT:
      t->indent = std::max(static_cast<int>(wp), 4);
      Invalidate(h);
      return 0;
    case TVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(wp == TVSIL_STATE ? t->state_images : t->images);
    case TVM_SETIMAGELIST: {
      HIMAGELIST& slot = wp == TVSIL_STATE ? t->state_images : t->images;
      // The replaced list is handed back to the caller and not destroyed here.
      HIMAGELIST old = slot;
      slot = reinterpret_cast<HIMAGELIST>(lp);
      Invalidate(h);
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETNEXTITEM:
      return reinterpret_cast<LRESULT>(H(Next(t, reinterpret_cast<HTREEITEM>(lp), wp & 0xFF)));
    case TVM_SELECTITEM: {
      auto item = reinterpret_cast<HTREEITEM>(lp);
      Node* n = item ? N(t, item) : nullptr;
      // A null handle is valid and clears the caret or the drop highlight; a non-null one that is
      // not in the tree is refused.
      if (item && !n) return FALSE;
      switch (wp & 0xFF) {
        case TVGN_CARET:
          return Select(h, t, n, TVC_UNKNOWN) ? TRUE : FALSE;
        case TVGN_DROPHILITE:
          t->drop = n;
          Invalidate(h);
          return TRUE;
        case TVGN_FIRSTVISIBLE: {
          if (!n) return FALSE;
          // Opens the closed ancestors first; without that RowOf could give -1 and the view would
          // jump to the first row.
          EnsureVisible(h, t, n);
          t->top = std::max(0, RowOf(t, n));
          Invalidate(h);
          return TRUE;
        }
        default:
          return FALSE;
      }
    }
    case TVM_GETITEMW:
    case TVM_SETITEMW: {
      auto* it = reinterpret_cast<TVITEMW*>(lp);
      Node* n = it ? N(t, it->hItem) : nullptr;
      if (!n) return FALSE;
      if (msg == TVM_SETITEMW) {
        SetFromItem(t, n, *it);
        Invalidate(h);
        return TRUE;
      }
      if (it->mask & TVIF_TEXT) {
        if (n->callback)
          CopyOut(TextOf(h, t, n), it->pszText, it->cchTextMax);
        else
          CopyOut(n->text, it->pszText, it->cchTextMax);
      }
      if (it->mask & TVIF_IMAGE) it->iImage = n->image;
      if (it->mask & TVIF_SELECTEDIMAGE) it->iSelectedImage = n->selimage;
      if (it->mask & TVIF_PARAM) it->lParam = n->param;
      if (it->mask & TVIF_STATE) it->state = n->state & it->stateMask;
      // Real children count first. The value given by the owner matters just while none are
      // inserted, and anything above zero is reported as 1.
      if (it->mask & TVIF_CHILDREN) it->cChildren = n->kids.empty() ? (n->children > 0 ? 1 : 0) : 1;
      return TRUE;
    }
    case TVM_GETITEMSTATE: {
      Node* n = N(t, reinterpret_cast<HTREEITEM>(wp));
      return n ? static_cast<LRESULT>(n->state & static_cast<UINT>(lp)) : 0;
    }
    case TVM_HITTEST: {
      auto* hi = reinterpret_cast<TVHITTESTINFO*>(lp);
      if (!hi) return 0;
      hi->hItem = H(HitTest(h, t, hi->pt, &hi->flags));
      return reinterpret_cast<LRESULT>(hi->hItem);
    }
    case TVM_ENSUREVISIBLE: {
      Node* n = N(t, reinterpret_cast<HTREEITEM>(lp));
      if (!n) return FALSE;
      const int top = t->top;
      EnsureVisible(h, t, n);
      // Tells whether the first row moved. Opening ancestors without scrolling gives FALSE.
      return t->top != top ? TRUE : FALSE;
    }
    case TVM_GETVISIBLECOUNT: {
      RECT c;
      GetClientRect(h, &c);
      // Unlike PerPage this can be zero, when not even one whole row fits.
      return c.bottom / ItemHeight(t);
    }
    case TVM_SETITEMHEIGHT: {
      const int old = ItemHeight(t);
      // Read as a signed 16-bit value, so -1 restores the automatic height. The answer is the
      // height that was in effect, automatic or not.
      t->item_height = static_cast<int>(static_cast<SHORT>(wp));
      Invalidate(h);
      return old;
    }
    case TVM_GETITEMHEIGHT:
      return ItemHeight(t);
    case TVM_SETBKCOLOR: {
      const COLORREF old = t->bk;
      // CLR_NONE returns to the system's window colour, which Paint looks up each time.
      t->bk = static_cast<COLORREF>(lp);
      Invalidate(h);
      return static_cast<LRESULT>(old);
    }
    case TVM_GETBKCOLOR:
      return static_cast<LRESULT>(t->bk);
    case TVM_SETTEXTCOLOR: {
      const COLORREF old = t->fg;
      t->fg = static_cast<COLORREF>(lp);
      Invalidate(h);
      return static_cast<LRESULT>(old);
    }
    case TVM_GETTEXTCOLOR:
      return static_cast<LRESULT>(t->fg);
    case WM_SETFONT:
      t->font = reinterpret_cast<HFONT>(wp);
      Invalidate(h);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(t->font);
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      NMHDR hdr;
      Notify(h, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS, &hdr);
      Invalidate(h);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(h, t, reinterpret_cast<HDC>(wp));
      return 0;
    case WM_LBUTTONDOWN: {
      // Focus goes first because it notifies the owner, which may change the tree; the hit test
      // then works on the tree as it stands afterwards.
      SetFocus(h);
      UINT flags = 0;
      Node* n = HitTest(h, t, PointOf(lp), &flags);
      t->clicked = n;
      if (!n) return 0;
      // The button and the check box act without moving the caret. Clicks in the indent or to the
      // right of the label do nothing to the item.
      if (flags == TVHT_ONITEMBUTTON) {
        Expand(h, t, n, TVE_TOGGLE, true);
      } else if (flags == TVHT_ONITEMSTATEICON) {
        ToggleCheck(h, t, n);
      } else if (flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON)) {
        Select(h, t, n, TVC_BYMOUSE);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      NMHDR hdr;
      Notify(h, NM_CLICK, &hdr);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      UINT flags = 0;
      Node* n = HitTest(h, t, PointOf(lp), &flags);
      NMHDR hdr;
      // The item was found before the owner ran, hence the checks on the window and the item. A
      // non-zero answer suppresses the expansion. TVHT_ONITEM covers picture, label and state
      // icon, not the button.
      if (Notify(h, NM_DBLCLK, &hdr) == 0 && IsWindow(h) && n && t->live.count(n) && (flags & TVHT_ONITEM))
        Expand(h, t, n, TVE_TOGGLE, true);
      return 0;
    }
    case WM_RBUTTONUP: {
      NMHDR hdr;
      if (Notify(h, NM_RCLICK, &hdr) == 0 && IsWindow(h)) {
        POINT p = PointOf(lp);
        ClientToScreen(h, &p);
        // WM_CONTEXTMENU carries screen coordinates, so the point is converted first. The case
        // below passes the message on to the parent.
        SendMessageW(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h),
                     MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
      }
      return 0;
    }
    case WM_CONTEXTMENU:
      if (HWND parent = GetParent(h)) return SendMessageW(parent, msg, wp, lp);
      return 0;
    case WM_KEYDOWN: {
      NMTVKEYDOWN kd;
      kd.wVKey = static_cast<WORD>(wp);
      Notify(h, TVN_KEYDOWN, &kd.hdr);
      if (!IsWindow(h)) return 0;
      // Read after the notification, in which the owner may have moved the caret or deleted its
      // item.
      Node* c = t->caret;
      switch (wp) {
        case VK_UP:
          // Without a caret, up and down both start at the first item.
          Move(h, t, c ? Next(t, H(c), TVGN_PREVIOUSVISIBLE) : Next(t, nullptr, TVGN_ROOT));
          break;
        case VK_DOWN:
          Move(h, t, c ? Next(t, H(c), TVGN_NEXTVISIBLE) : Next(t, nullptr, TVGN_ROOT));
          break;
        case VK_HOME:
          Move(h, t, Next(t, nullptr, TVGN_ROOT));
          break;
        case VK_END:
          Move(h, t, Next(t, nullptr, TVGN_LASTVISIBLE));
          break;
        case VK_LEFT:
          // Left closes an open item and otherwise goes to the parent, so repeated presses climb
          // the tree. Right mirrors it: first open, then step to the first child.
          if (c && Expanded(c))
            Expand(h, t, c, TVE_COLLAPSE, true);
          else if (c)
            Move(h, t, Next(t, H(c), TVGN_PARENT));
          break;
        case VK_RIGHT:
          if (c && HasKids(c) && !Expanded(c))
            Expand(h, t, c, TVE_EXPAND, true);
          else if (c)
            Move(h, t, Next(t, H(c), TVGN_CHILD));
          break;
        case VK_SPACE:
          if (c && t->state_images) ToggleCheck(h, t, c);
          break;
        default:
          return DefWindowProcW(h, msg, wp, lp);
      }
      return 0;
    }
    case WM_SIZE:
      Invalidate(h);
      return 0;
    case WM_VSCROLL: {
      const int page = PerPage(h, t);
      switch (LOWORD(wp)) {
        case SB_LINEUP: ScrollRows(h, t, t->top - 1); break;
        case SB_LINEDOWN: ScrollRows(h, t, t->top + 1); break;
        case SB_PAGEUP: ScrollRows(h, t, t->top - page); break;
        case SB_PAGEDOWN: ScrollRows(h, t, t->top + page); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollRows(h, t, HIWORD(wp)); break;
        case SB_TOP: ScrollRows(h, t, 0); break;
        // Simply a number beyond the end; ScrollRows cuts it back to the last full page.
        case SB_BOTTOM: ScrollRows(h, t, 1 << 20); break;
        default: break;
      }
      return 0;
    }
    case WM_MOUSEWHEEL:
      // One notch of 120 moves three rows. Multiplying before dividing lets finer wheels count: a
      // delta of 40 gives 3 * 40 / 120 = 1 row, while 30 is cut to none.
      ScrollRows(h, t, t->top - 3 * static_cast<short>(HIWORD(wp)) / WHEEL_DELTA);
      return 0;
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

// Windows sends WM_LBUTTONDBLCLK just to classes with CS_DBLCLKS; without it, double-clicking
// would no longer expand items.
const ClassRegistrar registrar(ICC_TREEVIEW_CLASSES, WC_TREEVIEWW, Proc, CS_DBLCLKS);

}  // namespace treeview_control
}  // namespace
}  // namespace platform::comctl::views
