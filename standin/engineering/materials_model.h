// The stand-in product core's solid materials with their priority order, for the materials
// priorities panel: an assembly whose components' bodies use the materials, the materials data
// object, the host object that reads and writes the order, and what the panel asked of them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/cad_model.h"

namespace standin {

struct MaterialPlan {
  GUID key;
  std::wstring name;  ///< empty: the record has no name property
  std::wstring density;
};

struct MaterialComponentPlan {
  std::wstring name;
  std::vector<GUID> bodies;  ///< the material of each body
  std::vector<MaterialComponentPlan> children;
};

struct MaterialsLog {
  std::vector<std::vector<GUID>> applied;  ///< SetPriorities calls, in order (empty: undo)
  std::vector<std::vector<std::wstring>> selections;  ///< the entities of each selection
  int clears = 0;
  std::vector<std::string> opened;  ///< panels opened
  int materialReads = 0;
  /// Runs before the materials of an entity are read (a test presses stop from here).
  std::function<void(const std::wstring&)> onEntity;
};

struct MaterialsModel {
  boost::shared_ptr<IZNQUIMaterialsPriorities> host;
  std::shared_ptr<MaterialsLog> log;
};

/// The GUID {n-0-0-0000-000000000000}: short keys for tests.
GUID MaterialKey(std::uint32_t n);

/// The materials (records in the given order), the project's priority order, the default
/// material's key and the assembly whose bodies use them.
MaterialsModel MakeMaterialsModel(std::vector<MaterialPlan> materials, std::vector<GUID> priorities, GUID defaultKey,
                                  MaterialComponentPlan root);

/// The heatsink's materials: aluminium, copper, a thermal pad and the default (air-filled
/// plastic), over the heatsink assembly.
MaterialsModel MakeHeatsinkMaterials();

}  // namespace standin
