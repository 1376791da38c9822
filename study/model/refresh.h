// Bringing a study's parameters and goals up to date with a project that went on changing:
// materials against the material database, host parameters and goals against the host's
// lists, CAD-model values and design-table entries against the host project. Each pass walks
// one list in order and tells its owner which rows (or columns) to send again; the study
// definition and the scenario table run the same passes over their own lists.
#pragma once

#include <functional>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_string.h"

class CGoal;
class CMaterialGroup;
class CParameter;

namespace refresh {

using ParameterList = std::vector<boost::shared_ptr<CParameter>>;
using GoalList = std::vector<boost::shared_ptr<CGoal>>;
/// Sends the row (or column) of the item at that position again.
using UpdateRow = std::function<void(int index)>;
/// Fills the material database handle for a material kind (the host's import); never leaves it
/// empty when it can import.
using ImportMaterials = std::function<void(boost::shared_ptr<CMaterialGroup>& database, int kind)>;

/// A goal as the host reports it.
struct HostGoal {
  CZNQString uuid;
  CZNQString name;
};

/// What a validation collects over all its passes: a missing flag (set, never cleared, by a
/// pass) and the names of what is missing, in order.
struct Missing {
  bool flag = false;
  std::vector<CZNQString> names;
};

/// Material parameters against the controller's database (imported on first need, once more
/// when a material is not found). A parameter keeps its list and loses its present flag when its
/// current material or every listed material is gone; otherwise it takes the database's
/// materials and its row is sent again. Never sets a present flag back to true.
void RefreshMaterialParameters(ParameterList& list, boost::shared_ptr<CMaterialGroup>& database,
                               const ImportMaterials& import, const UpdateRow& update);

/// Host parameters: an item takes a renamed or re-created host feature (same type, exactly
/// one of UUID and Name equal), is present when an equal host parameter exists (and takes its
/// current value), otherwise missing with "Name(Feature name)" noted once.
void UpdateHostParameters(ParameterList& list, const ParameterList& host, Missing& missing,
                          const UpdateRow& update);

/// Goals: a goal takes a host goal's name and UUID when exactly one of them matches, and is
/// present when the host has a goal of its name; a missing goal's name is noted once.
void UpdateGoals(GoalList& list, const std::vector<HostGoal>& host, Missing& missing,
                 const UpdateRow& update);

/// The host's answer for a value: true with the value when it knows it.
using ModelValueQuery = std::function<bool(const CZNQString& context, const CZNQString& name, double& value)>;
using DesignTableQuery = std::function<bool(const CZNQString& name, double& value)>;

/// CAD-model variables and dimensions (feature group content type 1): the item takes the host's
/// current value and is present, or is missing with its Name noted (repeats allowed). Without a
/// host project (an empty query) every such item is missing. Every such row is sent again.
void UpdateModelParameters(ParameterList& list, const ModelValueQuery& query, Missing& missing,
                           const UpdateRow& update);
/// Design-table entries (content type 2), the same way, asked by Name alone.
void UpdateDesignTableParameters(ParameterList& list, const DesignTableQuery& query, Missing& missing,
                                 const UpdateRow& update);

}  // namespace refresh
