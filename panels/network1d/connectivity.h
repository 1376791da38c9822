// The connectivity document (connectivity.ykdna): the network as the 1D system simulator
// imports it, with every component, pipe, node and link; and the notice that opens every XML
// document of the export.
#pragma once

#include <ostream>
#include <string>

#include "panels/network1d/entities.h"

namespace cad_abstraction::yk {

/// The notice comment: starts and ends with a line break, carries the current year.
std::string MakeNoticeText();

/// Throws the XML writer's "write error" when the stream fails.
void WriteConnectivityDocument(std::ostream& out, const EntityLines& lines,
                               const JunctionMap& junctions);

/// 800 over the diagonal of the nodes' bounding box, six significant digits. Without nodes, or
/// with all nodes at one place, the quotient is not finite (or 0): the factor is then "1".
std::string ScalingFactorText(const EntityLines& lines);

}  // namespace cad_abstraction::yk
