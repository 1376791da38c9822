// Material look-up, display names and the saved form of a material reference.
#include "study/model/material.h"

#include <set>

#include <boost/make_shared.hpp>

#include "fileio/project_settings.h"
#include "study/model/study_context.h"

// Keeps materials in a tree of folders and resolves stored UUIDs to the materials of that tree. A
// folder owns its sub-folders and materials, while the links back up are weak, so these links form
// no ownership cycle and a material can outlive its folder. LoadMaterial tries FindMaterial first
// and builds a detached material when nothing matches; display names climb the parent links
// through GetPath.
CMaterial::CMaterial(const CZNQString& name, const CZNQString& uuid,
                     const boost::weak_ptr<CMaterialGroup>& group)
    : Name(name), UUID(uuid), group(group) {}

CMaterialGroup::CMaterialGroup(const CZNQString& name, const boost::weak_ptr<CMaterialGroup>& parent,
                               int kind)
    : Name(name), m_parent(parent), m_kind(kind) {}

void CMaterialGroup::AddSubGroup(const boost::shared_ptr<CMaterialGroup>& group, int kind) {
  m_subGroups[kind].push_back(group);
}

void CMaterialGroup::AddMaterial(const boost::shared_ptr<CMaterial>& material) {
  m_materials.push_back(material);
}

// Indexing the map inserts a missing kind, so this cannot be const; FindMaterial uses find instead
// and adds nothing.
std::vector<boost::shared_ptr<CMaterialGroup>>& CMaterialGroup::GetSubGroups(int kind) {
  return m_subGroups[kind];
}

boost::shared_ptr<CMaterial> CMaterialGroup::FindMaterial(const CZNQString& uuid, int kind) const {
  // Depth first with an explicit stack: own materials, then each sub-folder of the kind in order.
  std::vector<const CMaterialGroup*> stack{this};
  std::set<const CMaterialGroup*> seen;
  while (!stack.empty()) {
    const CMaterialGroup* folder = stack.back();
    stack.pop_back();
    if (!seen.insert(folder).second) continue;  // a folder listed twice is searched once
    for (const auto& material : folder->m_materials)
      if (material && material->UUID == uuid) return material;
    const auto it = folder->m_subGroups.find(kind);
    if (it == folder->m_subGroups.end()) continue;
    // Pushed in reverse because the stack pops from the back: children A, B go on as B, A, so A
    // and the folders below it are searched before B.
    for (auto child = it->second.rbegin(); child != it->second.rend(); ++child)
      if (*child) stack.push_back(child->get());
  }
  return {};
}

CZNQString CMaterialGroup::GetPath() const {
  std::wstring path;
  std::set<const CMaterialGroup*> seen;
  const CMaterialGroup* folder = this;
  boost::shared_ptr<CMaterialGroup> parent = folder->m_parent.lock();
  // For B in A below the root, the path grows from \B to \A\B; the root has no parent, so its name
  // is left out. The seen set ends the climb if parent links form a loop.
  while (parent && seen.insert(folder).second) {
    path.insert(0, L"\\" + folder->Name.str());
    folder = parent.get();
    parent = folder->m_parent.lock();
  }
  return CZNQString(path);
}

CZNQString GetMaterialDisplayName(const boost::shared_ptr<CMaterial>& material) {
  if (!material) return {};
  const auto folder = material->group.lock();
  if (!folder) return material->Name;
  const std::wstring path = folder->GetPath().str();
  // substr(1) drops the leading backslash; on an empty path that call would throw, hence the test.
  return material->Name + L" [" + CZNQString(path.empty() ? std::wstring() : path.substr(1)) + L"]";
}

bool SaveMaterial(const boost::shared_ptr<CMaterial>& material, CStudySaver&, CZNQProjectSettings& node) {
  // Without a material the node stays untouched and the result is false.
  if (!material) return false;
  node.SetStringValue(L"Name", material->Name);
  node.SetStringValue(L"UUID", material->UUID);
  return true;
}

boost::shared_ptr<CMaterial> LoadMaterial(CStudyLoader& loader, const CZNQProjectSettings& node, int kind) {
  CZNQString uuid;
  if (!loader.Check(node.GetString(L"UUID", uuid))) return {};
  if (const auto database = loader.GetMaterialDatabase(kind)) {
    if (auto found = database->FindMaterial(uuid, kind)) return found;
  }
  // Reached both without a database and without a match; the result is not used, so loading goes
  // on with the stored name.
  loader.CheckWarning(false);
  CZNQString name;
  if (!loader.Check(node.GetString(L"Name", name))) return {};
  return boost::make_shared<CMaterial>(name, uuid, boost::weak_ptr<CMaterialGroup>());
}
