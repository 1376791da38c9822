// Wall bodies in the host and fluid bodies in the kernel, made from sweep graphs.
#include "standin/skeleton/sweep_model.h"

#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include "platform/cadhost/internal/model.h"
#include "standin/kernel/vrx_occt.h"
#include "standin/skeleton/sweep_solid.h"

namespace sweep {

// Builds solids from sweep graphs and, except for the view body, attaches a copy of the graph to
// each body made. Walls go through WallSolid into the host session, fluid through SweepSolid into
// the kernel. The attached graph stays in the coordinates it was built in; GraphOf applies the
// body's placement when asked. AddModelToHost keeps a null for a failed part so that results line
// up with `parts`, while AddModelViewBody gives up at the first failure.
std::vector<cadhost::IBody2*> AddModelToHost(const std::vector<Graph>& parts, const std::wstring& partName) {
  std::vector<cadhost::IBody2*> bodies;
  for (const Graph& g : parts) {
    const TopoDS_Shape wall = WallSolid(g);
    cadhost::IBody2* body = wall.IsNull() ? nullptr : cadhost::model::BodyOf(cadhost::model::Session::Get().NewSlot(wall));
    if (body) {
      auto attachment = std::make_shared<Attachment>();
      attachment->role = Attachment::Wall;
      attachment->graph = std::make_shared<const Graph>(g);
      cadhost::SetBodyAttachment(body, attachment);
      cadhost::SetPartBody(body, std::wstring(g.name.begin(), g.name.end()), partName);
    }
    bodies.push_back(body);
  }
  return bodies;
}

cadhost::IBody2* AddModelViewBody(const std::vector<Graph>& parts) {
  BRep_Builder builder;
  TopoDS_Compound all;
  builder.MakeCompound(all);
  for (const Graph& g : parts) {
    const TopoDS_Shape wall = WallSolid(g);
    if (wall.IsNull()) return nullptr;
    builder.Add(all, wall);
  }
  return cadhost::model::BodyOf(cadhost::model::Session::Get().NewSlot(all));
}

boost::shared_ptr<VRX::IBody> MakeFluidBody(const Graph& graph) {
  // Offset 0 sweeps the profiles at their own size, without the wall thickness.
  const TopoDS_Shape fluid = SweepSolid(graph, 0);
  if (fluid.IsNull()) return nullptr;
  auto attachment = std::make_shared<Attachment>();
  attachment->role = Attachment::Fluid;
  attachment->graph = std::make_shared<const Graph>(graph);
  return VRXTopolImpl::MakeBody(fluid, attachment);
}

std::shared_ptr<const Graph> GraphOf(VRX::IBody& body, Attachment::Role* role) {
  std::shared_ptr<const cadhost::BodyAttachment> value;
  double placement[16];
  // A nonzero result is taken as no graph.
  if (body.GetAttachment(value, placement) != 0) return nullptr;
  auto attachment = std::dynamic_pointer_cast<const Attachment>(value);
  if (!attachment || !attachment->graph) return nullptr;
  if (role) *role = attachment->role;
  // A fresh moved copy, so the shared graph is untouched and later placements do not reach it.
  return std::make_shared<const Graph>(Transformed(*attachment->graph, placement));
}

}  // namespace sweep
