// The product core's animation services as the animation view calls them: the animation plot
// with its key frames, playback and recording, the results document that owns it, its recorder,
// capture frame and output settings. The core is outside the system; these declarations name
// only the operations the view uses (the core's operation numbers in the comments). Every call
// and every handler notification comes on the user-interface thread, and no notification comes
// after the handler is detached.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "platform/base/wintypes.h"
#include "platform/core/coord_sys.h"
#include "platform/winapi/types.h"
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "platform/znq/znq_unknown.h"

class IZNQAnimationPlot;
class IZNQAnimProject;
class IZNQPostDoc;
class IZNQScene;

/// One key frame of one animated object.
class IZNQAnimControlPoint : public virtual IZNQUnknown {
 public:
  /// Ops 3, 4: the interval partners; empty when none.
  virtual boost::shared_ptr<IZNQAnimControlPoint> GetStartPartner() = 0;
  virtual boost::shared_ptr<IZNQAnimControlPoint> GetEndPartner() = 0;
  /// Op 7: the time in milliseconds.
  virtual int GetTime() = 0;
  /// Op 8: the id, unique in the animation.
  virtual int GetId() = 0;
  /// Ops 9, 10: active (false: suppressed).
  virtual bool IsActive() = 0;
  virtual void SetActive(bool active) = 0;
  /// Op 11: the kind, 1 root, 2 model, 3 component, 4 results, 5 to 10 a results feature.
  virtual int GetKind() = 0;
  /// Op 13: removes the point from the animation.
  virtual void Remove() = 0;
  /// Ops 14, 15: removable, editable.
  virtual bool IsRemovable() = 0;
  virtual bool IsEditable() = 0;
};

/// The root key frame: the animation type.
class IZNQAnimRootControlPoint : public virtual IZNQUnknown {
 public:
  /// Op 1 of the root point: the mode (0 time scale, 1 by saved items, 2 by values).
  virtual int GetAnimationType() = 0;
  virtual void SetAnimationType(int type) = 0;
};

/// A component key frame: the rotation of the component.
class IZNQAnimComponentControlPoint : public virtual IZNQUnknown {
 public:
  virtual CZNQString GetComponentName() = 0;
  virtual bool IsAxisFixed() = 0;
  virtual void GetRotation(bool& on, bool& inverted, double& angle) = 0;
  virtual void SetRotation(bool on, bool inverted, double angle) = 0;
  /// The axis: reference 1 global, 2 the component's, 3 a named coordinate system; axis 0..2.
  virtual void GetAxis(int& reference, int& axis) = 0;
  virtual void SetAxis(int reference, int axis) = 0;
  /// The axis in the model: a point on it and its direction; 0 when there is an axis.
  virtual int GetAxisGeometry(double origin[3], double direction[3]) = 0;
  /// The coordinate system of reference 3.
  virtual void SetCoordSysName(const CZNQString& name) = 0;
  virtual void GetCoordSysName(CZNQString& name) = 0;
};

/// The plot part of a results-feature key frame.
class IZNQAnimPlotControlPoint : public virtual IZNQUnknown {
 public:
  virtual CZNQString GetPlotName() = 0;
  /// Slot 3: the state (transition) flag; slot 4: the fixed (locked) flag.
  virtual bool GetTransition() = 0;
  virtual void SetTransition(bool transition) = 0;
  virtual bool IsTransitionLocked() = 0;
};

/// A results key frame.
class IZNQAnimResultsControlPoint : public virtual IZNQUnknown {
 public:
  /// Slot 1: the results file's name; slot 5: its description; slot 4: the results are there.
  virtual CZNQString GetResultsFile() = 0;
  virtual void SetResultsFile(const CZNQString& file) = 0;
  virtual CZNQString GetDescription() = 0;
  virtual bool IsValid() = 0;
  /// Slot 2: the time range of the results shown, from and to.
  virtual void GetResultsRange(double& from, double& to) = 0;
  virtual void SetResultsRange(double from, double to) = 0;
};

