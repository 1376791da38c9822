/*
 * Keeps one tree node and one timeline row in step for a single animated object. Key-frame objects
 * are created, looked up and deleted here by the id of their core point, in a map that owns them,
 * and adding or removing one invalidates the row so that it is repainted. The row's geometry is
 * not stored: it is asked of the tree on demand and shifted into timeline coordinates. The tree
 * and timeline pointers are not owned and may be null, and there is no row until SetTreeItem has
 * supplied the node.
 */
#include "animation/anim_item.h"

#include "animation/cp_view.h"
#include "animation/motiqa_app.h"
#include "animation/tree_view.h"

namespace motiqa {
namespace {

// Shared by the items of every timeline. The first constructor that finds it empty loads the text,
// and DrawRow reads it.
mfc::CString& RowCaptionFormat() {
  static mfc::CString format;
  return format;
}

}  // namespace

CAnimationItem::CAnimationItem(const boost::shared_ptr<IZNQAnimationPlot>& plot, CAnimationTreeView* tree,
                               CAnimationCPView* timeline, int kind, const mfc::CString& text,
                               const wchar_t* bitmapName, const wchar_t* overlayName, const mfc::CString& name)
    : plot_(plot),
      kind_(kind),
      text_(text),
      name_(name),
      bitmap_(bitmapName ? bitmapName : L""),
      overlay_(overlayName ? overlayName : L""),
      tree_(tree),
      timeline_(timeline) {
  if (timeline_) timeline_->AddItem(this);
  // available_ is settled here and not recomputed later. A component in state 4, or a component or
  // feature without a plot, refuses key frames for the life of the item. The other kinds keep the
  // default 1.
  if (kind_ == kComponent) {
    available_ = plot_ && plot_->GetComponentState(name_.GetString()) != 4;
  } else if (kind_ == kFeature) {
    // A group node is named by its title, which no feature carries: it takes no key frames.
    available_ = 0;
    ZNQFeatureInfo found;
    if (auto doc = plot_ ? plot_->GetDocument() : nullptr)
      available_ = doc->FindFeature(CZNQString(name_.GetString()), found) ? 1 : 0;
  }
  if (RowCaptionFormat().IsEmpty()) RowCaptionFormat() = LoadModuleString(250);
}

CAnimationItem::~CAnimationItem() {
  for (auto& [key, cp] : points_) {
    // The timeline may still have the point selected, so it is deselected before the delete. The
    // item itself leaves the timeline last, when its points are gone.
    if (timeline_) timeline_->DeselectControlPoint(cp);
    delete cp;
  }
  points_.clear();
  if (timeline_) timeline_->RemoveItem(this);
}

// A core point whose id is already known gets its existing object back, so repeated calls create
// no duplicates. The returned pointer stays owned by the item.
CAnimationCP* CAnimationItem::AddControlPoint(const boost::shared_ptr<IZNQAnimControlPoint>& cp) {
  if (!cp) return nullptr;
  const int key = cp->GetId();
  if (auto it = points_.find(key); it != points_.end()) return it->second;
  auto* point = new CAnimationCP(this, cp);
  points_[key] = point;
  if (tree_ && tree_->m_hWnd && treeItem_) tree_->SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(treeItem_));
  // The new point becomes the selection only while the timeline is in the middle of adding one.
  // Points that arrive at other times leave the selection alone.
  if (timeline_ && timeline_->IsAddingPoint()) timeline_->SelectControlPoint(point);
  InvalidateRow(false);
  return point;
}

void CAnimationItem::RemoveControlPoint(const boost::shared_ptr<IZNQAnimControlPoint>& cp) {
  if (!cp) return;
  auto it = points_.find(cp->GetId());
  if (it == points_.end()) return;
  CAnimationCP* point = it->second;
  // The selection and the other points' partner links are cleared while the object still exists.
  // Deleting it first would leave them with a dangling pointer.
  if (timeline_) timeline_->DeselectControlPoint(point);
  for (auto& [key, other] : points_)
    if (other != point) other->ClearPartner(point);
  delete point;
  points_.erase(it);
  InvalidateRow(false);
}

void CAnimationItem::UpdateControlPoint(const boost::shared_ptr<IZNQAnimControlPoint>& cp) {
  if (CAnimationCP* point = FindControlPoint(cp)) point->UpdateState();
}

CAnimationCP* CAnimationItem::FindControlPoint(const boost::shared_ptr<IZNQAnimControlPoint>& cp) const {
  if (!cp) return nullptr;
  auto it = points_.find(cp->GetId());
  return it == points_.end() ? nullptr : it->second;
}

// Replaces the content of out, unlike CollectControlPointsInRect, which appends. The order is by
// ascending id, not by time.
void CAnimationItem::GetControlPoints(std::vector<CAnimationCP*>& out) const {
  out.clear();
  out.reserve(points_.size());
  for (auto& [key, cp] : points_) out.push_back(cp);
}

