// The stand-in CAD host's model with the custom properties it keeps on its parts, assemblies and
// bodies, and the stand-in product core's import of the data those properties define: materials
// ("Material", "Material.<property>"), volume sources ("Source.<property>") and PCB definitions
// ("PCB.<property>"), read per body where a part says "MaterialPerBody". The core lists the data
// for the import-data panel and records what the panel imports.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/host/import_data.h"

namespace standin {

/// Custom properties by name, as the host keeps them on a part, assembly or body.
using CustomProperties = std::map<std::wstring, std::wstring>;

struct ImportBodyPlan {
  std::wstring name;
  CustomProperties properties;
  bool known = true;  ///< false: the model has no key for the body
};

struct ImportComponentPlan {
  std::wstring name;  ///< may be empty, may hold "/"-separated parts
  CustomProperties properties;
  std::vector<ImportBodyPlan> bodies;
  std::vector<ImportComponentPlan> children;
  bool known = true;  ///< false: the model has no key for the component
};

struct ImportModelPlan {
  std::wstring path;
  int documentType = 2;  ///< 1 part (the root's bodies are the document's), 2 assembly
  ImportComponentPlan root;
  std::vector<int> kinds{0, 1, 2};
  bool writeLog = false;
  std::wstring logPath;
};

/// What the core was asked, for tests and pictures.
struct ImportDataLog {
  struct Import {
    std::wstring owner;  ///< the name of the object the item belongs to
    int kind = 0;
    std::vector<std::wstring> targets;  ///< names of the target objects
    bool ok = false;
  };
  std::vector<Import> imports;
  int endImports = 0;
  std::vector<std::vector<std::wstring>> selections;
  int topLevelLookups = 0;
  /// Owners whose imports fail.
  std::set<std::wstring> failing;
  /// Runs on the scanning thread before a component's children are listed, with its name.
  std::function<void(const std::wstring&)> onChildren;
  /// Runs after each import with the owner's name.
  std::function<void(const std::wstring&)> onImport;
};

struct ImportDataHost {
  boost::shared_ptr<IZNQUIImportDataFromModel> host;
  std::shared_ptr<ImportDataLog> log;
};

ImportDataHost MakeImportDataHost(const ImportModelPlan& plan);

/// The materials the core's database knows; other names give an entry that cannot be imported.
bool IsKnownMaterial(const std::wstring& name);

/// An enclosure assembly: a housing, a board with a PCB definition and a heat source, a fan
/// assembly (a rotor of an unknown material), a heat sink with materials per body, a cable the
/// model does not know and a screw without data.
ImportModelPlan SampleImportAssembly();

}  // namespace standin
