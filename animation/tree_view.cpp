/*
 * Runs the tree pane of the animation editor: it shows the items as nodes with cached pictures,
 * tracks a hot node and opens the menu, the wizard and the feature editor for it. Mouse movement
 * and selection changes both set the hot node, and the menu, Delete and editing commands act on
 * that node. Painting goes through two off-screen layers, so that the look's background shows
 * behind a control that itself paints on white. The window is created first, then the plot is set,
 * which makes the image list, and only then are items inserted.
 */
#include "animation/tree_view.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "animation/anim_frame.h"
#include "animation/cp_view.h"
#include "animation/motiqa_app.h"
#include "animation/wizard.h"
#include "platform/base/product_log.h"
#include "platform/gdi/gdiplus.h"

namespace motiqa {
namespace {

// The environment is read once, at the first call; setting the variable later changes nothing.
bool TreeIconsWanted() {
  static std::once_flag once;
  static bool wanted = false;
  std::call_once(once, [] { wanted = std::getenv("QVD_ALL_ICONS") != nullptr; });
  return wanted;
}

// The named PNG of the bitmaps library at the icon size as a GDI+ bitmap; null when it does
// not load.
std::unique_ptr<Gdiplus::Bitmap> LoadPngResource(const wchar_t* name, int size) {
  const std::vector<std::uint8_t> png = LoadNamedPng(name, size);
  if (png.empty()) return nullptr;
  auto b = std::make_unique<Gdiplus::Bitmap>(png.data(), png.size());
  if (b->GetLastStatus() != Gdiplus::Ok || b->GetWidth() == 0) return nullptr;
  return b;
}

// The overlay drawn over the base, unscaled (clipped to the base) in a corner: 1 top-right,
// 2 bottom-right, any other top-left; white is its key colour.
void ComposeOverlay(Gdiplus::Bitmap* base, Gdiplus::Bitmap* overlay, int corner) {
  if (!base || !overlay) return;
  const int bw = static_cast<int>(base->GetWidth()), bh = static_cast<int>(base->GetHeight());
  const int w = static_cast<int>(overlay->GetWidth()), h = static_cast<int>(overlay->GetHeight());
  const int ow = std::min(w, bw), oh = std::min(h, bh);
  // A corner the overlay does not fill is reached by offset: an 8 x 8 overlay on a 20 x 20 base
  // lands at (12, 12) for corner 2 and at (12, 0) for corner 1.
  const int x = corner == 1 || corner == 2 ? bw - ow : 0, y = corner == 2 ? bh - oh : 0;
  Gdiplus::Graphics g(base);
  Gdiplus::ImageAttributes keyed;
  keyed.SetColorKey(Gdiplus::Color(255, 255, 255, 255), Gdiplus::Color(255, 255, 255, 255));
  g.DrawImage(overlay, Gdiplus::Rect(x, y, ow, oh), 0, 0, w, h, Gdiplus::UnitPixel, &keyed);
}

// The picture drawn at size x size on white (the list's key colour), or null without a picture.
std::unique_ptr<Gdiplus::Bitmap> FittedPicture(std::unique_ptr<Gdiplus::Bitmap> picture, int size) {
  if (!picture) return nullptr;
  // A picture that already fits is handed back untouched, with its transparency; GetHBITMAP
  // supplies the white behind it later.
  if (static_cast<int>(picture->GetWidth()) == size && static_cast<int>(picture->GetHeight()) == size) return picture;
  auto fitted = std::make_unique<Gdiplus::Bitmap>(size, size, Gdiplus::PixelFormat32bppARGB);
  Gdiplus::Graphics g(fitted.get());
  const Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
  g.FillRectangle(&white, 0, 0, size, size);
  g.DrawImage(picture.get(), Gdiplus::Rect(0, 0, size, size), 0, 0, static_cast<int>(picture->GetWidth()),
              static_cast<int>(picture->GetHeight()), Gdiplus::UnitPixel);
  return fitted;
}

}  // namespace

// The tree control does not destroy an image list it was given, so that is done here, along with
// the bitmaps collected by GetImageIndex.
CAnimationTreeView::~CAnimationTreeView() {
  DropLayers();
  for (HBITMAP b : kept_) ::DeleteObject(b);
  if (images_) ::ImageList_Destroy(images_);
}

// The object ends with its window, so it must be allocated with new and not be used or deleted by
// its owner once the window is destroyed.
void CAnimationTreeView::PostNcDestroy() { delete this; }

BOOL CAnimationTreeView::CreateTree(const RECT& rect, mfc::CWnd* parent, UINT id) {
  if (!CreateEx(0, WC_TREEVIEWW, L"", 0x50800000 | 0x27, rect, parent, id)) return FALSE;
  ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
  SendMessage(TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(textColour_));
  // White has to stay equal to the key colour that WM_PAINT passes to DrawTransparent, or the
  // control's own background would cover the look's.
  SendMessage(TVM_SETBKCOLOR, 0, 0xFFFFFF);
  return TRUE;
}

// The image list is sent to the control only here, so the window must already exist. The text
// colour is also sent by CreateTree.
void CAnimationTreeView::SetAnimationPlot(const boost::shared_ptr<IZNQAnimationPlot>& plot) {
  plot_ = plot;
  doc_ = plot_ ? plot_->GetDocument() : nullptr;
  auto look = GetProductUIStyle();
  const SIZE size = look ? look->GetButtonSize() : SIZE{16, 16};
  images_ = ::ImageList_Create(size.cx, size.cy, ILC_COLOR32, 0, 10);
  SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images_));
  // Without a look the text stays black: the background is then white, and near-white text
  // would not be seen on it.
  textColour_ = 0;
  if (look) {
    bool gradient = false;
    look->GetFlag(217, gradient);
    COLORREF c = 0;
    // The colour judged here goes with the one PaintBackground uses: 132 for a plain background,
    // and 99 where it paints a gradient from 100 to 101. Both methods must read the same flag, or
    // the text loses its contrast.
    look->GetColor(gradient ? 99 : 132, c);
    const int luminance = static_cast<int>(0.299 * GetRValue(c) + 0.587 * GetGValue(c) + 0.114 * GetBValue(c));
    // A dark background such as RGB(40, 40, 40) gives a luminance near 40 and light text. The
    // light text is just short of white, because pure white is the transparent key and would
    // vanish when the layers are drawn.
    textColour_ = luminance <= 128 ? 0xFBFBFB : 0;
  }
  if (m_hWnd) SendMessage(TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(textColour_));
}

