// The animation frame: the window that fills the animation control. In the animation editor it
// holds the plot, the main toolbar and either the player's time slider or the definition frame
// (tree and timeline); in the record-only set-up it drives the results view's recorder. It
// routes the toolbar's commands, keeps the command states, lays its children out and switches
// between player mode and full mode; the product core reports back through its handler.
#pragma once

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "animation/anim_toolbars.h"
#include "animation/slider_frames.h"
#include "platform/core/animation.h"
#include "platform/host/host_interfaces.h"
#include "platform/mfc/afx.h"
#include "platform/runtime/main_thread.h"

namespace motiqa {

class CAnimationDefinitionFrame;

/// The control's callback interface towards the frame.
class CAnimationFrameOwner {
 public:
  virtual ~CAnimationFrameOwner() = default;
  virtual void CloseView() = 0;
  virtual void FitWindowToFrame(bool narrow) = 0;
  virtual void RealignWindow(bool unused) = 0;
};

class CAnimationFrame : public mfc::CFrameWnd {
 public:
  /// The core's reports to the frame; nothing reaches a frame whose window is gone.
  class CAnimPlotEventsHandler : public virtual IZNQUnknown,
                                 public IZNQAnimationPlotHandler,
                                 public CZNQAPIBaseClass<CAnimPlotEventsHandler>,
                                 public boost::enable_shared_from_this<CAnimPlotEventsHandler> {
   public:
    explicit CAnimPlotEventsHandler(CAnimationFrame* frame) : frame_(frame) {}
    long QueryInterface(boost::any& request) override;
    long OnDuration(int ms) override;
    long OnTime(int ms) override;
    long OnFrameRate(int fps) override;
    long OnPointAdded(const boost::shared_ptr<IZNQAnimControlPoint>& cp) override;
    long OnPointRemoved(const boost::shared_ptr<IZNQAnimControlPoint>& cp) override;
    long OnPointChanged(const boost::shared_ptr<IZNQAnimControlPoint>& cp) override;
    long OnPointsLinked(const boost::shared_ptr<IZNQAnimControlPoint>& a,
                        const boost::shared_ptr<IZNQAnimControlPoint>& b) override;
    long OnPointsUnlinked(const boost::shared_ptr<IZNQAnimControlPoint>& a,
                          const boost::shared_ptr<IZNQAnimControlPoint>& b) override;
    long OnLockChanged(bool locked) override;
    long OnEnded(bool recordingEnded) override;
    void Forget() { frame_ = nullptr; }
    CAnimationFrame* Frame() const { return frame_; }

   private:
    CAnimationFrame* frame_;
  };

  CAnimationFrame(const boost::shared_ptr<IZNQAnimationPlot>& plot, const boost::shared_ptr<IZNQPostDoc>& doc,
                  const boost::shared_ptr<host::IZNQModelViewControlContainerForActiveX>& container,
                  CAnimationFrameOwner* owner, bool autoPlay, bool openFull);
  ~CAnimationFrame() override;

  BOOL CreateFrame(DWORD style, const RECT& rect, mfc::CWnd* parent);
  int IsFullMode() const { return fullMode_; }
  SIZE GetSavedSize() const { return savedSize_; }
  SIZE GetMinimumSize();
  void RelayoutChildren(bool fromDelayedCall);
  bool IsLayoutDirty() const { return layoutDirty_; }
  void MarkLayoutDirty() { layoutDirty_ = true; }
  bool IsOwnWindow(const MSG* msg);
  void ShowCaptureFrameIfEnabled();
  bool StopIfRecording();
  bool HasPlot() const { return static_cast<bool>(plot_); }
  void GetPlayState(bool& playing, bool& recording, bool& paused);
  bool IsBusy() const { return busy_; }

