// The binding of a panel to the host feature it edits: a working copy held while the panel is
// open, the feature's highlight in the view, the selection committed on OK, and change
// notifications passed on to the feature while the binding is active.
#pragma once

#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include "platform/host/fmu_services.h"
#include "platform/znq/znq_shared_array.h"

namespace fmu_panel {

class UIFeatData {
 public:
  bool active = false;
  bool noHighlight = false;
  boost::shared_ptr<IZNQGUIProject> project;
  boost::shared_ptr<IZNQUIFeature> workingCopy;
  boost::shared_ptr<IZNQUIFeature> feature;

  void Attach(const boost::shared_ptr<IZNQUIFeature>& f, const boost::shared_ptr<IZNQGUIProject>& p, bool highlight);
  /// Hands the entities to a selection object of the feature (`feature`, else `fallback`) and
  /// commits it: 11 without a project, 3 without a feature, else the feature's answer.
  long SetSelection(const boost::shared_ptr<IZNQUIFeature>& fallback, const boost::shared_ptr<IZNQGUIProject>& p,
                    const znq_shared_array<FeatureEntity>& entities, bool& changed);
  void UpdateHighlight(const boost::shared_ptr<IZNQGUIProject>& p);
  void OnSharedSignal();
  /// The close step: the working copy released, the binding inactive, the feature restored.
  void Release(const boost::shared_ptr<IZNQGUIProject>& p);
};

struct SharedSignal {
  boost::signals2::signal<void()> signal;
  std::vector<boost::signals2::connection> connections;
};

/// Makes the binding's feature data once and connects it to the signal.
void CreateFeatData(std::shared_ptr<SharedSignal>& signal, std::shared_ptr<UIFeatData>& data);

}  // namespace fmu_panel