/// An isosurface key frame.
class IZNQAnimIsosurfaceControlPoint : public virtual IZNQUnknown {
 public:
  virtual void SetValueList(const znq_shared_array<double>& values) = 0;
  virtual void GetValueList(znq_shared_array<double>& values) = 0;
  virtual void SetFirstValue(double v) = 0;
  virtual void GetFirstValue(double& v) = 0;
  virtual void SetSecondValue(double v) = 0;
  virtual void GetSecondValue(double& v) = 0;
  /// Slot 6: 1 = automatic.
  virtual void GetMode(int& mode) = 0;
  virtual void SetAutoCount(int count) = 0;
  virtual void GetAutoCount(int& count) = 0;
  virtual void SetAutoLow(double v) = 0;
  virtual void GetAutoLow(double& v) = 0;
  virtual void SetAutoHigh(double v) = 0;
  virtual void GetAutoHigh(double& v) = 0;
  virtual void GetRange(double& low, double& high, int& quantity) = 0;
};

/// A cut-plot key frame.
class IZNQAnimSectionPlotControlPoint : public virtual IZNQUnknown {
 public:
  virtual void SetSingleValue(double v) = 0;
  virtual void GetSingleValue(double& v) = 0;
  virtual void SetFirstValue(double v) = 0;
  virtual void GetFirstValue(double& v) = 0;
  virtual void SetSecondValue(double v) = 0;
  virtual void GetSecondValue(double& v) = 0;
  virtual void GetRange(double& low, double& high) = 0;
};

/// A flow-trajectory key frame.
class IZNQAnimFlowTrajControlPoint : public virtual IZNQUnknown {
 public:
  virtual void SetTrajectoryValue(double v) = 0;
  virtual void GetTrajectoryValue(double& v) = 0;
  virtual void SetTrajectoryOption(bool on) = 0;
  virtual void GetTrajectoryOption(bool& on) = 0;
};

/// What the plot reports back to the view (handler slots 0 to 9).
class IZNQAnimationPlotHandler : public virtual IZNQUnknown {
 public:
  virtual long OnDuration(int ms) = 0;                                                  // 0
  virtual long OnTime(int ms) = 0;                                                      // 1
  virtual long OnFrameRate(int fps) = 0;                                                // 2
  virtual long OnPointAdded(const boost::shared_ptr<IZNQAnimControlPoint>& cp) = 0;     // 3
  virtual long OnPointRemoved(const boost::shared_ptr<IZNQAnimControlPoint>& cp) = 0;   // 4
  virtual long OnPointChanged(const boost::shared_ptr<IZNQAnimControlPoint>& cp) = 0;   // 5
  virtual long OnPointsLinked(const boost::shared_ptr<IZNQAnimControlPoint>& first,
                              const boost::shared_ptr<IZNQAnimControlPoint>& second) = 0;  // 6
  virtual long OnPointsUnlinked(const boost::shared_ptr<IZNQAnimControlPoint>& first,
                                const boost::shared_ptr<IZNQAnimControlPoint>& second) = 0;  // 7
  virtual long OnLockChanged(bool locked) = 0;                                          // 8
  virtual long OnEnded(bool recordingEnded) = 0;                                        // 9
};

/// The output settings of a recording: format, file, frame rate, capture rectangle.
class IAnimationOutputSettings : public virtual IZNQUnknown {
 public:
  /// Format codes: 0 BMP, 1 JPG, 2 AVI, 3 GIF, 4 PNG.
  virtual void SetFormat(int format) = 0;
  virtual int GetFormat() = 0;
  virtual bool UsesFilePath() = 0;
  virtual bool IsAnimationValueUsed() = 0;
  virtual void SetAnimationValue(int v) = 0;
  virtual int GetAnimationValue() = 0;
  virtual void SetOutputFilePath(const wchar_t* path) = 0;
  virtual CZNQString GetOutputFilePath() = 0;
  virtual void SetCompression(int c) = 0;
  virtual int GetCompression() = 0;
  virtual int GetQuality() = 0;
  virtual void SetQuality(int q) = 0;
  virtual bool GetTransparent() = 0;
  virtual void SetTransparent(bool on) = 0;
  virtual COLORREF GetTransparentColor() = 0;
  virtual void SetTransparentColor(COLORREF c) = 0;
  virtual void MarkColorChosen(bool chosen) = 0;
  virtual void SetImageValue(int v) = 0;
  virtual int GetImageValue() = 0;
  virtual void SetOutputFolder(const wchar_t* folder) = 0;
  virtual CZNQString GetOutputFolder() = 0;
  virtual void SetOutputName(const wchar_t* name) = 0;
  virtual CZNQString GetOutputName() = 0;
  virtual int GetActiveValue() = 0;
  /// Frame-side operations: op 25 frames per second, ops 26/27 the capture-rectangle flag,
  /// ops 28/29 the whole-view flag, ops 30/31 the capture rectangle, op 33 the full-mode flag.
  virtual int GetFrameRate() = 0;
  virtual void SetCaptureRectFlag(bool on) = 0;
  virtual bool GetCaptureRectFlag() = 0;
  virtual void SetWholeViewFlag(bool on) = 0;
  virtual void SetCaptureRect(const RECT& r) = 0;
  virtual bool GetWholeViewFlag() = 0;
  virtual RECT GetCaptureRect() = 0;
  virtual void SetFullMode(bool full) = 0;
  /// Op 13: the view is prepared for a recording of pictures; op 15 the option value it takes;
  /// op 17: the settings keep their own view value, else op 16 takes the view's.
  virtual bool GetPrepareView() = 0;
  virtual int GetOptionValue() = 0;
  virtual bool KeepsOwnViewValue() = 0;
  virtual void SetViewValue(int value) = 0;
};

