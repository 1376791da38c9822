/*
 * Edits lines by id and builds a new network, while the untouched elements stay shared with the
 * old one through their pointers. A removal cuts each line at the selected components, discards
 * pieces that hold nothing but nodes, and then filters the junction links by the nodes left, so
 * the lines must be finished before the links. A merge cuts a line into head, middle and tail,
 * folds the middle into one component and joins the three again.
 */
#include "panels/network1d/removal.h"

#include <algorithm>
#include <set>

#include "panels/network1d/qualification.h"

namespace cad_abstraction::yk {
namespace {

// An element that is not a component never matches, even if its id is in the list.
bool IsSelected(const std::shared_ptr<IEntity>& e, const std::vector<int>& ids) {
  Component* c = downcast<Component>(e);
  return c && std::find(ids.begin(), ids.end(), c->GetId()) != ids.end();
}

}  // namespace

void AppendPieceUnlessOnlyNodes(EntityLines& result, EntityLine piece) {
  const bool only_nodes =
      std::all_of(piece.begin(), piece.end(), [](const auto& e) { return downcast<Node>(e) != nullptr; });
  if (!piece.empty() && !only_nodes) result.push_back(std::move(piece));
}

// The nodes on both sides of a removed component stay with their pieces. Removing B from N0 A N1 B
// N2 C N3 gives {N0 A N1} and {N2 C N3}; removing A leaves {N0}, which is discarded, and {N1 B N2
// C N3}.
EntityLines SplitLineAtComponents(const EntityLine& line, const std::vector<int>& ids) {
  EntityLines pieces;
  EntityLine current;
  for (const auto& e : line) {
    if (IsSelected(e, ids)) {
      AppendPieceUnlessOnlyNodes(pieces, std::move(current));
      // A moved-from container has no guaranteed content, so it is emptied before the next piece.
      current.clear();
    } else {
      current.push_back(e);
    }
  }
  AppendPieceUnlessOnlyNodes(pieces, std::move(current));
  return pieces;
}

EntityLines RemoveComponentsFromLines(const EntityLines& lines, const std::vector<int>& ids) {
  // With no ids the lines come back exactly as given; otherwise even an untouched line is dropped
  // if it holds nothing but nodes.
  if (ids.empty()) return lines;
  EntityLines result;
  for (const auto& line : lines) {
    for (auto& piece : SplitLineAtComponents(line, ids)) result.push_back(std::move(piece));
  }
  return result;
}

JunctionMap PruneJunctionLinks(const JunctionMap& junctions, const EntityLines& lines) {
  std::set<int> nodes;
  for (const auto& line : lines) {
    for (const auto& e : line) {
      if (Node* n = downcast<Node>(e)) nodes.insert(n->GetId());
    }
  }
  JunctionMap pruned;
  for (const auto& [junction, links] : junctions) {
    std::vector<Link> kept;
    std::copy_if(links.begin(), links.end(), std::back_inserter(kept),
                 [&](const Link& l) { return nodes.count(l.node_id) != 0; });
    if (!kept.empty()) pruned.emplace(junction, std::move(kept));
  }
  return pruned;
}

// The middle runs from the first to the last selected component and includes unselected components
// between them, but no nodes. Selecting A and C in N0 A N1 B N2 C N3 gives head {N0}, middle {A B
// C} and tail {N3}. With nothing selected the whole line is the head.
LinePieces SplitLineAroundSelection(const EntityLine& line, const std::vector<int>& ids) {
  LinePieces pieces;
  std::size_t first = line.size(), last = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (IsSelected(line[i], ids)) {
      first = std::min(first, i);
      last = i;
    }
  }
  if (first == line.size()) {
    pieces.head = line;
    return pieces;
  }
  pieces.head.assign(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(first));
  for (std::size_t i = first; i <= last; ++i) {
    if (downcast<Component>(line[i])) pieces.middle.push_back(line[i]);
  }
  pieces.tail.assign(line.begin() + static_cast<std::ptrdiff_t>(last) + 1, line.end());
  return pieces;
}

EntityLine JoinLinePieces(const EntityLine& head, const std::shared_ptr<IEntity>& component,
                          const EntityLine& tail) {
  EntityLine line = head;
  line.push_back(component);
  line.insert(line.end(), tail.begin(), tail.end());
  return line;
}

// Merges from left to right, two at a time. The id is set again at each step, so the result
// carries the id of the last selected component. A line with fewer than two selected components is
// returned unchanged.
EntityLine MergeComponentsOfLine(const EntityLine& line, const std::vector<int>& ids) {
  const auto selected = std::count_if(line.begin(), line.end(),
                                      [&](const auto& e) { return IsSelected(e, ids); });
  if (selected < 2) return line;
  auto pieces = SplitLineAroundSelection(line, ids);
  std::shared_ptr<IEntity> merged = pieces.middle.front();
  for (std::size_t i = 1; i < pieces.middle.size(); ++i) {
    auto next = MergeComponents(*merged, *pieces.middle[i]);
    next->SetId(pieces.middle[i]->GetId());
    merged = next;
  }
  return JoinLinePieces(pieces.head, merged, pieces.tail);
}

EntityLines MergeComponentsInLines(const EntityLines& lines, const std::vector<int>& ids) {
  if (ids.size() < 2) return lines;
  EntityLines result;
  // Lines are handled one by one, so selected components on different lines are not merged with
  // each other.
  for (const auto& line : lines) result.push_back(MergeComponentsOfLine(line, ids));
  return result;
}

std::shared_ptr<Entities> RemoveSelectedComponents(const Entities& entities, const std::vector<int>& ids) {
  auto lines = RemoveComponentsFromLines(entities.lines(), ids);
  JunctionMap junctions;
  for (const auto& [junction, links] : entities.junctions()) {
    if (std::find(ids.begin(), ids.end(), junction->GetId()) == ids.end()) {
      junctions.emplace(junction, links);
    }
  }
  auto pruned = PruneJunctionLinks(junctions, lines);
  return std::make_shared<Entities>(std::move(lines), std::move(pruned));
}

std::shared_ptr<Entities> MergeSelectedComponents(const Entities& entities, const std::vector<int>& ids) {
  auto lines = MergeComponentsInLines(entities.lines(), ids);
  JunctionMap junctions = entities.junctions();
  // No pruning here: the nodes a merge takes out lie between the first and last selected
  // components, so a line that begins and ends with nodes keeps both.
  return std::make_shared<Entities>(std::move(lines), std::move(junctions));
}

}  // namespace cad_abstraction::yk
