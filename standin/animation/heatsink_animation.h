// The product core's animation services as a stand-in: an animation over the heatsink
// example's results (a chip under a finned heatsink on a board, warming over ten seconds), with
// key frames for the root, the components, the results and the result features, playback and
// recording on the process clock, frames drawn offscreen (a temperature field over the model's
// outline) and recordings written as animated GIF, AVI video or pictures.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <QImage>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/core/animation.h"
#include "platform/runtime/main_thread.h"

namespace standin::animation {

class HeatsinkAnimation;

/// A key frame of the stand-in: answers the control-point interface and the kind interface of
/// its kind.
class ControlPoint : public IZNQAnimControlPoint,
                     public IZNQAnimRootControlPoint,
                     public IZNQAnimComponentControlPoint,
                     public IZNQAnimPlotControlPoint,
                     public IZNQAnimResultsControlPoint,
                     public IZNQAnimIsosurfaceControlPoint,
                     public IZNQAnimSectionPlotControlPoint,
                     public IZNQAnimFlowTrajControlPoint,
                     public IZNQTimeScaleHolder,
                     public boost::enable_shared_from_this<ControlPoint> {
 public:
  ControlPoint(HeatsinkAnimation& owner, int id, int kind, int time, std::wstring name);
  long QueryInterface(boost::any& request) override;
  // control point
  boost::shared_ptr<IZNQAnimControlPoint> GetStartPartner() override { return start.lock(); }
  boost::shared_ptr<IZNQAnimControlPoint> GetEndPartner() override { return end.lock(); }
  int GetTime() override { return time; }
  int GetId() override { return id; }
  bool IsActive() override { return active; }
  void SetActive(bool on) override;
  int GetKind() override { return kind; }
  void Remove() override;
  bool IsRemovable() override { return kind != 1; }
  bool IsEditable() override { return editable; }
  // root
  int GetAnimationType() override { return type; }
  void SetAnimationType(int t) override { type = t; }
  // component
  CZNQString GetComponentName() override { return name; }
  bool IsAxisFixed() override { return axisFixed; }
  void GetRotation(bool& on, bool& inv, double& a) override { on = rotOn, inv = rotInverted, a = angle; }
  void SetRotation(bool on, bool inv, double a) override { rotOn = on, rotInverted = inv, angle = a; }
  void GetAxis(int& r, int& a) override { r = reference, a = axis; }
  void SetAxis(int r, int a) override { reference = r, axis = a; }
  int GetAxisGeometry(double origin[3], double direction[3]) override;
  void SetCoordSysName(const CZNQString& n) override { coordSys = n.str(); }
  void GetCoordSysName(CZNQString& n) override { n = CZNQString(coordSys.c_str()); }
  // plot
  CZNQString GetPlotName() override { return name; }
  bool GetTransition() override { return transition; }
  void SetTransition(bool t) override { transition = t; }
  bool IsTransitionLocked() override { return locked; }
  // results
  CZNQString GetResultsFile() override { return file; }
  void SetResultsFile(const CZNQString& f) override { file = f.str(); }
  CZNQString GetDescription() override { return description; }
  bool IsValid() override { return valid; }
  void GetResultsRange(double& f, double& t) override { f = from, t = to; }
  void SetResultsRange(double f, double t) override { from = f, to = t; }
  // isosurface and section
  void SetValueList(const znq_shared_array<double>& v) override { values.assign(v.begin(), v.end()); }
  void GetValueList(znq_shared_array<double>& v) override { v = znq_shared_array<double>(values); }
  void SetFirstValue(double v) override { first = v; }
  void GetFirstValue(double& v) override { v = first; }
  void SetSecondValue(double v) override { second = v; }
  void GetSecondValue(double& v) override { v = second; }
  void GetMode(int& m) override { m = mode; }
  void SetAutoCount(int c) override { autoCount = c; }
  void GetAutoCount(int& c) override { c = autoCount; }
  void SetAutoLow(double v) override { autoLow = v; }
  void GetAutoLow(double& v) override { v = autoLow; }
  void SetAutoHigh(double v) override { autoHigh = v; }
  void GetAutoHigh(double& v) override { v = autoHigh; }
  void GetRange(double& l, double& h, int& q) override { l = low, h = high, q = quantity; }
  void SetSingleValue(double v) override { single = v; }
  void GetSingleValue(double& v) override { v = single; }
  void GetRange(double& l, double& h) override { l = low, h = high; }
  // flow trajectories
  void SetTrajectoryValue(double v) override { trajValue = v; }
  void GetTrajectoryValue(double& v) override { v = trajValue; }
  void SetTrajectoryOption(bool on) override { trajOption = on; }
  void GetTrajectoryOption(bool& on) override { on = trajOption; }

  // time scale (root)
  void SetScaleMode(int m) override { scaleMode = m; }
  void GetScaleMode(int& m) override { m = scaleMode; }
  void SetScaleItemName(const CZNQString& n) override { scaleItem = n.str(); }
  void GetScaleItemName(CZNQString& n) override { n = scaleItem; }
  void SetScaleItemValue(double v) override { scaleItemValue = v; }
  void GetScaleItemValue(double& v) override { v = scaleItemValue; }
  void SetScaleFixedValue(double v) override { scaleFixedValue = v; }
  void GetScaleFixedValue(double& v) override { v = scaleFixedValue; }

  HeatsinkAnimation& owner;
  int id, kind, time;
  int scaleMode = 0;
  std::wstring scaleItem;
  double scaleItemValue = 1, scaleFixedValue = 1;
  std::wstring name;  ///< component or feature name
  int featureType = 0;
  boost::weak_ptr<ControlPoint> start, end;
  bool active = true, editable = true;
  int type = 0;
  bool axisFixed = false, rotOn = true, rotInverted = false;
  double angle = 90;
  int reference = 1, axis = 2;
  std::wstring coordSys;  ///< of reference 3
  bool transition = true, locked = false;
  std::wstring file = L"heatsink.fld", description;
  bool valid = true;
  double from = 0, to = 10;
  std::vector<double> values{40, 60};
  double first = 30, second = 80, single = 50;
  int mode = 0, autoCount = 5;
  double autoLow = 30, autoHigh = 80, low = 20, high = 100;
  int quantity = 42;
  double trajValue = 1;
  bool trajOption = false;
};

/// The stand-in's output settings: a GIF in the system's temporary folder unless told.
class OutputSettings : public IAnimationOutputSettings, public boost::enable_shared_from_this<OutputSettings> {
 public:
  long QueryInterface(boost::any& request) override;
  void SetFormat(int f) override { format = f; }
  int GetFormat() override { return format; }
  bool UsesFilePath() override { return usesFilePath; }
  bool IsAnimationValueUsed() override { return valueUsed; }
  void SetAnimationValue(int v) override { animationValue = v; }
  int GetAnimationValue() override { return animationValue; }
  void SetOutputFilePath(const wchar_t* p) override { filePath = p ? p : L""; }
  CZNQString GetOutputFilePath() override { return usesFilePath ? OutputPath() : filePath; }
  void SetCompression(int c) override { compression = c; }
  int GetCompression() override { return compression; }
  int GetQuality() override { return quality; }
  void SetQuality(int q) override { quality = q; }
  bool GetTransparent() override { return transparent; }
  void SetTransparent(bool on) override { transparent = on; }
  COLORREF GetTransparentColor() override { return transparentColor; }
  void SetTransparentColor(COLORREF c) override { transparentColor = c; }
  void MarkColorChosen(bool c) override { colorChosen = c; }
  void SetImageValue(int v) override { imageValue = v; }
  int GetImageValue() override { return imageValue; }
  void SetOutputFolder(const wchar_t* f) override { folder = f ? f : L""; }
  CZNQString GetOutputFolder() override { return folder; }
  void SetOutputName(const wchar_t* n) override { name = n ? n : L""; }
  CZNQString GetOutputName() override { return name; }
  int GetActiveValue() override { return format == 2 || format == 3 ? animationValue : imageValue; }
  int GetFrameRate() override { return frameRate; }
  void SetCaptureRectFlag(bool on) override { captureRect = on; }
  bool GetCaptureRectFlag() override { return captureRect; }
  void SetWholeViewFlag(bool on) override { wholeView = on; }
  void SetCaptureRect(const RECT& r) override { rect = r; }
  bool GetWholeViewFlag() override { return wholeView; }
  RECT GetCaptureRect() override { return rect; }
  void SetFullMode(bool f) override { fullMode = f; }
  bool GetPrepareView() override { return prepareView; }
  int GetOptionValue() override { return optionValue; }
  bool KeepsOwnViewValue() override { return keepsOwn; }
  void SetViewValue(int v) override { viewValue = v; }
  bool prepareView = true, keepsOwn = false;
  int optionValue = 2, viewValue = 0;
  /// The file a recording goes to.
  std::wstring OutputPath();