/// The view settings a recording of pictures changes and puts back: view option 99 of the
/// option store and the view object's operations 76 to 81 and 26 (apply).
class IZNQViewSettings : public virtual IZNQUnknown {
 public:
  virtual int GetOption(int id) = 0;                // store 13
  virtual void SetOption(int id, int value) = 0;    // store 14
  virtual int GetViewValue() = 0;                   // 80
  virtual void SetViewValue(int value) = 0;         // 81
  virtual bool GetFlag(int op) = 0;                 // 78, 76
  virtual void SetFlag(int op, bool value) = 0;     // 79, 77
  virtual void Apply() = 0;                         // 26
  /// Op 74: the value the recording settings take over (first output).
  virtual int GetRecordingValue() = 0;
};

/// The set-up data the wizard edits.
class IAnimationSetupData : public virtual IZNQUnknown {
 public:
  virtual void ApplyTo(const boost::shared_ptr<IZNQAnimationPlot>& plot) = 0;
  virtual void SetFirstFlag(bool v) = 0;
  virtual void GetFirstFlag(bool& v) = 0;
  virtual void SetDurationMs(int v) = 0;
  virtual void GetDurationMs(int& v) = 0;
  virtual void SetSecondFlag(bool v) = 0;
  virtual void SetThreeWayChoice(int v) = 0;
  virtual void GetThreeWayChoice(int& v) = 0;
  virtual void SetCountValue(double v) = 0;
  virtual void GetCountValue(double& v) = 0;
  virtual void SetTwoWayChoice(bool v) = 0;
  virtual void GetTwoWayChoice(bool& v) = 0;
  virtual void SetStartMs(int v) = 0;
  virtual void GetStartMs(int& v) = 0;
  virtual void SetRangeMode(int v) = 0;
  virtual void GetRangeMode(int& v) = 0;
  virtual void SetRangeOption(bool v) = 0;
  virtual void GetRangeOption(bool& v) = 0;
  virtual void SetRangeByNumbers(bool v) = 0;
  virtual void SetFirstIndex(int v) = 0;
  virtual void SetLastIndex(int v) = 0;
  virtual void SetValueRange(double from, double to) = 0;
};

/// A component of the model as the animation names it.
class IZNQAnimComponent : public virtual IZNQUnknown {
 public:
  virtual CZNQString GetName() = 0;
  virtual CZNQString GetDisplayName() = 0;
  virtual std::vector<boost::shared_ptr<IZNQAnimComponent>> GetChildren() = 0;
  /// Op 0: whether it is an assembly.
  virtual bool IsAssembly() = 0;
};

/// A results feature of the document.
struct ZNQFeatureInfo {
  int type = 0;
  CZNQString name;
  CZNQString displayName;
};

/// The recorder of the results view (the record-only set-up) and its capture frame.
class IZNQRecorder : public virtual IZNQUnknown {
 public:
  virtual bool IsRecording() = 0;                                     // 1
  virtual long Start() = 0;                                           // 2: 0 = started
  virtual void Stop() = 0;                                            // 3
  virtual boost::shared_ptr<IAnimationOutputSettings> GetSettings() = 0;
  /// Op 4: the view the recorder records, as the capture frame is handed it.
  virtual boost::shared_ptr<IZNQUnknown> GetViewReference() = 0;
  /// Op 5: the recorder's state value; a recorder without one leaves `value` as it was given.
  virtual void GetStateValue(int& value) = 0;
  /// Op 6: callback runs when a recording ends.
  virtual boost::signals2::connection SubscribeEnded(std::function<void()> callback) = 0;
};