int CAnimationTreeView::ImageCount() const { return images_ ? ::ImageList_GetImageCount(images_) : 0; }

// Returns the picture's position in the image list, or -1 when there is none. An overlay that
// fails to load leaves the base picture plain, and a base that fails is reported in a message box
// only when no overlay was asked for.
int CAnimationTreeView::GetImageIndex(const wchar_t* bitmapName, const wchar_t* overlayName) {
  const std::wstring key = std::wstring(bitmapName ? bitmapName : L"") + (overlayName ? overlayName : L"");
  if (auto it = indexCache_.find(key); it != indexCache_.end()) return it->second;
  int index = -1;
  auto look = GetProductUIStyle();
  const int size = look ? look->GetButtonSize().cy : 16;
  HBITMAP handle = nullptr;
  // Every picture at the image list's size: a larger one would be cut into several images, and
  // the tree would show a corner of it.
  auto base = FittedPicture(LoadPngResource(bitmapName, size), size);
  if (base) {
    if (overlayName && *overlayName) {
      if (auto overlay = LoadPngResource(overlayName, size)) ComposeOverlay(base.get(), overlay.get(), 2);
    }
    base->GetHBITMAP(Gdiplus::Color(255, 255, 255, 255), &handle);
  } else if (!overlayName || !*overlayName) {
    ::MessageBoxW(nullptr, bitmapName ? bitmapName : L"", L"Can't load bitmap", MB_ICONERROR);
  }
  if (handle) {
    kept_.push_back(handle);
    index = ::ImageList_Add(images_, handle, nullptr);
  }
  // A pair that gives no picture is remembered as well: it is not loaded (and reported) again.
  indexCache_[key] = index;
  return index;
}

// A parent must be inserted before its children: a parent without a node of its own puts the child
// at the root. The map holds plain pointers and does not own the items.
HTREEITEM CAnimationTreeView::InsertItem(CAnimationItem* item, CAnimationItem* parent) {
  const int image = GetImageIndex(item->BitmapName().c_str(), item->OverlayName().c_str());
  TVINSERTSTRUCTW is{};
  is.hParent = parent && parent->GetTreeItem() ? parent->GetTreeItem() : TVI_ROOT;
  is.hInsertAfter = TVI_LAST;
  is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  is.item.pszText = const_cast<wchar_t*>(item->Text().GetString());
  is.item.iImage = is.item.iSelectedImage = image;
  auto node = reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&is)));
  if (!node) return nullptr;
  // The node's parameter is its own handle, which is known only after the insertion, hence the
  // second message.
  TVITEMW param{};
  param.mask = TVIF_PARAM;
  param.hItem = node;
  param.lParam = reinterpret_cast<LPARAM>(node);
  SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&param));
  item->SetTreeItem(node);
  nodes_[node] = item;
  return node;
}

