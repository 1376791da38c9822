/*
 * Builds an in-memory heatsink project behind the host's animation interfaces: a document with
 * features, scene, capture frame and recorder, and an animation that holds key points and plays
 * them. The factory functions assemble the objects, callers use them through the interfaces, and
 * the free helpers cast a document back to its concrete type to read what was noted or to raise
 * events. Playback runs on delayed ticks: Start derives a frame index, and Tick turns it into a
 * time, reports it to the handler and schedules the next. Pictures are computed from the time
 * alone.
 */
#include "standin/animation/heatsink_animation.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <filesystem>

#include <QPainter>
#include <boost/make_shared.hpp>
#include <boost/signals2/signal.hpp>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/winapi/modal.h"
#include "standin/animation/recording_writer.h"

namespace standin::animation {
namespace {

// A node of the component tree. Leaf and assembly differ only in whether children is empty, so
// there is no separate flag to keep in step.
class Component : public IZNQAnimComponent, public boost::enable_shared_from_this<Component> {
 public:
  Component(std::wstring n, std::wstring d) : name(std::move(n)), display(std::move(d)) {}
  long QueryInterface(boost::any& request) override {
    // The request carries the address of the caller's own smart pointer, and any_cast matches only
    // that exact type. The first test below is for a request of another type, the second for a
    // null address inside a matching one. On refusal the caller's pointer stays as it was. The
    // other QueryInterface methods that answer requests here follow the same pattern.
    auto** slot = boost::any_cast<boost::shared_ptr<IZNQAnimComponent>*>(&request);
    if (!slot || !*slot) return znq_result::not_supported;
    **slot = shared_from_this();
    return znq_result::ok;
  }
  CZNQString GetName() override { return name; }
  CZNQString GetDisplayName() override { return display; }
  std::vector<boost::shared_ptr<IZNQAnimComponent>> GetChildren() override { return children; }
  bool IsAssembly() override { return !children.empty(); }
  std::wstring name, display;
  std::vector<boost::shared_ptr<IZNQAnimComponent>> children;
};

// The name also becomes the display name. The children are given at construction, so a tree is
// built from the leaves up.
boost::shared_ptr<Component> MakeComponent(const std::wstring& name, std::vector<boost::shared_ptr<Component>> kids = {}) {
  auto c = boost::make_shared<Component>(name, name);
  for (auto& k : kids) c->children.push_back(k);
  return c;
}

// Keeps a text line for each command it receives, in order of arrival, so a sequence such as
// "whole 1 0", "show 1" can be compared as a list. Opacity, recorder state, movable, sizable and
// recording leave nothing but that line; the other setters also store a value that can be read
// back. Plain getters add no line.
class CaptureFrame : public IZNQCaptureFrame, public boost::enable_shared_from_this<CaptureFrame> {
 public:
  long QueryInterface(boost::any& request) override {
    auto** slot = boost::any_cast<boost::shared_ptr<IZNQCaptureFrame>*>(&request);
    if (!slot || !*slot) return znq_result::not_supported;
    **slot = shared_from_this();
    return znq_result::ok;
  }
  // The own rectangle survives while the whole view is on: rect is not overwritten, so switching
  // the whole view off gives back the last one set.
  RECT GetRect() override { return wholeView ? kWholeView : rect; }
  // Does not raise rectChanged. A subscriber that answers a drag by calling SetRect therefore does
  // not trigger itself again; only DragCaptureFrame raises that signal.
  void SetRect(const RECT& r) override {
    rect = r;
    calls.push_back("rect " + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
                    " " + std::to_string(r.bottom));
  }
  void SetWholeView(bool whole, int flags) override {
    wholeView = whole;
    calls.push_back("whole " + std::to_string(whole) + " " + std::to_string(flags));
  }
  void SetViewReference(const boost::shared_ptr<IZNQUnknown>& v) override {
    view = v;
    calls.push_back(v ? "view" : "view none");
  }
  void SetOpacity(int alpha) override { calls.push_back("opacity " + std::to_string(alpha)); }
  void SetRecorderState(int value) override { calls.push_back("state " + std::to_string(value)); }
  void SetMovable(bool on) override { calls.push_back("movable " + std::to_string(on)); }
  void SetSizable(bool on) override { calls.push_back("sizable " + std::to_string(on)); }
  void SetRecording(bool on) override { calls.push_back("recording " + std::to_string(on)); }
  void Show(bool s) override {
    shown = s;
    calls.push_back("show " + std::to_string(s));
  }
  bool IsShown() override { return shown; }
  void SetHighlight(bool on) override {
    highlight = on;
    calls.push_back("highlight " + std::to_string(on));
  }
  bool GetHighlight() override { return highlight; }
  void Repaint() override {
    ++repaints;
    calls.push_back("repaint");
  }
  void Refresh() override { calls.push_back("refresh"); }
  void Detach() override {
    shown = false;
    calls.push_back("detach");
  }
  // The subscription is noted in calls too, which shows whether it came before or after the other
  // commands. The returned connection does not disconnect when it is destroyed, so a subscriber
  // that goes away first has to disconnect it.
  boost::signals2::connection SubscribeRectChanged(std::function<void(const RECT&)> cb) override {
    calls.push_back("rect signal");
    return rectChanged.connect(cb);
  }
  boost::signals2::connection SubscribeFlagChanged(std::function<void(bool)> cb) override {
    calls.push_back("flag signal");
    return flagChanged.connect(cb);
  }
  std::vector<std::string> calls;
  boost::shared_ptr<IZNQUnknown> view;
  RECT rect{0, 0, 320, 240};
  bool wholeView = false;
  bool shown = false, highlight = true;
  int repaints = 0;
  boost::signals2::signal<void(const RECT&)> rectChanged;
  boost::signals2::signal<void(bool)> flagChanged;
};

// Holds the setup values between their setters and getters without acting on them. Of all the
// values only the duration reaches the animation, and only when ApplyTo is called.
class SetupData : public IAnimationSetupData, public boost::enable_shared_from_this<SetupData> {
 public:
  long QueryInterface(boost::any& request) override {
    auto** slot = boost::any_cast<boost::shared_ptr<IAnimationSetupData>*>(&request);
    if (!slot || !*slot) return znq_result::not_supported;
    **slot = shared_from_this();
    return znq_result::ok;
  }
  void ApplyTo(const boost::shared_ptr<IZNQAnimationPlot>& plot) override {
    // A plot of another class, or a null one, makes the cast yield null and the call does nothing.
    if (auto* h = dynamic_cast<HeatsinkAnimation*>(plot.get())) h->SetDuration(durationMs);
  }
  void SetFirstFlag(bool v) override { firstFlag = v; }
  void GetFirstFlag(bool& v) override { v = firstFlag; }
  void SetDurationMs(int v) override { durationMs = v; }
  void GetDurationMs(int& v) override { v = durationMs; }
  void SetSecondFlag(bool v) override { secondFlag = v; }
  void SetThreeWayChoice(int v) override { threeWay = v; }
  void GetThreeWayChoice(int& v) override { v = threeWay; }
  void SetCountValue(double v) override { count = v; }
  void GetCountValue(double& v) override { v = count; }
  void SetTwoWayChoice(bool v) override { twoWay = v; }
  void GetTwoWayChoice(bool& v) override { v = twoWay; }
  void SetStartMs(int v) override { startMs = v; }
  void GetStartMs(int& v) override { v = startMs; }
  void SetRangeMode(int v) override { rangeMode = v; }
  void GetRangeMode(int& v) override { v = rangeMode; }
  void SetRangeOption(bool v) override { rangeOption = v; }
  void GetRangeOption(bool& v) override { v = rangeOption; }
  void SetRangeByNumbers(bool v) override { byNumbers = v; }
  void SetFirstIndex(int v) override { firstIndex = v; }
  void SetLastIndex(int v) override { lastIndex = v; }
  void SetValueRange(double f, double t) override { from = f, to = t; }
  bool firstFlag = true, secondFlag = false, twoWay = true, rangeOption = false, byNumbers = false;
  int durationMs = 10000, threeWay = 0, startMs = 0, rangeMode = 0, firstIndex = 0, lastIndex = 0;
  double count = 10, from = 0, to = 0;
};

class ViewSettings : public IZNQViewSettings, public boost::enable_shared_from_this<ViewSettings> {
 public:
  long QueryInterface(boost::any& request) override {
    auto** slot = boost::any_cast<boost::shared_ptr<IZNQViewSettings>*>(&request);
    if (!slot || !*slot) return znq_result::not_supported;
    **slot = shared_from_this();
    return znq_result::ok;
  }
  // Indexing the map creates a missing entry, so an id that was never set reads as 0, while 99
  // starts out as 1.
  int GetOption(int id) override { return options[id]; }
  void SetOption(int id, int value) override { options[id] = value; }
  int GetViewValue() override { return viewValue; }
  void SetViewValue(int v) override { viewValue = v; }
  bool GetFlag(int op) override { return flags[op]; }
  void SetFlag(int op, bool v) override { flags[op - 1] = v; }
  void Apply() override { ++applied; }
  int GetRecordingValue() override { return 7; }
  std::map<int, int> options{{99, 1}};
  std::map<int, bool> flags{{76, true}, {78, true}};
  int viewValue = 3, applied = 0;
};

class Document;

// Records in real time whatever moment the document currently shows: each tick renders
// doc_.viewTime, so the picture changes only when someone calls SetViewTime. Its output settings
// are its own object, separate from those of HeatsinkAnimation.
class Recorder : public IZNQRecorder, public boost::enable_shared_from_this<Recorder> {
 public:
  explicit Recorder(Document& doc) : doc_(doc) { settings = boost::make_shared<OutputSettings>(); }
  long QueryInterface(boost::any& request) override {
    auto** slot = boost::any_cast<boost::shared_ptr<IZNQRecorder>*>(&request);
    if (!slot || !*slot) return znq_result::not_supported;
    **slot = shared_from_this();
    return znq_result::ok;
  }
  bool IsRecording() override { return recording_; }
  long Start() override;
  void Stop() override;
  boost::shared_ptr<IAnimationOutputSettings> GetSettings() override { return settings; }
  boost::shared_ptr<IZNQUnknown> GetViewReference() override;
  // With a negative stateValue the argument is left untouched, so the value the caller put there
  // beforehand stands. SetRecorderStateValue is what switches an answer on.
  void GetStateValue(int& value) override {
    if (stateValue >= 0) value = stateValue;
  }
  int stateValue = -1;  ///< below 0: the stand-in has no state value of its own
  boost::signals2::connection SubscribeEnded(std::function<void()> cb) override { return ended_.connect(cb); }
  boost::shared_ptr<OutputSettings> settings;

