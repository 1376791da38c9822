// Scripted fakes of the product core's panel services: the view service, the GUI project with
// its feature list, the data source, the host-application service and the host object. A test
// sets their answers (public members, or Answer for the host object's interfaces) and reads back
// every call they received, in order, from the log the set shares. They can be called from any
// thread. Their gmock twins are in host::testing (host_fakes.h).
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>

#include "platform/base/signals_fwd.h"
#include "platform/host/host_services.h"

namespace host {

/// The calls a set of scripted services received, one line each ("view service op 93 GetGUIProject").
class CallLog {
 public:
  void Add(std::string line);
  std::vector<std::string> Lines() const;
  void Clear();

 private:
  mutable std::mutex mu_;
  std::vector<std::string> lines_;
};

/// The base of the scripted fakes: the shared log, and the query answered for the fake's own
/// interfaces from its shared self pointer.
template <class T, class... Interfaces>
class ScriptedObject : public Interfaces...,
                       public boost::enable_shared_from_this<T>,
                       public CZNQAPIBaseClass<T> {
 public:
  explicit ScriptedObject(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  long QueryInterface(boost::any& request) override {
    return this->template AnswerQuery<IZNQUnknown, Interfaces...>(request);
  }
  CallLog& Log() const { return *log_; }

 protected:
  void Record(std::string line) const {
    if (log_) log_->Add(std::move(line));
  }

 private:
  std::shared_ptr<CallLog> log_;
};

class ScriptedFeatureList : public ScriptedObject<ScriptedFeatureList, IZNQFeatureList> {
 public:
  using ScriptedObject::ScriptedObject;
  /// Op 0 answers these by name (exact text); empty for any other name.
  std::map<std::wstring, boost::shared_ptr<IZNQUnknown>> features;
  boost::shared_ptr<IZNQUnknown> FindFeature(const CZNQString& name) override;
};

class ScriptedGUIProject : public ScriptedObject<ScriptedGUIProject, IZNQGUIProject> {
 public:
  using ScriptedObject::ScriptedObject;
  boost::shared_ptr<IZNQFeatureList> feature_list;  ///< op 9's answer
  boost::shared_ptr<IZNQFeatureList> GetFeatureList() override;
  std::wstring location;                             ///< the project folder
  boost::shared_ptr<IZNQOptionStore> option_store;   ///< none unless a test gives it
  boost::shared_ptr<IZNQViewSettings> view_settings; ///< none unless a test gives it
  CZNQString GetLocation() override { return CZNQString(location.c_str()); }
  boost::shared_ptr<IZNQOptionStore> GetOptionStore() override { return option_store; }
  boost::shared_ptr<IZNQViewSettings> GetViewSettings() override { return view_settings; }
  boost::shared_ptr<IZNQUIUnitsConverter> units_converter;  ///< none unless a test gives it
  boost::shared_ptr<IZNQUIUnitsConverter> GetUnitsConverter() override { return units_converter; }
};

/// The 3D view's result object: keeps and records the items it is given.
class ScriptedViewResults : public ScriptedObject<ScriptedViewResults, IZNQViewResults> {
 public:
  using ScriptedObject::ScriptedObject;
  /// The items given, in order, each with the operation that took it (true: a point's).
  std::vector<std::pair<bool, boost::shared_ptr<IZNQUnknown>>> items;
  void ShowPointItem(const boost::shared_ptr<IZNQUnknown>& item) override;
  void ShowPlaceItem(const boost::shared_ptr<IZNQUnknown>& item) override;
};

/// Property pages that are only recorded: the pages open are kept by kind, and a test closes
/// the image-attributes page with a reason and a record through `CloseImagePage`.
class ScriptedPropertyPages : public ScriptedObject<ScriptedPropertyPages, IZNQPropertyPageService> {
 public:
  using ScriptedObject::ScriptedObject;
  struct ImagePage {
    int kind = 0;
    unsigned flags = 0;
    std::wstring title;
    znq_rpr::ImageAttributesExt record;
  };
  std::vector<ImagePage> image_pages;                                      ///< image pages opened, in order
  std::vector<std::shared_ptr<znq_compare::IZNQCompareColorBar>> color_bars;  ///< colour-bar pages opened
  std::set<int> open_kinds;                                                ///< kinds of the pages open
  bool OpenImageAttributesPage(int kind, unsigned flags, const CZNQString& title,
                               const znq_rpr::ImageAttributesExt& record, CloseCallback onClose,
                               boost::signals2::connection& page) override;
  bool OpenColorBarPage(const std::shared_ptr<znq_compare::IZNQCompareColorBar>& bar) override;
  bool IsPageOpen(int kind) override;
  void ClosePage(int kind) override;
  /// Closes the open image page as the user would: its callback hears the reason and record.
  void CloseImagePage(int reason, const znq_rpr::ImageAttributesExt& record);
  /// Whether an image page's callback is still connected.
  bool ImagePageConnected() const;

 private:
  // The signal is defined where it is used, so that the files that make these fakes do not load
  // the signals library.
  struct CloseSignal;
  static std::shared_ptr<CloseSignal> MakeCloseSignal();
  std::shared_ptr<CloseSignal> on_close_ = MakeCloseSignal();
  int open_image_kind_ = 0;
};

/// A point marker that keeps what it was told; every call is logged.
class ScriptedPointMarker : public ScriptedObject<ScriptedPointMarker, IZNQPointMarker> {
 public:
  using ScriptedObject::ScriptedObject;
  std::vector<int> style, size;           ///< setup values given, in order
  std::vector<std::vector<int>> points;   ///< rows shown, in order
  bool shown = true;
  int redraws = 0;
  void SetStyle(std::uint8_t value) override;
  void SetSize(std::uint8_t value) override;
  void ShowPoints(const std::vector<int>& rows) override;
  bool IsShown() override { return shown; }
  void SetShown(bool on) override;
  void Redraw() override;
};

/// Gives its one marker (none when `marker` is empty).
class ScriptedPointMarkerSource : public ScriptedObject<ScriptedPointMarkerSource, IZNQPointMarkerSource> {
 public:
  using ScriptedObject::ScriptedObject;
  boost::shared_ptr<ScriptedPointMarker> marker;
  int made = 0;
  boost::shared_ptr<IZNQPointMarker> CreatePointMarker() override;
};

/// Settings by number.
class ScriptedSettingsSource : public ScriptedObject<ScriptedSettingsSource, IZNQSettingsSource> {
 public:
  using ScriptedObject::ScriptedObject;
  std::map<int, std::uint8_t> settings;
  bool GetByteSetting(int id, std::uint8_t& value) override;
};

class ScriptedViewService : public ScriptedObject<ScriptedViewService, IZNQViewService> {
 public:
  using ScriptedObject::ScriptedObject;
  boost::shared_ptr<IZNQPropertyPageService> property_pages;             ///< none unless a test gives it
  void GetPropertyPageService(boost::shared_ptr<IZNQPropertyPageService>& out) override;
  boost::weak_ptr<IZNQPointMarkerSource> marker_source;  ///< none unless a test gives it
  boost::shared_ptr<IZNQSettingsSource> settings;         ///< none unless a test gives it
  void GetPointMarkerSource(boost::weak_ptr<IZNQPointMarkerSource>& out) override { out = marker_source; }
  void GetSettingsSource(boost::shared_ptr<IZNQSettingsSource>& out) override { out = settings; }
  /// The panel operations begun (+number) and ended (-number), in order.
  std::vector<int> panel_operations;
  void BeginPanelOperation(int panel) override { panel_operations.push_back(panel); }
  void EndPanelOperation(int panel) override { panel_operations.push_back(-panel); }
  boost::shared_ptr<IZNQViewResults> results;                            ///< the result object
  bool extra_time_frames = false;                                        ///< op 100's answer
  boost::shared_ptr<IZNQGUIProject> project;                             ///< op 93's answer
  std::map<std::wstring, boost::shared_ptr<IZNQUnknown>> post_features;  ///< op 63's answers by name
  void GetExtraTimeFrames(bool& out) override;
  void GetGUIProject(boost::shared_ptr<IZNQGUIProject>& out) override;
  void FindPostFeature(boost::shared_ptr<IZNQUnknown>& out, const CZNQString& name) override;
  void GetResults(boost::shared_ptr<IZNQViewResults>& out) override;
  bool goal_history_flag = false;  ///< the goal-history flag query's answer
  int goal_history_state = 0;      ///< the goal-history state query's answer
  bool physical_time = false;      ///< the physical-time flag query's answer
  void GetGoalHistoryFlag(bool& out) override;
  void GetGoalHistoryState(int& out) override;
  void GetPhysicalTimeFlag(bool& out) override;
  std::map<int, int> panel_kinds;  ///< per kind: registrations less unregistrations
  std::vector<int> panel_states;   ///< the pushed states, innermost last
  boost::shared_ptr<IZNQUIUnitsConverter> formatter;         ///< none unless a test gives it
  boost::shared_ptr<ITEQPointsManipulator> manipulator;      ///< none unless a test gives it
  boost::shared_ptr<IZNQHostView> view;                      ///< given weakly; none unless set
  boost::shared_ptr<IZNQViewButtonBar> button_bar;           ///< none unless a test gives it
  void RegisterPanelKind(int kind) override {
    Record("view service RegisterPanelKind " + std::to_string(kind));
    ++panel_kinds[kind];
  }
  void UnregisterPanelKind(int kind) override {
    Record("view service UnregisterPanelKind " + std::to_string(kind));
    --panel_kinds[kind];
  }
  void PushPanelState(int state, int) override { panel_states.push_back(state); }
  void PopPanelState() override {
    if (!panel_states.empty()) panel_states.pop_back();
  }
  void GetValueFormatter(boost::shared_ptr<IZNQUIUnitsConverter>& out) override { out = formatter; }
  /// The scene box the view answers (xmin, xmax, ymin, ymax, zmin, zmax); none unless set.
  std::optional<std::array<double, 6>> scene_box;
  bool GetSceneBox(double box[6]) override {
    if (!scene_box) return false;
    std::copy(scene_box->begin(), scene_box->end(), box);
    return true;
  }
  void GetPointsManipulator(boost::shared_ptr<ITEQPointsManipulator>& out) override { out = manipulator; }
  boost::weak_ptr<IZNQHostView> GetView() override { return view; }
  void GetViewButtonBar(boost::shared_ptr<IZNQViewButtonBar>& out) override { out = button_bar; }
  std::vector<int> panel_codes;  ///< the codes announced and not withdrawn, in order
  void AddPanelCode(int code) override;
  void RemovePanelCode(int code) override;
};

class ScriptedDataSource : public ScriptedObject<ScriptedDataSource, IZNQDataSource> {
 public:
  using ScriptedObject::ScriptedObject;
  bool refresh_answer = true;  ///< op 3's answer
  bool Refresh() override;
  boost::signals2::connection SubscribeDataChanged(std::function<void(const CZNQString&)> callback) override;
  /// The host's side: the data of that name changed; every live subscriber hears it.
  void DataChanged(const CZNQString& name);
  /// Subscriptions still connected.
  std::size_t Subscribers() const;

 private:
  struct ChangeSignal;
  static std::shared_ptr<ChangeSignal> MakeChangeSignal();
  std::shared_ptr<ChangeSignal> on_changed_ = MakeChangeSignal();
};

class ScriptedHostApplication : public ScriptedObject<ScriptedHostApplication, IZNQHostApplication> {
 public:
  using ScriptedObject::ScriptedObject;
  boost::shared_ptr<IZNQUnknown> first_object;   ///< op 3's answer
  boost::shared_ptr<IZNQUnknown> second_object;  ///< op 5's answer
  std::array<std::uint8_t, 32> study_state{};    ///< op 22's record
  void* raw_object = nullptr;                    ///< op 23's answer
  void GetFirstObject(boost::shared_ptr<IZNQUnknown>& out) override;
  void GetSecondObject(boost::shared_ptr<IZNQUnknown>& out) override;
  void GetStudyState(std::array<std::uint8_t, 32>& state) override;
  void* GetRawObject() override;
};

/// A feature of the host document, as the host object or the feature list gives it: answers
/// IZNQUIFeature with its name.
class ScriptedUIFeature : public ScriptedObject<ScriptedUIFeature, IZNQUIFeature> {
 public:
  ScriptedUIFeature(std::shared_ptr<CallLog> log, std::wstring name) : ScriptedObject(std::move(log)), name(std::move(name)) {}
  std::wstring name;
  CZNQString GetFeatureName() override;
};

/// A post-processing feature: answers IZNQPostFeature, whose op 19 gives an object named `name`.
class ScriptedPostFeature : public ScriptedObject<ScriptedPostFeature, IZNQPostFeature, IZNQPostFeatureObject> {
 public:
  ScriptedPostFeature(std::shared_ptr<CallLog> log, std::wstring name) : ScriptedObject(std::move(log)), name(std::move(name)) {}
  std::wstring name;
  boost::shared_ptr<IZNQPostFeatureObject> GetFeature() override;
  CZNQString GetName() override;
};

/// An object of interface I with nothing but the query: lets a host object answer the marker
/// interfaces the panel host only probes for.
template <class I>
class ProbeOnly final : public I {
 public:
  long QueryInterface(boost::any&) override { return znq_result::not_supported; }
};

/// The object a panel shows: it answers exactly the interfaces it was given (any interface of
/// the product, the panels' own included), and records every query with the interface asked.
class ScriptedHostObject : public boost::enable_shared_from_this<ScriptedHostObject>, public IZNQUnknown {
 public:
  explicit ScriptedHostObject(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  /// Answers queries for I with `object` (null: stops answering I).
  template <class I>
  void Answer(const boost::shared_ptr<I>& object) {
    std::lock_guard lock(mu_);
    const std::type_index key(typeid(boost::shared_ptr<I>*));
    if (!object) {
      answers_.erase(key);
      return;
    }
    answers_[key] = [object](boost::any& request) { **boost::any_cast<boost::shared_ptr<I>*>(&request) = object; };
  }
  /// Answers queries for a marker interface I (only whether the object answers matters).
  template <class I>
  void AnswerProbe() {
    Answer<I>(boost::shared_ptr<I>(new ProbeOnly<I>));
  }
  long QueryInterface(boost::any& request) override;

 private:
  std::shared_ptr<CallLog> log_;
  std::mutex mu_;
  std::map<std::type_index, std::function<void(boost::any&)>> answers_;
};

/// One set of services as the host passes them with a panel request, wired together: the view
/// service gives the project, the project the feature list; all record into one log.
struct ScriptedServices {
  std::shared_ptr<CallLog> log;
  boost::shared_ptr<ScriptedHostObject> host_object;
  boost::shared_ptr<ScriptedViewService> view_service;
  boost::shared_ptr<ScriptedViewResults> view_results;  ///< the view service's result object
  /// Property pages, not yet given to the view service: a host without them is the usual case.
  boost::shared_ptr<ScriptedPropertyPages> property_pages;
  boost::shared_ptr<ScriptedGUIProject> project;
  boost::shared_ptr<ScriptedFeatureList> feature_list;
  boost::shared_ptr<ScriptedDataSource> data_source;
  boost::shared_ptr<ScriptedHostApplication> host_application;
};
ScriptedServices MakeScriptedServices();

}  // namespace host
