// The timeline's editing: selection, dragging with snapping and automatic scrolling, adding,
// the marker drag, the commands and the context menu.
#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "animation/cp_view.h"
#include "animation/motiqa_app.h"

namespace motiqa {
namespace {

// The high bit of the key state means pressed, which makes the returned short negative.
bool CtrlDown() { return ::GetKeyState(VK_CONTROL) < 0; }

bool IconsWanted() {
  // The environment is read once per process, so a later change has no effect. Presence is what
  // counts: a value of 0 also turns the icons on.
  static std::once_flag once;
  static bool wanted = false;
  std::call_once(once, [] { wanted = std::getenv("QVD_ALL_ICONS") != nullptr; });
  return wanted;
}

}  // namespace

// A missing plot counts as not busy, so code that goes on to use plot_ must test it separately.
bool CAnimationCPView::Busy() const { return plot_ && (plot_->IsPlaying() || plot_->IsRecording()); }

// While a point is being added, the new one replaces the whole selection and becomes current, so
// the drag that follows moves it alone. Selecting a point twice leaves a single entry in the list.
void CAnimationCPView::SelectControlPoint(CAnimationCP* cp) {
  if (!cp) return;
  if (adding_) {
    ClearSelection();
    DropCurrent();
    current_ = cp;
  }
  cp->SetSelected(true);
  if (std::find(selection_.begin(), selection_.end(), cp) == selection_.end()) selection_.push_back(cp);
}

void CAnimationCPView::DeselectControlPoint(CAnimationCP* cp) {
  if (!cp) return;
  if (cp == current_) DropCurrent();
  cp->SetSelected(false);
  selection_.erase(std::remove(selection_.begin(), selection_.end(), cp), selection_.end());
}

void CAnimationCPView::DropCurrent() {
  if (current_) current_->SetCurrent(false);
  current_ = nullptr;
  // The tooltip may have no window yet, so its handle is tested before the message is sent.
  if (tooltip_.m_hWnd) tooltip_.SendMessage(TTM_ACTIVATE, FALSE);
}

void CAnimationCPView::ClearSelection() {
  for (CAnimationCP* cp : selection_) cp->SetSelected(false);
  selection_.clear();
}

znq_shared_array<boost::shared_ptr<IZNQAnimControlPoint>> CAnimationCPView::GetSelectionArray(
    const std::vector<CAnimationCP*>& list) const {
  znq_shared_array<boost::shared_ptr<IZNQAnimControlPoint>> out;
  for (CAnimationCP* cp : list) out.push_back(cp->GetControlPoint());
  return out;
}

// The band runs from bandStart_ to lastMouse_, and a start with -1 in either coordinate means
// there is none. The corners are sorted: a start of (50,80) and a mouse at (20,100) give left 20,
// top 80, right 50, bottom 100.
bool CAnimationCPView::GetRubberBand(RECT& r) const {
  if (markerDrag_ || bandStart_.x == -1 || bandStart_.y == -1) return false;
  if (bandStart_.x == lastMouse_.x && bandStart_.y == lastMouse_.y) return false;
  r = RECT{std::min(bandStart_.x, lastMouse_.x), std::min(bandStart_.y, lastMouse_.y),
           std::max(bandStart_.x, lastMouse_.x), std::max(bandStart_.y, lastMouse_.y)};
  return true;
}

// Tells how many pixels the selection would stick out of the visible time range: left is zero or
// negative, right zero or positive. If the earliest point would land 15 pixels before the left
// margin and the latest still fits, the results are -15, 0 and true. Callers test for an empty
// selection themselves.
bool CAnimationCPView::GetDragOverrun(int* left, int* right) const {
  std::int64_t minT = duration_.TotalMilliseconds(), maxT = 0;
  for (CAnimationCP* cp : selection_) {
    minT = std::min(minT, cp->GetTime().TotalMilliseconds());
    maxT = std::max(maxT, cp->GetTime().TotalMilliseconds());
  }
  // The distance from anchor_ is movement not yet applied to the points. Moves set anchor_ to the
  // mouse again so that it is not counted twice, and the reset value of -1 gives 0.
  const std::int64_t dx = anchor_.x > 0 && anchor_.y > 0 ? lastMouse_.x - anchor_.x : 0;
  const std::int64_t l = ruler_.XFromTime(CSysTime(minT)) - TimeRuler::margin + dx;
  const std::int64_t r = ruler_.XFromTime(CSysTime(maxT)) + dx - (client_.right - TimeRuler::margin);
  // Limited to a million pixels before the 64-bit value is narrowed to int, since a point far off
  // at high zoom could exceed it.
  const int outLeft = l < 0 ? static_cast<int>(std::max<std::int64_t>(l, -1000000)) : 0;
  const int outRight = r >= 0 ? static_cast<int>(std::min<std::int64_t>(r, 1000000)) : 0;
  if (left) *left = outLeft;
  if (right) *right = outRight;
  return outLeft < 0 || outRight > 0;
}

void CAnimationCPView::AddControlPointAtPoint(POINT p) {
  if (!hot_) return;
  // The item sets the flag before it asks the core, so the key frame the core reports at once
  // is taken as the one being added.
  hot_->AddControlPointAt(ruler_.TimeFromX(p.x), adding_);
}

void CAnimationCPView::Move(int deltaMs) {
  if (!plot_ || selection_.empty()) return;
  // The last argument is a tenth of the ruler's step, so a step of 1000 ms passes 100.
  plot_->MovePoints(GetSelectionArray(selection_), deltaMs,
                    static_cast<int>(ruler_.GetStepTime().TotalMilliseconds() / 10));
}

void CAnimationCPView::OnMouseMove(UINT flags, POINT p) {
  if (markerDrag_ && (flags & MK_LBUTTON)) {
    if (p.x < 0) p.x = 0;
    if (plot_) plot_->SetCurrentTime(static_cast<int>(ruler_.TimeFromX(p.x).TotalMilliseconds()));
    // The marker uses up the button, so the rest of the method treats this as plain hovering and
    // moves no points.
    flags &= ~static_cast<UINT>(MK_LBUTTON);
  }
  // A point being added follows the mouse with no button held, so adding_ stands in for the left
  // button.
  UINT buttons = flags | (adding_ ? MK_LBUTTON : 0);
  // During a drag the current point is kept even when the mouse runs ahead of it.
  if (current_ && !(buttons & MK_LBUTTON) && !current_->HitTest(p)) DropCurrent();
  if (hot_) {
    if (hot_->IsRowAtPoint(p)) {
      if (!current_ && !markerDrag_) current_ = hot_->HitTestControlPoint(p);
    } else {
      hot_->ClearTreeSelection();
      hot_ = nullptr;
    }
  }
  if (current_) {
    current_->SetCurrent(true);
    tooltip_.SendMessage(TTM_ACTIVATE, TRUE);
  }
  if (!hot_) {
    for (CAnimationItem* row : rows_)
      if (row->IsRowAtPoint(p)) {
        row->Select();
        break;
      }
  }
  if (p.x != lastMouse_.x) {
    // Covers the old and new mouse column over the full height, one pixel wider on both sides.
    // Going from 100 to 104 repaints 99 to 105.
    RECT strip{std::min(p.x, lastMouse_.x) - 1, 0, std::max(p.x, lastMouse_.x) + 1, client_.bottom};
    InvalidateRect(&strip);
  }
  if (buttons & MK_LBUTTON) {
    RECT band{};
    if (GetRubberBand(band)) {
      // The old band must be invalidated before lastMouse_ changes, because GetRubberBand works
      // from that member. The second call then gives the new band.
      InvalidateRect(&band);
      lastMouse_ = p;
      if (GetRubberBand(band)) {
        InvalidateRect(&band);
        std::vector<CAnimationCP*> collected;
        for (CAnimationItem* row : rows_) {
          RECT rr{}, hit{};
          if (row->GetRowRect(rr, false) && ::IntersectRect(&hit, &rr, &band)) row->CollectControlPointsInRect(band, collected);
        }
        if (!(buttons & MK_CONTROL) && !CtrlDown()) {
          // Works on a copy, since the loop erases from selection_. Without Ctrl, points that the
          // band no longer covers are dropped.
          for (CAnimationCP* cp : std::vector<CAnimationCP*>(selection_))
            if (std::find(collected.begin(), collected.end(), cp) == collected.end()) {
              cp->SetSelected(false);
              selection_.erase(std::remove(selection_.begin(), selection_.end(), cp), selection_.end());
            }
        }
        for (auto it = collected.rbegin(); it != collected.rend(); ++it) SelectControlPoint(*it);
      }
    } else if (!selection_.empty() && !Busy() && !GetDragOverrun(nullptr, nullptr) && p.x >= TimeRuler::margin &&
               p.x <= client_.right - TimeRuler::margin) {
      const std::int64_t t1 = ruler_.TimeFromX(p.x).TotalMilliseconds();
      const std::int64_t t0 = ruler_.TimeFromX(lastMouse_.x).TotalMilliseconds();
      const std::int64_t delta = t1 - t0;
      if (delta != 0) {
        Move(static_cast<int>(delta));
        anchor_ = p;
        ExtendDuration();
      }
    }
  }
  // Updated last, because the strip, the band and the time difference above compare p with the
  // previous position.
  lastMouse_ = p;
  TRACKMOUSEEVENT tme{};
  tme.cbSize = sizeof tme;
  // A leave request is used up once it fires, so it is renewed with every move.
  tme.dwFlags = TME_LEAVE;
  tme.hwndTrack = m_hWnd;
  ::TrackMouseEvent(&tme);
  SetFocus();
}

void CAnimationCPView::OnDragTimer() {
  int left = 0, right = 0;
  if (selection_.empty() || !GetDragOverrun(&left, &right)) return;
  if (right > 0) {
    const std::int64_t before = ruler_.GetOffset().TotalMilliseconds();
    ::SetScrollPos(m_hWnd, SB_HORZ, ScrollPos() + right / 20 + 1, TRUE);
    UpdateOffsetFromScroll();
    // Points move by the offset change that really took place. At the end of the scroll range it
    // is 0 and they stay put.
    const std::int64_t d = ruler_.GetOffset().TotalMilliseconds() - before;
    if (!selection_.empty() && d > 0) {
      Move(static_cast<int>(d));
      anchor_ = lastMouse_;
    }
  }
  if (left < 0) {
    const std::int64_t before = ruler_.GetOffset().TotalMilliseconds();
    ::SetScrollPos(m_hWnd, SB_HORZ, ScrollPos() + left / 20 - 1, TRUE);
    UpdateOffsetFromScroll();
    const std::int64_t d = ruler_.GetOffset().TotalMilliseconds() - before;
    if (!selection_.empty() && d < 0) Move(static_cast<int>(d));
  }
}

void CAnimationCPView::OnLButtonDown(UINT flags, POINT p) {
  ::SetCapture(m_hWnd);
  // OnSetCursor has already armed the marker drag while hovering, so the selection is left alone
  // and OnMouseMove does the rest.
  if (markerDrag_) return;
  // This press ends the adding begun by a double click, so the matching release can free the
  // capture and stop the timer.
  adding_ = false;
  dragTimer_.Stop();
  anchor_ = p;
  CAnimationCP* k = hot_ ? hot_->HitTestControlPoint(p) : nullptr;
  if (k) {
    dragTimer_.Start(p, m_hWnd);
    if (flags & MK_CONTROL) {
      if (k->IsSelected())
        DeselectControlPoint(k);
      else
        SelectControlPoint(k);
    } else if (!k->IsSelected()) {
      ClearSelection();
      SelectControlPoint(k);
      if (k->IsBarHit() && k->EndPartner()) SelectControlPoint(k->EndPartner());
    }
  } else {
    RECT band{};
    if (GetRubberBand(band)) InvalidateRect(&band);
    bandStart_ = p;
    if (GetRubberBand(band)) InvalidateRect(&band);
    if (!(flags & MK_CONTROL)) ClearSelection();
  }
}

void CAnimationCPView::OnLButtonUp(UINT flags, POINT p) {
  // After a double click has added a point, the release leaves capture and timer running. The
  // point then follows the mouse until the next press clears adding_.
  if (!adding_) {
    ::ReleaseCapture();
    dragTimer_.Stop();
  }
  RECT band{};
  if (GetRubberBand(band)) Invalidate();
  bandStart_ = {-1, -1};
  anchor_ = {-1, -1};
  // Runs with the band and anchor already reset, so the hover state is refreshed without
  // continuing the finished band.
  OnMouseMove(flags, p);
}

void CAnimationCPView::OnLButtonDblClk(UINT, POINT p) {
  if (Busy()) return;
  // Three cases in order: the top 24 pixels set the current time, a point's mark opens the editor
  // of its first point, and elsewhere in a row a point is added and dragged on.
  if (p.y <= 24) {
    if (plot_) plot_->SetCurrentTime(static_cast<int>(ruler_.TimeFromX(std::max<LONG>(p.x, 0)).TotalMilliseconds()));
  } else if (current_ && current_->HitTestMark(p)) {
    current_->GetFirstPoint()->OpenEditor(doc_, this);
  } else if (hot_) {
    ::SetCapture(m_hWnd);
    AddControlPointAtPoint(p);
    dragTimer_.Start(p, m_hWnd);
  }
}

void CAnimationCPView::OnRButtonDown(UINT, POINT p) {
  CAnimationCP* k = hot_ ? hot_->HitTestControlPoint(p) : nullptr;
  if (k) {
    // Right-clicking inside the selection keeps it, so the menu commands apply to the group.
    // Outside it, the point under the mouse becomes the sole selection.
    if (!k->IsSelected()) ClearSelection();
    SelectControlPoint(k);
    DropCurrent();
    current_ = k;
    k->SetCurrent(true);
  } else {
    ClearSelection();
  }
  // Paste and Add take their position from lastMouse_, so it must be the click point before the
  // menu opens.
  lastMouse_ = p;
  ShowContextMenu(p);
}

BOOL CAnimationCPView::OnSetCursor() {
  // Worked out again on each call. Windows sends no WM_SETCURSOR while the mouse is captured, so
  // the flag holds through a drag.
  markerDrag_ = 0;
  if (current_) {
    ::SetCursor(LoadModuleCursor(CtrlDown() ? kCursorCopy : current_->IsBarHit() ? kCursorBar : kCursorMove));
    return TRUE;
  }
  RECT band{};
  // The hit zone is strict on both sides. If the tolerance is 6 and the marker is at 100, mouse
  // positions 95 to 105 catch it.
  const int tolerance = TimeRuler::pixelsPerStep / 15;
  const std::int64_t mx = ruler_.XFromTime(ruler_.GetMarker());
  if (!adding_ && !(plot_ && plot_->IsRecording()) && !GetRubberBand(band) && lastMouse_.y <= 24 &&
      mx > lastMouse_.x - tolerance && mx < lastMouse_.x + tolerance) {
    markerDrag_ = 1;
    ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
    return TRUE;
  }
  return FALSE;
}

void CAnimationCPView::OnKey(UINT msg, UINT vk) {
  // Sent as a command so that Delete passes the same plot and busy checks as the menu entry.
  if (msg == WM_KEYDOWN && vk == VK_DELETE) SendMessage(WM_COMMAND, ID_CP_REMOVE, 0);
  if (vk == VK_CONTROL && !selection_.empty())
    ::SetCursor(msg == WM_KEYDOWN ? LoadModuleCursor(kCursorCopy) : ::LoadCursorW(nullptr, IDC_ARROW));
}

BOOL CAnimationCPView::OnCommand(WPARAM wp, LPARAM lp) {
  const UINT id = LOWORD(wp);
  if (id == ID_ZOOM_IN) {
    ZoomInCommand();
    return TRUE;
  }
  if (id == ID_ZOOM_OUT) {
    ZoomOutCommand();
    return TRUE;
  }
  // Zooming above works during playback and recording, while the editing commands do not.
  if (plot_ && !Busy()) {
    switch (id) {
      case ID_CP_COPY:
      case ID_CP_CUT:
        if (current_) {
          if (id == ID_CP_COPY)
            plot_->Copy(GetSelectionArray(selection_));
          else
            plot_->Cut(GetSelectionArray(selection_));
          // Makes ShowContextMenu offer Paste when nothing is selected.
          paste_ = 1;
        }
        break;
      case ID_CP_PASTE: plot_->Paste(static_cast<int>(ruler_.TimeFromX(lastMouse_.x).TotalMilliseconds())); break;
      case ID_CP_REMOVE:
        if (selection_.size() == 1 && current_ && !current_->IsBarHit()) {
          current_->GetControlPoint()->Remove();
        } else {
          std::vector<CAnimationCP*> taken;
          for (CAnimationCP* cp : selection_) {
            // Leaves out a point that ends a selected bar but also starts an unselected one. In a
            // chain A, B, C with A and B selected, A is removed and B stays for the bar to C.
            const bool inner = cp->EndPartner() && !cp->EndPartner()->IsSelected() && cp->StartPartner() &&
                               cp->StartPartner()->IsSelected();
            if (!inner) taken.push_back(cp);
          }
          // The array is built first because clearing empties the list it may come from. The
          // selection is empty by the time the core removes the points.
          auto array = GetSelectionArray(taken);
          ClearSelection();
          plot_->RemovePoints(array);
        }
        break;
      case ID_CP_SELECT_ALL:
        for (CAnimationItem* row : rows_) {
          std::vector<CAnimationCP*> points;
          row->GetControlPoints(points);
          for (CAnimationCP* cp : points) SelectControlPoint(cp);
        }
        break;
      case ID_CP_ADD: AddControlPointAtPoint(lastMouse_); break;
      case ID_CP_PROPERTIES:
        if (current_) current_->OpenEditor(doc_, this);
        break;
      case ID_CP_SUPPRESS: {
        bool state = true;
        // One target state, the opposite of the current point's, goes to the whole selection. If
        // the current point is active and another is suppressed, both end up suppressed.
        if (current_) state = !current_->GetFirstPoint()->GetControlPoint()->IsActive();
        for (CAnimationCP* cp : std::vector<CAnimationCP*>(selection_)) {
          CAnimationCP* f = cp->GetFirstPoint();
          if (f->GetItem()->Kind() != kRoot && f->GetControlPoint()) {
            f->GetControlPoint()->SetActive(state);
            f->UpdateState();
          }
        }
        break;
      }
      default: break;
    }
  }
  return mfc::CWnd::OnCommand(wp, lp);
}

void CAnimationCPView::ShowContextMenu(POINT p) {
  // Cleared before the checks, so a refused menu leaves an empty list rather than the previous
  // one.
  lastMenu_.clear();
  if (!plot_ || plot_->IsPlaying() || plot_->IsRecording() || plot_->IsBusy()) return;
  ResourceScope scope;
  const bool icons = IconsWanted();
  auto add = [&](UINT textId, const wchar_t* icon, UINT command) {
    lastMenu_.push_back({LoadModuleString(textId), icons ? icon : L"", command});
  };
  // Command 0 marks a separator when the menu is built below.
  auto separator = [&] { lastMenu_.push_back({L"", L"", 0}); };
  CAnimationCP* removable = nullptr;
  for (CAnimationCP* cp : selection_)
    if (cp->IsRemovable()) {
      removable = cp;
      break;
    }
  if (!selection_.empty() && removable) {
    add(215, L"IDB_DB_REMOVE", ID_CP_REMOVE);
    const bool active = current_ ? current_->GetFirstPoint()->GetControlPoint()->IsActive() : true;
    if (active)
      add(32793, L"IDB_A_SUPPRESS", ID_CP_SUPPRESS);
    else
      add(32794, L"IDB_A_UNSUPPRESS", ID_CP_SUPPRESS);
    separator();
  }
  if (selection_.empty() && paste_) {
    add(214, L"IDB_A_PASTE", ID_CP_PASTE);
    separator();
  }
  add(216, L"IDB_A_SELECT", ID_CP_SELECT_ALL);
  if (hot_) {
    int kind = 0;
    plot_->GetResultsMode(static_cast<int>(ruler_.TimeFromX(p.x).TotalMilliseconds()), kind);
    // Add is offered on a free spot of a row that accepts points while nothing is selected. A
    // results row offers it for kinds 1 and 2 regardless of these conditions.
    if ((!hot_->FindControlPointAt(p) && hot_->CanAddControlPoints() && selection_.empty()) ||
        (hot_->Kind() == kResults && (kind == 1 || kind == 2))) {
      separator();
      add(217, L"IDB_A_ADD", ID_CP_ADD);
    }
  }
  // A bar with both ends selected counts as one point. The test needs the start at index 0, the
  // order in which OnLButtonDown selects a bar.
  const bool onePoint = selection_.size() == 1 ||
                        (selection_.size() == 2 && selection_[1]->GetFirstPoint() == selection_[0]);
  if (onePoint && current_ && current_->GetItem()->CanEditControlPoint(current_->GetFirstPoint())) {
    separator();
    add(current_->GetItem()->Kind() == kComponent ? 32792 : 218, L"IDB_A_PROPERTIES", ID_CP_PROPERTIES);
  }
  HMENU menu = ::CreatePopupMenu();
  for (const MenuItem& item : lastMenu_)
    ::AppendMenuW(menu, item.command ? MF_STRING : MF_SEPARATOR, item.command, item.text.GetString());
  RECT w{};
  GetWindowRect(&w);
  // TPM_RETURNCMD hands back the chosen command instead of sending it, and 0 when the menu is
  // dismissed. The menu is therefore destroyed before the command runs.
  const UINT chosen = static_cast<UINT>(
      ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, w.left + p.x, w.top + p.y, 0, m_hWnd, nullptr));
  ::DestroyMenu(menu);
  if (chosen) SendMessage(WM_COMMAND, chosen, 0);
}

}  // namespace motiqa