  int format = 3;
  bool usesFilePath = true, valueUsed = true;
  int animationValue = 75, imageValue = 90, compression = 0, quality = 80;
  bool transparent = false, colorChosen = false;
  COLORREF transparentColor = 0xFFFFFF;
  std::wstring filePath, folder, name = L"heatsink";
  int frameRate = 24;
  bool captureRect = false, fullMode = false, wholeView = false;
  RECT rect{0, 0, 320, 240};
};

/// The stand-in's results document: features, particle study, time information, the view's
/// capture frame and the recorder of the record-only set-up.
class HeatsinkDocument;

/// Makes the animation over the heatsink results with its document. `particleStudy` adds the
/// particle-study group.
boost::shared_ptr<HeatsinkAnimation> MakeHeatsinkAnimation(bool particleStudy = true);
/// Makes a results document alone (the record-only set-up), with its recorder.
boost::shared_ptr<IZNQPostDoc> MakeHeatsinkDocument();
/// The features whose editors the stand-in document was asked to open, in order, and how many
/// edit preparations it took (for tests of the feature tree's edit command).
/// What the stand-in's 3D scene shows while a cut plot's key frame is edited.
struct PreviewState {
  COLORREF colour = 0;
  double position = 0, size = 0;
  bool shown = false;
};
struct CutPlotState {
  int opened = 0, closed = 0;
  double plane = 0;
};
/// A named object of the stand-in's scene (the rotation axis's arrow): what it was given.
struct SceneObjectState {
  std::wstring name;
  int shape = 0, detail = 0;
  bool pickable = true;
  std::vector<std::string> calls;  ///< "shape", "detail", "pickable", "clear", "set", "show", "hide", "remove"
  double origin[3] = {0, 0, 0}, direction[3] = {0, 0, 0};
  COLORREF colour = 0;
  float size = 0;
  bool shown = false, removed = false;
};
struct SceneState {
  std::vector<PreviewState> previews;  ///< the live previews in the order they were made
  int updates = 0;                     ///< view updates so far
  CutPlotState cut;                    ///< of the cut plot asked about
  std::vector<SceneObjectState> objects;  ///< the named objects in the order they were made
};
/// The stand-in's model has the coordinate systems "Coordinate System1" and "Fan axis";
/// `withScene` false gives a document without a 3D scene (and so without an arrow).
void SetSceneAvailable(const boost::shared_ptr<IZNQPostDoc>& doc, bool withScene);
/// The stand-in view's extent: what a capture frame that takes the whole view covers.
inline constexpr RECT kWholeView{0, 0, 1024, 768};
/// What the user does to the capture frame on the view: drags it to a rectangle, or switches
/// it to the whole view; the frame reports each through its signals.
void DragCaptureFrame(const boost::shared_ptr<IZNQPostDoc>& doc, const RECT& rect);
void SwitchCaptureFrameWholeView(const boost::shared_ptr<IZNQPostDoc>& doc, bool wholeView);
/// What the stand-in's capture frame was told, in order ("view", "opacity 255", "state 1",
/// "rect L T R B", "whole 1 0", "rect signal", "flag signal", "show 0", "movable 0",
/// "sizable 0", "recording 1", "highlight 1", "repaint", "refresh", "detach"), and the view it
/// was handed.
struct CaptureFrameState {
  std::vector<std::string> calls;
  boost::shared_ptr<IZNQUnknown> view;
};
CaptureFrameState CaptureFrameOf(const boost::shared_ptr<IZNQPostDoc>& doc);
void ClearCaptureFrameCalls(const boost::shared_ptr<IZNQPostDoc>& doc);
/// The state value the stand-in's recorder reports; without one it leaves the value it is given.
void SetRecorderStateValue(const boost::shared_ptr<IZNQPostDoc>& doc, int value);
SceneState SceneOf(const boost::shared_ptr<IZNQPostDoc>& doc, const std::wstring& cutPlot);
/// Sets the display kind the stand-in's flow-trajectories plot or injection of that name reports.
void SetFeatureDisplayKind(const boost::shared_ptr<IZNQPostDoc>& doc, const std::wstring& name, int kind);
/// Sets the saved results items (time, number) the stand-in document reports and whether its
/// results depend on time (a time-dependent document has a time range of 0 to 10 s).
void SetSavedResults(const boost::shared_ptr<IZNQPostDoc>& doc, std::vector<std::pair<double, int>> items,
                     bool timeDependent);
std::vector<std::wstring> OpenedFeatureEditors(const boost::shared_ptr<IZNQPostDoc>& doc, int* preparations = nullptr);

class HeatsinkAnimation : public IZNQAnimationPlot, public boost::enable_shared_from_this<HeatsinkAnimation> {
 public:
  HeatsinkAnimation();
  ~HeatsinkAnimation() override;
  long QueryInterface(boost::any& request) override;
  void SetHandler(const boost::shared_ptr<IZNQAnimationPlotHandler>& h) override { handler_ = h; }
  int GetDuration() override { return duration_; }
  void SetCurrentTime(int ms) override;
  int GetCurrentTime() override { return time_; }
  void SetModelLocked(bool locked) override;
  bool IsModelLocked() override { return locked_; }
  PointList GetRootPoints() override { return PointsOf(1, L""); }
  PointList GetModelPoints() override { return PointsOf(2, L""); }
  PointList GetComponentPoints(const CZNQString& n) override { return PointsOf(3, n.str()); }
  PointList GetResultsPoints() override { return PointsOf(4, L""); }
  PointList GetFeaturePoints(const CZNQString& n) override { return PointsOf(5, n.str()); }
  void AddRootPoint(int ms, bool& added) override { added = AddPoint(1, ms, L"", added) != nullptr; }
  void AddModelPoint(int ms, bool& added) override { added = AddPoint(2, ms, L"", added) != nullptr; }
  void AddComponentPoint(int ms, const CZNQString& n, bool& added) override {
    added = AddPoint(3, ms, n.str(), added) != nullptr;
  }
  void AddResultsPoint(int ms, bool& added) override { added = AddPoint(4, ms, L"", added) != nullptr; }
  void AddFeaturePoint(int ms, const CZNQString& n, bool& added) override;
  void Copy(const znq_shared_array<boost::shared_ptr<IZNQAnimControlPoint>>& sel) override;
  void Cut(const znq_shared_array<boost::shared_ptr<IZNQAnimControlPoint>>& sel) override;
  void Paste(int ms) override;
  void RemovePoints(const znq_shared_array<boost::shared_ptr<IZNQAnimControlPoint>>& sel) override;
  void MovePoints(const znq_shared_array<boost::shared_ptr<IZNQAnimControlPoint>>& sel, int deltaMs,
                  int snapMs) override;
  long Start(bool record) override;
  void Stop() override;
  void TogglePause() override;
  bool IsPlaying() override { return playing_; }
  bool IsPaused() override { return paused_; }
  bool IsRecording() override { return recording_; }
  bool IsBusy() override { return false; }
  void SetRepeat(bool on) override { repeat_ = on; }
  bool GetRepeat() override { return repeat_; }
  void SetShowAll(bool on) override { showAll_ = on; }
  bool GetShowAll() override { return showAll_; }
  boost::shared_ptr<IAnimationSetupData> GetSetupData() override;
  int GetComponentState(const CZNQString& n) override;
  CZNQString GetShownThrough(const CZNQString& n) override;
  void GetResultsMode(int time, int& mode) override { mode = time < duration_ / 2 ? 1 : 2; }
  boost::shared_ptr<IZNQAnimComponent> GetTopComponent() override { return top_; }
  boost::shared_ptr<IZNQPostDoc> GetDocument() override { return document_; }
  CZNQString GetName() override { return L"Heat-up"; }
  boost::shared_ptr<IAnimationOutputSettings> GetSettings() override { return settings_; }