 private:
  void Tick();
  // A plain reference, because the document owns the recorder through a shared pointer; a shared
  // pointer back would form a cycle and keep both alive. The recorder must therefore not be used
  // after its document is gone.
  Document& doc_;
  bool recording_ = false;
  std::vector<QImage> frames_;
  CDelayedFunctionCall::Owned tick_;
  boost::signals2::signal<void()> ended_;
};

class Preview : public IZNQPlanePreview, public boost::enable_shared_from_this<Preview> {
 public:
  long QueryInterface(boost::any&) override { return znq_result::not_supported; }
  void SetColour(COLORREF c) override { state.colour = c; }
  void SetPlane(double position, double size) override { state.position = position, state.size = size; }
  void Show(bool on) override { state.shown = on; }
  PreviewState state;
};

// Keeps both the latest values and the order of the calls. Remove only marks the state as removed
// and hidden; the object itself stays in the scene's list, where SceneOf can still report it.
class SceneObject : public IZNQSceneObject, public boost::enable_shared_from_this<SceneObject> {
 public:
  long QueryInterface(boost::any&) override { return znq_result::not_supported; }
  void SetShape(int v) override { state.shape = v, state.calls.push_back("shape"); }
  void SetDetail(int v) override { state.detail = v, state.calls.push_back("detail"); }
  void SetPickable(bool v) override { state.pickable = v, state.calls.push_back("pickable"); }
  void Clear() override { state.calls.push_back("clear"); }
  void Set(const double origin[3], const double direction[3], COLORREF colour, float size) override {
    for (int i = 0; i < 3; ++i) state.origin[i] = origin[i], state.direction[i] = direction[i];
    state.colour = colour, state.size = size;
    state.calls.push_back("set");
  }
  void Show() override { state.shown = true, state.calls.push_back("show"); }
  void Hide() override { state.shown = false, state.calls.push_back("hide"); }
  void Remove() override { state.removed = true, state.shown = false, state.calls.push_back("remove"); }
  SceneObjectState state;
};

class Scene : public IZNQScene, public boost::enable_shared_from_this<Scene> {
 public:
  long QueryInterface(boost::any&) override { return znq_result::not_supported; }
  boost::shared_ptr<IZNQPlanePreview> CreatePlanePreview() override {
    auto p = boost::make_shared<Preview>();
    previews.push_back(p);
    return p;
  }
  void UpdateView() override { ++updates; }
  boost::shared_ptr<IZNQSceneObject> CreateNamedObject(const CZNQString& name) override {
    auto o = boost::make_shared<SceneObject>();
    o->state.name = name.str();
    objects.push_back(o);  // kept: a test reads what it was given after the flyout let it go
    return o;
  }
  // Weak on purpose in effect: a preview that its user has released no longer locks, so SceneOf
  // reports only those still held. The objects below are owned and stay listed to the end.
  std::vector<boost::weak_ptr<Preview>> previews;
  std::vector<boost::shared_ptr<SceneObject>> objects;
  int updates = 0;
};

class CoordSys : public IZNQCoordSys, public boost::enable_shared_from_this<CoordSys> {
 public:
  explicit CoordSys(std::wstring n) : name(std::move(n)) {}
  long QueryInterface(boost::any&) override { return znq_result::not_supported; }
  CZNQString GetName() override { return CZNQString(name.c_str()); }
  std::wstring name;
};

// The heatsink's CAD model as the project shows it: two coordinate systems.
class Project : public IZNQAnimProject, public IZNQCoordSysSource, public boost::enable_shared_from_this<Project> {
 public:
  Project() {
    for (const wchar_t* n : {L"Coordinate System1", L"Fan axis"}) systems.push_back(boost::make_shared<CoordSys>(n));
  }
  long QueryInterface(boost::any&) override { return znq_result::not_supported; }
  // The any must hold exactly a shared pointer to the interface, since any_cast does not convert
  // between types. Putting shared_from_this() in directly would store a pointer to Project, and a
  // cast to the interface would fail.
  boost::any GetModelDocument() override { return boost::shared_ptr<IZNQCoordSysSource>(shared_from_this()); }
  boost::any GetCadApplication() override { return std::wstring(L"stand-in CAD host"); }
  CZNQString GetCoordSysName(const boost::shared_ptr<IZNQCoordSys>& s) override { return s ? s->GetName() : CZNQString(); }
  // Compares the whole name, case included, and returns a null pointer for an unknown one.
  // GetCoordSysName accepts that null and answers with an empty name.
  boost::shared_ptr<IZNQCoordSys> FindCoordSys(const CZNQString& name) override {
    for (auto& s : systems)
      if (s->name == name.str()) return s;
    return {};
  }
  std::vector<boost::shared_ptr<IZNQCoordSys>> GetCoordSystems() override {
    return std::vector<boost::shared_ptr<IZNQCoordSys>>(systems.begin(), systems.end());
  }
  std::vector<boost::shared_ptr<CoordSys>> systems;
};

// A results feature as an item of the document: a flow-trajectories plot or a particle
// injection answers its display settings, a cut plot its editor brackets and plane.
class FeatureItem : public IZNQFlowTrajectoriesPlot, public IZNQParticleInjection, public IZNQCutPlot,
                    public boost::enable_shared_from_this<FeatureItem> {
 public:
  FeatureItem(int type, int display) : type_(type), display_(display) {}
  void EditorOpened() override { ++cut.opened; }
  void EditorClosed() override { ++cut.closed; }
  void SetPlanePosition(double p) override { cut.plane = p; }
  double GetPlanePosition() override { return cut.plane; }
  CutPlotState cut;
  // The class implements three interfaces at once, but type_ decides which one it admits to: 79
  // the cut plot, 89 the trajectories, 107 the injection. An item of another type, such as 81,
  // answers only the general IZNQUnknown request. Each answer shares ownership with self while
  // pointing at the right base.
  long QueryInterface(boost::any& request) override {
    auto self = shared_from_this();
    if (auto** c = boost::any_cast<boost::shared_ptr<IZNQCutPlot>*>(&request); c && *c && type_ == 79) {
      **c = boost::shared_ptr<IZNQCutPlot>(self, static_cast<IZNQCutPlot*>(this));
      return znq_result::ok;
    }
    if (auto** f = boost::any_cast<boost::shared_ptr<IZNQFlowTrajectoriesPlot>*>(&request); f && *f && type_ == 89) {
      **f = boost::shared_ptr<IZNQFlowTrajectoriesPlot>(self, static_cast<IZNQFlowTrajectoriesPlot*>(this));
      return znq_result::ok;
    }
    if (auto** p = boost::any_cast<boost::shared_ptr<IZNQParticleInjection>*>(&request); p && *p && type_ == 107) {
      **p = boost::shared_ptr<IZNQParticleInjection>(self, static_cast<IZNQParticleInjection*>(this));
      return znq_result::ok;
    }
    if (auto** u = boost::any_cast<boost::shared_ptr<IZNQUnknown>*>(&request); u && *u) {
      **u = boost::shared_ptr<IZNQUnknown>(self, static_cast<IZNQFlowTrajectoriesPlot*>(this));
      return znq_result::ok;
    }
    return znq_result::not_supported;
  }
  void GetDisplaySettings(int& kind, bool& first, bool& second) override { kind = display_, first = second = false; }
  void GetDisplaySettings(int& kind, bool& flag) override { kind = display_, flag = false; }
  void SetDisplay(int kind) { display_ = kind; }

 private:
  int type_, display_;
};

// The centre that the other fakes hang from. Recorder, view settings and project are created on
// first request and then reused, so whatever is set on them is still there at the next call.
// Counters such as sessions, taken and redraws replace real work.
class Document : public IZNQPostDoc, public boost::enable_shared_from_this<Document> {
 public:
  explicit Document(bool particleStudy) : particle_(particleStudy) {
    capture = boost::make_shared<CaptureFrame>();
  }
  long QueryInterface(boost::any& request) override {
    auto** slot = boost::any_cast<boost::shared_ptr<IZNQPostDoc>*>(&request);
    if (!slot || !*slot) return znq_result::not_supported;
    **slot = shared_from_this();
    return znq_result::ok;
  }
  boost::shared_ptr<IZNQRecorder> GetRecorder() override {
    if (!recorder) recorder = boost::make_shared<Recorder>(*this);
    return recorder;
  }
  boost::shared_ptr<IZNQCaptureFrame> GetCaptureFrame() override { return capture; }
  std::vector<ZNQFeatureInfo> GetFeatures(int type) override {
    std::vector<ZNQFeatureInfo> out;
    for (auto& f : features)
      if (f.type == type) out.push_back(f);
    return out;
  }
  CZNQString GetParticleStudyName() override { return particle_ ? L"Particle Study 1" : L""; }
  void Redraw() override { ++redraws; }
  bool IsTimeDependent() override { return timeDependent; }
  // The bounds are written in either case; the return value alone says whether they apply. With
  // timeDependent false the caller gets 0 and 10 together with false.
  bool GetTimeRange(double& low, double& high) override {
    low = 0, high = 10;
    return timeDependent;
  }
  int GetSavedItemCount() override { return static_cast<int>(savedItems.size()); }
  std::vector<std::pair<double, int>> GetSavedItems() override { return savedItems; }
  std::vector<std::pair<double, int>> savedItems{{0.0, 100}, {5.0, 200}, {10.0, 300}};
  bool timeDependent = true;
  boost::shared_ptr<IZNQViewSettings> GetViewSettings() override {
    if (!view) view = boost::make_shared<ViewSettings>();
    return view;
  }
  void BeginAnimationSession() override { ++sessions; }
  void SetAnimationMode(bool on) override { animationMode = on; }
  void EndAnimationMode() override { animationMode = false; }
  // A balance rather than a total: matched push and pop calls bring limits back to 0. The two
  // arguments are ignored.
  void PushViewLimits(int, int) override { ++limits; }
  void PopViewLimits(int, int) override { --limits; }
  void TakeAnimation(const boost::shared_ptr<IZNQAnimationPlot>&) override { ++taken; }
  void SetViewTime(int ms) override { viewTime = ms; }
  bool FindFeature(const CZNQString& name, ZNQFeatureInfo& found) override {
    for (auto& f : features)
      if (f.name.str() == name.str()) {
        found = f;
        return true;
      }
    return false;
  }
  // Object 1 holds the saved results items.
  int GetObjectCount(int number) override { return number == 1 ? GetSavedItemCount() : -1; }
  bool CanEditFeature(int type, const CZNQString& name) override {
    ZNQFeatureInfo f;
    return FindFeature(name, f) && f.type == type;
  }
  // Counts only when both name and type fit. CutPlot1 with 79 raises the counter, CutPlot1 with 87
  // does not.
  void PrepareFeatureEdit(int type, const CZNQString& name, int) override {
    if (CanEditFeature(type, name)) ++editPreparations;
  }
  void OpenFeatureEditor(const CZNQString& name, bool, bool) override { openedEditors.push_back(name.str()); }
  std::vector<CZNQString> GetItemNames(int kind) override {
    std::vector<CZNQString> out;
    for (auto& f : features)
      if (f.type == kind) out.push_back(f.name);
    return out;
  }
  bool FindItemDisplayName(int kind, const CZNQString& name, CZNQString& display) override {
    for (auto& f : features)
      if (f.type == kind && f.name.str() == name.str()) {
        display = f.displayName;
        return true;
      }
    return false;
  }
  // Here kind is a group and not a feature type: 4 covers every feature except type 107, 13 covers
  // type 107 alone, and other kinds find nothing. That differs from GetItemNames and
  // FindItemDisplayName, which compare kind with f.type directly. So CutPlot1, of type 79, is
  // found with kind 4, and Injection1 only with kind 13.
  boost::shared_ptr<IZNQUnknown> FindItem(int kind, const CZNQString& name) override {
    for (auto& f : features)
      if (f.name.str() == name.str() && (kind == 4 ? f.type != 107 : kind == 13 && f.type == 107)) {
        auto it = displayKinds.find(f.name.str());
        // One item per name is created and then kept, so the editor counts and plane position of a
        // cut plot last from one lookup to the next. The display kind is renewed at each lookup,
        // which lets SetFeatureDisplayKind also reach an item that was handed out earlier.
        auto& item = items[f.name.str()];
        if (!item) item = boost::make_shared<FeatureItem>(f.type, 3);
        item->SetDisplay(it == displayKinds.end() ? 3 : it->second);
        return item;
      }
    return nullptr;
  }
  boost::shared_ptr<IZNQScene> GetScene() override { return withScene ? scene : nullptr; }
  boost::shared_ptr<IZNQAnimProject> GetProject() override {
    if (!project) project = boost::make_shared<Project>();
    return project;
  }
  boost::shared_ptr<Project> project;
  bool withScene = true;
  double GetModelSize() override { return 0.12; }
  std::map<std::wstring, boost::shared_ptr<FeatureItem>> items;
  boost::shared_ptr<Scene> scene = boost::make_shared<Scene>();
  bool GetCurrentResultsName(CZNQString& name) override {
    name = L"heatsink.fld";
    return true;
  }
  // Opens the system's modal file dialog and blocks until it closes. Cancelling and a failure both
  // return false and leave chosen unchanged.
  bool ChooseResultsFile(const CZNQString& current, CZNQString& chosen) override {
    wchar_t file[1024] = {};
    // Copies at most 1023 characters into a zeroed buffer of 1024, so the last element stays zero
    // and a longer name is cut off but still terminated. The dialog starts with this name and
    // writes the selection into the same buffer.
    std::wcsncpy(file, current.c_str(), 1023);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    // Pairs of label and pattern, each ended by a null, with an empty string closing the list. The
    // final written null and the literal's own terminator supply that double null.
    ofn.lpstrFilter = L"Results (*.fld)\0*.fld\0All files (*.*)\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = 1024;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    if (!::GetOpenFileNameW(&ofn)) return false;
    chosen = file;
    return true;
  }
  std::map<std::wstring, int> displayKinds;  ///< display kind of a plot by name (3 unless set)
  int editPreparations = 0;
  std::vector<std::wstring> openedEditors;
  boost::shared_ptr<ViewSettings> view;
  int sessions = 0, limits = 0, taken = 0;
  bool animationMode = false;
  QImage Render(int ms) const;
  std::vector<ZNQFeatureInfo> features;
  boost::shared_ptr<CaptureFrame> capture;
  boost::shared_ptr<Recorder> recorder;
  int redraws = 0;
  int viewTime = 0;