/// The capture rectangle on the results view.
class IZNQCaptureFrame : public virtual IZNQUnknown {
 public:
  virtual RECT GetRect() = 0;                 // 1
  virtual void SetRect(const RECT& r) = 0;    // 0
  /// Base op 9: the view the frame stands on (the recorder's view reference).
  virtual void SetViewReference(const boost::shared_ptr<IZNQUnknown>& view) = 0;
  /// Op 6: the frame's opacity, 0 to 255.
  virtual void SetOpacity(int alpha) = 0;
  /// Op 4: the recorder's state value, passed on.
  virtual void SetRecorderState(int value) = 0;
  /// Ops 8 and 9: whether the user may move and size the frame on the view.
  virtual void SetMovable(bool on) = 0;
  virtual void SetSizable(bool on) = 0;
  /// Op 14: whether a recording runs through the frame.
  virtual void SetRecording(bool on) = 0;
  /// Op 7: the frame covers the whole view (true) or its own rectangle again; `flags` is 0.
  virtual void SetWholeView(bool whole, int flags) = 0;
  virtual void Show(bool shown) = 0;          // base 5
  virtual bool IsShown() = 0;
  virtual void SetHighlight(bool on) = 0;     // 10
  virtual bool GetHighlight() = 0;            // 11
  virtual void Repaint() = 0;                 // base 8
  /// Base op 6: the frame draws itself again as it stands.
  virtual void Refresh() = 0;
  /// Base op 7: the frame's owner is gone; the frame leaves the view.
  virtual void Detach() = 0;
  /// Op 17: callback runs with the rectangle when the user moves or sizes it on the view.
  virtual boost::signals2::connection SubscribeRectChanged(std::function<void(const RECT&)> callback) = 0;
  /// Op 18: callback runs with the whole-view flag when the user switches it.
  virtual boost::signals2::connection SubscribeFlagChanged(std::function<void(bool)> callback) = 0;
};

/// The results document.
class IZNQPostDoc : public virtual IZNQUnknown {
 public:
  virtual boost::shared_ptr<IZNQRecorder> GetRecorder() = 0;                   // 57
  virtual boost::shared_ptr<IZNQCaptureFrame> GetCaptureFrame() = 0;          // 19 then 29
  /// Features of a type, in the document's order (feature container op 2).
  virtual std::vector<ZNQFeatureInfo> GetFeatures(int type) = 0;
  /// Op 92 then 22: the particle study's name; empty when there is none.
  virtual CZNQString GetParticleStudyName() = 0;
  virtual void Redraw() = 0;                                                    // 102
  /// The current time the view shows (what the recorder records).
  virtual void SetViewTime(int ms) = 0;
  /// Whether the results are time dependent, and their time range.
  virtual bool IsTimeDependent() = 0;
  virtual bool GetTimeRange(double& low, double& high) = 0;
  /// The saved results items of kind 1: their count, and each one's time and number.
  virtual int GetSavedItemCount() = 0;
  virtual std::vector<std::pair<double, int>> GetSavedItems() = 0;
  /// Ops 93, 3, 17: the view's settings; empty without a view.
  virtual boost::shared_ptr<IZNQViewSettings> GetViewSettings() = 0;
  /// Ops 243, 58, 59, 80 and 81: the animation session of the view and its limits.
  virtual void BeginAnimationSession() = 0;
  virtual void SetAnimationMode(bool on) = 0;
  virtual void EndAnimationMode() = 0;
  virtual void PushViewLimits(int a, int b) = 0;
  virtual void PopViewLimits(int a, int b) = 0;
  /// Op 54: the animation is finished and handed back.
  virtual void TakeAnimation(const boost::shared_ptr<IZNQAnimationPlot>& plot) = 0;
  /// Ops 93, 9 then container op 0: the feature of that name, of any type; false when none.
  virtual bool FindFeature(const CZNQString& name, ZNQFeatureInfo& found) = 0;
  /// Op 48 then that object's op 3: the count of the document's object of that number; -1 when
  /// the document has no such object.
  virtual int GetObjectCount(int number) = 0;
  /// Op 183: whether the feature of that type code and name may be edited now.
  virtual bool CanEditFeature(int type, const CZNQString& name) = 0;
  /// Op 180: prepares the editing of the feature (the returned object is dropped at once).
  virtual void PrepareFeatureEdit(int type, const CZNQString& name, int flag) = 0;
  /// Op 62: opens the editor of the results feature.
  virtual void OpenFeatureEditor(const CZNQString& name, bool first, bool second) = 0;
  /// Op 97 with the flag 1: the internal names of the items of a kind.
  virtual std::vector<CZNQString> GetItemNames(int kind) = 0;
  /// The document's item of a kind (4 features, 13 particle injections) by name; empty when none.
  virtual boost::shared_ptr<IZNQUnknown> FindItem(int kind, const CZNQString& name) = 0;
  /// The 3D scene (empty without a view) and the model's size, which plane previews take.
  virtual boost::shared_ptr<IZNQScene> GetScene() = 0;
  virtual double GetModelSize() = 0;
  /// The project's current results object's name; false when there is none.
  virtual bool GetCurrentResultsName(CZNQString& name) = 0;
  /// Lets the user choose a results file, starting from the current one; false when cancelled.
  virtual bool ChooseResultsFile(const CZNQString& current, CZNQString& chosen) = 0;
  /// The item of a kind by internal name and its descriptor's display name; false when none.
  virtual bool FindItemDisplayName(int kind, const CZNQString& name, CZNQString& display) = 0;
  /// The project the results belong to; empty when there is none.
  virtual boost::shared_ptr<IZNQAnimProject> GetProject() = 0;
};

