// The list side of a study page: the splitter that holds the page's list in its left pane and
// the page's flyout dialog in its right pane. The right pane stays out of the layout until the
// controller opens a flyout, and leaves again when the flyout closes.
#pragma once

#include <functional>

#include "panels/flyout/flyout_dialog.h"
#include "panels/study/study_splitter.h"
#include "panels/study/study_tabs.h"

namespace ParametricStudy {

class FlyoutPage : public FlyoutPaneManipulator, public EventsHandler {
 public:
  /// The flyout's controls reach the controller through the page's handler source.
  explicit FlyoutPage(Tab& tab);
  ~FlyoutPage() override;
  FlyoutPage(const FlyoutPage&) = delete;
  FlyoutPage& operator=(const FlyoutPage&) = delete;

  /// Makes the splitter filling the page window, has makeList build the list in the left pane,
  /// makes the flyout dialog in the right pane and takes that pane out of the layout; false at
  /// the first step that fails.
  bool Create(HWND page, const std::function<bool(HWND leftPane)>& makeList);
  /// Places the splitter in the page; the flyout keeps its width.
  void Move(int x, int y, int width, int height);

  IZNQParametricStudyFlyout* FlyoutInterface() { return &m_dialog; }
  Flyout::Dialog& FlyoutDialog() { return m_dialog; }
  Splitter& PageSplitter() { return m_splitter; }

  // FlyoutPaneManipulator
  void ShowFlyoutPane(bool show) override;
  int GetFlyoutPaneWidth() override;
  void SetFlyoutPaneWidth(int width) override;
  // EventsHandler
  IZNQParametricStudyEventsHandler* GetEventsHandler() override { return m_tab.Handler(); }

 private:
  /// Fits the dialog to the right pane and lays it out when their sizes differ.
  void FitDialog();

  Tab& m_tab;
  Splitter m_splitter;
  // After the splitter: the dialog goes first.
  Flyout::Dialog m_dialog;
};

}  // namespace ParametricStudy
