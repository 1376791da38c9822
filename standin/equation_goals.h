// The stand-in core's side of an equation goal: the goal being written (name, expression,
// units type, references, option) stored in the project's list of equation goals on apply; the
// GUI project's services the panel asks for over the stand-in document (its goals, data files,
// dimensions, units, references of picked things); the CAD host's selection of the panel with
// a few entities of the heatsink model; and the evaluation of an equation goal after solving.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/host/equation_goal.h"
#include "platform/host/host_services.h"

namespace standin {

/// One equation goal of the project as the core stores it.
struct EquationGoalRecord {
  std::wstring id;
  std::wstring name;
  std::wstring expression;  ///< internal form
  int units = 42;
  bool option = false;
  std::vector<std::pair<std::wstring, std::wstring>> references;  ///< internal, display
};

/// The project's equation goals.
struct EquationGoalStore {
  std::vector<EquationGoalRecord> goals;
};

/// A picked thing of the stand-in model: a face of a body (type 2) or a body (76).
class StandinEntity;

/// The host selection of the panel: what the user picked, in pick order.
class StandinHostSelection;

struct EquationGoalSetup {
  boost::shared_ptr<IZNQGUIProject> project;
  boost::shared_ptr<IZNQUnknown> hostObject;  ///< answers IZNQUIEquationGoalUserInterface
  boost::shared_ptr<StandinHostSelection> selection;
  std::shared_ptr<EquationGoalStore> store;
  /// The model's pickable things: faces "Face<n>" of the body, then the body.
  std::vector<boost::shared_ptr<HostEntity>> entities;
  /// The user picks an entity in the view (the selection's events follow).
  void Pick(const boost::shared_ptr<HostEntity>& entity);
  /// The user selects an object in the project's tree (empty: nothing); the project's
  /// selection events follow.
  void SelectInProject(const boost::shared_ptr<IZNQUnknown>& object);
  /// The project's goal of a name (answers IZNQUIGoal), or a feature of an id (IZNQUIFeature).
  boost::shared_ptr<IZNQUnknown> Goal(const std::wstring& name) const;
  boost::shared_ptr<IZNQUnknown> Feature(const std::wstring& id) const;
  /// The selection's calls as lines ("Begin 2", "Select 1", "Filter owner 21", ...).
  std::vector<std::string> SelectionLog() const;
};

/// The project over the document of a stand-in project (its standin.json), a new equation goal
/// (editedId empty) or the stored goal of that id, and the store the goals go to. Empty with
/// `error` when the document cannot be read.
std::optional<EquationGoalSetup> MakeEquationGoalSetup(const std::filesystem::path& document,
                                                       std::shared_ptr<EquationGoalStore> store,
                                                       const std::wstring& editedId, std::string& error);

/// The values an equation goal's internal tokens stand for after a solve: every goal ("{id}")
/// with its final value, the user parameters ("{uuid}"), the feature parameters, the
/// dimensions ("{DIMENSION:name}") and the CAD variables ("{CAD_VARIABLE:document:name}").
std::map<std::wstring, double> EquationGoalValues(const std::filesystem::path& document,
                                                  const std::map<std::wstring, double>& finalGoalValuesByName);
/// The value of an internal expression over those values; empty with `error` when it does not
/// compile or has no value.
std::optional<double> EvaluateEquationGoal(const std::wstring& expression, const std::map<std::wstring, double>& values,
                                           std::string& error);

}  // namespace standin
