#include "standin/geometry_check.h"

#include <cstdio>
#include <set>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <boost/signals2/signal.hpp>

#include "platform/base/text.h"
#include "standin/skeleton/sweep_graph.h"
#include "standin/skeleton/sweep_model.h"

namespace standin {

namespace {

std::wstring W(const std::string& text) { return platform::FromUtf8(text); }

std::wstring Number(const wchar_t* format, double value) {
  wchar_t buffer[64];
  std::swprintf(buffer, 64, format, value);
  return buffer;
}

}  // namespace

class StandinGeometryCheck : public IZNQUICheckGeomResults,
                             public boost::enable_shared_from_this<StandinGeometryCheck>,
                             public CZNQAPIBaseClass<StandinGeometryCheck> {
 public:
  explicit StandinGeometryCheck(std::vector<sweep::Graph> parts) : parts_(std::move(parts)) {}
  long QueryInterface(boost::any& request) override {
    return AnswerQuery<IZNQUnknown, IZNQUICheckGeomResults>(request);
  }
  boost::signals2::connection ConnectCheckFinished(const Notify& h) override { return finished_.connect(h); }
  boost::signals2::connection ConnectCheckStarted(const Notify& h) override { return started_.connect(h); }
  boost::signals2::connection ConnectProgress(const std::function<void(int)>& h) override { return progress_.connect(h); }
  boost::signals2::connection ConnectToolsEnabled(const Notify& h) override { return tools_.connect(h); }
  boost::signals2::connection ConnectItemsChanged(const Notify& h) override { return items_.connect(h); }
  boost::signals2::connection ConnectMessage(const std::function<void(const CZNQString&, const CZNQString&)>& h) override {
    return message_.connect(h);
  }
  boost::signals2::connection ConnectProgressText(const std::function<void(const CZNQString&)>& h) override {
    return progressText_.connect(h);
  }
  boost::signals2::connection ConnectProgressDone(const Notify& h) override { return progressDone_.connect(h); }
  boost::signals2::connection ConnectNotice(const std::function<void(const CZNQString&, bool)>& h) override {
    return notice_.connect(h);
  }
  void GetItems(znq_shared_array<CZNQString>& primary, znq_shared_array<CZNQString>& secondary) override {
    primary = znq_shared_array<CZNQString>();
    secondary = znq_shared_array<CZNQString>();
    for (const auto& name : primary_) primary.push_back(CZNQString(name));
    for (const auto& name : secondary_) secondary.push_back(CZNQString(name));
  }
  void SetItemStates(const znq_shared_array<CZNQString>& plain, const znq_shared_array<CZNQString>& marked,
                     const znq_shared_array<CZNQString>& selected) override {
    auto copy = [](const znq_shared_array<CZNQString>& from) {
      std::vector<std::wstring> to;
      for (const auto& s : from) to.push_back(s.str());
      return to;
    };
    record.plain = copy(plain);
    record.marked = copy(marked);
    record.selected = copy(selected);
  }
  void SelectItems(const znq_shared_array<CZNQString>& texts) override {
    record.texts.clear();
    for (const auto& s : texts) record.texts.push_back(s.str());
  }
  void GetResultGroups(znq_shared_array<znq_shared_array<CZNQString>>& groups) override {
    groups = znq_shared_array<znq_shared_array<CZNQString>>();
    for (const auto& g : groups_) {
      znq_shared_array<CZNQString> texts;
      for (const auto& t : g) texts.push_back(CZNQString(t));
      groups.push_back(texts);
    }
  }
  void GetReportLines(znq_shared_array<CZNQString>& lines) override {
    lines = znq_shared_array<CZNQString>();
    for (const auto& l : report_) lines.push_back(CZNQString(l));
  }
  void GetCheckKind(int& kind) override { kind = 1; }
  void GetPinned(bool& pinned) override { pinned = pinned_; }
  void SetPinned(bool pinned) override { pinned_ = pinned; }
  void RunCheckGeometry() override { Run(); }
  void RunLids() override {
    // Every opening of the parts gets a lid, then the check runs again.
    for (const auto& part : parts_)
      for (const auto& end : sweep::OpenEnds(part)) lidded_.insert({part.name, end.vertex});
    Run();
  }
  void StopCheck() override { ++record.stops; }
  void Accept() override { ++record.accepted; }
  void RunLeakTracking() override { ++record.leakRuns; }
  void ReleasePanel() override {
    ++record.releases;
    for (auto* s : {&finished_, &started_, &tools_, &items_, &progressDone_}) s->disconnect_all_slots();
    progress_.disconnect_all_slots();
    message_.disconnect_all_slots();
    progressText_.disconnect_all_slots();
    notice_.disconnect_all_slots();
  }
  boost::shared_ptr<IZNQUnknown> GetCompanion() override { return shared_from_this(); }
  void EnableTools() { tools_(); }

  GeometryCheckRecord record;

 private:
  void Run() {
    started_();
    primary_.clear();
    secondary_.clear();
    groups_.clear();
    report_.clear();
    int openings = 0;
    const int count = static_cast<int>(parts_.size());
    for (int i = 0; i < count; ++i) {
      const auto& part = parts_[static_cast<std::size_t>(i)];
      progressText_(CZNQString(L"Checking " + W(part.name)));
      primary_.push_back(W(part.name));
      std::vector<std::wstring> group;
      for (const auto& end : sweep::OpenEnds(part)) {
        if (lidded_.count({part.name, end.vertex})) continue;
        ++openings;
        const std::wstring name = W(part.name) + L" opening " + std::to_wstring(end.vertex);
        secondary_.push_back(name);
        group.push_back(name + Number(L", radius %.4g m", end.radius));
      }
      if (!group.empty()) {
        message_(CZNQString(W(part.name)),
                 CZNQString(std::to_wstring(group.size()) + L" openings: the fluid volume is not closed"));
        groups_.push_back(group);
      }
      progress_((i + 1) * 100 / std::max(count, 1));
    }
    items_();
    progressDone_();
    int paths = 0;
    double volume = 0;
    if (openings == 0) sweep::FlowPaths(parts_, paths, volume);
    report_.push_back(L"Solid bodies: " + std::to_wstring(count));
    report_.push_back(L"Openings without a lid: " + std::to_wstring(openings));
    report_.push_back(openings == 0 ? L"Fluid volumes: " + std::to_wstring(paths) + Number(L", %.4g m^3", volume)
                                    : L"Fluid volumes: none (close the openings first)");
    finished_();
  }

  std::vector<sweep::Graph> parts_;
  std::set<std::pair<std::string, int>> lidded_;
  std::vector<std::wstring> primary_, secondary_, report_;
  std::vector<std::vector<std::wstring>> groups_;
  bool pinned_ = false;
  boost::signals2::signal<void()> finished_, started_, tools_, items_, progressDone_;
  boost::signals2::signal<void(int)> progress_;
  boost::signals2::signal<void(const CZNQString&, const CZNQString&)> message_;
  boost::signals2::signal<void(const CZNQString&)> progressText_;
  boost::signals2::signal<void(const CZNQString&, bool)> notice_;
};

boost::shared_ptr<StandinGeometryCheck> MakeGeometryCheck(const std::vector<sweep::Graph>& parts) {
  return boost::make_shared<StandinGeometryCheck>(parts);
}

boost::shared_ptr<IZNQUICheckGeomResults> CheckInterface(const boost::shared_ptr<StandinGeometryCheck>& check) {
  return check;
}

const GeometryCheckRecord& CheckRecord(const StandinGeometryCheck& check) { return check.record; }

void EnableCheckTools(StandinGeometryCheck& check) { check.EnableTools(); }

std::vector<sweep::Graph> SampleCheckModel() {
  sweep::Graph manifold = sweep::Manifold(3);
  manifold.name = "Manifold";
  std::vector<sweep::Graph> parts{manifold};
  const auto pipe = sweep::ParseModel(R"({"parts": [{"name": "Pipe", "wall": 0.002,
    "vertices": [[0, 0.3, 0], [0.2, 0.3, 0]],
    "edges": [{"from": 0, "to": 1, "circle": [0.01, 0.01]}]}]})");
  parts.insert(parts.end(), pipe.begin(), pipe.end());
  return parts;
}

}  // namespace standin
