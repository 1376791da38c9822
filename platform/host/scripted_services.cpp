// The scripted panel services: answers as set, every call recorded.
#include "platform/host/scripted_services.h"

#include <algorithm>

#include <boost/core/demangle.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/make_shared.hpp>

#include "platform/base/text.h"
#include "platform/host/product_views.h"

namespace host {

namespace {
std::string ScriptedUtf8(const CZNQString& s) { return platform::ToUtf8(s.str()); }
const char* ScriptedYesNo(bool b) { return b ? "true" : "false"; }
}  // namespace

void CallLog::Add(std::string line) {
  std::lock_guard lock(mu_);
  lines_.push_back(std::move(line));
}

std::vector<std::string> CallLog::Lines() const {
  std::lock_guard lock(mu_);
  return lines_;
}

void CallLog::Clear() {
  std::lock_guard lock(mu_);
  lines_.clear();
}

boost::shared_ptr<IZNQUnknown> ScriptedFeatureList::FindFeature(const CZNQString& name) {
  auto it = features.find(name.str());
  Record("feature list op 0 FindFeature name=" + ScriptedUtf8(name) + (it == features.end() ? " -> none" : " -> found"));
  return it == features.end() ? nullptr : it->second;
}

boost::shared_ptr<IZNQFeatureList> ScriptedGUIProject::GetFeatureList() {
  Record(std::string("GUI project op 9 GetFeatureList -> ") + (feature_list ? "list" : "none"));
  return feature_list;
}

void ScriptedViewService::AddPanelCode(int code) {
  panel_codes.push_back(code);
  Record("view service panel code " + std::to_string(code) + " added");
}

void ScriptedViewService::RemovePanelCode(int code) {
  auto found = std::find(panel_codes.begin(), panel_codes.end(), code);
  if (found != panel_codes.end()) panel_codes.erase(found);
  Record("view service panel code " + std::to_string(code) + " removed");
}

void ScriptedViewService::GetExtraTimeFrames(bool& out) {
  out = extra_time_frames;
  Record(std::string("view service op 100 GetExtraTimeFrames -> ") + ScriptedYesNo(out));
}

void ScriptedViewService::GetGUIProject(boost::shared_ptr<IZNQGUIProject>& out) {
  out = project;
  Record(std::string("view service op 93 GetGUIProject -> ") + (out ? "project" : "none"));
}

void ScriptedViewService::FindPostFeature(boost::shared_ptr<IZNQUnknown>& out, const CZNQString& name) {
  auto it = post_features.find(name.str());
  out = it == post_features.end() ? nullptr : it->second;
  Record("view service op 63 FindPostFeature name=" + ScriptedUtf8(name) + (out ? " -> found" : " -> none"));
}

void ScriptedViewService::GetPropertyPageService(boost::shared_ptr<IZNQPropertyPageService>& out) {
  out = property_pages;
  Record(std::string("view service GetPropertyPageService -> ") + (out ? "pages" : "none"));
}

struct ScriptedPropertyPages::CloseSignal : boost::signals2::signal<void(int, const znq_rpr::ImageAttributesExt&)> {};

std::shared_ptr<ScriptedPropertyPages::CloseSignal> ScriptedPropertyPages::MakeCloseSignal() {
  return std::make_shared<CloseSignal>();
}

bool ScriptedPropertyPages::ImagePageConnected() const { return !on_close_->empty(); }

bool ScriptedPropertyPages::OpenImageAttributesPage(int kind, unsigned flags, const CZNQString& title,
                                                    const znq_rpr::ImageAttributesExt& record,
                                                    CloseCallback onClose, boost::signals2::connection& page) {
  Record("property pages OpenImageAttributesPage kind=" + std::to_string(kind) + " flags=" + std::to_string(flags) +
         " title=" + ScriptedUtf8(title));
  image_pages.push_back({kind, flags, title.str(), record});
  open_kinds.insert(kind);
  open_image_kind_ = kind;
  on_close_->disconnect_all_slots();
  page = on_close_->connect(std::move(onClose));
  return true;
}

bool ScriptedPropertyPages::OpenColorBarPage(const std::shared_ptr<znq_compare::IZNQCompareColorBar>& bar) {
  Record(std::string("property pages OpenColorBarPage ") + (bar ? "bar" : "none"));
  color_bars.push_back(bar);
  return bar != nullptr;
}

bool ScriptedPropertyPages::IsPageOpen(int kind) {
  Record("property pages IsPageOpen kind=" + std::to_string(kind));
  return open_kinds.count(kind) != 0;
}

void ScriptedPropertyPages::ClosePage(int kind) {
  Record("property pages ClosePage kind=" + std::to_string(kind));
  open_kinds.erase(kind);
}

void ScriptedPropertyPages::CloseImagePage(int reason, const znq_rpr::ImageAttributesExt& record) {
  open_kinds.erase(open_image_kind_);
  (*on_close_)(reason, record);
  on_close_->disconnect_all_slots();
}

void ScriptedPointMarker::SetStyle(std::uint8_t value) {
  Record("point marker SetStyle " + std::to_string(value));
  style.push_back(value);
}

void ScriptedPointMarker::SetSize(std::uint8_t value) {
  Record("point marker SetSize " + std::to_string(value));
  size.push_back(value);
}

void ScriptedPointMarker::ShowPoints(const std::vector<int>& rows) {
  Record("point marker ShowPoints rows=" + std::to_string(rows.size()));
  points.push_back(rows);
}

void ScriptedPointMarker::SetShown(bool on) {
  Record(std::string("point marker SetShown ") + ScriptedYesNo(on));
  shown = on;
}

void ScriptedPointMarker::Redraw() {
  Record("point marker Redraw");
  ++redraws;
}

boost::shared_ptr<IZNQPointMarker> ScriptedPointMarkerSource::CreatePointMarker() {
  Record(std::string("point marker source CreatePointMarker -> ") + (marker ? "marker" : "none"));
  ++made;
  return marker;
}

bool ScriptedSettingsSource::GetByteSetting(int id, std::uint8_t& value) {
  const auto it = settings.find(id);
  Record("settings GetByteSetting id=" + std::to_string(id) + (it == settings.end() ? " -> none" : " -> found"));
  if (it == settings.end()) return false;
  value = it->second;
  return true;
}

bool ScriptedDataSource::Refresh() {
  Record(std::string("data source op 3 Refresh -> ") + ScriptedYesNo(refresh_answer));
  return refresh_answer;
}

struct ScriptedDataSource::ChangeSignal : boost::signals2::signal<void(const CZNQString&)> {};

std::shared_ptr<ScriptedDataSource::ChangeSignal> ScriptedDataSource::MakeChangeSignal() {
  return std::make_shared<ChangeSignal>();
}

std::size_t ScriptedDataSource::Subscribers() const { return on_changed_->num_slots(); }

boost::signals2::connection ScriptedDataSource::SubscribeDataChanged(std::function<void(const CZNQString&)> callback) {
  Record("data source op 6 SubscribeDataChanged");
  return on_changed_->connect(std::move(callback));
}

void ScriptedViewService::GetResults(boost::shared_ptr<IZNQViewResults>& out) {
  out = results;
  Record(std::string("view service GetResults -> ") + (out ? "results" : "none"));
}

void ScriptedViewService::GetGoalHistoryFlag(bool& out) {
  out = goal_history_flag;
  Record(std::string("view service GetGoalHistoryFlag -> ") + ScriptedYesNo(out));
}

void ScriptedViewService::GetGoalHistoryState(int& out) {
  out = goal_history_state;
  Record("view service GetGoalHistoryState -> " + std::to_string(out));
}

void ScriptedViewService::GetPhysicalTimeFlag(bool& out) {
  out = physical_time;
  Record(std::string("view service GetPhysicalTimeFlag -> ") + ScriptedYesNo(out));
}

namespace {
// A plot's item as the log names it: a picked point by its label and argument, a place by its
// coordinates.
std::string ScriptedItemText(const boost::shared_ptr<IZNQUnknown>& item) {
  const auto plotted = boost::dynamic_pointer_cast<znq_controls::IZNQChartPlotItem>(item);
  if (!plotted) return item ? "item" : "none";
  if (plotted->IsPoint())
    return "point label=" + platform::ToUtf8(plotted->Label()) + " argument=" + std::to_string(plotted->Argument());
  return "place a=" + std::to_string(plotted->X()) + " b=" + std::to_string(plotted->Y());
}
}  // namespace

void ScriptedViewResults::ShowPointItem(const boost::shared_ptr<IZNQUnknown>& item) {
  items.emplace_back(true, item);
  Record("view results ShowPointItem " + ScriptedItemText(item));
}

void ScriptedViewResults::ShowPlaceItem(const boost::shared_ptr<IZNQUnknown>& item) {
  items.emplace_back(false, item);
  Record("view results ShowPlaceItem " + ScriptedItemText(item));
}

void ScriptedDataSource::DataChanged(const CZNQString& name) {
  Record("data source changed name=" + ScriptedUtf8(name));
  (*on_changed_)(name);
}

void ScriptedHostApplication::GetFirstObject(boost::shared_ptr<IZNQUnknown>& out) {
  out = first_object;
  Record(std::string("host application op 3 GetFirstObject -> ") + (out ? "object" : "none"));
}

void ScriptedHostApplication::GetSecondObject(boost::shared_ptr<IZNQUnknown>& out) {
  out = second_object;
  Record(std::string("host application op 5 GetSecondObject -> ") + (out ? "object" : "none"));
}

void ScriptedHostApplication::GetStudyState(std::array<std::uint8_t, 32>& state) {
  state = study_state;
  Record("host application op 22 GetStudyState");
}

void* ScriptedHostApplication::GetRawObject() {
  Record(std::string("host application op 23 GetRawObject -> ") + (raw_object ? "pointer" : "null"));
  return raw_object;
}

CZNQString ScriptedUIFeature::GetFeatureName() {
  Record("UI feature GetFeatureName -> " + platform::ToUtf8(name));
  return name;
}

boost::shared_ptr<IZNQPostFeatureObject> ScriptedPostFeature::GetFeature() {
  Record("post feature op 19 GetFeature");
  return boost::shared_ptr<IZNQPostFeatureObject>(shared_from_this(), this);
}

CZNQString ScriptedPostFeature::GetName() {
  Record("post feature object op 6 GetName -> " + platform::ToUtf8(name));
  return name;
}

long ScriptedHostObject::QueryInterface(boost::any& request) {
  // The request holds a pointer to the caller's boost::shared_ptr<I>: name I in the log.
  std::string asked = boost::core::demangle(request.type().name());
  if (auto open = asked.find('<'), close = asked.rfind('>'); open != std::string::npos && close > open)
    asked = asked.substr(open + 1, close - open - 1);
  std::function<void(boost::any&)> answer;
  {
    std::lock_guard lock(mu_);
    auto it = answers_.find(std::type_index(request.type()));
    if (it != answers_.end()) answer = it->second;
  }
  if (answer) answer(request);
  if (log_) log_->Add("host object query " + asked + (answer ? " -> answered" : " -> refused"));
  return answer ? znq_result::ok : znq_result::not_supported;
}

ScriptedServices MakeScriptedServices() {
  ScriptedServices s;
  s.log = std::make_shared<CallLog>();
  s.host_object = boost::make_shared<ScriptedHostObject>(s.log);
  s.feature_list = boost::make_shared<ScriptedFeatureList>(s.log);
  s.project = boost::make_shared<ScriptedGUIProject>(s.log);
  s.project->feature_list = s.feature_list;
  s.view_service = boost::make_shared<ScriptedViewService>(s.log);
  s.view_service->project = s.project;
  s.view_results = boost::make_shared<ScriptedViewResults>(s.log);
  s.view_service->results = s.view_results;
  s.property_pages = boost::make_shared<ScriptedPropertyPages>(s.log);
  s.data_source = boost::make_shared<ScriptedDataSource>(s.log);
  s.host_application = boost::make_shared<ScriptedHostApplication>(s.log);
  return s;
}

}  // namespace host
