// The stand-in product core's assembly with projects stored in its components, for the
// import-project panel: a component tree described by the caller, the host object that lists a
// component's projects and imports them, and what the panel asked of it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/cad_model.h"

namespace standin {

struct ProjectPlan {
  std::wstring name;
  bool imported = false;
  std::wstring message;  ///< shown in the status column
  bool problem = false;
};

struct ComponentPlan {
  std::wstring name;
  std::string model;  ///< components with the same model are instances of one model
  std::vector<ProjectPlan> projects;
  std::vector<ComponentPlan> children;
};

/// What the core was asked, for tests and pictures.
struct ProjectAssemblyLog {
  std::vector<std::wstring> imported;  ///< project names, in import order
  int begins = 0, ends = 0;
  std::vector<std::wstring> opened;    ///< model paths given to OpenDocument
  std::vector<std::vector<std::wstring>> selections;  ///< component names of each selection
  int lookups = 0;                     ///< root entity look-ups switched on
  /// Runs after each import with the project's name (a test presses stop from here).
  std::function<void(const std::wstring&)> onImport;
  /// Runs before the projects of a component are listed (a test presses stop from here).
  std::function<void(const std::wstring&)> onList;
};

struct ProjectAssembly {
  boost::shared_ptr<IZNQUIImportProjectFromComponent> host;
  std::shared_ptr<ProjectAssemblyLog> log;
};

/// The assembly (document type 2, or `documentType`) at `path` with the tree of `root`.
ProjectAssembly MakeProjectAssembly(const ComponentPlan& root, const std::wstring& path, int documentType = 2);

/// The heatsink assembly: a board with two projects (one imported), three instances of a fan
/// model with two projects each, a housing whose vent carries one, and parts without any.
ComponentPlan HeatsinkAssemblyPlan();

}  // namespace standin
