// One key frame of one item on the timeline: it mirrors the core point's time, knows its
// interval partners, carries the selection the timeline gives it, chooses its colours from the
// kind of point, draws its diamond (and the bar to its interval's end), answers hit tests,
// words its tooltip and opens the editor that fits its kind. The core owns the data; this
// object never changes a time or a property itself.
#pragma once

#include <boost/shared_ptr.hpp>

#include "animation/sys_time.h"
#include "animation/time_ruler.h"
#include "platform/core/animation.h"
#include "platform/mfc/afx.h"

namespace motiqa {

class CAnimationItem;
class CAnimationCPView;

class CAnimationCP {
 public:
  CAnimationCP(CAnimationItem* item, const boost::shared_ptr<IZNQAnimControlPoint>& cp);
  virtual ~CAnimationCP();
  CAnimationCP(const CAnimationCP&) = delete;
  CAnimationCP& operator=(const CAnimationCP&) = delete;

  /// Rereads the time, chooses the colours, repaints; the interval's first point too.
  void UpdateState();
  void GetDisplayState(bool& selected, bool& current) const;
  void Draw(const RECT& track, HDC dc, const TimeRuler& ruler);
  int PlaceMark(const RECT& track, const TimeRuler& ruler);
  bool HitTest(POINT p);
  bool HitTestMark(POINT p) const;
  bool IntersectsRect(const RECT& r) const;
  CAnimationCP* GetFirstPoint();
  CAnimationItem* GetItem() const { return item_; }
  CSysTime GetTime() const { return time_; }
  boost::shared_ptr<IZNQAnimControlPoint> GetControlPoint() const { return cp_; }
  bool IsSelected() const { return selected_ != 0; }
  bool IsCurrent() const { return current_ != 0; }
  bool IsBarHit() const { return barHit_ != 0; }
  void SetSelected(bool on);
  void SetCurrent(bool on);
  void Invalidate();
  bool IsRemovable() const;
  void LinkEnd(CAnimationCP* point);
  void Unlink(CAnimationCP* point);
  CAnimationCP* StartPartner() const { return start_; }
  CAnimationCP* EndPartner() const { return end_; }
  void ClearPartner(CAnimationCP* point);
  mfc::CString GetTooltipText(mfc::CString& text);
  /// Opens the key frame's flyout when its item allows editing now.
  void OpenEditor(const boost::shared_ptr<IZNQPostDoc>& doc, CAnimationCPView* timeline);
  void EnableOwnerFrame(bool enable);
  /// The diamond's bounding box (empty before the first draw).
  RECT MarkBox() const;
  /// The colours chosen (normal fill), for tests: CLR_INVALID before any choice.
  COLORREF NormalColour() const { return normalColour_; }
  COLORREF SelectedColour() const { return selectedColour_; }

 private:
  void SetColours(COLORREF normal, COLORREF selected);
  HBRUSH GetFill();
  CSysTime time_;
  CAnimationCP* start_ = nullptr;
  CAnimationCP* end_ = nullptr;
  boost::shared_ptr<IZNQAnimControlPoint> cp_;
  /// The results part of the core point, asked once (a point's kind never changes).
  boost::shared_ptr<IZNQAnimResultsControlPoint> results_;
  CAnimationItem* item_;
  int selected_ = 0, current_ = 0, barHit_ = 0;
  HBRUSH fill_ = nullptr, alertBrush_ = nullptr, selectedFill_ = nullptr;
  HPEN pen_ = nullptr, alertPen_ = nullptr, selectedPen_ = nullptr;
  COLORREF normalColour_ = 0xFFFFFFFF, selectedColour_ = 0xFFFFFFFF;
  HRGN region_ = nullptr;
  POINT regionAt_{0, 0};  ///< where the region's bounding box starts now
  int markWidth_ = 0, markHeight_ = 0;
};

}  // namespace motiqa