/// A flow-trajectories plot: its display kind and two display flags.
class IZNQFlowTrajectoriesPlot : public virtual IZNQUnknown {
 public:
  virtual void GetDisplaySettings(int& kind, bool& first, bool& second) = 0;
};

/// A particle injection: its display kind and display flag.
class IZNQParticleInjection : public virtual IZNQUnknown {
 public:
  virtual void GetDisplaySettings(int& kind, bool& flag) = 0;
};

/// A plane drawn in the 3D view while a cut plot's key frame is edited.
class IZNQPlanePreview : public virtual IZNQUnknown {
 public:
  virtual void SetColour(COLORREF colour) = 0;
  /// The plane at a position along the cut plot's normal, drawn size wide.
  virtual void SetPlane(double position, double size) = 0;
  virtual void Show(bool shown) = 0;
};

/// A named object drawn in the 3D view (an arrow along an axis, for instance).
class IZNQSceneObject : public virtual IZNQUnknown {
 public:
  /// The three settings a new object is given before it is first set.
  virtual void SetShape(int shape) = 0;
  virtual void SetDetail(int detail) = 0;
  virtual void SetPickable(bool pickable) = 0;
  virtual void Clear() = 0;
  /// Places it from `origin` along `direction`, in a colour, `size` long.
  virtual void Set(const double origin[3], const double direction[3], COLORREF colour, float size) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  /// Takes it out of the scene for good.
  virtual void Remove() = 0;
};

/// The document's 3D scene: it makes plane previews and named objects and redraws its view.
class IZNQScene : public virtual IZNQUnknown {
 public:
  virtual boost::shared_ptr<IZNQPlanePreview> CreatePlanePreview() = 0;
  virtual void UpdateView() = 0;
  virtual boost::shared_ptr<IZNQSceneObject> CreateNamedObject(const CZNQString& name) = 0;
};

/// The project of a results document: its CAD model document and CAD application (what the
/// coordinate-system picker lists from), and its coordinate systems by name.
class IZNQAnimProject : public virtual IZNQUnknown {
 public:
  virtual boost::any GetModelDocument() = 0;
  virtual boost::any GetCadApplication() = 0;
  virtual CZNQString GetCoordSysName(const boost::shared_ptr<IZNQCoordSys>& system) = 0;
  /// Empty when the model has no coordinate system of that name.
  virtual boost::shared_ptr<IZNQCoordSys> FindCoordSys(const CZNQString& name) = 0;
};

/// A cut plot: its editor brackets the time it is open; its plane's position follows the value.
class IZNQCutPlot : public virtual IZNQUnknown {
 public:
  virtual void EditorOpened() = 0;
  virtual void EditorClosed() = 0;
  virtual void SetPlanePosition(double position) = 0;
  virtual double GetPlanePosition() = 0;
};

