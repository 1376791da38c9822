// Bodies made from sweep graphs: a part's wall in the stand-in CAD host and a fluid volume as a
// kernel body, each keeping its graph beside it.
#pragma once

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

#include "standin/kernel/vrx.h"
#include "standin/skeleton/sweep_graph.h"

namespace sweep {

/// One wall body in the host per part, named after the part within `partName` (its selection id
/// is "<name>@<partName>"), keeping the part's graph. The bodies are the caller's (AddRef'd); an
/// entry is null when the part's sweeps failed.
std::vector<cadhost::IBody2*> AddModelToHost(const std::vector<Graph>& parts, const std::wstring& partName);
/// One host body holding the walls of all parts, for drawing the model at once (it keeps no
/// graph); null when a part's sweeps failed.
cadhost::IBody2* AddModelViewBody(const std::vector<Graph>& parts);
/// The number of flow paths of the parts and their total fluid volume, through the geometry
/// utilities as the conversion finds them.
void FlowPaths(const std::vector<Graph>& parts, int& paths, double& volume);
/// The fluid volume of a graph (sweeps with planar caps at the open ends) as a kernel solid
/// keeping the graph; empty when the sweeps fail.
boost::shared_ptr<VRX::IBody> MakeFluidBody(const Graph& graph);
/// The graph a body keeps, moved by the body's placement; null when it keeps none.
std::shared_ptr<const Graph> GraphOf(VRX::IBody& body, Attachment::Role* role = nullptr);

}  // namespace sweep