 private:
  bool particle_;
};

// The temperature at a place of the model (0 cold, 1 hot) at a time: the chip under the base's
// middle heats up, the base spreads it, the fins carry it up and lose it.
double Temperature(double x, double y, double seconds) {
  const double rise = 1.0 - std::exp(-seconds / 3.0);
  const double dx = x - 0.5, dy = y - 0.85;
  return std::clamp(rise * std::exp(-(dx * dx * 6 + dy * dy * 3)), 0.0, 1.0);
}

// Expects t within 0 to 1, which keeps the hue within 0 to 240: t = 0 gives 240 (blue), 0.5 gives
// 120 (green) and 1 gives 0 (red). Both callers limit their value first, since a hue outside the
// range would not make a valid colour.
QColor Ramp(double t) {
  // blue, cyan, green, yellow, red
  const double h = (1.0 - t) * 240.0;
  return QColor::fromHsv(static_cast<int>(h), 230, 240);
}

// Draws into a plain image with no window and no stored state, so equal times give equal pictures.
// The document's recorder and the animation share it.
QImage RenderHeatsink(int ms) {
  const int w = 320, h = 240;
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(40, 44, 52));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  // The outline: a base plate, eight fins and the board below.
  std::vector<QRect> parts{QRect(40, 170, 240, 20)};
  // Fins start every 29 pixels from x = 48; the eighth starts at 48 + 7 * 29 = 251 and ends at
  // 262, inside the plate that reaches 279. Their rows 60 to 169 end right above the plate's top
  // row, 170.
  for (int i = 0; i < 8; ++i) parts.emplace_back(48 + i * 29, 60, 12, 110);
  const double s = ms / 1000.0;
  for (const QRect& r : parts) {
    // QRect's bottom() and right() name the last pixel inside, hence the <=. The parts have even
    // widths and heights, so the blocks of 2 by 2 pixels fill them without spilling over the edge.
    for (int y = r.top(); y <= r.bottom(); y += 2)
      for (int x = r.left(); x <= r.right(); x += 2)
        p.fillRect(x, y, 2, 2, Ramp(Temperature(double(x) / w, double(y) / h, s)));
  }
  p.fillRect(20, 200, 280, 8, QColor(30, 110, 50));
  // The chip does not follow Temperature: it starts at 0.3 and rises evenly by 0.1 a second, so it
  // is fully red from 7 seconds on. Without the minimum the hue would turn negative after that.
  p.fillRect(130, 190, 60, 10, Ramp(std::min(1.0, 0.3 + s / 10)));
  // The time as a bar along the top (no text: no font is needed offscreen).
  p.fillRect(8, 10, 304, 6, QColor(70, 76, 88));
  // The scale is fixed at 10000 ms and does not follow the animation's duration. 5000 ms gives
  // 5000 * 304 / 10000 = 152 pixels, half the bar, and later times stay at the full 304.
  p.fillRect(8, 10, std::clamp(ms * 304 / 10000, 0, 304), 6, QColor(230, 230, 230));
  return image;
}

QImage Document::Render(int ms) const { return RenderHeatsink(ms); }

boost::shared_ptr<IZNQUnknown> Recorder::GetViewReference() { return doc_.GetViewSettings(); }

// A second Start during a recording reports success and keeps the frames taken so far. The rate is
// checked before recording_ is set, because Tick divides by it. The first frame is taken at once,
// inside this call.
long Recorder::Start() {
  if (recording_) return 0;
  frames_.clear();
  if (settings->GetFrameRate() <= 0) return znq_result::bad_argument;
  recording_ = true;
  Tick();
  return 0;
}

void Recorder::Tick() {
  if (!recording_) return;
  frames_.push_back(doc_.Render(doc_.viewTime));
  // Whole milliseconds: 30 frames a second gives 1000 / 30 = 33. The rate is read again at each
  // tick, so a change during the recording alters the spacing, while Stop passes the writer the
  // rate in force at the end.
  tick_.request(std::chrono::milliseconds(1000 / settings->GetFrameRate()), [this] { Tick(); });
}

// Without a running recording nothing is written and no signal is sent. Otherwise ended_ fires
// after the file attempt and the clearing of the frames, whether or not the write succeeded, so a
// subscriber cannot read success from it.
void Recorder::Stop() {
  if (!recording_) return;
  recording_ = false;
  tick_.cancel();
  std::string error;
  const std::wstring path = settings->OutputPath();
  // A recording that could not be written is not lost without a word: the product log says
  // which file and why.
  // The path through UTF-8: its conversion by the locale fails for characters outside ASCII.
  if (!WriteRecording(platform::PathFromWide(path), settings->GetFormat(), frames_, settings->GetFrameRate(), &error))
    platform::WriteProductLog(platform::kLogProblem, L"the recording could not be written to " + path + L": " +
                                                         platform::FromUtf8(error.empty() ? "no reason given" : error));
  frames_.clear();
  ended_();
}

}  // namespace

