// The editors through which the PDoF-ROM and network panels change product-core objects: a
// value pairing an object with the panel's one change signal (every setter bound through an
// editor raises it once), the panel's root editor with the 3D-view state of the edited
// feature, and the record of the panel's selection filter in the view.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include "platform/host/rom_view_services.h"
#include "platform/host/rom_interfaces.h"

/// The panel's change signal with the connections that live as long as it.
struct SharedSignal {
  boost::signals2::signal<void()> signal;
  std::vector<boost::signals2::scoped_connection> connections;
};

template <class T>
class UIObjEditor {
 public:
  UIObjEditor() : changed(std::make_shared<SharedSignal>()) {}
  UIObjEditor(boost::shared_ptr<T> obj, std::shared_ptr<SharedSignal> signal)
      : object(std::move(obj)), changed(std::move(signal)) {}

  /// The editor of a child the getter gives for the key, sharing this editor's signal.
  template <class C, class... A, class... K>
  UIObjEditor<C> Get(boost::shared_ptr<C> (T::*getter)(A...), K&&... key) const {
    return UIObjEditor<C>(object ? ((*object).*getter)(std::forward<K>(key)...) : boost::shared_ptr<C>(), changed);
  }
  /// One editor per element the getter lists, in its order.
  template <class C>
  std::vector<UIObjEditor<C>> GetAll(znq_shared_array<boost::shared_ptr<C>> (T::*getter)()) const {
    std::vector<UIObjEditor<C>> all;
    if (!object) return all;
    for (const auto& child : ((*object).*getter)()) all.emplace_back(child, changed);
    return all;
  }
  /// The setter bound to this object: calls it, then raises the change signal once (not when
  /// the setter throws), and hands back the setter's result.
  template <class R, class... A>
  std::function<R(A...)> Set(R (T::*setter)(A...)) const {
    auto obj = object;
    auto signal = changed;
    return [obj, signal, setter](A... args) -> R {
      if constexpr (std::is_void_v<R>) {
        ((*obj).*setter)(std::forward<A>(args)...);
        signal->signal();
      } else {
        R result = ((*obj).*setter)(std::forward<A>(args)...);
        signal->signal();
        return result;
      }
    };
  }

  boost::shared_ptr<T> object;
  std::shared_ptr<SharedSignal> changed;
};

/// The 3D-view state of the feature a panel edits.
struct UIFeatData {
  bool active = false;
  boost::shared_ptr<IZNQHostFeatureBase> feature;
  /// View refreshes the change handler asked for.
  int refreshes = 0;
  int commits = 0;
  /// Binds the feature and marks the state active.
  static void Attach(UIFeatData& data, const boost::shared_ptr<IZNQHostFeatureBase>& feature);
  /// Commits the feature; close says whether the panel should close. 11 without a feature.
  static int SetSelection(UIFeatData& data, bool& close);
  /// The change handler: an active state bound to a feature asks the view to refresh it.
  void OnChanged() {
    if (active && feature) ++refreshes;
  }
};

template <class T>
class UIRootEditor : public UIObjEditor<T> {
 public:
  std::shared_ptr<UIFeatData> featData;
  /// Makes the feature state once and connects its change handler to the signal.
  void AttachFeatData() {
    if (featData) return;
    featData = std::make_shared<UIFeatData>();
    std::weak_ptr<UIFeatData> weak = featData;
    this->changed->connections.emplace_back(this->changed->signal.connect([weak] {
      if (auto data = weak.lock()) data->OnChanged();
    }));
  }
};

/// The panel's selection filter in the view, taken back when the record goes.
class ViewSelectionFilter {
 public:
  ViewSelectionFilter(boost::shared_ptr<IZNQViewSelection>* service, std::wstring owner)
      : service_(service), owner_(std::move(owner)) {}
  ~ViewSelectionFilter() {
    if (registered_ && service_ && *service_) (*service_)->SetSelectionFilter(owner_.c_str(), znq_shared_array<int>());
  }
  ViewSelectionFilter(const ViewSelectionFilter&) = delete;
  ViewSelectionFilter& operator=(const ViewSelectionFilter&) = delete;
  void Register(const znq_shared_array<int>& kinds) {
    if (!service_ || !*service_) return;
    (*service_)->SetSelectionFilter(owner_.c_str(), kinds);
    registered_ = true;
  }
  bool Registered() const { return registered_; }

 private:
  boost::shared_ptr<IZNQViewSelection>* service_;
  std::wstring owner_;
  bool registered_ = false;
};
