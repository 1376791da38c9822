// The lower part of the animation editor: the tree frame on the left and the timeline on the
// right. It decides which objects of the results can be animated, makes one item per object in
// a fixed order (root, model, components depth first, results, then the feature groups), loads
// the key frames the core holds, and routes the core's key-frame reports to the right item.
#pragma once

#include <map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "animation/anim_item.h"
#include "animation/cp_view.h"
#include "animation/slider_frames.h"
#include "animation/tree_view.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/splitter.h"

namespace motiqa {

/// The bitmap of a feature type code ("" for codes without one).
const wchar_t* FeatureTypeBitmap(int type);

class CAnimationDefinitionFrame : public mfc::CFrameWnd {
 public:
  explicit CAnimationDefinitionFrame(const boost::shared_ptr<IZNQAnimationPlot>& plot);
  ~CAnimationDefinitionFrame() override;

  int OnControlPointAdded(const boost::shared_ptr<IZNQAnimControlPoint>& cp);
  int OnControlPointChanged(const boost::shared_ptr<IZNQAnimControlPoint>& cp);
  int OnControlPointRemoved(const boost::shared_ptr<IZNQAnimControlPoint>& cp);
  bool OnControlPointsLinked(const boost::shared_ptr<IZNQAnimControlPoint>& a,
                             const boost::shared_ptr<IZNQAnimControlPoint>& b);
  bool OnControlPointsUnlinked(const boost::shared_ptr<IZNQAnimControlPoint>& a,
                               const boost::shared_ptr<IZNQAnimControlPoint>& b);
  void OnModelLockChanged(bool locked);
  void SetTime(int ms);
  void Relayout(bool full);
  bool IsOwnMessage(const MSG* msg) const;
  CAnimationItem* ItemForControlPoint(const boost::shared_ptr<IZNQAnimControlPoint>& cp) const;

  const std::vector<CAnimationItem*>& Items() const { return items_; }
  CAnimationItem* RootItem() const { return root_; }
  CAnimationItem* ModelItem() const { return model_; }
  CAnimationItem* ResultsItem() const { return results_; }
  CAnimationTreeFrame* TreeFrame() const { return treeFrame_; }
  CAnimationCPView* Timeline() const { return timeline_; }
  mfc::CSplitterWnd& Splitter() { return splitter_; }

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void PostNcDestroy() override;

 private:
  CAnimationItem* MakeItem(int kind, const mfc::CString& text, const wchar_t* bitmap, const wchar_t* overlay,
                           const mfc::CString& name);
  void Load(CAnimationItem* item, const IZNQAnimationPlot::PointList& points);
  void ComponentStep(const boost::shared_ptr<IZNQAnimComponent>& component);
  void FeatureGroupStep(int type, const mfc::CString& title);
  void LayoutPanes();

  boost::shared_ptr<IZNQAnimationPlot> plot_;
  boost::shared_ptr<IZNQPostDoc> doc_;
  CAnimationTreeFrame* treeFrame_ = nullptr;
  CAnimationCPView* timeline_ = nullptr;
  std::vector<CAnimationItem*> items_;
  CAnimationItem* root_ = nullptr;
  CAnimationItem* model_ = nullptr;
  CAnimationItem* results_ = nullptr;
  std::map<std::wstring, CAnimationItem*> components_;
  std::map<std::wstring, CAnimationItem*> features_;
  /// One row, two columns: the tree frame and the timeline, with a bar the user drags.
  class PaneSplitter : public mfc::CSplitterWnd {
   protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  };
  PaneSplitter splitter_;
};

}  // namespace motiqa
