// Two small windows of the animation editor: the player's time slider (one position per frame
// of the animation, the current time as text) and the tree frame on the definition frame's
// left (the stepping toolbar, the show-all button and the feature tree, rebuilt from the
// definition frame's items).
#pragma once

#include <boost/shared_ptr.hpp>

#include "animation/anim_toolbars.h"
#include "platform/core/animation.h"
#include "platform/kits/bitmap_button.h"
#include "platform/mfc/afx.h"

namespace motiqa {

class CAnimationDefinitionFrame;
class CAnimationTreeView;

class CAnimationSliderFrame : public mfc::CDialog {
 public:
  explicit CAnimationSliderFrame(const boost::shared_ptr<IZNQAnimationPlot>& plot);
  bool CreateAt(POINT at, mfc::CWnd* parent);
  void SetDuration(int ms);
  void SetCurrentTime(int ms);
  /// A rate of 0 or below is refused: positions and times divide by it.
  void SetFrameRate(int fps);
  void Refresh();
  int Duration() const { return duration_; }
  int CurrentTime() const { return current_; }
  int FrameRate() const { return frameRate_; }
  mfc::CSliderCtrl& SliderCtrl() { return slider_; }

  /// Slider position of a time, and the time of a position, at a frame rate (integer
  /// arithmetic, truncating; 64-bit so long animations do not overflow).
  static int PositionOfTime(int ms, int fps);
  static int TimeOfPosition(int position, int fps);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(mfc::CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  mfc::CStatic timeText_;
  mfc::CSliderCtrl slider_;
  boost::shared_ptr<IZNQAnimationPlot> plot_;
  int duration_ = 60000;
  int current_ = 0;
  int frameRate_ = 24;
  int lastPosition_ = -1;
};

class CAnimationTreeFrame : public mfc::CFrameWnd {
 public:
  CAnimationTreeFrame() = default;
  void SetAnimationPlot(const boost::shared_ptr<IZNQAnimationPlot>& plot) { plot_ = plot; }
  CAnimationTreeView* GetTreeView() const { return tree_; }
  void RebuildTree();
  void RecalcLayout(BOOL notify = TRUE) override;
  bool IsOwnWindow(const MSG* msg) const;
  CAnimToolBarEx& Toolbar() { return toolbar_; }
  ui::BitmapButton& ShowAllButton() { return showAll_; }
  void SetDefinitionFrame(CAnimationDefinitionFrame* f) { definition_ = f; }

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, mfc::AFX_CMDHANDLERINFO* info) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void PostNcDestroy() override;

 private:
  RECT GetExpandButtonRect();
  void Step(UINT id);
  void UpdateCommand(mfc::CCmdUI* ui);
  CAnimToolBarEx toolbar_;
  CAnimationDefinitionFrame* definition_ = nullptr;
  CAnimationTreeView* tree_ = nullptr;
  ui::BitmapButton showAll_;
  boost::shared_ptr<IZNQAnimationPlot> plot_;
};

}  // namespace motiqa
