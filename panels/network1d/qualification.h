// The rules that qualify and simplify one network line after its segmentation (mitres, short
// components, bends, diffusers, pipe merging, abrupt transitions), the merging helpers they
// share, and the linker that turns a finished line into node-to-arm links.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "panels/network1d/entities.h"

namespace cad_abstraction::yk {

using Criterion = std::function<bool(double)>;

// The six passes, applied in this order by the network building.
EntityLine ReviewMitres(EntityLine line, double min_mitre_angle);
EntityLine MergeShortComponents(EntityLine line, const Criterion& is_short);
EntityLine ReviewBends(EntityLine line, const Criterion& bend_as_pipe);
EntityLine ReviewGradualTransitions(EntityLine line);
EntityLine MergePipes(EntityLine line, const Criterion& same_section);
EntityLine InsertAbruptTransitions(EntityLine line, const Criterion& same_section);

/// 2 |A(d1) - A(d2)| / (A(d1) + A(d2)) with A(d) = pi d^2 / 4.
double RelativeAreaDifference(double d1, double d2);

// Merging helpers.
std::shared_ptr<Component> MergeComponents(IEntity& a, IEntity& b);
/// One bend of the list's bends; the first element itself when none has volume and length.
std::shared_ptr<IEntity> MergeBends(const EntityLine& list);
std::shared_ptr<Component> MergeIntoPipe(const EntityLine& list);
/// Empty for anything but a bend.
std::shared_ptr<Component> BendToPipe(IEntity& entity);
/// Pieces of at most half a turn with nodes between; empty when the split cannot be made
/// (also for a degenerate bend: a non-finite or non-positive angle, or more pieces than samples).
EntityLine SplitBend(IEntity& entity);

bool IsShort(IEntity& entity, const Criterion& is_short);
bool AreBendsCoplanar(const std::vector<Sample>& a, const std::vector<Sample>& b);
bool IsMitreBetweenStraights(const EntityLine& line, std::size_t index);

/// Whether a transition is walked from its major towards its minor end reversed.
bool IsReversed(IEntity& entity);

/// n - 1 links of a line of n elements; throws cad_abstraction::error for a malformed line.
std::vector<Link> LinkLine(const EntityLine& line);

struct LinkOutcome {
  bool ok = false;
  std::string error;
  std::vector<Link> links;
};
/// LinkLine that logs a refusal at level 2 instead of throwing it.
LinkOutcome TryLinkLine(const EntityLine& line);

}  // namespace cad_abstraction::yk
