// The compare panel in the panel host: the tab items that show the compare frame's pages
// (the definition page and one page per compared feature, each a grid of the host's grid
// holder), the standalone panel frame with its tab strip, the panel's toolbar, and the panel
// factory's entry for a host object that answers the core's compare session.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "panels/compare/compare_frame.h"
#include "panels/host/grid_frames.h"
#include "panels/host/mv_toolbar.h"
#include "panels/host/tab_frame.h"
#include "platform/host/product_views.h"

namespace ParametricStudy {
class Splitter;
class FlyoutPaneManipulator;
namespace Flyout {
class Dialog;
}
}  // namespace ParametricStudy

namespace compare_panel {

class CCompareTabItem;

/// A feature page's toolbar at the top of the page: the tab's own commands (the parameter
/// filter's pane, the export, the feature's folder), no system buttons. Its clicks reach the
/// page, which hands them to the tab; the buttons' states come from the tab when the panel is
/// idle and after each command.
class CTabToolBar : public CMVToolBarEx {
 public:
  explicit CTabToolBar(CCompareTabItem& page) : CMVToolBarEx(0), page_(page) {}
  BOOL GetButtonText(UINT id, mfc::CString& text) override;
  void InitButtons(const bool& withSystemButtons) override;
  /// A drop-down button's menu: the choice runs as the page's command.
  void OnDropDown(NMTOOLBARW& info) override;
  /// Enables and checks every button as the tab says; of the view choices only the current
  /// one shows.
  void UpdateButtons();
  /// The button rows' height (the page's content starts below it).
  int ButtonHeight() const;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  CCompareTabItem& page_;
  std::map<int, std::wstring> labels_;  // the labels that follow the tab's state, as last set
};

/// One page of the compare strip. An empty name is the definition page (feature list left,
/// configuration tree right); any other name shows the view its feature tab fills: the table in
/// a grid, the charts in a chart window each (side by side, two to a row), or the pictures in a
/// thumbnail list. Inside the study panel a feature page holds the study's flyout splitter: the
/// view on the left, the tab's parameter filter on the right while it is open.
class CCompareTabItem : public CMVTabFrameItem {
 public:
  CCompareTabItem(CCompareConfigurationsFrame& frame, std::wstring name);
  ~CCompareTabItem() override;
  bool CreateContent() override;
  void OnLayout(bool flag) override;
  void OnTabSelected() override;
  /// Writes the page's grids from the compare frame's state.
  void Fill();
  const std::wstring& Name() const { return name_; }
  bool IsDefinition() const { return name_.empty(); }
  /// The page's grids: the list and the tree on the definition page, the table elsewhere.
  std::vector<CMVFlexGrid>& Grids() { return grids_; }
  /// The chart windows (one per chart of the tab) and the thumbnail list; made when the tab
  /// first shows charts or pictures.
  const std::vector<boost::shared_ptr<znq_controls::IZNQChartCtrl>>& ChartWindows() const { return charts_; }
  const boost::shared_ptr<znq_controls::IZNQThumbnailCtrl>& ThumbnailList() const { return thumbnails_; }
  /// The view the page shows now.
  ViewKind ShownView() const { return shown_; }
  /// The flyout splitter (study panel only; null otherwise) and the filter's grid in its right
  /// pane.
  ParametricStudy::Splitter* FilterSplitter() const { return splitter_.get(); }
  CMVFlexGrid& FilterGrid() { return filter_; }
  /// The flyout dialog of that pane: the filter's title, its grid, its option box, and OK (1)
  /// and Cancel (2) that keep or undo the changes and close the pane. Null outside the study
  /// panel.
  ParametricStudy::Flyout::Dialog* FilterDialog() const;
  /// The page toolbar; null for the definition page and for tabs without commands of their own.
  CTabToolBar* Toolbar() const { return toolbar_.get(); }
  /// The page's tab (null for the definition page or a tab the frame no longer has).
  std::shared_ptr<CFeatureTab> Tab() const;
  /// A command of the page toolbar: the tab runs it and the page shows what it changed; false
  /// when the tab has no such command.
  bool RunCommand(int id);
  /// Heard after a check box of the definition list changed the compared features.
  std::function<void()> changed;
  /// Heard after a row of the definition list was chosen (the frame's marked tabs changed).
  std::function<void()> marked;