// ---- control points ----

ControlPoint::ControlPoint(HeatsinkAnimation& o, int i, int k, int t, std::wstring n)
    : owner(o), id(i), kind(k), time(t), name(std::move(n)) {}

// The two general interfaces are answered for every point. Beyond those the answer depends on
// kind, and from kind 5 upwards also on featureType, which must therefore be set before anyone
// asks a plot point for its special interface.
long ControlPoint::QueryInterface(boost::any& request) {
  auto self = shared_from_this();
  auto give = [&](auto* tag) -> bool {
    using I = std::remove_pointer_t<decltype(tag)>;
    auto** slot = boost::any_cast<boost::shared_ptr<I>*>(&request);
    if (!slot || !*slot) return false;
    **slot = boost::shared_ptr<I>(self, static_cast<I*>(this));
    return true;
  };
  if (give(static_cast<IZNQAnimControlPoint*>(nullptr)) || give(static_cast<IZNQUnknown*>(nullptr))) return 0;
  bool ok = false;
  switch (kind) {
    case 1:
      ok = give(static_cast<IZNQAnimRootControlPoint*>(nullptr)) || give(static_cast<IZNQTimeScaleHolder*>(nullptr));
      break;
    case 3: ok = give(static_cast<IZNQAnimComponentControlPoint*>(nullptr)); break;
    case 4: ok = give(static_cast<IZNQAnimResultsControlPoint*>(nullptr)); break;
    default:
      // Kind 2 ends up here as well and gets nothing beyond the general interfaces. For kind 5 and
      // above the feature type adds one interface at most: a point with 79 answers as section plot
      // and as plot, but not as isosurface.
      if (kind >= 5) {
        ok = give(static_cast<IZNQAnimPlotControlPoint*>(nullptr)) ||
             (featureType == 79 && give(static_cast<IZNQAnimSectionPlotControlPoint*>(nullptr))) ||
             (featureType == 87 && give(static_cast<IZNQAnimIsosurfaceControlPoint*>(nullptr))) ||
             (featureType == 89 && give(static_cast<IZNQAnimFlowTrajControlPoint*>(nullptr)));
      }
  }
  return ok ? 0 : znq_result::not_supported;
}

