// The feature binding of the FMU panel.
#include "panels/fmu/fmu_feature_binding.h"

namespace fmu_panel {

// Ties a panel to one host feature from opening to closing. Attach stores the feature and project
// and obtains the working copy, SetSelection commits the chosen entities, and Release ends the
// session. CreateFeatData connects the data to a shared signal, whose calls reach the feature only
// between Attach and Release, while active is set.
void UIFeatData::Attach(const boost::shared_ptr<IZNQUIFeature>& f, const boost::shared_ptr<IZNQGUIProject>& p,
                        bool highlight) {
  active = true;
  project = p;
  feature = f;
  if (feature) {
    noHighlight = !feature->CanHighlight();
    workingCopy = QueryZNQInterface<IZNQUIFeature>(feature->GetWorkingCopy(project));
  }
  if (project && highlight && feature)
    if (const auto h = project->GetHighlighter()) {
      CZNQString name;
      feature->GetName(name);
      h->Highlight(feature->GetKind(), name, 1);
    }
}

void UIFeatData::UpdateHighlight(const boost::shared_ptr<IZNQGUIProject>& p) {
  if (noHighlight || !feature || !p) return;
  if (const auto h = p->GetHighlighter()) {
    CZNQString name;
    feature->GetName(name);
    h->Highlight(feature->GetKind(), name, 3);
  }
}

long UIFeatData::SetSelection(const boost::shared_ptr<IZNQUIFeature>& fallback, const boost::shared_ptr<IZNQGUIProject>& p,
                              const znq_shared_array<FeatureEntity>& entities, bool& changed) {
  // Cleared before the checks, so the early returns report no change.
  changed = false;
  if (!p) return 11;
  const auto f = feature ? feature : fallback;
  if (!f) return 3;
  const auto selection = f->CreateSelection();
  if (selection)
    for (std::size_t i = 0; i < entities.size(); ++i) {
      const FeatureEntity& e = entities[i];
      // The arguments follow the order AddEntity takes, not the numbering of the field names:
      // fourth and fifth come before second.
      selection->AddEntity(e.first, e.fourth, e.fifth, e.second, e.name, e.flag, e.third, CZNQString());
    }
  const long result = f->CommitSelection(p, selection, changed, false);
  UpdateHighlight(p);
  p->Redraw();
  return result;
}

void UIFeatData::OnSharedSignal() {
  if (active && project && feature) feature->Refresh(project, false);
}

void UIFeatData::Release(const boost::shared_ptr<IZNQGUIProject>& p) {
  if (workingCopy && feature) feature->ReleaseWorkingCopy(workingCopy);
  // Release leaves the signal connected, so this flag is what stops later signals from refreshing
  // the feature.
  active = false;
  if (p && feature) {
    feature->RestoreWorkingCopy(p, workingCopy);
    p->Redraw();
    UpdateHighlight(p);
  }
}

void CreateFeatData(std::shared_ptr<SharedSignal>& signal, std::shared_ptr<UIFeatData>& data) {
  if (data) return;
  if (!signal) signal = std::make_shared<SharedSignal>();
  data = std::make_shared<UIFeatData>();
  // The lambda owns a reference to the data, so the object lives at least as long as its
  // connection.
  signal->connections.push_back(signal->signal.connect([keep = data] { keep->OnSharedSignal(); }));
}

}  // namespace fmu_panel