 private:
  /// The definition grid's menu (0 the feature list, 1 the tree) at a screen point.
  void OnDefinitionContextMenu(int which, POINT screen);
  void FillCharts(const CFeatureTab& tab);
  /// The settings of the chart windows the page holds, in order (a record a chart cannot fill
  /// stays as made).
  std::vector<znq_rpr::ChartInfo> ChartSettings() const;
  void FillThumbnails(const CFeatureTab& tab);
  void ShowOnly(ViewKind view);
  void FillFilter(CFeatureTab* tab);
  /// Where the views live: the splitter's left pane, else the page.
  mfc::CWnd* ViewParent();
  /// Where the content starts below the toolbar; 0 without one.
  int ContentTop() const;
  bool CreateToolbar();
  bool CreateFilterPane();
  /// Fits the filter's dialog to its pane and the grid to the dialog's content.
  void FitFilterPane();
  /// The filter's OK (keep) or Cancel (undo); both close the pane.
  void CloseFilter(bool keep);
  /// The table's context menu: copy, copy all, and what the tab adds for the cell.
  void OnTableContextMenu(POINT screen);
  /// The pictures' context menu at a screen point ((-1, -1): from the keyboard).
  void OnThumbnailContextMenu(POINT screen);
  static LRESULT CALLBACK ThumbnailListProc(HWND list, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref);
  /// The file of picture i as the tab gave it; empty out of range.
  std::wstring ThumbnailFile(int i) const;
  CCompareConfigurationsFrame& frame_;
  std::wstring name_;
  std::vector<CMVFlexGrid> grids_;
  std::vector<boost::shared_ptr<znq_controls::IZNQChartCtrl>> charts_;
  boost::shared_ptr<znq_controls::IZNQThumbnailCtrl> thumbnails_;
  ViewKind shown_ = kGridView;
  std::unique_ptr<ParametricStudy::Splitter> splitter_;
  std::unique_ptr<ParametricStudy::FlyoutPaneManipulator> filterSide_;
  std::unique_ptr<ParametricStudy::Flyout::Dialog> filterDialog_;
  CMVFlexGrid filter_;
  std::unique_ptr<CTabToolBar> toolbar_;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

/// The compare pages of any tab frame: keeps its items equal to the compare frame's strip (the
/// definition page first in the standalone mode), in strip order. The standalone panel frame
/// uses it over its own strip; the study panel uses it over its tab frame to show the embedded
/// compare frame's tabs after its own pages.
class CCompareTabItems {
 public:
  /// The frame's folder command shows folders on the desktop unless its owner chose otherwise.
  explicit CCompareTabItems(CCompareConfigurationsFrame& frame);
  ~CCompareTabItems();
  CCompareTabItems(const CCompareTabItems&) = delete;
  CCompareTabItems& operator=(const CCompareTabItems&) = delete;
  /// Removes the items of tabs that went, adds the missing ones after the strip's own items in
  /// strip order and refills every item. Standalone it also shows the current tab's page;
  /// embedded (mode 1) the strip's selection stays and new pages wait hidden.
  void Sync(CMVTabFrame& strip);
  /// Takes every item out of the strip (before the strip goes).
  void Detach();
  CCompareTabItem* Find(const std::wstring& name) const;
  /// The items in strip order.
  std::vector<CCompareTabItem*> Items() const;
  /// Marks in the strip the items of the tabs the frame marks, and only those.
  void ShowMarks(CMVTabFrame& strip);
  /// After a row of the definition list was chosen: the marks, and the strip's row scrolled so
  /// that the marked item is in view; the current item stays.
  void ShowChosen(CMVTabFrame& strip);

 private:
  CCompareConfigurationsFrame& frame_;
  CMVTabFrame* strip_ = nullptr;
  std::vector<std::unique_ptr<CCompareTabItem>> items_;
};

/// The standalone compare panel as a frame of the panel host: the compare frame (mode 0) over
/// a session, shown in a tab strip in the product's tab look. The comparer's own session, when
/// given, fills the configuration tree; a configuration unticked there is hidden from every
/// feature's tables and charts.
class CCompareTabrixFrame : public CMVTabFrame {
 public:
  explicit CCompareTabrixFrame(const boost::shared_ptr<IZNQCompareSession>& session,
                               std::shared_ptr<znq_compare::IZNQCompareSession> comparer = {});
  ~CCompareTabrixFrame() override;
  CCompareConfigurationsFrame& Compare() { return compare_; }
  CCompareTabItems& Pages() { return pages_; }
  void UpdateContent() override;
  bool CanCopy() override { return false; }
  /// Opens the compare panel's help topic.
  bool ShowHelp() override;
  void OnCommand(int id) override;
  void UpdateCommandUI(mfc::CCmdUI* ui) override;

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;

 private:
  void ShowChosenConfigurations(const std::vector<std::wstring>& keys);
  CCompareConfigurationsFrame compare_{0};
  CCompareTabItems pages_{compare_};
  std::shared_ptr<znq_compare::IZNQCompareSession> comparer_;
  bool initialised_ = false;
};

/// The compare panel's toolbar: compare, stop, save all results, interactive update, then the
/// host's system buttons. Their states come from the frame.
class CCompareToolBar : public CMVToolBarEx {
 public:
  /// The tip of a command: its string for the panel's buttons, close and OK; the host's for
  /// the others.
  BOOL GetButtonText(UINT id, mfc::CString& text) override;
  /// The string of a command's tip; 0 when the host's toolbar gives it.
  static int TipString(UINT id);
  /// Close, collapse, help and OK beside the panel's own buttons.
  CCompareToolBar() : CMVToolBarEx(0xF) {}
  /// The string of the caption the compare button shows beside its picture.
  static constexpr int kCompareCaptionString = 15070;
  void InitButtons(const bool& withSystemButtons) override;
  /// The command ids of the panel's own buttons, in toolbar order.
  static const std::vector<int>& Commands();
};

/// Whether a feature's folder may be shown on the desktop: an absolute path of an existing
/// folder (the comparer's text is never an option or a command).
bool IsCompareFolderToShow(const std::wstring& folder);
/// Shows such a folder in the desktop's file manager; anything else is ignored.
void ShowCompareFolderOnDesktop(const std::wstring& folder);
/// Registers the compare panel for the factory entry that a host object answering the core's
/// compare session opens; Unregister brings the stand-in entry back.
void RegisterCompareTabrixEntry();
void UnregisterCompareTabrixEntry();
/// The factory entry's number.
inline constexpr int kCompareTabrixEntry = 8;

}  // namespace compare_panel