// The handler is told on each call, even when the value has not changed.
void ControlPoint::SetActive(bool on) {
  active = on;
  owner.NotifyChanged(shared_from_this());
}

void ControlPoint::Remove() { owner.Erase(id); }

// Returns 1 and leaves both arrays untouched when there is no axis to give, otherwise 0. Reference
// 3 with "Fan axis" and axis 2 gives origin (0.05, 0, 0) and direction (0, 0, 1). An axis outside
// 0 to 2 would match no component and leave the direction all zero.
int ControlPoint::GetAxisGeometry(double origin[3], double direction[3]) {
  // The global axes through the model's origin, the component's through its centre; a named
  // system's only when one is set (the fan axis stands 0.05 m off in x).
  if (reference == 3 && coordSys.empty()) return 1;
  const double base[3] = {reference == 2 ? 0.02 : reference == 3 && coordSys == L"Fan axis" ? 0.05 : 0.0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    origin[i] = base[i];
    direction[i] = i == axis ? 1.0 : 0.0;
  }
  return 0;
}

long OutputSettings::QueryInterface(boost::any& request) {
  auto** slot = boost::any_cast<boost::shared_ptr<IAnimationOutputSettings>*>(&request);
  if (!slot || !*slot) return znq_result::not_supported;
  **slot = shared_from_this();
  return znq_result::ok;
}

// Two ways to name the output: a complete path used as it stands, with a file in the temporary
// folder when it is empty, or folder, name and the extension of the chosen format put together.
std::wstring OutputSettings::OutputPath() {
  if (usesFilePath) {
    if (filePath.empty()) return platform::WidePath(std::filesystem::temp_directory_path() / "heatsink.gif");
    return filePath;
  }
  std::filesystem::path p = platform::PathFromWide(folder) / platform::PathFromWide(name);
  // Appends to the name and does not replace an extension, so a dot in the name survives: "run1.5"
  // with gif becomes "run1.5.gif", where replace_extension would leave "run1.gif".
  p += std::string(".") + ExtensionOf(format);
  return platform::WidePath(p);
}

