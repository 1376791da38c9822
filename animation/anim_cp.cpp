/*
 * Keeps one timeline mark in step with its core point and turns it into colours, a window region,
 * hit results and tooltip text. The two ends of an interval hold plain pointers to each other, and
 * the first point decides the fill for both. UpdateState picks brushes and pens, PlaceMark creates
 * and moves the region, and Draw, the hit tests and MarkBox work from that region, so nothing can
 * be hit before the first placement. HitTest also leaves a flag that GetTooltipText reads later.
 */
#include "animation/anim_cp.h"

#include "animation/anim_item.h"
#include "animation/cp_view.h"
#include "animation/flyouts.h"
#include "animation/motiqa_app.h"

namespace motiqa {

CAnimationCP::CAnimationCP(CAnimationItem* item, const boost::shared_ptr<IZNQAnimControlPoint>& cp)
    : cp_(cp), results_(QueryZNQInterface<IZNQAnimResultsControlPoint>(cp)), item_(item) {
  if (CAnimationCPView* view = item_->Timeline()) {
    alertBrush_ = view->GetBrush(RGB(255, 0, 0));
    alertPen_ = view->GetPen(RGB(255, 0, 0));
  }
  time_ = CSysTime(cp_->GetTime());
  // A partner is linked only if the item can already find its mark, so the end built second sets
  // both pointers and the order of creation does not matter.
  if (auto s = cp_->GetStartPartner())
    if (CAnimationCP* p = item_->FindControlPoint(s)) {
      start_ = p;
      p->end_ = this;
    }
  if (auto e = cp_->GetEndPartner())
    if (CAnimationCP* p = item_->FindControlPoint(e)) {
      end_ = p;
      p->start_ = this;
    }
  // The colours depend on the interval's first point, so this runs after the links are set.
  UpdateState();
}

CAnimationCP::~CAnimationCP() {
  if (region_) ::DeleteObject(region_);
  cp_.reset();
}

CAnimationCP* CAnimationCP::GetFirstPoint() {
  // A point in the middle of a chain has both partners and counts as the first point of the
  // interval that follows it. In a chain A-B-C, B returns itself and C returns B.
  if (end_) return this;
  if (start_) return start_;
  return this;
}

void CAnimationCP::SetColours(COLORREF normal, COLORREF selected) {
  normalColour_ = normal;
  selectedColour_ = selected;
  if (CAnimationCPView* view = item_->Timeline()) {
    fill_ = view->GetBrush(normal);
    pen_ = view->GetPen(normal);
    selectedFill_ = view->GetBrush(selected);
    selectedPen_ = view->GetPen(selected);
  }
}

void CAnimationCP::UpdateState() {
  const int t = cp_->GetTime();
  if (t != time_.TotalMilliseconds()) time_ = CSysTime(t);
  CAnimationCP* first = GetFirstPoint();
  auto firstCp = first->cp_;
  auto root = QueryZNQInterface<IZNQAnimRootControlPoint>(firstCp);
  // The root test comes before the activity test, so an inactive root point keeps the colour of
  // its animation type. An unlisted type leaves the previous colours in place.
  if (root) {
    switch (root->GetAnimationType()) {
      case 0: SetColours(RGB(0, 0, 160), RGB(0, 0, 245)); break;
      case 1: SetColours(RGB(128, 64, 0), RGB(225, 115, 0)); break;
      case 2: SetColours(RGB(255, 127, 39), RGB(250, 100, 0)); break;
      default: break;
    }
  } else if (!firstCp->IsActive()) {
    SetColours(RGB(160, 160, 160), RGB(210, 210, 210));
  } else if (item_->Kind() == kModel || item_->Kind() == kComponent) {
    SetColours(RGB(0, 60, 30), RGB(0, 120, 60));
  } else if (item_->Kind() == kResults) {
    SetColours(RGB(120, 120, 0), RGB(160, 160, 0));
  } else if (item_->Kind() == kFeature) {
    if (auto plot = QueryZNQInterface<IZNQAnimPlotControlPoint>(cp_)) {
      if (!plot->IsTransitionLocked() && plot->GetTransition())
        SetColours(RGB(160, 0, 160), RGB(225, 0, 225));
      else
        SetColours(RGB(0, 150, 180), RGB(0, 225, 225));
    }
  }
  Invalidate();
  // With links set in pairs, the first point has an end partner and returns itself, so this
  // recursion ends after one step.
  if (first != this) first->UpdateState();
}

void CAnimationCP::GetDisplayState(bool& selected, bool& current) const {
  selected = selected_ != 0;
  current = current_ != 0;
  if (const CAnimationCP* s = start_) {
    // A selected start partner lends its selection to this point unless that partner's own start
    // is selected too. In A-B-C with only B selected, C shows as selected; with A and B selected,
    // it does not.
    if (s->selected_) {
      if (!s->start_ || (!selected_ && !s->start_->selected_)) selected = true;
    }
    if (s->current_) current = !s->start_ || (!current_ && !s->start_->current_);
  }
  if (const CAnimationCP* e = end_; e && !e->end_) {
    selected = selected || e->selected_;
    current = current || e->current_;
  }
}

int CAnimationCP::PlaceMark(const RECT& track, const TimeRuler& ruler) {
  // The diamond is built once, from the first track height seen, and keeps that size. A track 16
  // high gives h = 16 and w = 8 with corners (4,-1), (0,8), (4,16) and (8,8); the box then moves
  // to the origin so that regionAt_ starts out true.
  if (!region_) {
    const int h = track.bottom - track.top, w = h / 2;
    POINT pts[4] = {{w / 2, -1}, {0, h / 2}, {w / 2, h}, {w, h / 2}};
    region_ = ::CreatePolygonRgn(pts, 4, WINDING);
    markWidth_ = w;
    markHeight_ = h;
    RECT box{};
    ::GetRgnBox(region_, &box);
    ::OffsetRgn(region_, -box.left, -box.top);
    regionAt_ = POINT{0, 0};
  }
  const int x = static_cast<int>(ruler.XFromTime(time_));
  // The box starts at (track left + x - w/2, track top): one move from where it is.
  const POINT at{track.left + x - markWidth_ / 2, track.top};
  if (at.x != regionAt_.x || at.y != regionAt_.y) {
    ::OffsetRgn(region_, at.x - regionAt_.x, at.y - regionAt_.y);
    regionAt_ = at;
  }
  return x;
}

HBRUSH CAnimationCP::GetFill() {
  bool sel = false, cur = false;
  GetDisplayState(sel, cur);
  if (results_ && !results_->IsValid()) return alertBrush_;
  return sel ? selectedFill_ : fill_;
}

void CAnimationCP::Draw(const RECT& track, HDC dc, const TimeRuler& ruler) {
  const int x = PlaceMark(track, ruler);
  bool sel = false, cur = false;
  GetDisplayState(sel, cur);
  if (end_) {
    bool esel = false, ecur = false;
    end_->GetDisplayState(esel, ecur);
    // The bar takes the alert or selected pen only when both ends show that state; one end alone
    // leaves the normal pen.
    HPEN pen = cur && ecur ? alertPen_ : sel && esel ? selectedPen_ : pen_;
    if (pen) {
      HGDIOBJ old = ::SelectObject(dc, pen);
      const int y = track.top + markHeight_ / 2;
      const int ex = static_cast<int>(ruler.XFromTime(end_->time_)) - markWidth_ / 2;
      ::MoveToEx(dc, track.left + x, y, nullptr);
      ::LineTo(dc, track.left + ex, y);
      ::SelectObject(dc, old);
    }
  }
  if (HBRUSH fill = GetFirstPoint()->GetFill()) ::FillRgn(dc, region_, fill);
  if (cur && alertBrush_) ::FrameRgn(dc, region_, alertBrush_, 1, 1);
}

bool CAnimationCP::HitTestMark(POINT p) const { return region_ && ::PtInRegion(region_, p.x, p.y); }

bool CAnimationCP::HitTest(POINT p) {
  if (!region_) return false;
  // Reset here and set only by a hit on the bar, because IsBarHit and GetTooltipText read it after
  // the test.
  barHit_ = 0;
  if (::PtInRegion(region_, p.x, p.y)) return true;
  if (end_ && GetFirstPoint() == this && end_->region_) {
    RECT mine{}, theirs{};
    ::GetRgnBox(region_, &mine);
    ::GetRgnBox(end_->region_, &theirs);
    // Only a one-pixel column at the end mark's left edge joins the union, so the bar stops where
    // that mark begins. With this box starting at 100 and the other at 200, x from 100 to 200
    // hits.
    RECT edge{theirs.left, theirs.top, theirs.left + 1, theirs.bottom};
    RECT bar{};
    ::UnionRect(&bar, &mine, &edge);
    bar.top += 4;
    bar.bottom -= 4;
    if (::PtInRect(&bar, p)) {
      barHit_ = 1;
      return true;
    }
  }
  return false;
}

bool CAnimationCP::IntersectsRect(const RECT& r) const {
  if (!region_) return false;
  RECT box{}, out{};
  ::GetRgnBox(region_, &box);
  // The bounding box is tested, not the diamond, so a rectangle that covers only an empty corner
  // still counts.
  return ::IntersectRect(&out, &box, &r) != 0;
}

RECT CAnimationCP::MarkBox() const {
  RECT box{};
  if (region_) ::GetRgnBox(region_, &box);
  return box;
}

void CAnimationCP::SetSelected(bool on) {
  if ((selected_ != 0) == on) return;
  selected_ = on;
  Invalidate();
}

void CAnimationCP::SetCurrent(bool on) {
  if ((current_ != 0) == on) return;
  current_ = on;
  Invalidate();
}

void CAnimationCP::Invalidate() { item_->InvalidateRow(false); }

bool CAnimationCP::IsRemovable() const { return cp_->IsRemovable(); }

void CAnimationCP::LinkEnd(CAnimationCP* point) {
  end_ = point;
  point->start_ = this;
}

void CAnimationCP::Unlink(CAnimationCP* point) {
  if (point == start_) {
    point->end_ = nullptr;
    start_ = nullptr;
  } else if (point == end_) {
    point->start_ = nullptr;
    end_ = nullptr;
  }
}

void CAnimationCP::ClearPartner(CAnimationCP* point) {
  // Compares addresses and changes this side alone; the point passed in is not dereferenced,
  // unlike in Unlink.
  if (start_ == point) start_ = nullptr;
  if (end_ == point) end_ = nullptr;
}

mfc::CString CAnimationCP::GetTooltipText(mfc::CString& text) {
  text = time_.Format();
  CAnimationCP* first = GetFirstPoint();
  if (barHit_ && first->end_) {
    text += L" - ";
    text += first->end_->time_.Format();
  }
  if (auto r = QueryZNQInterface<IZNQAnimResultsControlPoint>(first->cp_)) {
    int kind = 0;
    if (item_->Plot()) item_->Plot()->GetResultsMode(static_cast<int>(first->time_.TotalMilliseconds()), kind);
    const std::wstring d = r->GetDescription().str();
    if (kind == 1) {
      std::wstring n = r->GetResultsFile().str();
      // The 2 counts the two line breaks. A text of 10, a description of 30 and a path of 38 make
      // 80, over the limit of 79, so the path is cut to its file name.
      if (static_cast<std::size_t>(text.GetLength()) + d.size() + n.size() + 2 > 79) n = FileNameOfPath(n);
      text += L"\n";
      text += n.c_str();
      if (!d.empty()) {
        text += L"\n";
        text += d.c_str();
      }
    } else if (kind == 2) {
      double from = 0, to = 0;
      r->GetResultsRange(from, to);
      mfc::CString range;
      range.Format(L"\n%g - %g s", from, to);
      text += range;
      if (!d.empty()) {
        text += L"\n";
        text += d.c_str();
      }
    }
  }
  // The tooltip copies it into a buffer of 80 characters with the terminator.
  if (text.GetLength() > 79) text = text.Left(79);
  return text;
}

void CAnimationCP::OpenEditor(const boost::shared_ptr<IZNQPostDoc>& doc, CAnimationCPView* timeline) {
  if (!item_->CanEditControlPoint(this)) return;
  ResourceScope scope;
  CAnimationCP* f = GetFirstPoint();
  RECT box = MarkBox();
  // The flyout gets the interval's first point but is anchored at the centre of this mark; a box
  // from 100 to 108 gives 104.
  POINT anchor{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  if (timeline && timeline->m_hWnd) ::ClientToScreen(timeline->m_hWnd, &anchor);
  OpenKeyFrameFlyout(f, doc, anchor, timeline);
}

void CAnimationCP::EnableOwnerFrame(bool enable) { item_->EnableOuterFrame(enable); }

}  // namespace motiqa