// Only the map is emptied; the nodes in the control and the items stay. Since the map does not own
// the items, it has to be cleared before they are destroyed.
void CAnimationTreeView::ClearNodes() {
  nodes_.clear();
  hot_ = nullptr;
}

// Null and unknown handles give null, which lets callers pass hot_ or a notification's handle
// unchecked.
CAnimationItem* CAnimationTreeView::ItemOf(HTREEITEM node) const {
  auto it = nodes_.find(node);
  return it == nodes_.end() ? nullptr : it->second;
}

// Hovering selects: the caret message comes back as TVN_SELCHANGED, and OnChildNotify then updates
// the timeline and the rows. Leaving all nodes sends a null handle, which clears the selection.
void CAnimationTreeView::OnMouseMoveTree(POINT p) {
  TVHITTESTINFO info{};
  info.pt = p;
  auto hit = reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
  if (hit) {
    // TVM_GETITEMRECT reads the node's handle from the rectangle it then fills, so the rectangle
    // has to be prepared for each request.
    RECT node = NodeRectRequest(hit);
    SendMessage(TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&node));
    RECT client{};
    GetClientRect(&client);
    if (node.bottom > client.bottom) hit = nullptr;  // a node cut off at the bottom is not hot
  }
  if (hit != hot_) {
    hot_ = hit;
    SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hit));
    Invalidate();
  }
}

// The menu belongs to the hot node; p only places it. lastMenu_ is cleared before the checks, so
// it is empty whenever no menu is offered, as during playing or recording.
void CAnimationTreeView::ShowMenu(POINT p) {
  lastMenu_.clear();
  if (!plot_ || plot_->IsPlaying() || plot_->IsRecording()) return;
  CAnimationItem* item = ItemOf(hot_);
  if (!item) return;
  ResourceScope scope;
  const bool icons = TreeIconsWanted();
  if (item->Kind() == kModel)
    lastMenu_.push_back({LoadModuleString(222), icons ? L"IDB_A_LOCK" : L"", 1234, plot_->IsModelLocked()});
  else if (item->Kind() == kFeature && doc_) {
    ZNQFeatureInfo f;
    if (doc_->FindFeature(CZNQString(item->Name().GetString()), f) && doc_->CanEditFeature(f.type, f.name))
      lastMenu_.push_back({LoadModuleString(219), icons ? L"IDB_A_EDIT" : L"", 1235, false});
  }
  if (lastMenu_.empty()) return;
  HMENU menu = ::CreatePopupMenu();
  for (const Entry& e : lastMenu_)
    ::AppendMenuW(menu, MF_STRING | (e.checked ? MF_CHECKED : 0), e.command, e.text.GetString());
  RECT w{};
  GetWindowRect(&w);
  const UINT chosen = static_cast<UINT>(
      ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, w.left + p.x, w.top + p.y, 0, m_hWnd, nullptr));
  ::DestroyMenu(menu);
  // TPM_RETURNCMD returns the choice instead of posting it, so it is sent on to OnCommand here; 0
  // means the menu was dismissed.
  if (chosen) SendMessage(WM_COMMAND, chosen, 0);
}

void CAnimationTreeView::RunWizard() {
  if (!plot_) return;
  auto data = plot_->GetSetupData();
  if (!data) return;
  INT_PTR result = 0;
  {
    ResourceScope scope;
    CAnimationWizardSheet sheet(data, doc_, 202);
    result = sheet.DoModal();
  }
  // Only this result applies the data to the plot. The sheet is already gone by then, because the
  // inner block has ended.
  if (result == 12325) data->ApplyTo(plot_);
  // One item is enough to ask for the repaint, which happens whatever the wizard returned.
  if (!nodes_.empty()) nodes_.begin()->second->RepaintTimeline();
  ScheduleCommandUIUpdate();
}

BOOL CAnimationTreeView::OnCommand(WPARAM wp, LPARAM lp) {
  switch (LOWORD(wp)) {
    case 1234:
      if (plot_) plot_->SetModelLocked(!plot_->IsModelLocked());
      break;
    case 1235: EditFeature(false); break;
    case ID_WIZARD: RunWizard(); break;
    default: break;
  }
  return mfc::CWnd::OnCommand(wp, lp);
}

