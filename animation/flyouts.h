// The key-frame flyouts: the small modeless dialogs that edit one key frame beside its diamond.
// The base places the flyout on the screen 10 ms after it is asked for, disables the editor's
// outer frame while it is open, and applies or cancels; the plot base adds the choice between
// a transition and a constant setting. The concrete flyouts edit a component's rotation, a flow
// trajectory's option, isosurface values (automatic or by markers of a multi-thumb slider),
// the results shown, the animation type and a cut plot's position.
#pragma once

#include <map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "animation/multi_slider.h"
#include "animation/time_frames.h"
#include "platform/core/animation.h"
#include "platform/kits/bitmap_button.h"
#include "platform/mfc/afx.h"

namespace znq_controls {
class IZNQCoordSysSelectionCtrl;
}

namespace motiqa {

class CAnimationCP;
class CAnimationCPView;

/// Where a flyout of size (w, h) anchored at (x, y) goes on a usable screen of (W, H): never left
/// of 0, 5 pixels inside the right edge, 25 pixels above the bottom.
POINT PlaceFlyout(POINT anchor, SIZE flyout, SIZE screen);

class CRoundRectDlg : public mfc::CDialog {
 public:
  CRoundRectDlg(POINT anchor, UINT templateId, CAnimationCP* cp, mfc::CWnd* parent);
  ~CRoundRectDlg() override;
  virtual void ShowHelp() {}
  virtual void CloseFlyout() { DestroyWindow(); }
  /// The flyout waiting for its window (at most one); null when none.
  static CRoundRectDlg* Pending();
  /// Makes the pending flyout's window now (what the 10 ms timer does).
  static void CreatePending();
  /// Live flyout objects (made and not yet deleted), for tests.
  static int LiveCount();
  CAnimationCP* ControlPoint() const { return cp_; }
  POINT Anchor() const { return anchor_; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  POINT anchor_;
  CAnimationCP* cp_;
  mfc::CWnd* parent_;
  UINT_PTR timer_ = 0;
  bool disabledOwner_ = false;
};

class CPlotCPDlg : public CRoundRectDlg {
 public:
  CPlotCPDlg(const boost::shared_ptr<IZNQAnimPlotControlPoint>& plot, POINT anchor, UINT templateId, CAnimationCP* cp,
             mfc::CWnd* parent);
  virtual void OnTransitionChanged() {}
  bool TransitionChecked() const;

 protected:
  /// Binds 274 to the transition radio and 275 to the constant one; derived flyouts call it first.
  void DoDataExchange(mfc::CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  boost::shared_ptr<IZNQAnimPlotControlPoint> plot_;
  mfc::CButton transition_;
  mfc::CButton constant_;
};

/// A component key frame's rotation: on or off (only for a fixed axis), angle, sense, and the
/// axis of a coordinate system (the global one, the component's, or one picked from the model).
/// While it is open an arrow in the 3D view shows the axis, and the axis, the sense and the
/// picked system are written into the key frame at once; Cancel puts rotation and axis back.
class CComponentCPDlg : public CRoundRectDlg {
 public:
  CComponentCPDlg(const boost::shared_ptr<IZNQAnimComponentControlPoint>& key,
                  const boost::shared_ptr<IZNQPostDoc>& doc, POINT anchor, CAnimationCP* cp, mfc::CWnd* parent);
  ~CComponentCPDlg() override;
  /// The coordinate-system picker (only when the axis is not fixed), for tests.
  znq_controls::IZNQCoordSysSelectionCtrl* Picker() const { return picker_.get(); }

 protected:
  void ShowHelp() override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;

 private:
  bool RotationActive() const;
  void UpdateArrow();
  int SelectedReference() const;
  int SelectedAxis() const;
  void OnReferenceChanged();
  void LayoutRadioRow();
  void LookUpCoordSys();
  void OnPickerSelection();
  boost::shared_ptr<IZNQAnimComponentControlPoint> key_;
  boost::shared_ptr<IZNQPostDoc> doc_;
  boost::shared_ptr<IZNQSceneObject> arrow_;
  boost::shared_ptr<znq_controls::IZNQCoordSysSelectionCtrl> picker_;
  std::vector<boost::shared_ptr<void>> pickerConnections_;
  CSISpinEdit angle_;
  ui::BitmapButton invert_;
  HBITMAP invertBitmap_ = nullptr;
  bool savedOn_ = false, savedInverted_ = false;
  double savedAngle_ = 0;
  int savedReference_ = 1, savedAxis_ = 0;
  int rowTop_ = 0, rowShift_ = 0;
};

class CFlowCPDlg : public CPlotCPDlg {
 public:
  CFlowCPDlg(const boost::shared_ptr<IZNQAnimFlowTrajControlPoint>& key, const boost::shared_ptr<IZNQPostDoc>& doc,
             POINT anchor, CAnimationCP* cp, mfc::CWnd* parent);
  void OnTransitionChanged() override;

 protected:
  void ShowHelp() override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;

 private:
  boost::shared_ptr<IZNQAnimFlowTrajControlPoint> key_;
  boost::shared_ptr<IZNQPostDoc> doc_;
  CSISpinEdit value_;
  bool available_ = true;

