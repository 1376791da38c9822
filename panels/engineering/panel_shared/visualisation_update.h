// The bracket around a batch of changes in a host view: the owner begins the view's update and
// keeps the view in a `VisualisationUpdate`; ending the record ends the update (and, with the
// redraw, redraws the view once) and lets the view go, so a second end does nothing. Owners end
// it from a `services::ScopeGuard`, so that every path out of the batch closes the update.
#pragma once

#include <memory>
#include <utility>

namespace engineering {

/// A view on which an update was begun; empty when there is none. The view offers
/// BeginUpdate(), EndUpdate() and, for the redrawing end, Redraw().
template <class View>
struct VisualisationUpdate {
  std::shared_ptr<View> manager;
};

/// Begins the view's update (nothing without a view) and holds the view.
template <class View>
VisualisationUpdate<View> BeginVisualisationUpdate(std::shared_ptr<View> view) {
  if (view) view->BeginUpdate();
  return VisualisationUpdate<View>{std::move(view)};
}

/// Ends the update when the record holds a view, then lets the view go.
template <class View>
void EndVisualisationUpdate(VisualisationUpdate<View>& update) {
  if (update.manager) update.manager->EndUpdate();
  update.manager.reset();
}

/// Ends the update, asks the view to redraw, then lets the view go.
template <class View>
void EndVisualisationUpdateAndRedraw(VisualisationUpdate<View>& update) {
  if (update.manager) {
    update.manager->EndUpdate();
    update.manager->Redraw();
  }
  update.manager.reset();
}

}  // namespace engineering
