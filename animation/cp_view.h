// The timeline: the ruler on top, one row per item level with its tree node, the key frames as
// diamonds joined by interval bars, a guide line under the mouse, the time marker, two zoom
// buttons and a horizontal scroll bar; and its editing: selecting (click, Ctrl-click, rubber
// band, select all), dragging snapped to a tenth of the step with automatic scrolling, adding
// by double-click, dragging the marker, and the commands of its menu and keys. Every change
// goes to the animation plot; the core's reports come back through the items.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "animation/anim_item.h"
#include "animation/anim_toolbars.h"
#include "animation/time_ruler.h"
#include "platform/kits/bitmap_button.h"
#include "platform/mfc/afx.h"

namespace motiqa {

/// Timeline commands.
enum : UINT {
  ID_CP_COPY = 12345, ID_CP_CUT = 12346, ID_CP_PASTE = 12347, ID_CP_REMOVE = 12348, ID_CP_SELECT_ALL = 12349,
  ID_CP_ADD = 12350, ID_CP_PROPERTIES = 12351, ID_CP_SUPPRESS = 12352,
};

/// The timeline's cursors in the resource library: over a key frame, with Ctrl down, over a bar.
enum : UINT { kCursorMove = 210, kCursorCopy = 211, kCursorBar = 235 };

/// The drag timer: a 200 ms window timer (id 7) while a key frame is pressed.
class CDragTimer {
 public:
  ~CDragTimer() { Stop(); }
  bool Start(POINT p, HWND view);
  void Stop();
  bool Running() const { return id_ != 0; }

 private:
  POINT point_{-1, -1};
  UINT_PTR id_ = 0;
  HWND window_ = nullptr;
};

/// The menu the timeline shows: its items as added (for tests), the command the user picks.
struct MenuItem {
  mfc::CString text;
  std::wstring icon;
  UINT command = 0;  ///< 0: a separator
};

class CAnimationCPView : public mfc::CWnd {
 public:
  CAnimationCPView();
  ~CAnimationCPView() override;
  BOOL CreateView(const RECT& rect, mfc::CWnd* parent, UINT id);

  void SetAnimationPlot(const boost::shared_ptr<IZNQAnimationPlot>& plot);
  void AddItem(CAnimationItem* item) { rows_.push_back(item); }
  void RemoveItem(CAnimationItem* item);
  bool LinkControlPoints(const boost::shared_ptr<IZNQAnimControlPoint>& a, const boost::shared_ptr<IZNQAnimControlPoint>& b);
  bool UnlinkControlPoints(const boost::shared_ptr<IZNQAnimControlPoint>& a,
                           const boost::shared_ptr<IZNQAnimControlPoint>& b);
  void SetCurrentTime(const CSysTime& time);
  bool IsAddingPoint() const { return adding_ != 0; }
  void SetHotItem(CAnimationItem* item) { hot_ = item; }
  CAnimationItem* HotItem() const { return hot_; }
  void UpdateLayout();
  bool IsOwnWindow(const MSG* msg) const;
  TimeRuler& GetRuler() { return ruler_; }
  HBRUSH GetBrush(COLORREF c);
  HPEN GetPen(COLORREF c);
  COLORREF GetBackgroundColour() const;
  const boost::shared_ptr<IZNQPostDoc>& Document() const { return doc_; }

  // Selection (editing).
  void SelectControlPoint(CAnimationCP* cp);
  void DeselectControlPoint(CAnimationCP* cp);
  void ClearSelection();
  znq_shared_array<boost::shared_ptr<IZNQAnimControlPoint>> GetSelectionArray(const std::vector<CAnimationCP*>& list) const;
  bool GetRubberBand(RECT& r) const;
  bool GetDragOverrun(int* left, int* right) const;
  void AddControlPointAtPoint(POINT p);
  void ShowContextMenu(POINT p);
  const std::vector<CAnimationCP*>& Selection() const { return selection_; }
  CAnimationCP* CurrentPoint() const { return current_; }
  const CSysTime& Duration() const { return duration_; }
  void ExtendDuration();
  int ScrollPos() const;
  bool PasteEnabled() const { return paste_ != 0; }
  /// What the last context menu offered.
  const std::vector<MenuItem>& LastMenu() const { return lastMenu_; }
  HWND TooltipWindow() const { return tooltip_.m_hWnd; }
  mfc::CWnd& ZoomIn() { return zoomIn_; }
  mfc::CWnd& ZoomOut() { return zoomOut_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  void PostNcDestroy() override;

 private:
  friend class CAnimationCP;
  void Paint(HDC dc);
  void BuildPicture(HDC dc);
  void UpdateScrollBar();
  void UpdateOffsetFromScroll();
  void OnHScroll(int code, int pos);
  void OnMouseWheel(int delta);
  void ZoomInCommand();
  void ZoomOutCommand();
  void OnMouseMove(UINT flags, POINT p);
  void OnLButtonDown(UINT flags, POINT p);
  void OnLButtonUp(UINT flags, POINT p);
  void OnLButtonDblClk(UINT flags, POINT p);
  void OnRButtonDown(UINT flags, POINT p);
  BOOL OnSetCursor();
  void OnDragTimer();
  void OnKey(UINT msg, UINT vk);
  void DropCurrent();
  bool Busy() const;
  void Move(int deltaMs);

  boost::shared_ptr<IZNQPostDoc> doc_;
  boost::shared_ptr<IZNQAnimationPlot> plot_;
  HPEN guidePen_ = nullptr;
  HDC memDC_ = nullptr;
  HBITMAP memBitmap_ = nullptr;
  HGDIOBJ memOld_ = nullptr;
  std::vector<CAnimationItem*> rows_;
  std::vector<CAnimationCP*> selection_;
  CAnimationItem* hot_ = nullptr;
  CAnimationCP* current_ = nullptr;
  POINT anchor_{-1, -1}, bandStart_{-1, -1}, lastMouse_{-1, -1};
  RECT client_{-1, -1, -1, -1};
  CSysTime duration_{60000};
  TimeRuler ruler_{24};
  int firstFit_ = 1;
  int paste_ = 0;
  mfc::CToolTipCtrl tooltip_;
  CDragTimer dragTimer_;
  int markerDrag_ = 0;
  bool adding_ = false;
  ui::BitmapButton zoomIn_, zoomOut_;
  SIZE zoomSize_{20, 20};
  std::map<COLORREF, HBRUSH> brushes_;
  std::map<COLORREF, HPEN> pens_;
  std::vector<HBITMAP> keptBitmaps_;
  std::vector<MenuItem> lastMenu_;
};

}  // namespace motiqa
