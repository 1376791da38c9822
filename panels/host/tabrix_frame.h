// The outer frame of a panel control: the toolbar strip on top, the stack of panel frames
// below it (one shown at a time), an optional bottom bar; command, help, activation and idle
// routing to the panels, and collapsing the panel area to the strip (command 5090).
#pragma once

#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "panels/host/mv_frame.h"
#include "panels/host/mv_toolbar.h"
#include "panels/host/tabrix.h"
#include "platform/base/signals_fwd.h"

class CTabrixCtrl;

/// What the panel factory built: the frames in stack order and the toolbar.
struct PanelRecord {
  std::vector<CMVFrame*> frames;
  boost::shared_ptr<CMVToolBarEx> toolbar;
};

/// A platform control that a panel puts at the bottom (shown with the panels).
class IBottomBar {
 public:
  virtual ~IBottomBar() = default;
  virtual void Show(bool show) = 0;          // 0
  virtual void Place(const RECT& rect) = 0;  // 11
};

class CTabrixFrame;

class CTabrixsFrame : public mfc::CFrameWnd {
 public:
  CTabrixsFrame(CTabrixFrame* owner, const PanelRecord& panels);
  void ShowView(int index);
  CMVFrame* GetPanel(int index) const;
  bool IsPanelVisible(int index) const;
  void LayoutPanels(bool flag);
  bool AnyPanelWantsIdleUpdate() const;
  bool OwnsMessage(const MSG* msg) const;
  void UpdateCommandUI(mfc::CCmdUI* ui);
  void RouteCommand(int id);
  void RefreshPanels();
  const std::vector<CMVFrame*>& Frames() const { return frames_; }

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;

 private:
  std::vector<CMVFrame*> frames_;
  CTabrixFrame* owner_;
};

class CTabrixFrame : public mfc::CFrameWnd {
 public:
  CTabrixFrame(CTabrixCtrl* control, const PanelRecord& panels,
               const boost::shared_ptr<host::IZNQModelViewControlContainerForActiveX>& container,
               const ITabrixCtrl::InitializeData& record);
  ~CTabrixFrame() override;

  const ITabrixCtrl::InitializeData& GetInitializeData() const { return record_; }
  ITabrixCtrl::InitializeData& MutableInitializeData() { return record_; }
  boost::shared_ptr<IZNQViewService> GetViewService() const { return record_.viewService; }
  boost::shared_ptr<IZNQGUIProject> GetGUIProject() const { return guiProject_; }
  boost::shared_ptr<host::IZNQModelViewControlContainerForActiveX> GetContainer() const { return container_; }
  const PanelRecord& GetPanels() const { return panels_; }
  /// Drops a panel frame that went while it was being made (compared by address only).
  void ForgetPanel(const CMVFrame* frame) {
    std::erase(panels_.frames, frame);
  }
  IZNQUnknown* GetAuxiliaryObject() const;
  void SetBottomBar(const boost::shared_ptr<IBottomBar>& bar) { bottomBar_ = bar; }
  /// True when the host object's feature is not found by name (it still has to be created).
  bool OpenHostFeature();

  void LayoutChildren(bool flag);
  SIZE GetCollapsedSize();
  void ToggleMaximized();
  void ShowHelp();
  void OnContextObjectChanged();
  bool OwnsMessage(const MSG* msg) const;
  /// The idle step of the 500 ms timer: WM_IDLEUPDATECMDUI to the descendants when due.
  void OnIdleTimer();

  bool PanelsShown() const { return maximised_; }
  SIZE SavedSize() const { return savedSize_; }
  /// A panel whose content reaches below its share adds the missing height to the remembered
  /// size, once, from its initial update; the control then asks the host for the taller
  /// window. Later calls and heights not above zero change nothing.
  void AddToSavedHeight(int pixels);
  int StripHeight() const { return stripHeight_; }
  CTabrixsFrame* Stack() const { return stack_; }
  CTabrixCtrl* Control() const { return control_; }
  void ForgetControl() { control_ = nullptr; }
  /// Counts the idle updates sent (tests see the timer's decisions).
  int idleUpdatesSent = 0;

  BOOL OnCmdMsg(UINT id, int code, void* extra, mfc::AFX_CMDHANDLERINFO* info) override;

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void OnContainerActivation(const CZNQString& name, HWND window);
  void OnDataSourceChanged(const CZNQString& name);

  // The subscriptions by pointer (empty: none), so that this header need not load the signals library.
  std::unique_ptr<boost::signals2::scoped_connection> dataSubscription_;
  ITabrixCtrl::InitializeData record_;
  CTabrixCtrl* control_;
  CTabrixsFrame* stack_ = nullptr;
  boost::shared_ptr<IZNQGUIProject> guiProject_;
  boost::shared_ptr<host::IZNQModelViewControlContainerForActiveX> container_;
  std::unique_ptr<boost::signals2::scoped_connection> activationSubscription_;
  PanelRecord panels_;
  boost::shared_ptr<IBottomBar> bottomBar_;
  SIZE savedSize_{0, 0};
  bool heightAdded_ = false;
  int stripHeight_ = 0;
  bool maximised_ = true;
  bool timerRunning_ = false;
};