int CAnimationItem::CollectControlPointsInRect(const RECT& r, std::vector<CAnimationCP*>& out) {
  RECT row{}, hit{};
  // A row that is hidden or lies outside the rectangle is dismissed before its points are tested
  // one by one.
  if (!GetRowRect(row, false) || !::IntersectRect(&hit, &row, &r)) return 0;
  int n = 0;
  for (auto& [key, cp] : points_)
    if (cp->IntersectsRect(r)) {
      out.push_back(cp);
      ++n;
    }
  return n;
}

// Where marks overlap, the point with the lowest id wins, because the map is walked in id order.
// HitTestControlPoint follows the same order with the wider or narrower test of HitTest.
CAnimationCP* CAnimationItem::FindControlPointAt(POINT p) const {
  for (auto& [key, cp] : points_)
    if (cp->HitTestMark(p)) return cp;
  return nullptr;
}

CAnimationCP* CAnimationItem::HitTestControlPoint(POINT p) {
  for (auto& [key, cp] : points_)
    if (cp->HitTest(p)) return cp;
  return nullptr;
}

// Asks the plot to create the point and leaves points_ alone; the row gets its object when
// AddControlPoint is called with the core point. Without a plot, added keeps the caller's value.
void CAnimationItem::AddControlPointAt(const CSysTime& time, bool& added) {
  if (!plot_) return;
  // Whole seconds and the rest are joined into milliseconds: 2 s and 250 ms give 2250.
  const int ms = static_cast<int>(time.TotalSeconds() * 1000 + time.Milliseconds());
  added = true;
  switch (kind_) {
    case kRoot: plot_->AddRootPoint(ms, added); break;
    case kModel:
      added = false;
      plot_->AddModelPoint(ms, added);
      break;
    case kComponent: plot_->AddComponentPoint(ms, name_.GetString(), added); break;
    case kResults: plot_->AddResultsPoint(ms, added); break;
    case kFeature: plot_->AddFeaturePoint(ms, name_.GetString(), added); break;
    default: break;
  }
}

int CAnimationItem::CanAddControlPoints() const {
  // The model's lock is asked for on each call because it can change, while the other kinds answer
  // with the value fixed at construction.
  if (kind_ == kModel && available_) return plot_ && !plot_->IsModelLocked();
  return available_;
}

// Nothing can be edited during playback or recording, even when paused, as long as the plot still
// reports either of them.
int CAnimationItem::CanEditControlPoint(CAnimationCP* cp) const {
  if (!plot_ || plot_->IsPlaying() || plot_->IsRecording()) return 0;
  switch (kind_) {
    case kRoot: {
      // Editable when the results have features of type 4 or 13, else more than one saved item.
      auto doc = timeline_ ? timeline_->Document() : nullptr;
      if (!doc) doc = plot_->GetDocument();
      if (!doc) return 0;
      if (!doc->GetFeatures(4).empty() || !doc->GetFeatures(13).empty()) return 1;
      return doc->GetObjectCount(1) > 1;
    }
    case kModel: return 0;
    case kComponent: return plot_->GetComponentState(name_.GetString()) == 10;
    case kResults: return 1;
    case kFeature: {
      auto core = cp ? cp->GetControlPoint() : nullptr;
      // Without a point the question is about the feature row as a whole, and the answer is yes.
      return core ? core->IsEditable() : 1;
    }
    default: return 0;
  }
}

// Fails, leaving out untouched, when a window or the node is missing or when the tree gives no
// rectangle, as for a node under a collapsed parent. With toBottom the area runs from the row's
// top to the end of the timeline.
BOOL CAnimationItem::GetRowRect(RECT& out, bool toBottom) const {
  if (!tree_ || !tree_->m_hWnd || !treeItem_ || !timeline_ || !timeline_->m_hWnd) return FALSE;
  RECT node = NodeRectRequest(treeItem_);
  if (!tree_->SendMessage(TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&node))) return FALSE;
  RECT client{};
  timeline_->GetClientRect(&client);
  // Timeline rows lie 24 pixels lower than their nodes: a node from 40 to 58 in the tree is the
  // row from 64 to 82. IsRowAtPoint takes the same 24 off again, so the two must change together.
  const int top = node.top + 24;
  if (toBottom) {
    out = client;
    out.top = top;
  } else {
    out = RECT{0, top, client.right, node.bottom + 24};
  }
  return TRUE;
}

BOOL CAnimationItem::IsRowAtPoint(POINT p) const {
  if (!tree_ || !tree_->m_hWnd || !treeItem_) return FALSE;
  TVHITTESTINFO info{};
  // Only the height matters, so x is set to 0 and any horizontal position in the row counts.
  info.pt = POINT{0, p.y - 24};
  const auto hit = reinterpret_cast<HTREEITEM>(tree_->SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
  if (hit != treeItem_) return FALSE;
  RECT node = NodeRectRequest(treeItem_);
  tree_->SendMessage(TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&node));
  RECT client{};
  tree_->GetClientRect(&client);
  // A row whose node is cut off by the tree's lower edge does not count as hit.
  return node.bottom <= client.bottom;
}