// ---- the animation ----

HeatsinkAnimation::HeatsinkAnimation() : settings_(boost::make_shared<OutputSettings>()) {}
HeatsinkAnimation::~HeatsinkAnimation() = default;

// The animation answers for itself and also leads to its document. Without a document the caller's
// pointer is set to null and the result says not supported.
long HeatsinkAnimation::QueryInterface(boost::any& request) {
  if (auto** slot = boost::any_cast<boost::shared_ptr<IZNQAnimationPlot>*>(&request); slot && *slot) {
    **slot = shared_from_this();
    return 0;
  }
  if (auto** slot = boost::any_cast<boost::shared_ptr<IZNQPostDoc>*>(&request); slot && *slot) {
    **slot = document_;
    return document_ ? 0 : znq_result::not_supported;
  }
  return znq_result::not_supported;
}

// The handler receives the limited value, not the requested one: 12000 in an animation of 10000 ms
// is stored and reported as 10000. The end itself is a valid time.
void HeatsinkAnimation::SetCurrentTime(int ms) {
  time_ = std::clamp(ms, 0, duration_);
  if (handler_) handler_->OnTime(time_);
}

// Never below 1 ms, so a zero or negative request still leaves a valid upper bound for the clamp
// in SetCurrentTime.
void HeatsinkAnimation::SetDuration(int ms) {
  duration_ = std::max(ms, 1);
  if (handler_) handler_->OnDuration(duration_);
}

void HeatsinkAnimation::SetModelLocked(bool locked) {
  locked_ = locked;
  if (handler_) handler_->OnLockChanged(locked);
}

// Kind 5 is a wildcard for all plot kinds from 5 up, matched by name, so asking with 5 and
// "Isosurface1" also finds that point of kind 7. Kind 3 needs kind and name to match; the
// remaining kinds ignore the name.
IZNQAnimationPlot::PointList HeatsinkAnimation::PointsOf(int kind, const std::wstring& name) {
  PointList out;
  for (auto& [id, cp] : points) {
    const bool match = kind == 5 ? cp->kind >= 5 && cp->name == name : cp->kind == kind && (kind != 3 || cp->name == name);
    if (match) out.push_back(cp);
  }
  return out;
}

// Returns null only for kind 2 while the model is locked, so callers have to check. With notify
// false the caller can finish the point first and announce it afterwards.
boost::shared_ptr<ControlPoint> HeatsinkAnimation::AddPoint(int kind, int ms, const std::wstring& name, bool notify) {
  if (kind == 2 && locked_) return nullptr;
  // The limit is 500 hours of 3,600,000 ms, that is 1,800,000,000, which still fits a 32-bit int.
  // Ids come from a rising counter and are not handed out again after a point is erased.
  auto cp = boost::make_shared<ControlPoint>(*this, nextId_++, kind, std::clamp(ms, 0, 3'600'000 * 500), name);
  points[cp->id] = cp;
  if (notify && handler_) handler_->OnPointAdded(cp);
  return cp;
}

void HeatsinkAnimation::AddFeaturePoint(int ms, const CZNQString& n, bool& added) {
  int kind = 5, type = 0;
  for (auto& f : static_cast<Document*>(document_.get())->features)
    if (f.name.str() == n.str()) type = f.type;
  // The feature type selects the point's kind: 79 becomes 5, 87 becomes 7, 89 becomes 8 and
  // anything else 6. An unknown name keeps type 0 and so also becomes 6.
  kind = type == 79 ? 5 : type == 87 ? 7 : type == 89 ? 8 : 6;
  auto cp = AddPoint(kind, ms, n.str(), false);
  if (cp) {
    // Set before OnPointAdded, because a handler may ask the new point for its special interface
    // right away, and QueryInterface decides by this field.
    cp->featureType = type;
    if (handler_) handler_->OnPointAdded(cp);
  }
  added = cp != nullptr;
}

// The link runs from a to b: a is the start point and b its end. Both sides are set before the
// handler hears of it.
void HeatsinkAnimation::Link(const boost::shared_ptr<ControlPoint>& a, const boost::shared_ptr<ControlPoint>& b) {
  a->end = b;
  b->start = a;
  if (handler_) handler_->OnPointsLinked(a, b);
}

// Takes a point out together with its links; its two neighbours are not joined to each other. An
// unknown id is ignored, so an id that occurs twice in a selection does no harm. The handler hears
// of the broken links while the point is still listed, and of the removal once it is gone.
void HeatsinkAnimation::Erase(int id) {
  auto it = points.find(id);
  if (it == points.end()) return;
  // This copy keeps the point alive past points.erase, so it can still be passed to
  // OnPointRemoved.
  auto cp = it->second;
  if (auto s = cp->start.lock()) {
    s->end.reset();
    if (handler_) handler_->OnPointsUnlinked(s, cp);
  }
  if (auto e = cp->end.lock()) {
    e->start.reset();
    if (handler_) handler_->OnPointsUnlinked(cp, e);
  }
  points.erase(it);
  if (handler_) handler_->OnPointRemoved(cp);
}

void HeatsinkAnimation::NotifyChanged(const boost::shared_ptr<ControlPoint>& cp) {
  if (handler_) handler_->OnPointChanged(cp);
}

void HeatsinkAnimation::Copy(const znq_shared_array<boost::shared_ptr<IZNQAnimControlPoint>>& sel) {
  clipboard_.clear();
  for (auto& cp : sel)
    if (cp) clipboard_.push_back(cp->GetId());
}

void HeatsinkAnimation::Cut(const znq_shared_array<boost::shared_ptr<IZNQAnimControlPoint>>& sel) {
  Copy(sel);
  RemovePoints(sel);
}

// All pasted points land on the same time ms, whatever distance the copied ones had, and they
// carry no links. Kind, name and feature type are taken over; the new points get ids of their own.
void HeatsinkAnimation::Paste(int ms) {
  for (int id : clipboard_) {
    auto it = points.find(id);
    if (it == points.end()) continue;
    auto cp = AddPoint(it->second->kind, ms, it->second->name, false);
    if (!cp) continue;
    cp->featureType = it->second->featureType;
    if (handler_) handler_->OnPointAdded(cp);
  }
}

void HeatsinkAnimation::RemovePoints(const znq_shared_array<boost::shared_ptr<IZNQAnimControlPoint>>& sel) {
  // Ids are gathered first, so which points may go is settled for the whole selection before the
  // first removal calls out to the handler.
  std::vector<int> ids;
  for (auto& cp : sel)
    if (cp && cp->IsRemovable()) ids.push_back(cp->GetId());
  for (int id : ids) Erase(id);
}

