// Editing a converted network from the component grid: removing the selected components, or
// merging the selected components of a line into one. Both work on copies of the lines.
#pragma once

#include <vector>

#include "panels/network1d/entities.h"

namespace cad_abstraction::yk {

EntityLines RemoveComponentsFromLines(const EntityLines& lines, const std::vector<int>& ids);
EntityLines MergeComponentsInLines(const EntityLines& lines, const std::vector<int>& ids);

/// The junction links of a network whose lines were edited: a link to a node that no line
/// holds any more is dropped, and a junction left without links is dropped too.
JunctionMap PruneJunctionLinks(const JunctionMap& junctions, const EntityLines& lines);

/// The network without the selected components (selected junctions go as well), its junction
/// links pruned to the nodes that remain: the logic's one call for a removal.
std::shared_ptr<Entities> RemoveSelectedComponents(const Entities& entities, const std::vector<int>& ids);
/// The network with the selected components of each line merged; junctions copied.
std::shared_ptr<Entities> MergeSelectedComponents(const Entities& entities, const std::vector<int>& ids);

// Building blocks.
EntityLines SplitLineAtComponents(const EntityLine& line, const std::vector<int>& ids);
void AppendPieceUnlessOnlyNodes(EntityLines& result, EntityLine piece);
EntityLine MergeComponentsOfLine(const EntityLine& line, const std::vector<int>& ids);
struct LinePieces {
  EntityLine head;
  EntityLine middle;
  EntityLine tail;
};
LinePieces SplitLineAroundSelection(const EntityLine& line, const std::vector<int>& ids);
EntityLine JoinLinePieces(const EntityLine& head, const std::shared_ptr<IEntity>& component,
                          const EntityLine& tail);

}  // namespace cad_abstraction::yk