void CAnimationItem::InvalidateRow(bool toBottom) {
  RECT r{};
  if (timeline_ && GetRowRect(r, toBottom)) timeline_->InvalidateRect(&r, TRUE);
}

void CAnimationItem::DrawRow(HDC dc) {
  RECT row{};
  if (!GetRowRect(row, false)) return;
  if (kind_ == kComponent && plot_ && plot_->GetComponentState(name_.GetString()) == 4) {
    // The caption's one placeholder takes the component's name (wide text).
    std::wstring format = RowCaptionFormat().GetString();
    if (auto at = format.find(L"%s"); at != std::wstring::npos) format.replace(at, 2, L"%ls");
    mfc::CString caption;
    caption.Format(format.c_str(), plot_->GetShownThrough(name_.GetString()).c_str());
    // GetRowRect has succeeded, so timeline_ is known to be non-null here and in the loop below.
    const COLORREF bg = timeline_->GetBackgroundColour();
    // A grey set off from the background's mean brightness, wrapped at 255: on white, (255 + 192)
    // % 255 gives 192.
    const int g = ((GetRValue(bg) + GetGValue(bg) + GetBValue(bg)) / 3 + 192) % 255;
    const COLORREF old = ::SetTextColor(dc, RGB(g, g, g));
    RECT text = row;
    text.left += TimeRuler::margin + 5;
    ::DrawTextW(dc, caption.GetString(), caption.GetLength(), &text, 0);
    ::SetTextColor(dc, old);
    return;
  }
  for (auto& [key, cp] : points_) cp->Draw(row, dc, timeline_->GetRuler());
}

void CAnimationItem::Select() {
  // The hot item is set first because selecting the node makes the tree send its selection
  // notifications before SendMessage returns.
  if (timeline_) timeline_->SetHotItem(this);
  if (tree_ && tree_->m_hWnd && treeItem_) tree_->SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(treeItem_));
}

void CAnimationItem::ClearTreeSelection() {
  if (tree_ && tree_->m_hWnd) tree_->SendMessage(TVM_SELECTITEM, TVGN_CARET, 0);
}

void CAnimationItem::ForwardDeleteKey() {
  if (timeline_ && timeline_->m_hWnd) timeline_->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
}

void CAnimationItem::RepaintTimeline() {
  if (timeline_ && timeline_->m_hWnd) timeline_->Invalidate();
}

// Opens at most two levels: the node and, with withChildren, its direct children. Deeper nodes
// keep their state.
void CAnimationItem::Expand(bool withChildren) {
  if (!tree_ || !tree_->m_hWnd || !treeItem_) return;
  tree_->SendMessage(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(treeItem_));
  if (!withChildren) return;
  for (auto child = reinterpret_cast<HTREEITEM>(tree_->SendMessage(TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(treeItem_)));
       child; child = reinterpret_cast<HTREEITEM>(tree_->SendMessage(TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child))))
    tree_->SendMessage(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(child));
}

int CAnimationItem::IsExpanded() const {
  if (!tree_ || !tree_->m_hWnd || !treeItem_) return 0;
  return (tree_->SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(treeItem_), TVIS_EXPANDED) & TVIS_EXPANDED) ? 1 : 0;
}

BOOL CAnimationItem::SetImage(const wchar_t* bitmapName, const wchar_t* overlayName) {
  // The names are kept even when there is no node yet, in which case the call returns FALSE.
  bitmap_ = bitmapName ? bitmapName : L"";
  overlay_ = overlayName ? overlayName : L"";
  if (!tree_ || !tree_->m_hWnd || !treeItem_) return FALSE;
  const int index = tree_->GetImageIndex(bitmapName, overlayName);
  TVITEMW item{};
  item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  item.hItem = treeItem_;
  // Both indexes are the same, so the picture does not change when the node is selected.
  item.iImage = item.iSelectedImage = index;
  return static_cast<BOOL>(tree_->SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

void CAnimationItem::EnableOuterFrame(BOOL enable) {
  if (!timeline_ || !timeline_->m_hWnd) return;
  // The frame above the timeline's frame (the definition frame, past its splitter).
  mfc::CWnd* w = timeline_->GetParent();
  while (w && !w->IsFrameWnd()) w = w->GetParent();
  // Steps past the frame just found; otherwise the second search would stop at it again.
  if (w) w = w->GetParent();
  while (w && !w->IsFrameWnd()) w = w->GetParent();
  if (w) w->EnableWindow(enable);
}

}  // namespace motiqa