  /// The frame at a time: the temperature field over the model's outline.
  QImage RenderFrame(int ms) const;
  /// The stand-in's own settings, to set the output file and frame rate.
  OutputSettings& Settings() { return *settings_; }
  void SetDuration(int ms);
  /// Result of the last finished recording: the file written, or the reason it failed.
  bool lastRecordingOk = false;
  std::wstring lastRecordingPath;
  std::string lastRecordingError;
  int lastRecordingFrames = 0;
  /// Every key frame, by id.
  std::map<int, boost::shared_ptr<ControlPoint>> points;
  boost::shared_ptr<ControlPoint> AddPoint(int kind, int ms, const std::wstring& name, bool notify = true);
  void Link(const boost::shared_ptr<ControlPoint>& a, const boost::shared_ptr<ControlPoint>& b);
  void Erase(int id);
  void NotifyChanged(const boost::shared_ptr<ControlPoint>& cp);
  void SetComponentState(const std::wstring& n, int state) { states_[n] = state; }

 private:
  friend boost::shared_ptr<HeatsinkAnimation> MakeHeatsinkAnimation(bool);
  PointList PointsOf(int kind, const std::wstring& name);
  void ScheduleTick();
  void Tick();
  void FinishRecording();
  boost::shared_ptr<IZNQAnimationPlotHandler> handler_;
  boost::shared_ptr<IZNQPostDoc> document_;
  boost::shared_ptr<OutputSettings> settings_;
  boost::shared_ptr<IZNQAnimComponent> top_;
  boost::shared_ptr<IAnimationSetupData> setup_;
  std::map<std::wstring, int> states_;
  std::vector<int> clipboard_;
  int nextId_ = 1;
  int duration_ = 10000, time_ = 0;
  bool locked_ = false, playing_ = false, paused_ = false, recording_ = false, repeat_ = false, showAll_ = false;
  long frameIndex_ = 0;
  std::vector<QImage> frames_;
  CDelayedFunctionCall::Owned tick_;
};

}  // namespace standin::animation