void HeatsinkAnimation::MovePoints(const znq_shared_array<boost::shared_ptr<IZNQAnimControlPoint>>& sel, int deltaMs,
                                   int snapMs) {
  for (auto& cp : sel) {
    auto it = cp ? points.find(cp->GetId()) : points.end();
    if (it == points.end()) continue;
    // Each point stops at 0 by itself, so distances can shrink: points at 1000 and 3000 moved by
    // -2000 end at 0 and 1000. Limiting before snapping also keeps the division below on
    // non-negative numbers.
    int t = std::max(0, it->second->time + deltaMs);
    // Rounds to the nearest multiple, halves upwards: with a step of 100, 1240 becomes 1200 and
    // 1250 becomes 1300. A step of 0 or less turns snapping off.
    if (snapMs > 0) t = (t + snapMs / 2) / snapMs * snapMs;
    it->second->time = t;
    NotifyChanged(it->second);
  }
}

// While playing, a call without record only resumes. Any other call first goes through Stop, which
// writes out a recording still in progress, and then begins afresh. A recording begins at 0, plain
// playback at the current time.
long HeatsinkAnimation::Start(bool record) {
  const int fps = settings_->GetFrameRate();
  if (fps <= 0) return znq_result::bad_argument;  // a rate of 0 has no frame interval
  if (playing_ && !record) {
    paused_ = false;
    ScheduleTick();
    return 0;
  }
  Stop();
  playing_ = true;
  paused_ = false;
  recording_ = record;
  frames_.clear();
  if (record) time_ = 0;
  // The frame that contains the current time: 500 ms at 30 frames a second gives 15. The product
  // is formed in long long because at 60 frames a second an int would overflow after about ten
  // hours.
  frameIndex_ = static_cast<long>(static_cast<long long>(time_) * fps / 1000);
  if (handler_) handler_->OnFrameRate(fps);
  Tick();
  return 0;
}

// The delay is the gap between the current time and the next frame's. At 30 frames a second the
// frames lie at 0, 33, 66 and 100 ms, so the waits are 33, 33 and 34. The minimum of 1 covers a
// time_ that is already at or past the next frame, for instance after SetCurrentTime.
void HeatsinkAnimation::ScheduleTick() {
  const int fps = settings_->GetFrameRate();
  const long long next = static_cast<long long>(frameIndex_) * 1000 / fps;
  tick_.request(std::chrono::milliseconds(std::max<long long>(1, next - time_)), [this] { Tick(); });
}

void HeatsinkAnimation::Tick() {
  // Also stops a tick that was scheduled although the handler had called Stop or TogglePause from
  // within OnTime.
  if (!playing_ || paused_) return;
  const int fps = settings_->GetFrameRate();
  // The time is computed afresh from the index and not summed up from rounded steps, so rounding
  // errors do not build up over a long run.
  time_ = static_cast<int>(static_cast<long long>(frameIndex_) * 1000 / fps);
  if (time_ >= duration_) {
    // Repeating applies to playback alone; a recording ends after one pass, or its frames would
    // grow without limit. After the reset the same tick goes on to report time 0.
    if (repeat_ && !recording_) {
      frameIndex_ = 0;
      time_ = 0;
    } else {
      const bool wasRecording = recording_;
      // Reports the exact end even when no frame falls on it. No picture is added for it: 10000 ms
      // at 10 frames a second yields 100 frames, for 0 to 9900 ms.
      time_ = duration_;
      if (handler_) handler_->OnTime(time_);
      playing_ = paused_ = false;
      // The file is written before OnEnded, so the handler can already read the lastRecording
      // fields. The playing flags are cleared before that as well, which lets the handler call
      // Start again.
      if (wasRecording) FinishRecording();
      if (handler_) handler_->OnEnded(wasRecording);
      return;
    }
  }
  if (recording_) frames_.push_back(RenderFrame(time_));
  if (handler_) handler_->OnTime(time_);
  ++frameIndex_;
  ScheduleTick();
}

// Path and frame count are stored before the write, so they are known after a failure too. The
// frames are released whatever the outcome.
void HeatsinkAnimation::FinishRecording() {
  recording_ = false;
  lastRecordingPath = settings_->OutputPath();
  lastRecordingFrames = static_cast<int>(frames_.size());
  lastRecordingError.clear();
  try {
    lastRecordingOk = WriteRecording(platform::PathFromWide(lastRecordingPath), settings_->GetFormat(), frames_,
                                     settings_->GetFrameRate(), &lastRecordingError);
  } catch (const std::exception& e) {
    // Whatever the writer throws is the recording's reason, never lost on the way out.
    lastRecordingOk = false;
    lastRecordingError = e.what();
  }
  frames_.clear();
}

// Can be called at any time, also when nothing runs. A recording cut short is still written with
// the frames it has. OnEnded is not raised here; it belongs to reaching the end in Tick.
void HeatsinkAnimation::Stop() {
  tick_.cancel();
  const bool wasRecording = recording_;
  playing_ = paused_ = false;
  if (wasRecording) FinishRecording();
}

// The frame index stays put during a pause, so resuming continues with the next frame and a
// recording has no gap.
void HeatsinkAnimation::TogglePause() {
  if (!playing_) return;
  paused_ = !paused_;
  if (paused_)
    tick_.cancel();
  else
    ScheduleTick();
}

// Created at the first request and then shared, so values set by one caller are seen by the next.
boost::shared_ptr<IAnimationSetupData> HeatsinkAnimation::GetSetupData() {
  if (!setup_) setup_ = boost::make_shared<SetupData>();
  return setup_;
}

// Names without an entry count as 10, which means that only components with a different state need
// one.
int HeatsinkAnimation::GetComponentState(const CZNQString& n) {
  auto it = states_.find(n.str());
  return it == states_.end() ? 10 : it->second;
}

CZNQString HeatsinkAnimation::GetShownThrough(const CZNQString& n) {
  return n.str() == L"Clip" ? L"Base" : L"";
}

QImage HeatsinkAnimation::RenderFrame(int ms) const { return RenderHeatsink(ms); }