  CAnimToolBarMain& Toolbar() { return toolbar_; }
  CAnimationSliderFrame& Slider() { return slider_; }
  CAnimationDefinitionFrame* DefinitionFrame() const { return definition_; }
  const boost::shared_ptr<CAnimPlotEventsHandler>& Handler() const { return handler_; }
  const boost::shared_ptr<IAnimationOutputSettings>& Settings() const { return settings_; }
  /// The child id of the last file manager started by 32782 (-1: none).
  int lastSpawn = -1;
  /// Test seam: what the command 32782 hands the file manager; default SpawnFileManager.
  std::function<int(const std::wstring&)> spawner;

  // Commands (public for the hooks and the slider).
  void OnPlay();
  void OnPause();
  void OnStop();
  void OnRecord();
  void OnSaveSettings();
  void OnCaptureRect();
  void OnOpenOutputFolder();
  void OnToggleFullMode();
  void OnApply();
  void OnClose();
  void OnHelp();
  void OnAnimationStopped(bool recordingEnded);
  void OnRecorderStopped();
  /// The capture frame's signals: the user's rectangle and whole-view flag go to the settings.
  void OnCaptureRectChanged(const RECT& rect);
  void OnCaptureFrameFlag(bool flag);
  void OnActivePanelChanged(const CZNQString& name, HWND window);
  void SetRecordingDisplay(bool on);
  void SetBlinkPaused(bool paused);
  void OnBlinkTimer();
  void ShowCaptureFrame(bool active);
  void SyncFromView();
  /// The view settings a recording of pictures changes, saved and put back.
  struct SceneProperties {
    boost::shared_ptr<IZNQViewSettings> view;
    bool saved = false;
    int optionValue = 0, viewValue = 0;
    bool firstFlag = false, secondFlag = false;
    void Save(int value);
    void Restore();
  };
  /// The saved view settings; empty when the post doc has no view settings.
  SceneProperties* Scene() const { return scene_.get(); }
  bool IsBlinking() const { return blink_.pending(); }

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, mfc::AFX_CMDHANDLERINFO* info) override;
  void PostNcDestroy() override;

 private:
  void ApplyLayoutMode();
  void OnUpdatePlay(mfc::CCmdUI* ui);
  void OnUpdatePause(mfc::CCmdUI* ui);
  void OnUpdateStop(mfc::CCmdUI* ui);
  void OnUpdateRecord(mfc::CCmdUI* ui);
  void OnUpdateCaptureRect(mfc::CCmdUI* ui);
  void OnUpdateIdleCommand(mfc::CCmdUI* ui);
  void OnUpdateCloseCommand(mfc::CCmdUI* ui);
  void RedrawToolbar();

  boost::shared_ptr<CAnimPlotEventsHandler> handler_;
  boost::shared_ptr<IZNQCaptureFrame> capture_;
  CDelayedFunctionCall::Owned blink_;
  bool blinking_ = false;
  std::vector<boost::signals2::scoped_connection> connections_;
  boost::shared_ptr<host::IZNQModelViewControlContainerForActiveX> container_;
  boost::shared_ptr<IAnimationOutputSettings> settings_;
  boost::shared_ptr<IZNQAnimationPlot> plot_;
  boost::shared_ptr<IZNQRecorder> recorder_;
  boost::shared_ptr<IZNQPostDoc> doc_;
  CAnimToolBarMain toolbar_;
  CAnimationSliderFrame slider_;
  CAnimationDefinitionFrame* definition_ = nullptr;
  int toolbarHeight_ = 0;
  int fullMode_ = 0;
  SIZE savedSize_{0, 0};
  CAnimationFrameOwner* owner_;
  int autoPlay_ = 0;
  int busy_ = 0;
  bool layoutDirty_ = false;
  boost::shared_ptr<SceneProperties> scene_;
};

/// Runs f with the frame's busy flag set, cleared again afterwards.
class BusyScope {
 public:
  explicit BusyScope(int& flag) : flag_(flag), old_(flag) { flag_ = 1; }
  ~BusyScope() { flag_ = old_; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  int& flag_;
  int old_;
};

}  // namespace motiqa