/// The time scale of a time-scale animation (the root key frame answers it): mode 0 none, 1 by
/// a results item and its value, 2 a fixed value.
class IZNQTimeScaleHolder : public virtual IZNQUnknown {
 public:
  virtual void SetScaleMode(int mode) = 0;
  virtual void GetScaleMode(int& mode) = 0;
  virtual void SetScaleItemName(const CZNQString& name) = 0;
  virtual void GetScaleItemName(CZNQString& name) = 0;
  virtual void SetScaleItemValue(double v) = 0;
  virtual void GetScaleItemValue(double& v) = 0;
  virtual void SetScaleFixedValue(double v) = 0;
  virtual void GetScaleFixedValue(double& v) = 0;
};

/// The animation plot.
class IZNQAnimationPlot : public virtual IZNQUnknown {
 public:
  virtual void SetHandler(const boost::shared_ptr<IZNQAnimationPlotHandler>& handler) = 0;  // 0
  virtual int GetDuration() = 0;                                                              // 1
  virtual void SetCurrentTime(int ms) = 0;                                                    // 2
  virtual int GetCurrentTime() = 0;                                                           // 3
  virtual void SetModelLocked(bool locked) = 0;                                               // 4
  virtual bool IsModelLocked() = 0;                                                           // 5
  using PointList = std::vector<boost::shared_ptr<IZNQAnimControlPoint>>;
  virtual PointList GetRootPoints() = 0;                                                      // 6
  virtual PointList GetModelPoints() = 0;                                                     // 7
  virtual PointList GetComponentPoints(const CZNQString& name) = 0;                           // 8
  virtual PointList GetResultsPoints() = 0;                                                   // 9
  virtual PointList GetFeaturePoints(const CZNQString& name) = 0;                             // 10
  virtual void AddRootPoint(int ms, bool& added) = 0;                                         // 11
  virtual void AddModelPoint(int ms, bool& added) = 0;                                        // 12
  virtual void AddComponentPoint(int ms, const CZNQString& name, bool& added) = 0;            // 13
  virtual void AddResultsPoint(int ms, bool& added) = 0;                                      // 14
  virtual void AddFeaturePoint(int ms, const CZNQString& name, bool& added) = 0;              // 15
  virtual void Copy(const znq_shared_array<boost::shared_ptr<IZNQAnimControlPoint>>& sel) = 0;  // 16
  virtual void Cut(const znq_shared_array<boost::shared_ptr<IZNQAnimControlPoint>>& sel) = 0;   // 17
  virtual void Paste(int ms) = 0;                                                              // 18
  virtual void RemovePoints(const znq_shared_array<boost::shared_ptr<IZNQAnimControlPoint>>& sel) = 0;  // 19
  virtual void MovePoints(const znq_shared_array<boost::shared_ptr<IZNQAnimControlPoint>>& sel, int deltaMs,
                          int snapMs) = 0;                                                     // 20
  virtual long Start(bool record) = 0;                                                         // 23: 0 = started
  virtual void Stop() = 0;                                                                     // 24
  virtual void TogglePause() = 0;                                                              // 25
  virtual bool IsPlaying() = 0;                                                                // 26
  virtual bool IsPaused() = 0;                                                                 // 27
  virtual bool IsRecording() = 0;                                                              // 28
  virtual bool IsBusy() = 0;                                                                   // 29
  virtual void SetRepeat(bool on) = 0;                                                         // 30
  virtual bool GetRepeat() = 0;                                                                // 31
  virtual void SetShowAll(bool on) = 0;                                                        // 32
  virtual bool GetShowAll() = 0;                                                               // 33
  virtual boost::shared_ptr<IAnimationSetupData> GetSetupData() = 0;                           // 34
  virtual int GetComponentState(const CZNQString& name) = 0;                                   // 35
  virtual CZNQString GetShownThrough(const CZNQString& name) = 0;                              // 36
  virtual void GetResultsMode(int time, int& mode) = 0;                                        // 37
  virtual boost::shared_ptr<IZNQAnimComponent> GetTopComponent() = 0;                          // 38
  /// Base 6: the results document and the animation's name.
  virtual boost::shared_ptr<IZNQPostDoc> GetDocument() = 0;
  virtual CZNQString GetName() = 0;
  /// Base 7: the recording settings.
  virtual boost::shared_ptr<IAnimationOutputSettings> GetSettings() = 0;
};
