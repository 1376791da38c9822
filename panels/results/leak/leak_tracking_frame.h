// The leak-tracking panel: two face boxes in a flyout column on the left, filled by picking faces
// in the CAD host's view, and on the right a grid listing the leak paths the product core found
// between the two faces; choosing a row shows that path in the view. The toolbar starts and stops
// the search and runs the host's lids and geometry check.
#pragma once

#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "common/services/panel_helpers.h"
#include "panels/flyout/flyout_dialog.h"
#include "panels/host/grid_frames.h"
#include "panels/host/mv_frame.h"
#include "platform/cadhost/leak_tracking.h"
#include "platform/host/progress_strip.h"

namespace ParametricStudy {
class Splitter;
namespace Flyout {
class SelectionBox;
}
}  // namespace ParametricStudy

namespace leak_tracking_panel {

class CLeakTrackingToolBar;

/// The panel host's factory entry of the leak-tracking panel.
inline constexpr int kLeakTrackingTabrixEntry = 20;

/// One face box: the box, the face picked for it (empty: none) and the face's numbers.
struct CLeakTrackingFaceSlot {
  boost::shared_ptr<IZNQParametricStudyFlyoutSelectionBox> box;
  boost::shared_ptr<HostEntity> face;
  znq_shared_array<int> ids;
};

class CLeakTrackingFrame : public CMVFrame,
                           public ParametricStudy::EventsHandler,
                           public ParametricStudy::FlyoutPaneManipulator {
  DECLARE_DYNAMIC(CLeakTrackingFrame)

 public:
  explicit CLeakTrackingFrame(const boost::shared_ptr<IZNQUILeakTracking>& leakTracking);
  ~CLeakTrackingFrame() override;

  // CMVFrame: the first content update is the initial update.
  void UpdateContent() override;
  bool CanCopy() override { return false; }
  bool ShowHelp() override;
  void OnCommand(int id) override;
  void OnLayout(bool flag) override;
  bool HasFocus() const { return false; }
  // FlyoutPaneManipulator (the flyout is the splitter's first column), EventsHandler
  void ShowFlyoutPane(bool show) override;
  int GetFlyoutPaneWidth() override;
  void SetFlyoutPaneWidth(int width) override;
  IZNQParametricStudyEventsHandler* GetEventsHandler() override { return nullptr; }

  /// The toolbar's command states, and the status line unless told not to.
  void UpdateState(bool withStatus = true);
  long OnHostSelectionChanged();
  void OnBoxActivated(int slot);
  void OnBoxSelectionChanged();
  void OnBoxItemsRemoved();
  void OnGridFocus();
  void OnGridSelectionChanged();
  void OnFind();

  FlexGrid::IFlexGrid* Grid() const { return grid_.grid.get(); }
  ParametricStudy::Flyout::SelectionBox* Box(int slot) const;
  const CLeakTrackingFaceSlot& Slot(int slot) const { return slots_[slot == 0 ? 0 : 1]; }
  CLeakTrackingToolBar* Toolbar() const { return toolbar_; }
  boost::shared_ptr<znq_controls::IZNQProgressCtrl> Progress() const { return progress_; }
  ParametricStudy::Flyout::Dialog* Flyout() const { return flyout_.get(); }
  bool IsSearching() const { return searching_; }
  /// The slot of the active face box; -1 when neither is active.
  int ActiveSlot() const;

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;

 private:
  void Status(int textId);
  void ResultRow(const std::wstring& text);
  void ShowResult(int result);
  void RunHostCommand(int id);
  void RefreshToolbar();
  /// Makes the grid's window in the owner with its Copy and Copy all menu.
  bool EnableCopyMenu(mfc::CWnd* owner);
  struct CopyPictures {
    HBITMAP bitmaps[2] = {nullptr, nullptr};
    ~CopyPictures();
  };

  // Set false when the frame goes: a search returning afterwards touches nothing of it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  CLeakTrackingToolBar* toolbar_ = nullptr;
  boost::shared_ptr<znq_controls::IZNQProgressCtrl> progress_;
  // The copy menu's pictures outlive the grid, which shows them (members go in reverse order).
  std::unique_ptr<CopyPictures> copyPictures_;
  CMVFlexGrid grid_;
  std::unique_ptr<ParametricStudy::Splitter> splitter_;
  std::unique_ptr<ParametricStudy::Flyout::Dialog> flyout_;
  boost::shared_ptr<IZNQUILeakTracking> leakTracking_;
  boost::shared_ptr<IZNQLeakPaths> paths_;
  std::vector<boost::signals2::scoped_connection> connections_;
  std::vector<boost::shared_ptr<void>> flyoutConnections_;
  bool searching_ = false;
  bool closeRequested_ = false;
  bool initialised_ = false;
  bool flyoutShown_ = true;
  CLeakTrackingFaceSlot slots_[2];
  boost::shared_ptr<HostSelection> selection_;
  std::unique_ptr<services::CSelectionFilterGuard> filterGuard_;
};

/// Puts the leak-tracking panel into the panel host's factory; Unregister brings the stand-in back.
void RegisterLeakTrackingTabrixEntry();
void UnregisterLeakTrackingTabrixEntry();

}  // namespace leak_tracking_panel