// Keyboard selection arrives here too, so hot_ follows it as it follows the mouse. Returning FALSE
// lets the parent handle the notification as well.
BOOL CAnimationTreeView::OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg != WM_NOTIFY) return mfc::CWnd::OnChildNotify(msg, wp, lp, result);
  auto* hdr = reinterpret_cast<NMHDR*>(lp);
  if (hdr->code == TVN_SELCHANGEDW) {
    auto* nm = reinterpret_cast<NMTREEVIEWW*>(lp);
    if (CAnimationItem* old = ItemOf(nm->itemOld.hItem)) old->InvalidateRow(true);
    if (CAnimationItem* now = ItemOf(nm->itemNew.hItem)) {
      if (CAnimationCPView* view = now->Timeline()) view->SetHotItem(now);
      now->InvalidateRow(true);
    }
    hot_ = nm->itemNew.hItem;
  } else if (hdr->code == TVN_ITEMEXPANDEDW) {
    auto* nm = reinterpret_cast<NMTREEVIEWW*>(lp);
    Invalidate();
    if (CAnimationItem* item = ItemOf(nm->itemNew.hItem)) item->InvalidateRow(true);
  }
  return FALSE;
}

void CAnimationTreeView::PaintBackground(HDC dc, const RECT& r) {
  auto look = GetProductUIStyle();
  if (!look) {
    ::FillRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    return;
  }
  bool gradient = false;
  look->GetFlag(217, gradient);
  COLORREF a = 0, b = 0;
  if (gradient) {
    look->GetColor(100, a);
    look->GetColor(101, b);
    FillGradient(dc, r, a, b, 3);
  } else {
    look->GetColor(132, a);
    HBRUSH br = ::CreateSolidBrush(a);
    ::FillRect(dc, &r, br);
    ::DeleteObject(br);
  }
}

// Does nothing while the layers exist; DropLayers must run before a new size can take effect. The
// size is at least 1 x 1, since a zero size would yield a monochrome bitmap, and so would a bitmap
// made compatible with the new memory DC instead of the screen.
void CAnimationTreeView::MakeLayers() {
  if (treeLayer_.dc) return;
  GetClientRect(&client_);
  const int w = std::max<int>(1, client_.right - client_.left), h = std::max<int>(1, client_.bottom - client_.top);
  HDC screen = ::GetDC(nullptr);
  for (Layer* l : {&treeLayer_, &textLayer_}) {
    l->dc = ::CreateCompatibleDC(screen);
    l->bitmap = ::CreateCompatibleBitmap(screen, w, h);
    l->old = ::SelectObject(l->dc, l->bitmap);
  }
  ::ReleaseDC(nullptr, screen);
}

// A bitmap cannot be deleted while selected, so the old one goes back first. Resetting the layer
// clears dc, which is what tells MakeLayers to build it again.
void CAnimationTreeView::DropLayers() {
  for (Layer* l : {&treeLayer_, &textLayer_}) {
    if (!l->dc) continue;
    ::SelectObject(l->dc, l->old);
    ::DeleteObject(l->bitmap);
    ::DeleteDC(l->dc);
    *l = Layer{};
  }
}

