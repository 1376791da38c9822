/*
 * Walks the component tree of a document's active configuration to collect the components that
 * share a given component's referenced model, and answers whether certain host windows are open.
 * The search works on its arguments alone. The window answers come from one process-wide record of
 * callbacks that the host swaps in.
 */
#include "platform/host/cad_model.h"

namespace znq_model {

namespace {

void Collect(const ComponentPtr& node, const boost::shared_ptr<IZNQUnknown>& model, znq_shared_array<ComponentPtr>& out) {
  if (!node) return;
  boost::shared_ptr<IZNQUnknown> referenced;
  node->GetReferencedModel(referenced);
  if (referenced && referenced == model) out.push_back(node);
  znq_shared_array<ComponentPtr> children;
  node->GetChildren(children);
  for (const auto& child : children) Collect(child, model, out);
}

}  // namespace

void FindAllInstancesOfThisComponent(const ModelDocPtr& document, const ComponentPtr& component,
                                     znq_shared_array<ComponentPtr>& instances) {
  // Cleared before the early returns, so a failed search leaves no results of an earlier call.
  instances = {};
  if (!document || !component) return;
  boost::shared_ptr<IZNQUnknown> model;
  component->GetReferencedModel(model);
  if (!model) return;
  boost::shared_ptr<IZNQConfiguration> configuration;
  document->GetActiveConfiguration(configuration);
  ComponentPtr root;
  if (configuration) configuration->GetRootComponent(root);
  Collect(root, model, instances);
}

}  // namespace znq_model

namespace znq_model {

namespace {
HostWindowQueries& Queries() {
  static HostWindowQueries queries;
  return queries;
}
}  // namespace

// Returns the previous record, which lets a caller restore it later.
HostWindowQueries SetHostWindowQueries(HostWindowQueries queries) {
  std::swap(Queries(), queries);
  return queries;
}

bool IsAnyPMWindowVisible() { return Queries().anyPropertyPage && Queries().anyPropertyPage(); }

bool IsCheckGeometryWindowVisible() { return Queries().checkGeometryWindow && Queries().checkGeometryWindow(); }

}  // namespace znq_model
