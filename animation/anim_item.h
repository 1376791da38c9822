// One animated object of the animation being edited, at once a node of the feature tree and a
// row of the timeline: it knows the core object it stands for (by kind and name), keeps the
// timeline's key-frame objects of it, and answers the timeline's questions about its row.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "animation/anim_cp.h"
#include "platform/core/animation.h"
#include "platform/mfc/afx.h"

namespace motiqa {

class CAnimationTreeView;
class CAnimationCPView;

/// A TVM_GETITEMRECT request: the rectangle's first bytes name the node.
inline RECT NodeRectRequest(HTREEITEM node) {
  RECT r{};
  std::memcpy(static_cast<void*>(&r), &node, sizeof node);
  return r;
}

/// Item kinds: the animation root, the model, a component, the results root, a results
/// feature (or a group node of one feature type).
enum ItemKind { kRoot = 0, kModel = 1, kComponent = 2, kResults = 3, kFeature = 4 };

class CAnimationItem {
 public:
  CAnimationItem(const boost::shared_ptr<IZNQAnimationPlot>& plot, CAnimationTreeView* tree,
                 CAnimationCPView* timeline, int kind, const mfc::CString& text, const wchar_t* bitmapName,
                 const wchar_t* overlayName, const mfc::CString& name);
  virtual ~CAnimationItem();
  CAnimationItem(const CAnimationItem&) = delete;
  CAnimationItem& operator=(const CAnimationItem&) = delete;

  CAnimationCP* AddControlPoint(const boost::shared_ptr<IZNQAnimControlPoint>& cp);
  void RemoveControlPoint(const boost::shared_ptr<IZNQAnimControlPoint>& cp);
  void UpdateControlPoint(const boost::shared_ptr<IZNQAnimControlPoint>& cp);
  CAnimationCP* FindControlPoint(const boost::shared_ptr<IZNQAnimControlPoint>& cp) const;
  void GetControlPoints(std::vector<CAnimationCP*>& out) const;
  int CollectControlPointsInRect(const RECT& r, std::vector<CAnimationCP*>& out);
  CAnimationCP* FindControlPointAt(POINT p) const;
  CAnimationCP* HitTestControlPoint(POINT p);
  void AddControlPointAt(const CSysTime& time, bool& added);
  int CanAddControlPoints() const;
  int CanEditControlPoint(CAnimationCP* cp) const;
  BOOL GetRowRect(RECT& out, bool toBottom) const;
  BOOL IsRowAtPoint(POINT p) const;
  void InvalidateRow(bool toBottom);
  void DrawRow(HDC dc);
  void Select();
  void ClearTreeSelection();
  void ForwardDeleteKey();
  void RepaintTimeline();
  void Expand(bool withChildren);
  int IsExpanded() const;
  HTREEITEM GetTreeItem() const { return treeItem_; }
  void SetTreeItem(HTREEITEM h) { treeItem_ = h; }
  BOOL SetImage(const wchar_t* bitmapName, const wchar_t* overlayName);
  void EnableOuterFrame(BOOL enable);

  int Kind() const { return kind_; }
  const mfc::CString& Text() const { return text_; }
  const mfc::CString& Name() const { return name_; }
  const std::wstring& BitmapName() const { return bitmap_; }
  const std::wstring& OverlayName() const { return overlay_; }
  const boost::shared_ptr<IZNQAnimationPlot>& Plot() const { return plot_; }
  CAnimationCPView* Timeline() const { return timeline_; }
  CAnimationTreeView* Tree() const { return tree_; }
  bool IsAvailable() const { return available_ != 0; }

 private:
  boost::shared_ptr<IZNQAnimationPlot> plot_;
  int kind_;
  mfc::CString text_, name_;
  std::wstring bitmap_, overlay_;
  CAnimationTreeView* tree_;
  CAnimationCPView* timeline_;
  HTREEITEM treeItem_ = nullptr;
  int available_ = 1;
  std::map<int, CAnimationCP*> points_;
};

}  // namespace motiqa