 public:
  bool OptionsAvailable() const { return available_; }
};

class CIsosurfaceAutoCPDlg : public CPlotCPDlg {
 public:
  CIsosurfaceAutoCPDlg(const boost::shared_ptr<IZNQAnimIsosurfaceControlPoint>& key,
                       const boost::shared_ptr<IZNQPostDoc>& doc, POINT anchor, CAnimationCP* cp, mfc::CWnd* parent);
  /// The slider position of a value on [low, high]; 0 when the range is empty.
  static int SliderOfValue(double value, double low, double high);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void OnSlider(bool lowerMoved);
  void OnValueChanged(bool lower);
  boost::shared_ptr<IZNQAnimIsosurfaceControlPoint> key_;
  double low_ = 0, high_ = 0;
  int unit_ = 42;
  CSISpinEdit lower_, upper_, count_;
};

class CIsosurfaceCPDlg : public CPlotCPDlg, public CMultiSliderOwner {
 public:
  CIsosurfaceCPDlg(const boost::shared_ptr<IZNQAnimIsosurfaceControlPoint>& key,
                   const boost::shared_ptr<IZNQPostDoc>& doc, POINT anchor, CAnimationCP* cp, mfc::CWnd* parent);
  void OnTransitionChanged() override;
  // CMultiSliderOwner
  bool ParseValue(CMultiSlider*, const mfc::CString& text, double& value) override;
  int FormatValue(CMultiSlider*, double value, mfc::CString& out) override;
  void FormatPosition(mfc::CString& out, CMultiSlider*, double position, bool withUnit, bool, int) override;
  double GetMaxValue(CMultiSlider*) override { return high_; }
  double GetMinValue(CMultiSlider*) override { return low_; }
  double PositionToValue(CMultiSlider*, double p) override;
  double ValueToPosition(CMultiSlider*, double v) override;
  CMultiSlider& Slider() { return slider_; }

 protected:
  void ShowHelp() override;
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  boost::shared_ptr<IZNQAnimIsosurfaceControlPoint> key_;
  CSlideSpinFrame first_, second_;
  CMultiSlider slider_;
  double low_ = 0, high_ = 0;
  int unit_ = -1;
};

class CResultsCPDlg : public CRoundRectDlg {
 public:
  CResultsCPDlg(const boost::shared_ptr<IZNQAnimResultsControlPoint>& key, const boost::shared_ptr<IZNQAnimationPlot>& plot,
                const boost::shared_ptr<IZNQPostDoc>& doc, POINT anchor, CAnimationCP* cp, mfc::CWnd* parent);

 protected:
  void ShowHelp() override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;

 private:
  boost::shared_ptr<IZNQAnimResultsControlPoint> key_;
  boost::shared_ptr<IZNQAnimationPlot> plot_;
  boost::shared_ptr<IZNQPostDoc> doc_;
  int mode_ = 1;
  double low_ = 0, high_ = 0;
  CSISpinEdit start_, end_;
};

class CRootCPDlg : public CRoundRectDlg {
 public:
  CRootCPDlg(const boost::shared_ptr<IZNQAnimRootControlPoint>& key, const boost::shared_ptr<IZNQPostDoc>& doc,
             POINT anchor, CAnimationCP* cp, mfc::CWnd* parent);

 protected:
  void ShowHelp() override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;

 private:
  void Select(bool timeScale);
  boost::shared_ptr<IZNQAnimRootControlPoint> key_;
  boost::shared_ptr<IZNQPostDoc> doc_;
  CTimeScaleFrame scale_;
  bool several_ = false, timeDependent_ = false;

 public:
  CTimeScaleFrame& TimeScale() { return scale_; }
};

class CSectionCPDlg : public CPlotCPDlg {
 public:
  CSectionCPDlg(const boost::shared_ptr<IZNQAnimSectionPlotControlPoint>& key, const boost::shared_ptr<IZNQPostDoc>& doc,
                POINT anchor, CAnimationCP* cp, mfc::CWnd* parent);
  void OnTransitionChanged() override;

 protected:
  void ShowHelp() override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 public:
  ~CSectionCPDlg() override;

 private:
  /// Moves the previews and the cut plot's plane to the frames' values.
  void FollowValues();
  boost::shared_ptr<IZNQAnimSectionPlotControlPoint> key_;
  boost::shared_ptr<IZNQPostDoc> doc_;
  boost::shared_ptr<IZNQCutPlot> cut_;
  boost::shared_ptr<IZNQScene> scene_;
  std::map<int, boost::shared_ptr<IZNQPlanePreview>> previews_;
  CSlideSpinFrame single_, first_, second_;
  bool initialised_ = false;
};

/// Builds the flyout that fits the kind of the interval's first point f (made with new; it
/// deletes itself when its window goes).
void OpenKeyFrameFlyout(CAnimationCP* f, const boost::shared_ptr<IZNQPostDoc>& doc, POINT anchor,
                        CAnimationCPView* timeline);

}  // namespace motiqa