boost::shared_ptr<HeatsinkAnimation> MakeHeatsinkAnimation(bool particleStudy) {
  auto a = boost::make_shared<HeatsinkAnimation>();
  auto doc = boost::make_shared<Document>(particleStudy);
  // Attached first because AddFeaturePoint and QueryInterface rely on the document being there.
  a->document_ = doc;
  // The model: the heatsink with its base, fins and clip, the chip, and a hidden enclosure
  // whose parts are never animated.
  std::vector<boost::shared_ptr<Component>> fins;
  for (int i = 1; i <= 3; ++i) fins.push_back(MakeComponent(L"Fin " + std::to_wstring(i)));
  auto heatsink = MakeComponent(L"Heatsink", {MakeComponent(L"Base"), MakeComponent(L"Fins", fins), MakeComponent(L"Clip")});
  auto enclosure = MakeComponent(L"Enclosure", {MakeComponent(L"Lid")});
  a->top_ = MakeComponent(L"Assembly", {heatsink, MakeComponent(L"Chip"), enclosure});
  a->states_[L"Enclosure"] = 0;
  a->states_[L"Lid"] = 10;
  a->states_[L"Clip"] = 4;
  // Features by their internal names, shown by their display names.
  doc->features = {
      {176, L"PCB1", L"PCB 1"},          {79, L"CutPlot1", L"Cut Plot 1"},
      {79, L"CutPlot2", L"Cut Plot 2"},  {81, L"SurfacePlot1", L"Surface Plot 1"},
      {87, L"Isosurface1", L"Isosurfaces"}, {89, L"FlowTrajectories1", L"Flow Trajectories 1"},
      {83, L"XYPlot1", L"XY Plot 1"},    {102, L"GoalPlot1", L"Goal Plot 1"},
      {161, L"Noise1", L"Noise 1"},      {4, L"Goal1", L"Max Temperature"},
      {13, L"Param1", L"Heat Power"}};
  // The only feature of type 107, so without a particle study FindItem finds nothing for kind 13.
  if (particleStudy) doc->features.push_back({107, L"Injection1", L"Injection 1"});
  // Key frames: the animation's start and end, the fins turning, the results, the cut plot
  // sweeping, an isosurface and the trajectories appearing.
  auto r0 = a->AddPoint(1, 0, L"", false), r1 = a->AddPoint(1, 10000, L"", false);
  r0->end = r1, r1->start = r0;
  auto f0 = a->AddPoint(3, 2000, L"Fins", false), f1 = a->AddPoint(3, 6000, L"Fins", false);
  f0->end = f1, f1->start = f0;
  a->AddPoint(4, 0, L"", false)->description = L"Steady state at the end of the run";
  auto c0 = a->AddPoint(5, 1000, L"CutPlot1", false), c1 = a->AddPoint(5, 8000, L"CutPlot1", false);
  // AddPoint does not know the feature type, so it has to be filled in here, and it must fit the
  // kind as in AddFeaturePoint: 79 with 5, 87 with 7, 89 with 8.
  c0->featureType = c1->featureType = 79;
  c0->end = c1, c1->start = c0;
  auto iso = a->AddPoint(7, 3000, L"Isosurface1", false);
  iso->featureType = 87;
  auto fl = a->AddPoint(8, 5000, L"FlowTrajectories1", false);
  fl->featureType = 89;
  fl->active = false;
  return a;
}

boost::shared_ptr<IZNQPostDoc> MakeHeatsinkDocument() { return boost::make_shared<Document>(false); }

// Returns a copy, so later changes to the scene do not show in it. A null document or one of
// another class gives an empty state, and cut keeps its defaults until FindItem has created that
// plot's item.
SceneState SceneOf(const boost::shared_ptr<IZNQPostDoc>& doc, const std::wstring& cutPlot) {
  SceneState out;
  auto* d = dynamic_cast<Document*>(doc.get());
  if (!d) return out;
  out.updates = d->scene->updates;
  for (auto& w : d->scene->previews)
    if (auto p = w.lock()) out.previews.push_back(p->state);
  if (auto it = d->items.find(cutPlot); it != d->items.end()) out.cut = it->second->cut;
  for (auto& o : d->scene->objects) out.objects.push_back(o->state);
  return out;
}

// Only changes what GetScene answers. The scene and everything noted in it remain, and SceneOf
// still reads them.
void SetSceneAvailable(const boost::shared_ptr<IZNQPostDoc>& doc, bool withScene) {
  if (auto* d = dynamic_cast<Document*>(doc.get())) d->withScene = withScene;
}

// Acts as the user's drag: the rectangle is written directly, so no "rect" line appears in calls.
// It is stored before the signal fires, so that a subscriber reading the frame gets the new
// position, unless the whole view is on.
void DragCaptureFrame(const boost::shared_ptr<IZNQPostDoc>& doc, const RECT& rect) {
  auto* d = dynamic_cast<Document*>(doc.get());
  if (!d || !d->capture) return;
  d->capture->rect = rect;
  d->capture->rectChanged(rect);
}

CaptureFrameState CaptureFrameOf(const boost::shared_ptr<IZNQPostDoc>& doc) {
  CaptureFrameState out;
  if (auto* d = dynamic_cast<Document*>(doc.get()); d && d->capture) {
    out.calls = d->capture->calls;
    out.view = d->capture->view;
  }
  return out;
}

// Empties the list of calls only; rectangle, visibility and view reference keep their values, so a
// test can look at the next step by itself.
void ClearCaptureFrameCalls(const boost::shared_ptr<IZNQPostDoc>& doc) {
  if (auto* d = dynamic_cast<Document*>(doc.get()); d && d->capture) d->capture->calls.clear();
}

// Creates the recorder if nobody has asked for it yet. The document is used directly, so it must
// not be null. A negative value returns to giving no answer.
void SetRecorderStateValue(const boost::shared_ptr<IZNQPostDoc>& doc, int value) {
  auto recorder = boost::dynamic_pointer_cast<Recorder>(doc->GetRecorder());
  if (recorder) recorder->stateValue = value;
}

// Only raises the signal. The frame's own whole-view state changes when a subscriber responds with
// SetWholeView.
void SwitchCaptureFrameWholeView(const boost::shared_ptr<IZNQPostDoc>& doc, bool wholeView) {
  auto* d = dynamic_cast<Document*>(doc.get());
  if (d && d->capture) d->capture->flagChanged(wholeView);
}

// The saved item count and the count for object 1 follow the new list. With timeDependent false,
// GetTimeRange returns false as well.
void SetSavedResults(const boost::shared_ptr<IZNQPostDoc>& doc, std::vector<std::pair<double, int>> items,
                     bool timeDependent) {
  if (auto* d = dynamic_cast<Document*>(doc.get())) {
    d->savedItems = std::move(items);
    d->timeDependent = timeDependent;
  }
}

// Stored by internal name and applied at the next FindItem; until then an item already handed out
// keeps its previous display kind.
void SetFeatureDisplayKind(const boost::shared_ptr<IZNQPostDoc>& doc, const std::wstring& name, int kind) {
  if (auto* d = dynamic_cast<Document*>(doc.get())) d->displayKinds[name] = kind;
}

// The counter is optional. When given, it is written in every case, with 0 for a document of
// another class.
std::vector<std::wstring> OpenedFeatureEditors(const boost::shared_ptr<IZNQPostDoc>& doc, int* preparations) {
  auto* d = dynamic_cast<Document*>(doc.get());
  if (preparations) *preparations = d ? d->editPreparations : 0;
  return d ? d->openedEditors : std::vector<std::wstring>();
}

}  // namespace standin::animation