// Builds the finished tree in treeLayer_ and paints the background into the target; WM_PAINT then
// lays the tree over it with white left out. Label texts are made separately in textLayer_, on the
// look's background, and merged in by a bitwise OR. This needs one side to be black at each pixel:
// outside the labels the text layer is 0, so white stays 0xFFFFFF, and inside them the tree layer
// is blacked out, so text such as 0xFBFBFB comes through unchanged.
void CAnimationTreeView::ComposeLayers(HDC real) {
  MakeLayers();
  const RECT all = client_;
  // The control paints itself on its white background into the tree layer.
  mfc::CWnd::WindowProc(WM_PAINT, reinterpret_cast<WPARAM>(treeLayer_.dc), 0);
  HDC text = textLayer_.dc;
  ::FillRect(text, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  // The clip starts as an empty region because RGN_OR adds to it; starting with no clip region
  // would leave the whole layer open to the background.
  HRGN none = ::CreateRectRgn(0, 0, 0, 0);
  ::SelectClipRgn(text, none);
  ::DeleteObject(none);
  // The texts of the visible nodes that the control does not highlight itself.
  struct Label {
    RECT rect;
    HTREEITEM node;
  };
  std::vector<Label> labels;
  const int visible = static_cast<int>(SendMessage(TVM_GETVISIBLECOUNT, 0, 0));
  auto node = reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
  // The visible count covers only whole rows, so one more node is taken for a row cut off at the
  // bottom: a count of 10 allows 11 nodes.
  for (int i = 0; node && i <= visible; ++i) {
    const auto state = static_cast<UINT>(
        SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(node), TVIS_SELECTED | TVIS_DROPHILITED));
    if (!(state & (TVIS_SELECTED | TVIS_DROPHILITED))) {
      RECT r = NodeRectRequest(node);
      if (SendMessage(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) {
        labels.push_back({r, node});
        HRGN piece = ::CreateRectRgnIndirect(&r);
        ::ExtSelectClipRgn(text, piece, RGN_OR);
        ::DeleteObject(piece);
      }
    }
    node = reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(node)));
  }
  // The view background lands only inside those rectangles; the texts go over it.
  PaintBackground(text, all);
  ::SetTextColor(text, textColour_);
  ::SetBkColor(text, 0xFFFFFF);
  ::SetBkMode(text, TRANSPARENT);
  HGDIOBJ oldFont = nullptr;
  if (auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0))) oldFont = ::SelectObject(text, font);
  HBRUSH black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  for (Label& l : labels) {
    wchar_t buffer[260] = {};
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = l.node;
    item.pszText = buffer;
    item.cchTextMax = 260;
    SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    ::DrawTextW(text, buffer, -1, &l.rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::FillRect(treeLayer_.dc, &l.rect, black);
  }
  // The DC lives on until the next size change, so font and clip are put back. A clip left in
  // place would keep the next black fill from clearing the whole layer.
  if (oldFont) ::SelectObject(text, oldFont);
  ::SelectClipRgn(text, nullptr);
  ::BitBlt(treeLayer_.dc, 0, 0, all.right - all.left, all.bottom - all.top, text, 0, 0, SRCPAINT);
  PaintBackground(real, all);
}

// The menu command skips the edit check because ShowMenu offers the entry only for editable
// features. A double click has had no such check, so it prepares the edit only when allowed, but
// opens the editor either way.
void CAnimationTreeView::EditFeature(bool doubleClick) {
  CAnimationItem* item = ItemOf(hot_);
  if (!item || item->Kind() != kFeature || !doc_) return;
  ZNQFeatureInfo f;
  if (!doc_->FindFeature(CZNQString(item->Name().GetString()), f)) return;
  if (!doubleClick) ::ReleaseCapture();
  if (!doubleClick || doc_->CanEditFeature(f.type, f.name)) doc_->PrepareFeatureEdit(f.type, f.name, 0);
  doc_->OpenFeatureEditor(f.name, false, true);
}

LRESULT CAnimationTreeView::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  switch (msg) {
    case WM_ERASEBKGND:
      // BeginPaint sends this message synchronously when the update needs erasing; composed_ then
      // tells WM_PAINT that the layers are ready, so they are not composed twice.
      ComposeLayers(reinterpret_cast<HDC>(wp));
      composed_ = true;
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      composed_ = false;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      // An update that was not erased still shows the tree as it is now.
      if (!composed_) ComposeLayers(dc);
      DrawTransparent(dc, client_, treeLayer_.dc, client_, 0xFFFFFF);
      ::EndPaint(m_hWnd, &ps);
      composed_ = false;
      return 0;
    }
    case WM_SIZE:
      DropLayers();  // made again at the new size by the next paint
      GetClientRect(&client_);
      break;
    // -1 means that the control has no background colour of its own, so a caller does not learn of
    // the white set in CreateTree.
    case TVM_GETBKCOLOR: return static_cast<LRESULT>(-1);
    case WM_MOUSEMOVE: OnMouseMoveTree(p); break;
    case WM_RBUTTONDOWN: ShowMenu(p); break;
    case WM_LBUTTONDBLCLK: {
      // The control handles the double click before the editor opens, and its result is what the
      // caller gets.
      const LRESULT r = mfc::CWnd::WindowProc(msg, wp, lp);
      if (plot_ && !plot_->IsPlaying() && !plot_->IsRecording()) EditFeature(true);
      return r;
    }
    case WM_KEYDOWN:
      if (wp == VK_DELETE)
        if (CAnimationItem* item = ItemOf(hot_)) item->ForwardDeleteKey();
      break;
    case WM_VSCROLL:
    case WM_MOUSEWHEEL: {
      // Taken before the control scrolls, since another node may be first afterwards.
      auto first = reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
      const LRESULT r = mfc::CWnd::WindowProc(msg, wp, lp);
      if (CAnimationItem* item = ItemOf(first)) item->InvalidateRow(true);
      Invalidate();
      return r;
    }
    default: break;
  }
  return mfc::CWnd::WindowProc(msg, wp, lp);
}

}  // namespace motiqa
