// The flux balance panel: three panes that the core's flux balance fills, a toolbar whose
// buttons the core runs by index, and the UI object through which the core closes the panel,
// shows or hides the outer panes and asks for a toolbar refresh.
#pragma once

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "panels/host/ext_splitter.h"
#include "panels/host/mv_frame.h"
#include "panels/host/mv_toolbar.h"
#include "platform/host/engineering_results.h"

class IZNQViewService;

namespace flux_balance {

class CFluxBalanceToolbar;

class CFluxBalanceFrame : public CMVFrame {
 public:
  /// The core's handle on the panel; it holds the frame only while the frame lives.
  class CManipulatorUI : public IZNQFluxBalanceManipulatorUI,
                         public boost::enable_shared_from_this<CManipulatorUI>,
                         public CZNQAPIBaseClass<CManipulatorUI> {
   public:
    explicit CManipulatorUI(CFluxBalanceFrame* frame) : frame_(frame) {}
    long QueryInterface(boost::any& request) override {
      return AnswerQuery<IZNQUnknown, IZNQFluxBalanceManipulatorUI>(request);
    }
    void ClosePanel() override;
    void ShowRightPane(bool show) override;
    void ShowLeftPane(bool show) override;
    void UpdateToolbar() override;
    /// The frame is going: later calls do nothing.
    void Detach() { frame_ = nullptr; }

   private:
    CFluxBalanceFrame* frame_;
  };

  CFluxBalanceFrame();
  ~CFluxBalanceFrame() override;

  void UpdateContent() override;
  bool CanCopy() override { return false; }
  bool ShowHelp() override;
  void OnCommand(int id) override;
  void UpdateCommandUI(mfc::CCmdUI* ui) override;
  void OnLayout(bool) override;

  const boost::shared_ptr<IZNQFluxBalanceManipulator>& Manipulator() const { return manipulator_; }
  CFluxBalanceToolbar* Toolbar() const { return toolbar_; }
  CExtSplitter& Splitter() { return splitter_; }
  /// The pane window of a column (0..2); null before creation.
  HWND PaneWindow(int column) const;
  boost::weak_ptr<CManipulatorUI> UI() const { return ui_; }

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;

 private:
  CExtSplitter splitter_;
  int laidOutWidth_ = 0;  ///< the width the panes' widths were last set for
  /// The first two panes' shares of the width (the last takes the rest), changed only by the
  /// user's drag, and the widths the panes had after the last layout (-1 before it).
  double shares_[2] = {0.15, 0.65};
  int laidOut_[2] = {-1, -1};
  CFluxBalanceToolbar* toolbar_ = nullptr;
  boost::shared_ptr<IZNQFluxBalance> host_;
  boost::shared_ptr<IZNQFluxBalanceManipulator> manipulator_;
  boost::shared_ptr<CManipulatorUI> ui_;
  // What was announced and pushed, so that the end undoes exactly that.
  boost::shared_ptr<IZNQViewService> viewService_;
  bool announced_ = false;
  bool pushed_ = false;
};

class CFluxBalanceToolbar : public CMVToolBarEx {
 public:
  CFluxBalanceToolbar() : CMVToolBarEx(15) {}
  BOOL GetButtonText(UINT id, mfc::CString& text) override;
  void InitButtons(const bool& withSystemButtons) override;
  /// Hides the buttons the core calls invisible, shows the others.
  void UpdateButtonVisibility();
  CFluxBalanceFrame* Frame() const { return frame_; }

 private:
  CFluxBalanceFrame* frame_ = nullptr;
};

/// Puts the panel into the panel host's factory entry of the flux balance; Unregister brings the
/// stand-in entry back.
void RegisterFluxBalanceTabrixEntry();
void UnregisterFluxBalanceTabrixEntry();
inline constexpr int kFluxBalanceTabrixEntry = 25;

}  // namespace flux_balance
