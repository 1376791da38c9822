// Host objects for the panel host's tests: a host object that answers a chosen set of the
// factory's interfaces, and scriptable view service, data source and host application.
#pragma once

#include <functional>
#include <set>
#include <typeindex>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <boost/signals2/signal.hpp>

#include "panels/host/host_services.h"
#include "platform/host/recording_host.h"

namespace tabrix_test {

/// Stands for the study controller's interface in the answer set: the factory only learns
/// whether the host object answers it.
struct StudyController {};

template <class... I>
class AnsweringObject : public I..., public boost::enable_shared_from_this<AnsweringObject<I...>> {
 public:
  std::set<std::type_index> answers;
  long QueryInterface(boost::any& request) override {
    long result = znq_result::not_supported;
    if (TryStudy(request, result)) return result;
    (Try<I>(request, result) || ...);
    return result;
  }

 private:
  // The controller's interface is declared elsewhere and opaque here: the answer points at this
  // object, which the factory never calls through it.
  bool TryStudy(boost::any& request, long& result) {
    auto** slot = boost::any_cast<boost::shared_ptr<IZNQParametricStudyDlg>*>(&request);
    if (!slot || !*slot || !answers.count(typeid(StudyController))) return false;
    **slot = boost::shared_ptr<IZNQParametricStudyDlg>(this->shared_from_this(),
                                                       reinterpret_cast<IZNQParametricStudyDlg*>(this));
    result = znq_result::ok;
    return true;
  }
  template <class X>
  bool Try(boost::any& request, long& result) {
    auto** slot = boost::any_cast<boost::shared_ptr<X>*>(&request);
    if (!slot || !*slot || !answers.count(typeid(X))) return false;
    **slot = boost::shared_ptr<X>(this->shared_from_this(), static_cast<X*>(this));
    result = znq_result::ok;
    return true;
  }
};

using HostObject =
    AnsweringObject<IZNQSurfVolParametersPlot, IZNQPointParametersPlot, IZNQGoalsPlot,
                    IZNQXYPlot, IZNQUICadTo1D, IZNQUIEquationGoalUserInterface, IZNQFluxBalance>;

/// A host object that answers the listed interfaces.
template <class... Answered>
boost::shared_ptr<HostObject> MakeHostObject() {
  auto object = boost::make_shared<HostObject>();
  (object->answers.insert(typeid(Answered)), ...);
  return object;
}

class FakeViewService : public IZNQViewService, public boost::enable_shared_from_this<FakeViewService> {
 public:
  bool extra = false;
  long QueryInterface(boost::any&) override { return znq_result::not_supported; }
  void GetExtraTimeFrames(bool& out) override { out = extra; }
  void GetGUIProject(boost::shared_ptr<IZNQGUIProject>& out) override { out.reset(); }
  void FindPostFeature(boost::shared_ptr<IZNQUnknown>& out, const CZNQString&) override { out.reset(); }
};

class FakeDataSource : public IZNQDataSource {
 public:
  int refreshes = 0;
  bool answer = true;
  /// Runs inside each refresh (a refresh may dispatch messages that close the panel).
  std::function<void()> onRefresh;
  boost::signals2::signal<void(const CZNQString&)> changed;
  long QueryInterface(boost::any&) override { return znq_result::not_supported; }
  bool Refresh() override {
    ++refreshes;
    if (onRefresh) onRefresh();
    return answer;
  }
  boost::signals2::connection SubscribeDataChanged(std::function<void(const CZNQString&)> cb) override {
    return changed.connect(cb);
  }
};

class FakeHostApplication : public IZNQHostApplication {
 public:
  boost::shared_ptr<IZNQUnknown> first, second;
  long QueryInterface(boost::any&) override { return znq_result::not_supported; }
  void GetFirstObject(boost::shared_ptr<IZNQUnknown>& out) override { out = first; }
  void GetSecondObject(boost::shared_ptr<IZNQUnknown>& out) override { out = second; }
  void GetStudyState(std::array<std::uint8_t, 32>& state) override { state.fill(0); }
  void* GetRawObject() override { return nullptr; }
};

/// The recording host whose view area is 800 pixels high.
class TallViewContainer : public host::RecordingContainer {
 public:
  void GetViewRect(RECT& rect) override {
    rect = RECT{0, 0, 700, 800};
    Record("op 9 GetViewRect");
  }
};

inline boost::shared_ptr<TallViewContainer> MakeTallContainer() {
  return boost::shared_ptr<TallViewContainer>(new TallViewContainer);
}

}  // namespace tabrix_test
